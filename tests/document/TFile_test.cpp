/*
 * Exercises TFile against real files in a temporary directory. Opening, reading, sharing, renaming
 * and deleting answer small negative codes rather than throwing, and MapFileExceptionToMacError
 * turns causes 0 to 14 into those codes, with -36 for any other cause. SaveBeside and
 * FileSizeLimit together check that a save written into a temporary file and renamed over the
 * target leaves the old bytes intact when the write is cut short.
 */
#include "TFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "TFileStream.h"
#include "TempDirectory.h"
#include "ZNException.h"

TEST(MapFileExceptionToMacError, MapsEveryCauseAndNoUnknownOneToSuccess) {
  const int16_t expected[] = {0, -36, -43, -43, -42, -36, -51, -61, -33, -40, -61, -61, -36, -34, -39};
  // Index i of expected holds the code for cause i.
  for (int cause = 0; cause <= 14; ++cause) EXPECT_EQ(MapFileExceptionToMacError(cause), expected[cause]) << cause;
  EXPECT_EQ(MapFileExceptionToMacError(15), -36);
  EXPECT_EQ(MapFileExceptionToMacError(-1), -36);
}

TEST(TFile, MissingFileAnswersNotFoundAndStaysClosed) {
  TempDirectory dir;
  TFile file(dir.Name("missing"));
  EXPECT_EQ(file.OpenExisting(kFileRead), -43);
  EXPECT_FALSE(file.IsOpen());
  // After a failed open, OpenIfClosed answers false too; Create under a missing folder gives the
  // same -43.
  EXPECT_FALSE(file.OpenIfClosed());
  TFile badPath(dir.Name("no/such/dir"));
  EXPECT_EQ(badPath.Create(kFileWrite), -43);
}

TEST(TFile, ReadsFewerBytesAtTheEndWithoutError) {
  TempDirectory dir;
  TempDirectory::Put(dir.File("data"), std::string(50, 'x'));
  TFile file(dir.Name("data"));
  // For an existing file, OpenIfClosed answers true yet leaves the file closed, so the open below
  // is still needed.
  EXPECT_TRUE(file.OpenIfClosed());
  EXPECT_FALSE(file.IsOpen());
  ASSERT_EQ(file.OpenExisting(kFileRead), 0);
  EXPECT_EQ(file.OpenExisting(kFileWrite), 0);  // already open: nothing changes
  // Origin 2 counts from the end: 50 - 10 = 40, so the 100-byte read gets 10 bytes, answers 0 and
  // stops at the end.
  ASSERT_EQ(file.SetPosition(-10, 2), 0);
  char buffer[100];
  int32_t count = 100;
  EXPECT_EQ(file.Read(buffer, count), 0);
  EXPECT_EQ(count, 10);
  EXPECT_TRUE(file.AtEnd());
  // Origin 1 counts from the current place: 50 - 100 falls below zero, which answers -40.
  EXPECT_EQ(file.SetPosition(-100, 1), -40);
  std::string path;
  file.GetFullPath(path);
  // The full path equals the canonical one, so any links in the temporary folder's path are
  // resolved.
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical(dir.File("data")));
  time_t modified = 0;
  EXPECT_EQ(file.GetFileTime(modified, 1), 0);
  EXPECT_GT(modified, 0);
}

TEST(TFile, ClosedFileAnswersBadReferenceForReadsAndWrites) {
  TFile file;
  char buffer[4];
  int32_t count = 4;
  EXPECT_EQ(file.Read(buffer, count), -51);
  // A failed read leaves count as it was.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(file.Write(buffer, count), -51);
  int32_t length = 0;
  EXPECT_EQ(file.GetLength(length), -51);
  std::string path = "x";
  // A closed file with no name still answers 0 for its path, and empties the string.
  EXPECT_EQ(file.GetFullPath(path), 0);
  EXPECT_TRUE(path.empty());
}

TEST(TFile, DenyWriteSharingRefusesWritersAndKeepsTheData) {
  TempDirectory dir;
  TempDirectory::Put(dir.File("shared"), "kept");
  TFile holder(dir.Name("shared"));
  ASSERT_EQ(holder.OpenExisting(kFileShareDenyWrite), 0);
  TFile reader(dir.Name("shared"));
  EXPECT_EQ(reader.OpenExisting(kFileShareDenyWrite), 0);  // readers may share
  TFile writer(dir.Name("shared"));
  // A writer is refused with -61 by both open and Create, and Create does not empty the held file.
  EXPECT_EQ(writer.OpenExisting(kFileReadWrite), -61);
  EXPECT_EQ(writer.Create(kFileWrite), -61);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(TempDirectory::Contents(dir.File("shared")), "kept");
  holder.Close();
  reader.Close();
  EXPECT_EQ(writer.OpenExisting(kFileReadWrite), 0);
}

TEST(TFile, RenameReplacesAnExistingFileOrLeavesTheNameAlone) {
  TempDirectory dir;
  TempDirectory::Put(dir.File("new"), "new");
  TempDirectory::Put(dir.File("old"), "old");
  TFile file(dir.Name("new"));
  // A rename into a missing folder fails with -43 and keeps the name; a rename onto the existing
  // old replaces that file and the TFile takes the new name, so Delete removes old and a second
  // Delete answers -43.
  EXPECT_EQ(file.Rename(dir.Name("missing/old")), -43);
  Str255 name;
  file.GetName(name);
  EXPECT_EQ(name, dir.Name("new"));
  EXPECT_EQ(file.Rename(dir.Name("old")), 0);
  file.GetName(name);
  EXPECT_EQ(name, dir.Name("old"));
  EXPECT_EQ(TempDirectory::Contents(dir.File("old")), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.File("new")));
  EXPECT_EQ(file.Delete(), 0);
  EXPECT_EQ(file.Delete(), -43);
}

namespace {

// Saves the bytes the way documents do: into a temporary file beside the
// target, closed (and so flushed), then renamed over the target. On any
// failure the temporary file goes and the failure is answered.
int16_t SaveBeside(const TempDirectory& dir, const std::string& bytes) {
  TFile temporary(dir.Name("doc.kn.tmp"));
  int16_t error = temporary.Create(kFileWrite);
  if (error != 0) return error;
  error = ErrorOfFailure([&] {
    // Kind 2 pads an odd save to even length; the write's failure is caught into written so that
    // the stream is deleted before FailOSErr throws it on.
    TFileStream* stream = NewFileStream(&temporary, 2);
    const int16_t written = ErrorOfFailure([&] { stream->Write(static_cast<int32_t>(bytes.size()), bytes.data()); });
    delete stream;
    FailOSErr(written);
    FailOSErr(temporary.Close());
    FailOSErr(temporary.Rename(dir.Name("doc.kn")));
  });
  // On failure the temporary file is closed before it is deleted.
  if (error != 0) {
    temporary.Close();
    temporary.Delete();
  }
  return error;
}

// Limits the size of every file this process writes, as a full disk would.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Keeps the old limit and the old SIGXFSZ action, then ignores the signal so that a write past
    // the limit fails with an error instead of ending the process; only the soft limit changes.
    getrlimit(RLIMIT_FSIZE, &fSaved);
    fHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = fSaved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Restores both, so later tests write without a limit.
    setrlimit(RLIMIT_FSIZE, &fSaved);
    std::signal(SIGXFSZ, fHandler);
  }

private:
  rlimit fSaved{};
  void (*fHandler)(int);
};

}  // namespace

TEST(TFile, SaveThatFailsHalfWayLeavesTheOldFileByteForByte) {
  TempDirectory dir;
  // The old file is 3004 bytes; with a 1000-byte limit the 5000-byte save stops partway and
  // answers -34, yet doc.kn keeps every old byte and the temporary file is gone.
  const std::string old = std::string("FzzX") + std::string(3000, '\x7f');
  TempDirectory::Put(dir.File("doc.kn"), old);
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(SaveBeside(dir, std::string(5000, 'n')), -34);
  }
  EXPECT_EQ(TempDirectory::Contents(dir.File("doc.kn")), old);
  EXPECT_FALSE(std::filesystem::exists(dir.File("doc.kn.tmp")));

  EXPECT_EQ(SaveBeside(dir, "FzzXnew"), 0);
  EXPECT_EQ(TempDirectory::Contents(dir.File("doc.kn")), std::string("FzzXnew\0", 8));  // even: one pad byte
  EXPECT_FALSE(std::filesystem::exists(dir.File("doc.kn.tmp")));
}
