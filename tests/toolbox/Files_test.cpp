/*
 * Tests of the file layer. GetFileTypeOf reads a file's leading bytes, or a missing file's
 * extension, and sets the globals gOldFormatMarkerFlag and gOldDocumentFlag. FSRead and FSClose
 * work on POSIX descriptors and answer with Macintosh error numbers. FSSpec records compare by
 * name or full path, and FSDelete removes the file its name holds. SetProgramDirectory keeps what
 * GetProgramDirectory later reports. The helpers write each sample file under gtest's temporary
 * directory.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FSSpecRecord.h"
#include "GetFileTypeOf.h"
#include "ZNException.h"

namespace {

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "toolbox_" + name; }

std::string Write(const std::string& name, const std::string& bytes) {
  const std::string path = TempPath(name);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The version is stored big-endian after the four tag bytes: 30000 (0x7530) gives 0x75 and then
// 0x30.
std::string Header(uint16_t v, const std::string& rest) {
  std::string h = "FzzX";
  h += static_cast<char>(v >> 8);
  h += static_cast<char>(v & 0xFF);
  return h + rest;
}

}  // namespace

TEST(GetFileTypeOf, CraftedHeaders) {
  // Six header bytes plus 66 zeros put the two marker bytes at offsets 72 and 73.
  std::string withMarker = Header(0, std::string(66, '\0'));
  withMarker += "\xF6\x13";
  // Besides the type, each case gives the values both global flags must hold after the call.
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t type;
    int16_t marker, old;
  } cases[] = {
      {"v1", Header(1, ""), FourCC("FzzX"), 0, 0},
      {"marker", withMarker, FourCC("FzzX"), 1, 0},
      {"nomarker", Header(0, std::string(80, 'x')), kOldDocumentFileType, 0, 1},
      {"short0", Header(0, ""), kOldDocumentFileType, 0, 1},
      {"kn25", Header(4, "KN25"), kOldDocumentFileType, 0, 0},
      {"kn25s", Header(5, "KN25S"), kOldDocumentFileType, 0, 0},
      {"v15", Header(2, "15"), kOldDocumentFileType, 0, 0},
      {"other", Header(3, "abc"), FourCC("FzzX"), 0, 0},
      {"huge", Header(30000, "KN25"), FourCC("FzzX"), 0, 0},
      {"cut", Header(5, "KN"), FourCC("FzzX"), 0, 0},
      {"text", "KMOX{...}", FourCC("TEXT"), 0, 0},
      {"unknown", "GIF89a", 0, 0, 0},
      {"tiny", "Fz", 0, 0, 0},
  };
  // The flags are checked after every call, so each call must set both of them. After "marker"
  // leaves the marker flag at 1, "nomarker" expects 0.
  for (const Case& c : cases) {
    const Str255 path = Str255::FromCString(Write(c.name, c.bytes).c_str());
    EXPECT_EQ(GetFileTypeOf(path), c.type) << c.name;
    EXPECT_EQ(gOldFormatMarkerFlag, c.marker) << c.name;
    EXPECT_EQ(gOldDocumentFlag, c.old) << c.name;
  }
}

TEST(GetFileTypeOf, MissingFilesAreTypedByExtension) {
  struct Case {
    const char* name;
    uint32_t type;
  } cases[] = {{"missing.kmo", FourCC("TEXT")},
               {"missing.ql", FourCC("FzzX")},
               {"missing.kn", FourCC("FzzX")},
               {"missing.KN", FourCC("FzzX")},
               {"missing.sim", kOldDocumentFileType}};
  // No file exists for these names, so only the extension decides, and its case does not matter:
  // ".KN" and ".kn" both give FzzX.
  for (const Case& c : cases) EXPECT_EQ(GetFileTypeOf(Str255::FromCString(TempPath(c.name).c_str())), c.type) << c.name;
}

TEST(Files, ReadsAnswerMacintoshErrors) {
  const std::string path = Write("read", "abc");
  // The POSIX descriptor is narrowed to the int16_t reference number that FSRead and FSClose take.
  const auto file = static_cast<int16_t>(::open(path.c_str(), O_RDONLY));
  char buffer[8];
  int32_t count = 8;
  EXPECT_EQ(FSRead(file, &count, buffer), 0);
  EXPECT_EQ(count, 3);
  count = 8;
  EXPECT_EQ(FSRead(file, &count, buffer), 0);  // the end of the file is no error
  EXPECT_EQ(count, 0);
  EXPECT_EQ(FSClose(file), 0);
  count = 8;
  // Once the descriptor is closed, a read and a second close both answer -51.
  EXPECT_EQ(FSRead(file, &count, buffer), -51);
  EXPECT_EQ(FSClose(file), -51);
  // A failure of another kind is an error, not a success.
  const auto directory = static_cast<int16_t>(::open(::testing::TempDir().c_str(), O_RDONLY));
  count = 8;
  EXPECT_EQ(FSRead(directory, &count, buffer), -36);
  // A failed read leaves -1 in the count and answers -36.
  EXPECT_EQ(count, -1);
  FSClose(directory);
}

TEST(Files, SpecificationsAndDeletion) {
  FSSpecRecord a, b;
  a.Init();
  b.Init();
  a.name.AssignCString("Doc.kn");
  b.name.AssignCString("doc.kn");
  // Names compare case-sensitively, so "Doc.kn" and "doc.kn" are different specifications.
  EXPECT_FALSE(FSSpecEqual(a, b));
  b.name.AssignCString("Doc.kn");
  EXPECT_TRUE(FSSpecEqual(a, b));
  FSSpecLongRecord la, lb;
  la.InitLong();
  lb.InitLong();
  la.fullPath.AssignCString("/x");
  EXPECT_FALSE(FSSpecEqualLong(la, lb));

  FSSpecRecord doomed;
  doomed.Init();
  // The name holds the file's full path. The second delete finds nothing to remove and answers
  // -43.
  doomed.name.AssignCString(Write("doomed", "x").c_str());
  EXPECT_EQ(FSDelete(doomed), 0);
  EXPECT_EQ(FSDelete(doomed), -43);
}

TEST(Files, ProgramDirectory) {
  struct Case {
    const char* path;
    const char* directory;
  } cases[] = {{"C:\\apps:x\\kn.exe", "C:\\apps:x\\"}, {"/usr/lib/kn/kn", "/usr/lib/kn/"}, {"Disk:kn", "Disk:"}, {"kn", ""}};
  for (const Case& c : cases) {
    char path[64];
    // SetProgramDirectory gets a writable copy of the literal.
    std::snprintf(path, sizeof path, "%s", c.path);
    SetProgramDirectory(path);
    int16_t length = 0;
    // With a null buffer the call only returns the directory's length.
    EXPECT_EQ(GetProgramDirectory(nullptr, &length), static_cast<int16_t>(std::strlen(c.directory)));
    char buffer[64] = {};
    length = sizeof buffer;
    GetProgramDirectory(buffer, &length);
    EXPECT_STREQ(buffer, c.directory);
  }
  char cut[8] = {};
  int16_t length = 3;
  GetProgramDirectory(cut, &length);  // the last case left an empty directory
  EXPECT_EQ(length, 0);
}
