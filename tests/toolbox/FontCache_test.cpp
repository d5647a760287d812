/*
 * Tests FontCache with a fake maker. Create hands out numbered handles from 100 up and records
 * them in gAlive, and Destroy checks that each one is destroyed exactly once, so the tests can see
 * which fonts are alive. The cache shares one font per style, keeps a fixed number of entries with
 * reference and use counts, and halves the use counts periodically. A second fixture points the
 * profile at a per-test file to test font import/export names and saved font settings. The last
 * test fills the font name table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FontCache.h"
#include "Fonts.h"
#include "TFourCC.h"
#include "platform/profile.h"

#include <cstdio>

using platform::HFONT;

namespace {

// Fonts are numbered handles; the test sees which are alive.
std::set<uintptr_t> gAlive;
// gNext is never reset, so handle numbers keep rising across tests, while SetUp clears gAlive.
uintptr_t gNext = 100;
HFONT Create(const TextStyle&) {
  gAlive.insert(gNext);
  return reinterpret_cast<HFONT>(gNext++);
}
// Destroying an unknown handle, or destroying one twice, erases nothing and fails the test.
void Destroy(HFONT f) { EXPECT_EQ(gAlive.erase(reinterpret_cast<uintptr_t>(f)), 1u); }
// The stock font is handle 1, below every handle Create makes, so it can be told apart.
HFONT Stock() { return reinterpret_cast<HFONT>(uintptr_t{1}); }

TextStyle Style(int16_t size) {
  TextStyle s;
  s.tsSize = size;
  return s;
}

class FontCacheTest : public ::testing::Test {
protected:
  FontCache cache{FontMaker{Create, Destroy, Stock}};
  void SetUp() override {
    gAlive.clear();
    cache.Clear();
  }
};

TEST_F(FontCacheTest, SameStyleSharesItsFontAndNullGivesTheStockFont) {
  // A null style gets the stock font without calling Create.
  EXPECT_EQ(cache.GetStyleFont(nullptr), Stock());
  TextStyle a = Style(9);
  HFONT f = cache.GetStyleFont(&a);
  a.tsColor = {0xFFFF, 0, 0};  // the colour does not count
  EXPECT_EQ(cache.GetStyleFont(&a), f);
  // Colour is not part of the match, so both lookups hit entry 0 and its reference count is 2.
  EXPECT_EQ(cache.At(0).references, 2);
  TextStyle bold = Style(9);
  bold.tsFace = kBold;
  EXPECT_NE(cache.GetStyleFont(&bold), f);
  // Neither the stock font nor null is destroyed, so only the two created fonts remain.
  cache.ReleaseFont(Stock());  // ignored
  cache.ReleaseFont(nullptr);
  EXPECT_EQ(gAlive.size(), 2u);
}

// Seven styles fill every entry and all of them stay referenced, so the eighth font is made
// outside the cache and destroyed as soon as it is released.
TEST_F(FontCacheTest, EighthFontInUseIsNotCachedAndGoesOnRelease) {
  for (int16_t size = 1; size <= 7; ++size) {
    TextStyle s = Style(size);
    cache.GetStyleFont(&s);
  }
  TextStyle eighth = Style(8);
  HFONT loose = cache.GetStyleFont(&eighth);
  EXPECT_EQ(gAlive.size(), 8u);
  cache.ReleaseFont(loose);
  EXPECT_EQ(gAlive.size(), 7u);
  // Once one entry is free again, the least used free entry is replaced.
  cache.ReleaseFont(cache.At(2).font);
  // Entry 2 is the only free entry, so its font is destroyed and the new one takes its place,
  // leaving seven alive.
  HFONT reused = cache.GetStyleFont(&eighth);
  EXPECT_EQ(cache.At(2).font, reused);
  EXPECT_EQ(gAlive.size(), 7u);
  // Clear destroys every cached font.
  cache.Clear();
  EXPECT_TRUE(gAlive.empty());
}

TEST_F(FontCacheTest, EveryThirtiethLookupHalvesTheUses) {
  TextStyle a = Style(10), b = Style(11);
  for (int i = 0; i < 5; ++i) cache.GetStyleFont(&a);  // lookups 1-5: uses 5
  cache.GetStyleFont(&b);                              // lookup 6: uses 1
  for (int i = 7; i < 30; ++i) {
    // Sizes 20 to 24 cycle through five styles that take entries 2 to 6. Each is released again,
    // so the two styles in entries 0 and 1 are never evicted and their uses stay 5 and 1.
    TextStyle c = Style(static_cast<int16_t>(20 + (i % 5)));
    HFONT f = cache.GetStyleFont(&c);
    cache.ReleaseFont(f);
  }
  // Lookups 7-29 went to other entries; the 30th halves before it searches.
  const int16_t usesA = cache.At(0).uses, usesB = cache.At(1).uses;
  EXPECT_EQ(usesA, 5);
  EXPECT_EQ(usesB, 1);
  cache.GetStyleFont(&a);
  // Halving takes a from 5 to 2 before this hit adds 1, giving 3, and takes b from 1 to 0.
  EXPECT_EQ(cache.At(0).uses, 5 / 2 + 1);
  EXPECT_EQ(cache.At(1).uses, 0);
}

}  // namespace

namespace {

// Each test gets a fresh profile file and a default style of Arial at size 9.
class FontSettingsTest : public ::testing::Test {
protected:
  // One file per test: tests may run in parallel processes.
  std::string file = ::testing::TempDir() + "fonts_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
  void SetUp() override {
    std::remove(file.c_str());
    platform::SetProfileFile(file);
    gDefaultTextStyle = TextStyle{};
    gDefaultTextStyle.tsFont = GetFontNumber("Arial");
    gDefaultTextStyle.tsSize = 9;
  }
  void TearDown() override { platform::SetProfileFile(""); }
};

// The import entry Helv=A maps Helv to the default font's name, and export maps that name back to
// A.
TEST_F(FontSettingsTest, ImportAndExportMapTheDefaultFontToA) {
  platform::WriteProfileString("ImportFonts", "Helv", "A");
  std::string name = "Helv";
  MapImportFontName(name);
  EXPECT_EQ(name, "Arial");
  name = "Courier";
  MapImportFontName(name);
  EXPECT_EQ(name, "Courier");  // no entry: unchanged
  name = "Arial";
  MapExportFontName(name);
  EXPECT_EQ(name, "A");
}

// A profile style is loaded only once both its Name and its Size keys exist.
TEST_F(FontSettingsTest, ProfileStylesNeedANameAndASize) {
  EXPECT_FALSE(LoadBigFontSetting());
  platform::WriteProfileString("BigFont", "Name", "Times");
  EXPECT_FALSE(LoadBigFontSetting());  // still no size
  platform::WriteProfileInt("BigFont", "Size", 14);
  ASSERT_TRUE(LoadBigFontSetting());
  EXPECT_EQ(FontNameOf(gBigTextStyle.tsFont), "Times");
  EXPECT_EQ(gBigTextStyle.tsSize, 14);
  gDefaultTextStyle.tsSize = 11;
  // Saving and then loading the default setting brings back Arial at the changed size 11.
  SaveDefaultFontSetting();
  gDefaultTextStyle = TextStyle{};
  ASSERT_TRUE(LoadDefaultFontSetting());
  EXPECT_EQ(FontNameOf(gDefaultTextStyle.tsFont), "Arial");
  EXPECT_EQ(GetDefaultFontSize(), 11);
}

TEST_F(FontSettingsTest, MissingStyleResourceFallsBackToTheToolkitFont) {
  TextStyle style;
  // With no such resource, the style falls back to size 8 in the toolkit's default font.
  GetTextStyleResource(style, FourCC("none"), 1);
  EXPECT_EQ(style.tsSize, 8);
  EXPECT_EQ(FontNameOf(style.tsFont), ToolkitDefaultFontName());
  EXPECT_FALSE(ToolkitDefaultFontName().empty());
  EXPECT_NE(FontNameOf(style.tsFont), "MS San Serif");
  platform::LOGFONT lf;
  TextStyle bold = Style(12);
  bold.tsFont = GetFontNumber("Arial");
  bold.tsFace = kBold | kUnderline;
  // A size of 12 becomes lfHeight -12, and converting back gives the same font.
  TextStyleToLogFont(bold, lf);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfWeight, platform::FW_BOLD);
  TextStyle back;
  LogFontToTextStyle(lf, back);
  EXPECT_TRUE(back.SameFont(bold));
}

}  // namespace

namespace {

// Fills the name table, so it runs last.
TEST(FontNames, TableKeepsSixtyNamesAndComparesExactly) {
  // Arial keeps its first number. Lookup is case-sensitive, so "arial" gets another entry. After
  // seventy more names the table is full, so a new name gets 0 while Arial keeps its number and
  // name.
  const int16_t first = GetFontNumber("Arial");
  EXPECT_EQ(GetFontNumber("Arial"), first);
  EXPECT_NE(GetFontNumber("arial"), first);
  for (int i = 0; i < 70; ++i) GetFontNumber(("Font " + std::to_string(i)).c_str());
  EXPECT_EQ(GetFontNumber("One too many"), 0);
  Str255 name;
  GetFontName(first, name);
  EXPECT_STREQ(name.CString(), "Arial");
}

}  // namespace
