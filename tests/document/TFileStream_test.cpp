/*
 * Checks the file stream over an open TFile. With kind 2, every write and position is rounded up
 * to an even length, while ReadAt and WriteAt leave the position alone and add no pad. Reads past
 * the end fail with -39, and the search callback sees two bytes at a time. OpenFile writes the
 * starting bytes into a temporary directory, opens them read-write and wraps a stream of the given
 * kind; the destructor body deletes that stream before the TFile member goes.
 */
#include "TFileStream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "TempDirectory.h"
#include "ZNException.h"

namespace {

struct OpenFile {
  OpenFile(const TempDirectory& dir, const std::string& bytes, int16_t kind) : file(dir.Name("stream")) {
    TempDirectory::Put(dir.File("stream"), bytes);
    EXPECT_EQ(file.OpenExisting(kFileReadWrite), 0);
    stream = NewFileStream(&file, kind);
  }
  ~OpenFile() { delete stream; }
  TFile file;
  TFileStream* stream;
};

}  // namespace

TEST(TFileStream, EvenKindPadsWritesAndSkipsOnReads) {
  TempDirectory dir;
  OpenFile f(dir, "", 2);
  f.stream->Write(5, "abcde");
  // Five bytes leave the position at 6 because one zero pad byte follows the odd write, and the
  // read below steps over it too.
  EXPECT_EQ(f.stream->GetPosition(), 6);
  EXPECT_EQ(f.stream->GetLength(), 6);
  f.stream->SetPosition(0);
  char buffer[5];
  f.stream->Read(5, buffer);
  EXPECT_EQ(f.stream->GetPosition(), 6);
  // Positions round up as well: 7 becomes 8.
  f.stream->SetPosition(7);
  EXPECT_EQ(f.stream->GetPosition(), 8);
  f.file.Close();
  EXPECT_EQ(TempDirectory::Contents(dir.File("stream")), std::string("abcde\0", 6));
}

TEST(TFileStream, ReadAtAndWriteAtKeepThePositionAndAddNoPad) {
  TempDirectory dir;
  OpenFile f(dir, "0123456789", 2);
  f.stream->SetPosition(2);
  f.stream->WriteAt(7, 3, "xyz");
  char buffer[3];
  f.stream->ReadAt(1, 3, buffer);
  EXPECT_EQ(std::memcmp(buffer, "123", 3), 0);
  EXPECT_EQ(f.stream->GetPosition(), 2);
  EXPECT_EQ(f.stream->GetLength(), 10);
}

TEST(TFileStream, ReadingPastTheEndFails) {
  TempDirectory dir;
  OpenFile f(dir, "abc", 0);
  char buffer[4];
  EXPECT_EQ(ErrorOfFailure([&] { f.stream->Read(4, buffer); }), -39);
  EXPECT_EQ(ErrorOfFailure([&] { f.stream->ReadAt(2, 2, buffer); }), -39);
}

TEST(TFileStream, SearchSeesTheLastByteWithABlank) {
  TempDirectory dir;
  OpenFile f(dir, "q", 0);
  unsigned char seen[2] = {0, 0};
  int32_t position = 0;
  // The file holds only "q", so the window at its last byte is filled out with a blank; the search
  // then leaves the position at 1, at the end.
  f.stream->SearchWithCallback(
      [](const unsigned char* window, void* user) -> int16_t {
        std::memcpy(user, window, 2);
        return 0;
      },
      position, seen);
  EXPECT_EQ(seen[0], 'q');
  EXPECT_EQ(seen[1], ' ');
  EXPECT_EQ(position, 1);
  EXPECT_TRUE(f.stream->AtEnd());
}
