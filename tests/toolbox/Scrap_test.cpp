/*
 * Checks the scrap calls that carry private data, text and pictures over the system clipboard. One
 * test runs only when no clipboard can be opened and expects every call to answer kScrapError. The
 * fixture tests empty the clipboard first and use PutRaw to place blocks as another program would.
 * They check that round trips are exact, that forged or malformed blocks are refused while the
 * caller's handle stays as it was, and that pictures travel as metafile numbers whose metafiles
 * are copied on reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Scrap.h"
#include "platform/clipboard.h"

namespace {

// Allocates an n-byte handle and copies n bytes into it; bytes must hold at least n bytes.
Handle HandleOf(const void* bytes, int32_t n) {
  Handle h = NewHandle(n);
  std::memcpy(*h, bytes, static_cast<size_t>(n));
  return h;
}

TEST(Scrap, WithoutAClipboardEveryCallAnswersTheClipboardError) {
  // Closes the clipboard it just opened before skipping, so it is not left held.
  if (platform::OpenClipboard(nullptr)) {
    platform::CloseClipboard();
    GTEST_SKIP() << "a clipboard is available";
  }
  Handle h = HandleOf("abc", 3);
  EXPECT_EQ(PutScrap(kScrapPrivate, h), kScrapError);
  EXPECT_EQ(GetScrap(h, kScrapText), kScrapError);
  EXPECT_EQ(GetHandleSize(h), 3);  // unchanged when nothing was read
  EXPECT_FALSE(ZeroScrap());
  DisposeHandle(h);
}

}  // namespace

#include "platform/application.h"

namespace {

class ScrapTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts from an empty clipboard, and fails at once if it cannot be emptied.
    platform::InitApplication(0, nullptr);
    ASSERT_TRUE(ZeroScrap());
  }
  // Copies exactly the handle's size, so embedded NULs and CR LF survive the comparison.
  static std::string Text(Handle h) { return std::string(*h, static_cast<size_t>(GetHandleSize(h))); }
  // Puts a block on the clipboard as another program (or a forger) would.
  static void PutRaw(platform::UINT format, const std::string& bytes) {
    // Writes the bytes raw under the given format, bypassing PutScrap and any layout it adds.
    ASSERT_TRUE(platform::OpenClipboard(nullptr));
    platform::SetClipboardData(format, bytes.data(), bytes.size());
    platform::CloseClipboard();
  }
};

// The zero at index 3 shows the copy is by length, not up to a NUL. A null handle only asks
// whether the format is present.
TEST_F(ScrapTest, PrivateDataRoundTripsExactly) {
  const char data[10] = {1, 2, 3, 0, 5, 6, 7, 8, 9, 10};
  Handle put = HandleOf(data, 10);
  EXPECT_EQ(PutScrap(kScrapPrivate, put), 0);
  EXPECT_EQ(GetScrap(nullptr, kScrapPrivate), 0);  // presence only
  EXPECT_EQ(GetScrap(nullptr, kScrapPicture), kScrapError);
  Handle got = NewHandle(0);
  EXPECT_EQ(GetScrap(got, kScrapPrivate), 0);
  EXPECT_EQ(std::string(*got, 10), std::string(data, 10));
  EXPECT_EQ(GetHandleSize(got), 10);
  NoteScrapType(kScrapPrivate);
  EXPECT_TRUE(gScrapHasKnownType);
  EXPECT_EQ(gScrapLastType, kScrapPrivate);
  DisposeHandle(put);
  DisposeHandle(got);
}

// A private block must not claim more bytes than it holds. A claimed length of 1000 behind 4
// bytes, and a 2-byte block too short to hold a length, are both refused, and h keeps "keep".
TEST_F(ScrapTest, PrivateLengthMustFitItsBlock) {
  // Called before PutRaw, which writes under gScrapFormat.
  RegisterScrapFormat(false);
  std::string forged = "abcd";
  const int32_t claimed = 1000;
  // The length is appended in the machine's own byte order.
  forged.append(reinterpret_cast<const char*>(&claimed), 4);
  PutRaw(gScrapFormat, forged);
  Handle h = HandleOf("keep", 4);
  EXPECT_EQ(GetScrap(h, kScrapPrivate), kScrapError);
  EXPECT_EQ(Text(h), "keep");
  PutRaw(gScrapFormat, "ab");  // shorter than its length field
  EXPECT_EQ(GetScrap(h, kScrapPrivate), kScrapError);
  DisposeHandle(h);
}

// Text round-trips with its CR LF. Another program's CF_TEXT is read unchanged, and empty text
// succeeds with a zero-size handle.
TEST_F(ScrapTest, TextKeepsEveryCharacter) {
  Handle put = HandleOf("line one\r\nline two", 18);
  EXPECT_EQ(PutScrap(kScrapText, put), 0);
  Handle got = NewHandle(0);
  EXPECT_EQ(GetScrap(got, kScrapText), 0);
  EXPECT_EQ(Text(got), "line one\r\nline two");
  PutRaw(platform::CF_TEXT, "abc\r\n");  // another program's text
  EXPECT_EQ(GetScrap(got, kScrapText), 0);
  EXPECT_EQ(Text(got), "abc\r\n");
  PutRaw(platform::CF_TEXT, "");
  EXPECT_EQ(GetScrap(got, kScrapText), 0);
  EXPECT_EQ(GetHandleSize(got), 0);
  DisposeHandle(put);
  DisposeHandle(got);
}

// Putting private data after text keeps the text beside it. ZeroScrap removes both.
TEST_F(ScrapTest, ZeroScrapEmptiesAndAddingKeepsOtherFormats) {
  Handle text = HandleOf("t", 1);
  Handle mine = HandleOf("m", 1);
  PutScrap(kScrapText, text);
  PutScrap(kScrapPrivate, mine);  // added beside the text
  EXPECT_EQ(GetScrap(nullptr, kScrapText), 0);
  EXPECT_EQ(GetScrap(nullptr, kScrapPrivate), 0);
  EXPECT_TRUE(ZeroScrap());
  EXPECT_EQ(GetScrap(nullptr, kScrapText), kScrapError);
  // Reset first, so the check sees only what NoteScrapType sets on the empty clipboard.
  gScrapHasKnownType = false;
  NoteScrapType(kScrapText);
  EXPECT_FALSE(gScrapHasKnownType);
  DisposeHandle(text);
  DisposeHandle(mine);
}

}  // namespace

namespace {

// The first call, with no buffer, returns the size; the second fills a buffer of that size.
std::vector<uint8_t> MetafileBytes(platform::HMETAFILE metafile) {
  std::vector<uint8_t> bytes(platform::GetMetaFileBitsEx(metafile, 0, nullptr));
  platform::GetMetaFileBitsEx(metafile, static_cast<platform::UINT>(bytes.size()), bytes.data());
  return bytes;
}

// A picture goes out as a mapping mode, two extents (negative ones kept) and a kept metafile's
// number. Reading gives back 16 bytes with a new number whose metafile has the same bytes. Once
// the original is deleted its number maps to null, and putting it again fails.
TEST_F(ScrapTest, PicturesTravelAsMetafilePicturesWithTheirOwnCopy) {
  platform::HDC mf = platform::CreateMetaFile(nullptr);
  platform::Ellipse(mf, 0, 0, 30, 20);
  const uint32_t number = KeepScrapMetafile(platform::CloseMetaFile(mf));
  const ScrapPicture put{platform::MM_ANISOTROPIC, -300, -200, number};
  Handle h = NewHandle(sizeof put);
  std::memcpy(*h, &put, sizeof put);
  ASSERT_EQ(PutScrap(kScrapPicture, h), 0);
  Handle got = NewHandle(0);
  ASSERT_EQ(GetScrap(got, kScrapPicture), 0);
  ASSERT_EQ(GetHandleSize(got), 16);
  ScrapPicture read;
  std::memcpy(&read, *got, sizeof read);
  EXPECT_EQ(read.mapMode, platform::MM_ANISOTROPIC);
  EXPECT_EQ(read.xExtent, -300);
  EXPECT_EQ(read.yExtent, -200);
  EXPECT_NE(read.metafile, number);
  EXPECT_EQ(MetafileBytes(ScrapMetafile(read.metafile)), MetafileBytes(ScrapMetafile(number)));
  DeleteScrapMetafile(read.metafile);
  DeleteScrapMetafile(number);
  EXPECT_EQ(ScrapMetafile(number), nullptr);
  EXPECT_EQ(PutScrap(kScrapPicture, h), kScrapError);  // its metafile is gone
  DisposeHandle(h);
  DisposeHandle(got);
}

// A 40 x 30 bitmap on the clipboard reads as a picture with extents 40 and 30, whose metafile
// repaints it. Played into a 50 x 40 bitmap, (0, 0) is blue, (39, 29) red, and column 40, outside
// the picture, stays black.
TEST_F(ScrapTest, ABitmapIsReadAsAPictureThatCopiesIt) {
  platform::ClipboardImage image;
  image.width = 40;
  image.height = 30;
  // 0xFFFF0000 stands for red and 0xFF0000FF for blue, as the pixel checks below expect.
  image.pixels.assign(40 * 30, 0xFFFF0000);  // red
  image.pixels[0] = 0xFF0000FF;              // the top-left pixel blue
  ASSERT_TRUE(platform::OpenClipboard(nullptr));
  ASSERT_TRUE(platform::SetClipboardImage(image));
  platform::CloseClipboard();
  Handle h = NewHandle(0);
  ASSERT_EQ(GetScrap(h, kScrapPicture), 0);
  ScrapPicture picture;
  ASSERT_EQ(GetHandleSize(h), 16);
  std::memcpy(&picture, *h, sizeof picture);
  EXPECT_EQ(picture.mapMode, platform::MM_ANISOTROPIC);
  EXPECT_EQ(picture.xExtent, 40);
  EXPECT_EQ(picture.yExtent, 30);
  platform::HDC dc = platform::CreateCompatibleDC(nullptr);
  platform::HBITMAP bitmap = platform::CreateBitmap(50, 40, 1, 32, nullptr);
  platform::HBITMAP old = platform::SelectObject(dc, bitmap);
  EXPECT_TRUE(platform::PlayMetaFile(dc, ScrapMetafile(picture.metafile)));
  EXPECT_EQ(platform::GetPixel(dc, 0, 0), platform::RGB(0, 0, 255));
  EXPECT_EQ(platform::GetPixel(dc, 39, 29), platform::RGB(255, 0, 0));
  EXPECT_EQ(platform::GetPixel(dc, 40, 29), platform::RGB(0, 0, 0));
  platform::SelectObject(dc, old);
  platform::DeleteObject(bitmap);
  platform::DeleteDC(dc);
  DeleteScrapMetafile(picture.metafile);
  DisposeHandle(h);
}

// Each of two malformed metafile-picture blocks put on the clipboard must make GetScrap fail.
TEST_F(ScrapTest, MalformedMetafilePicturesAreRefused) {
  Handle h = NewHandle(0);
  for (const std::string& bytes : {std::string("\x08\0\0\0", 4), std::string(12, '\0') + "\x01\0\x09\0\0\x03\xff\xff"})
  {
    PutRaw(platform::CF_METAFILEPICT, bytes);
    EXPECT_EQ(GetScrap(h, kScrapPicture), kScrapError);
  }
  DisposeHandle(h);
}

}  // namespace
