/*
 * Drives ResCompiler through its text and file entry points and checks what comes out. It checks
 * the exact bytes of each standard resource kind and the file:line text carried by each
 * CompileError. It checks that string ids beyond 16 bits survive a round trip through
 * WriteResourceImage and ReadResourceImage, and that every prefix of a fixture source either
 * compiles or throws CompileError. A file statement must read its file relative to the source's
 * directory. Each test builds its own compiler, because entries collect in one instance across
 * calls, as the include test shows by counting two.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "res_compiler.h"

using rescomp::CompileError;
using rescomp::ResCompiler;

namespace {

// Compiles a single source and returns the data of its only entry. The size check records a
// failure without stopping the test, and an empty vector is returned when nothing was produced, so
// entries[0] is never read past the end.
std::vector<uint8_t> CompileOne(const std::string& text) {
  ResCompiler c;
  c.CompileText(text, "test.res");
  auto entries = c.Entries();
  EXPECT_EQ(entries.size(), 1u);
  return entries.empty() ? std::vector<uint8_t>{} : entries[0].data;
}

// Each statement is compiled alone and compared byte for byte with the layout the platform reads.
// The le16, le32 and ...le fields put the low byte first, as 0x1234 giving 0x34 0x12 shows.
TEST(ResourceCompiler, StandardKindsCompileToTheirDocumentedLayouts) {
  using B = std::vector<uint8_t>;
  EXPECT_EQ(CompileOne("menu 1 { popup \"&F\" { item \"A\" 258 checked; separator } }"),
            (B{0, 1, 0, 0x10, 0, 0, 0, 2, '&', 'F', 0, 2, 0, 8, 1, 2, 0, 1, 'A', 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(CompileOne("accelerators 1 { key \"Ctrl+Shift+z\" 7; key \"F12\" 8 }"),
            (B{0, 2, 0, 13, 0, 'Z', 0, 7, 0, 1, 0, 0x7B, 0, 8}));
  EXPECT_EQ(CompileOne("toolbar 1 size 16 15 { button 5 separator }"), (B{0, 1, 0, 16, 0, 15, 0, 2, 0, 5, 0, 0}));
  EXPECT_EQ(CompileOne("cursor 1 hotspot 1 0 { row \"#_\" }"),
            (B{0, 1, 0, 0, 'K', 'N', 'P', 'X', 0, 2, 0, 1, 0, 0, 0, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(CompileOne("resource 'abcd' 1 { list32 int8 { -1 2 } float 1 }"),
            (B{0, 0, 0, 2, 0xFF, 2, 0x3F, 0x80, 0, 0}));
  EXPECT_EQ(CompileOne("resource 'abcd' 2 { le16 -2 0x1234; le32 0x01020304 }"), (B{0xFE, 0xFF, 0x34, 0x12, 4, 3, 2, 1}));
  EXPECT_EQ(CompileOne("resource 'abcd' 3 { int16le -2; uint16le 0xFFFE; int32le -2; uint32le 0x01020304 }"),
            (B{0xFE, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
}

// Each bad source must throw a CompileError whose message contains the given fragment. Fragments
// that begin with test.res:N check the line count, which starts at 1 and rises with each newline,
// as the 70000 case on the second line shows.
TEST(ResourceCompiler, FaultsNameTheFileAndLine) {
  struct Case { const char* text; const char* message; };
  // Numbered kinds such as menu allow 0..65535 while strings allow 0..2147483647. Menu names "m"
  // and "M" count as one name, so the second is a duplicate.
  Case cases[] = {
      {"resource 'STRD' 1 {\n int16 70000 }", "test.res:2: number 70000 is outside"},
      {"resource 'STRD' 1 { int16le 40000 }", "number 40000 is outside"},
      {"resource 'STRD' 1 { pstring \"unterminated }", "test.res:1: unterminated text"},
      {"resource 'STRD' 1 { int16 1 }\nresource 'STRD' 1 { int16 2 }", "test.res:2: resource defined twice"},
      {"menu \"m\" {}\nmenu \"M\" {}", "test.res:2: resource defined twice"},
      {"bitmap 1 { row \"#.\" row \"#\" }", "same width"},
      {"bitmap 1 { row \"#x\" }", "no colour named 'x'"},
      {"resource 'STRD' 70000 { }", "outside"},
      {"resource 'ABC' 1 { fourcc 'ABC' }", "four characters"},
      {"accelerators 1 { key \"Hyper+A\" 1 }", "unknown key modifier"},
      {"resource 'X' 1 { file \"missing.bin\" }", "cannot read"},
      {"frobnicate 1", "unknown statement 'frobnicate'"},
      {"resource 'X' 1 { hex \"ABC\" }", "pairs of hexadecimal digits"},
      {"menu 314159 { }", "number 314159 is outside 0..65535"},
      {"string 2147483648 \"too far\"", "outside 0..2147483647"},
  };
  for (const Case& c : cases) {
    ResCompiler compiler;
    try {
      compiler.CompileText(c.text, "test.res");
      // Reaching this line means the bad source compiled, which is itself the failure.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const CompileError& e) {
      // A substring match lets each case pin only the part of the message it cares about, and
      // streaming e.what() shows the full text on a mismatch.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// String ids take 31 bits (the world's menu titles are 271828 and 314159);
// they keep their full number through the compiled image.
TEST(ResourceCompiler, StringIdsBeyondSixteenBitsSurviveTheImage) {
  ResCompiler c;
  // Both the table form and the single string statement yield strings. 52015 is listed because it
  // shares its low 16 bits with 314159 and would collide with it if ids were cut.
  c.CompileText("stringtable { 314159 \"Define\" 52015 \"low half\" }  string 2147483647 \"last\"", "test.res");
  const std::vector<uint8_t> image = platform::WriteResourceImage(c.Entries());
  // The views borrow from image, so image must stay alive while texts is filled.
  auto views = platform::ReadResourceImage(image);  // views into the image
  ASSERT_TRUE(views);
  std::map<uint32_t, std::string> texts;
  for (const platform::ResourceView& v : *views)
    texts[v.number] = std::string(v.data.begin(), v.data.end());
  EXPECT_EQ(texts, (std::map<uint32_t, std::string>{{52015, "low half"}, {314159, "Define"}, {2147483647, "last"}}));
}

// Feeds every prefix of the fixture, from empty to whole. Any CompileError is accepted; the test
// fails only if something else is thrown or the process dies.
TEST(ResourceCompiler, EveryCutOfASourceCompilesOrFailsCleanly) {
  std::ifstream in(std::string(PLATFORM_FIXTURES) + "/lookup.res");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guards against a missing fixture: an unopened stream yields empty text, and the loop would
  // then prove nothing.
  ASSERT_GT(text.size(), 100u);
  for (size_t n = 0; n <= text.size(); ++n) {
    ResCompiler c;
    try {
      // Naming the cut source inside the fixtures directory makes any file statement in it resolve
      // beside the other fixtures.
      c.CompileText(text.substr(0, n), std::string(PLATFORM_FIXTURES) + "/cut.res");
    } catch (const CompileError&) {
    }
  }
}

TEST(ResourceCompiler, IncludesFilesBesideTheSource) {
  ResCompiler c;
  // second.res is first compiled as a source, then read raw by the file statement below, whose
  // path resolves against the directory of inline.res.
  c.CompileFile(std::string(PLATFORM_FIXTURES) + "/second.res");
  c.CompileText("resource 'RAW' 1 { file \"second.res\" }", std::string(PLATFORM_FIXTURES) + "/inline.res");
  ASSERT_EQ(c.Entries().size(), 2u);
  // Inputs records the files that were read, two here.
  EXPECT_EQ(c.Inputs().size(), 2u);
  EXPECT_EQ(c.Entries()[0].data[0], '#');
}

}  // namespace
