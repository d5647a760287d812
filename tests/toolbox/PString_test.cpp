/*
 * Tests the length-prefixed string types and their helpers: capacity-capped conversions, editing
 * that counts positions from 1, comparison, searching, number parsing, pattern replacement, path
 * splitting and bit helpers. It ends with ReadTextLine driven by an in-memory stream. Each edit
 * caps its result at the type's capacity (255, 63 or 31) rather than failing, and the tests check
 * the result at that limit.
 */
#include "PString.h"

#include <gtest/gtest.h>

#include <string>

#include "ReadTextLine.h"

namespace {

Str255 P(const char* text) { return Str255::FromCString(text); }
// The first byte is the length, so the text is the bytes that follow it, with no terminator
// needed.
std::string S(ConstStringPtr s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
template <int N>
std::string S(const PStringOf<N>& s) { return S(s.AsStringPtr()); }

}  // namespace

TEST(PString, ConversionsCutAtCapacityAndKeepTheTerminator) {
  const std::string long300(300, 'x');
  EXPECT_EQ(Str255::FromCString(long300.c_str()).Length(), 255);
  EXPECT_EQ(Str63::FromCString(long300.c_str()).Length(), 63);
  EXPECT_EQ(Str31::FromCString(long300.c_str()).Length(), 31);
  const Str255 full = Str255::FromCString(long300.c_str());
  EXPECT_EQ(std::string(full.Text()), std::string(255, 'x'));
  EXPECT_TRUE(Str255::FromCString(nullptr).IsEmpty());
  EXPECT_TRUE(Str255::FromChar('\0').IsEmpty());
  EXPECT_EQ(S(Str255::FromFourCC(0x587A7A46)), "FzzX");
  Str31 name;
  // Assigning a longer string into a Str31 keeps only its first 31 characters.
  name.AssignPString(full);
  EXPECT_EQ(name.Length(), 31);
}

TEST(PString, CompareOrdersByLengthFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"b", "aa", -1}, {"ab", "aa", 1}, {"", "", 0}, {"aa", "aa", 0}, {"A", "a", -1}, {"\xe9", "a", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ComparePStrings(P(c.a).AsStringPtr(), P(c.b).AsStringPtr()), c.expected) << c.a << " vs " << c.b;
  }
  EXPECT_TRUE(PStringEqualsCString(P("abc").AsStringPtr(), "abc"));
  EXPECT_TRUE(PStringDiffersCString(P("abc").AsStringPtr(), "abC"));
}

TEST(PString, DeleteAndInsert) {
  struct DeleteCase {
    int position, count;
    const char* expected;
  } deletes[] = {{3, 10, "ab"}, {0, 2, "abcdef"}, {2, 0, "abcdef"}, {7, 1, "abcdef"}, {2, 2, "adef"}, {6, 1, "abcde"}};
  for (const DeleteCase& c : deletes) {
    Str255 s = P("abcdef");
    s.Delete(c.position, c.count);
    EXPECT_EQ(S(s), c.expected) << c.position << "," << c.count;
  }
  Str255 s = P("ab");
  // A position past the end appends, and position 1 puts the text in front.
  s.InsertCString("xyz", 10);
  EXPECT_EQ(S(s), "abxyz");
  s.InsertCString("--", 1);
  EXPECT_EQ(S(s), "--abxyz");
  Str31 small = Str31::FromCString("0123456789012345678901234567");
  // 28 characters plus 6 is 34, so the 3 characters past 31 are dropped from the tail.
  small.InsertCString("ABCDEF", 3);  // the tail is cut to stay within 31
  EXPECT_EQ(S(small), "01ABCDEF23456789012345678901234");
  small.InsertCString("Q", 40);  // full: nothing fits past the capacity
  small.AppendCString("QRS");
  EXPECT_EQ(S(small), "01ABCDEF23456789012345678901234");
}

TEST(PString, AppendAtCapacity) {
  Str255 full = Str255::FromCString(std::string(255, 'a').c_str());
  full.AppendChar('b');
  EXPECT_EQ(full.Length(), 255);
  EXPECT_EQ(full.Text()[254], 'a');
  Str255 s = Str255::FromCString(std::string(252, 'a').c_str());
  s.AppendLong(123);
  EXPECT_EQ(s.Length(), 254);
  Str255 n = P("n=");
  // INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  n.AppendLong(-2147483647 - 1);
  EXPECT_EQ(S(n), "n=-2147483648");
}

TEST(PString, CopyAndSearch) {
  const Str255 s = P("hello world");
  // Copy starts at a 1-based position and clips the count to the text; a zero count or a start
  // past the end yields an empty string.
  EXPECT_EQ(S(s.Copy(7, 100)), "world");
  EXPECT_TRUE(s.Copy(3, 0).IsEmpty());
  EXPECT_TRUE(s.Copy(20, 2).IsEmpty());
  // Search results are 1-based and start at the given position; 0 means not found.
  EXPECT_EQ(s.PosCString("o", 0), 5);
  EXPECT_EQ(s.PosCString("o", 6), 8);
  EXPECT_EQ(s.PosCString("zz", 1), 0);
  EXPECT_EQ(PPos(P("wor").AsStringPtr(), s.AsStringPtr()), 7);
}

TEST(PString, RotatingCStringBuffers) {
  const Str255 a = P("first");
  const char* first = a.CString();
  const char* others[3] = {P("2").CString(), P("3").CString(), P("4").CString()};
  EXPECT_STREQ(first, "first");
  for (const char* other : others) EXPECT_NE(other, first);
  // CString rotates through four buffers, so the fifth call reuses the first one. A returned
  // pointer stays valid only until four more calls have been made.
  EXPECT_EQ(P("fifth").CString(), first);
}

TEST(PString, NumberTextValidity) {
  struct Case {
    const char* text;
    bool valid;
    double value;
  } cases[] = {{"0", true, 0}, {"abc", false, 0}, {"1e3", true, 1000}, {"-0.0", true, 0}, {"  12x", true, 12}};
  for (const Case& c : cases) {
    double d = -1;
    EXPECT_EQ(StringToDouble(P(c.text).AsStringPtr(), &d), c.valid) << c.text;
    EXPECT_EQ(d, c.value) << c.text;
  }
  double untouched = 7;
  // On failure the output is left as it was.
  EXPECT_FALSE(StringToDouble(P("").AsStringPtr(), &untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_FALSE(StringToLong(P("12").AsStringPtr(), nullptr));
  int32_t n = 0;
  EXPECT_TRUE(StringToLong(P("-42").AsStringPtr(), &n));
  EXPECT_EQ(n, -42);
  int16_t sh = 0, valid = 0;
  StringToShort(P("x").AsStringPtr(), &sh, &valid);
  EXPECT_EQ(valid, 0);
  // StringToNum reads the leading signed number and stops at the first non-digit.
  EXPECT_EQ(StringToNum(P(" -17abc").AsStringPtr()), -17);
  EXPECT_EQ(S(NumToString(-5)), "-5");
  // An empty string passes the check vacuously, while a null pointer is rejected.
  EXPECT_TRUE(AllCharsInSet("", "x"));
  EXPECT_FALSE(AllCharsInSet(nullptr, "x"));
}

TEST(PString, ReplaceAndSubstitute) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* replaced;     // ReplaceAllPString
    const char* substituted;  // SubstituteAllPString
  } cases[] = {
      {"aab", "a", "", "b", "b"},
      {"aaaa", "aa", "", "", ""},
      {"abab", "b", "bb", "abbabb", "abbabb"},
      {"x^1y", "^1", "^1^1", "x^1^1y", "x^1^1y"},
      {"abc", "z", "q", "abc", "abc"},
  };
  for (const Case& c : cases) {
    Str255 r = P(c.text), t = P(c.text);
    // ReplaceAllPString returns true only when the text changed.
    const bool changed = std::string(c.text) != c.replaced;
    EXPECT_EQ(ReplaceAllPString(r, P(c.pattern).AsStringPtr(), P(c.replacement).AsStringPtr()), changed);
    SubstituteAllPString(t, P(c.pattern).AsStringPtr(), P(c.replacement).AsStringPtr());
    EXPECT_EQ(S(r), c.replaced) << c.text;
    EXPECT_EQ(S(t), c.substituted) << c.text;
  }
  // Growth stops at the capacity instead of looping.
  Str255 grow = Str255::FromCString(std::string(200, 'a').c_str());
  // Each 'a' doubles until the length reaches 255, after which replacement stops.
  ReplaceAllPString(grow, P("a").AsStringPtr(), P("aa").AsStringPtr());
  EXPECT_EQ(grow.Length(), 255);
}

TEST(PString, PlainBufferHelpers) {
  EXPECT_EQ(CountLeadingChar(' ', P("   x ").AsStringPtr()), 3);
  EXPECT_EQ(CountLeadingChar('\xe9', P("\xe9\xe9").AsStringPtr()), 0);
  Str255 out;
  AppendShortToPString(out, P("n").AsStringPtr(), -32768);
  EXPECT_EQ(S(out), "n-32768");
  unsigned char table[4][256] = {};
  for (int i = 0; i < 3; ++i) {
    Str255 piece = P(i == 0 ? "one " : i == 1 ? "two " : "three");
    std::memcpy(table[i], piece.AsStringPtr(), 256);
  }
  table[3][0] = 0;
  // Rows are joined into the first row until the empty row ends the table.
  ConcatStringTable(table, 4);
  EXPECT_EQ(S(table[0]), "one two three");
  // 200 plus 100 characters is cut to the 255-character capacity.
  EXPECT_EQ(S(ConcatPStrings(P(std::string(200, 'a').c_str()).AsStringPtr(),
                             P(std::string(100, 'b').c_str()).AsStringPtr())).size(), 255u);
}

TEST(PString, PathText) {
  struct Case {
    const char* path;
    const char* name;
    const char* extension;
  } cases[] = {{"C:\\dir\\doc.kn", "doc.kn", "kn"}, {"/home/u/sim.tar.ql", "sim.tar.ql", "tar.ql"},
               {"Disk:Folder:file", "file", ""},  {"/a.b/plain", "plain", ""}, {"x", "x", ""}};
  for (const Case& c : cases) {
    EXPECT_STREQ(FileNameFromPath(c.path), c.name);
    EXPECT_STREQ(FileExtension(c.path), c.extension);
  }
}

TEST(PString, Bits) {
  EXPECT_EQ(BitSet(0, 3), 8);
  // The bit number wraps modulo 32: 35 mod 32 is 3, which gives 8.
  EXPECT_EQ(BitSet(0, 35), 8);
  EXPECT_EQ(BitClr(15, 0), 14);
  EXPECT_TRUE(BitTst(4, 2));
  EXPECT_FALSE(BitTst(4, 1));
  EXPECT_TRUE(IsOdd(-3));
}

namespace {

// A stream over fixed bytes with the operations ReadTextLine uses.
struct ByteStream {
  std::string bytes;
  int32_t position = 0;
  int16_t Read(void* destination, int32_t* count) {
    const int32_t n = std::min<int32_t>(*count, static_cast<int32_t>(bytes.size()) - position);
    std::memcpy(destination, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    *count = n;
    // Any read that yields no bytes reports error -39, and that is how ReadTextLine detects the
    // end of the data.
    return n > 0 ? 0 : -39;
  }
  void GetLength(int32_t* length) { *length = static_cast<int32_t>(bytes.size()); }
  int16_t GetPosition(int32_t* p) {
    *p = position;
    return 0;
  }
  int16_t SetPosition(int32_t p, int16_t) {
    position = p;
    return 0;
  }
};

// Reads the given number of lines and pairs each line's text with its end flag.
std::vector<std::pair<std::string, int>> Lines(const std::string& bytes, int16_t maximum, int lines) {
  ByteStream stream{bytes};
  std::vector<std::pair<std::string, int>> out;
  char buffer[256];
  for (int i = 0; i < lines; ++i) {
    int16_t count = 0, end = 0;
    ReadTextLine(stream, maximum, &count, &end, buffer);
    out.emplace_back(buffer, end);
  }
  return out;
}

}  // namespace

TEST(ReadTextLine, LineEnds) {
  using L = std::vector<std::pair<std::string, int>>;
  // CR LF counts as one line end, and a read past the data yields an empty line with the end flag
  // 1.
  EXPECT_EQ(Lines("ab\r\ncd", 255, 3), (L{{"ab", 0}, {"cd", 0}, {"", 1}}));
  EXPECT_EQ(Lines("ab\rcd", 255, 2), (L{{"ab", 0}, {"cd", 0}}));
  EXPECT_EQ(Lines("ab\n\ncd", 255, 3), (L{{"ab", 0}, {"", 0}, {"cd", 0}}));
  // With a maximum of 3, "abc" is returned and the rest of that line is skipped, so the next read
  // starts at "gh".
  EXPECT_EQ(Lines("abcdef\r\ngh", 3, 2), (L{{"abc", 0}, {"gh", 0}}));
  // A 0xFF byte also ends a line.
  EXPECT_EQ(Lines("ab\xff" "cd", 255, 2), (L{{"ab", 0}, {"cd", 0}}));
  EXPECT_EQ(Lines("ab\r", 255, 2), (L{{"ab", 0}, {"", 1}}));
}
