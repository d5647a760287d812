/*
 * Checks the font and print dialog calls with a responder standing in for the user. Each test
 * installs a lambda that records the request built from the caller's record and returns a chosen
 * answer. The checks compare the request against the record going in, and the record or printer
 * context against the answer coming out. A default-built answer makes the call answer false, and
 * each fixture clears its responder on tear-down.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/font_dialog.h"
#include "platform/message_box.h"
#include "platform/print_dialog.h"

using namespace platform;

namespace {

// The face copy stops one byte short of the field, so its last byte is never written.
LOGFONT FontNamed(const char* face, LONG height, LONG weight = FW_NORMAL) {
  LOGFONT f;
  std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
  f.lfHeight = height;
  f.lfWeight = weight;
  return f;
}

class FontDialogTest : public ::testing::Test {
 protected:
  // The responders capture test locals by reference, so leaving one installed would let a later
  // dialog call reach a finished test's stack.
  void TearDown() override { SetFontDialogResponder(nullptr); }
};

TEST_F(FontDialogTest, TheChosenFontSizeAndColourComeBackAndACancelChangesNothing) {
  FontDialogRequest seen;
  SetFontDialogResponder([&](const FontDialogRequest& r) {
    seen = r;
    return FontDialogAnswer{true, FontNamed("DejaVu Serif", -16, FW_BOLD), RGB(0, 128, 0)};
  });
  LOGFONT font = FontNamed("DejaVu Sans", -12);
  CHOOSEFONT cf;
  cf.lpLogFont = &font;
  // With these flags the request carries the record's face and colour, as the first checks show.
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  cf.rgbColors = RGB(255, 0, 0);
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_STREQ(seen.font.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(seen.colour, RGB(255, 0, 0));
  EXPECT_STREQ(font.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(cf.iPointSize, 120);  // 16 pixels at 96 per inch: 12 points
  EXPECT_EQ(cf.rgbColors, RGB(0, 128, 0));
  // Without the flags the record's font and colour are not shown.
  cf.Flags = CF_SCREENFONTS;
  ChooseFont(&cf);
  EXPECT_EQ(seen.font.lfFaceName[0], '\0');
  EXPECT_EQ(seen.colour, 0u);
  // A default-built answer is a cancel: ChooseFont answers false and the font record stays byte
  // for byte as it was.
  SetFontDialogResponder([](const FontDialogRequest&) { return FontDialogAnswer{}; });
  LOGFONT before = font;
  EXPECT_FALSE(ChooseFont(&cf));
  EXPECT_EQ(std::memcmp(&before, &font, sizeof font), 0);
  cf.lpLogFont = nullptr;
  EXPECT_FALSE(ChooseFont(&cf));
}

TEST_F(FontDialogTest, ARichEditsCharacterFormatGoesInAndComesOut) {
  CHARFORMAT format;
  format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_COLOR;
  format.dwEffects = CFE_ITALIC;
  // Rich edit heights are in twentieths of a point, so 18 points is 360.
  format.yHeight = 18 * 20;  // 18 points
  format.crTextColor = RGB(0, 0, 200);
  std::strcpy(format.szFaceName, "DejaVu Sans Mono");
  FontDialogRequest seen;
  SetFontDialogResponder([&](const FontDialogRequest& r) {
    seen = r;
    FontDialogAnswer a{true, r.font, r.colour};
    a.font.lfWeight = FW_BOLD;
    return a;
  });
  CFontDialog dialog(format, CF_SCREENFONTS | CF_PRINTERFONTS | CF_NOVECTORFONTS);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // 18 points at 96 pixels per inch is 24 pixels, given negative like the -16 and -12 heights
  // above.
  EXPECT_EQ(seen.font.lfHeight, -24);
  EXPECT_EQ(seen.font.lfItalic, 1);
  EXPECT_EQ(seen.colour, RGB(0, 0, 200));
  EXPECT_EQ(dialog.GetFaceName(), "DejaVu Sans Mono");
  // The size is in tenths of a point, 180 for 18, while the format handed back keeps twentieths,
  // 360.
  EXPECT_EQ(dialog.GetSize(), 180);
  EXPECT_TRUE(dialog.IsBold());
  CHARFORMAT back;
  dialog.GetCharFormat(back);
  EXPECT_EQ(back.yHeight, 360);
  // The bold weight set by the responder joins the italic effect already in the format.
  EXPECT_EQ(back.dwEffects, CFE_BOLD | CFE_ITALIC);
  EXPECT_EQ(back.crTextColor, RGB(0, 0, 200));
  EXPECT_STREQ(back.szFaceName, "DejaVu Sans Mono");
}

class PrintDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPrintDialogResponder(nullptr); }
};

TEST_F(PrintDialogTest, TheChoiceFillsTheRecordAndAPrinterContextAt300PerInch) {
  PrintDialogRequest seen;
  SetPrintDialogResponder([&](const PrintDialogRequest& r) {
    seen = r;
    // An accepted answer that the checks below read back as pages 2 to 3, with the page-number
    // flag set, and two copies.
    return PrintDialogAnswer{true, true, 2, 3, 2};
  });
  PRINTDLG pd;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION;
  pd.nMinPage = 1;
  pd.nMaxPage = 5;
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(seen.maxPage, 5);
  EXPECT_EQ(pd.Flags & PD_PAGENUMS, PD_PAGENUMS);
  EXPECT_EQ(pd.nFromPage, 2);
  EXPECT_EQ(pd.nToPage, 3);
  EXPECT_EQ(pd.nCopies, 2);
  ASSERT_NE(pd.hDC, nullptr);
  EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), 300);
  // The page measures the same in millimetres as it does in pixels at 300 per inch.
  EXPECT_NEAR(GetDeviceCaps(pd.hDC, HORZSIZE), GetDeviceCaps(pd.hDC, HORZRES) * 25.4 / 300, 1);
  // At 300 per inch, more than 2000 pixels is a page wider than about 6.7 inches.
  EXPECT_GT(GetDeviceCaps(pd.hDC, HORZRES), 2000);
  DeleteDC(pd.hDC);
  // The program's record (flags 268: a context, no page numbers, no selection) prints all pages.
  PRINTDLG all;
  all.Flags = 268;
  ASSERT_TRUE(PrintDlg(&all));
  EXPECT_EQ(all.Flags & PD_PAGENUMS, 0u);
  EXPECT_EQ(all.nFromPage, 0xFFFF);
  DeleteDC(all.hDC);
  SetPrintDialogResponder([](const PrintDialogRequest&) { return PrintDialogAnswer{}; });
  PRINTDLG cancelled;
  cancelled.Flags = PD_RETURNDC;
  EXPECT_FALSE(PrintDlg(&cancelled));
  // A cancel returns no context, so there is nothing to delete.
  EXPECT_EQ(cancelled.hDC, nullptr);
}

}  // namespace
