/*
 * Tests the text view that hosts a native edit control. The first test covers the free conversions
 * from a text style to a rich-edit character format and from an alignment code to a paragraph
 * alignment. The others build views with either a rich-edit or a plain edit control. MakeView sets
 * a bold-italic, size-12 style before the control is created and asks for alignment code 1. The
 * font dialog test installs a responder that answers in place of a user, and it resets the
 * responder to null afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TTextView.h"
#include "ViewFixture.h"
#include "ZNRichEditCntrl.h"
#include "platform/clipboard.h"
#include "platform/font_dialog.h"

using namespace platform;

namespace {

TEST(TextView, StyleToCharacterFormat) {
  struct Case {
    uint8_t face;
    DWORD effects;
  };
  // Face 3 (bold and italic) gives both.
  const Case cases[] = {{1, CFE_BOLD}, {2, CFE_ITALIC}, {3, CFE_BOLD | CFE_ITALIC}, {4, CFE_UNDERLINE}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.face));
    TextStyle style;
    style.tsFace = c.face;
    style.tsSize = 12;
    style.tsColor = RGBColor{0xFFFF, 0, 0};
    // Height in twips is size times 1440 over the given DPI, so 12*1440/96 = 180; the 16-bit red
    // component 0xFFFF maps to 255.
    const CHARFORMAT format = CharFormatOfStyle(style, 96);
    EXPECT_EQ(format.dwEffects, c.effects);
    EXPECT_EQ(format.yHeight, 180);  // 12 pixels at 96 per inch is 180 twips
    EXPECT_EQ(format.crTextColor, RGB(255, 0, 0));
  }
  // Alignment codes: -1 is right, 0 is center, 1 is left.
  EXPECT_EQ(ParagraphAlignment(-1), PFA_RIGHT);
  EXPECT_EQ(ParagraphAlignment(0), PFA_CENTER);
  EXPECT_EQ(ParagraphAlignment(1), PFA_LEFT);
}

class TextViewTest : public ::testing::Test {
protected:
  // Builds the view and gives it its style. It then describes the edit control (parent host
  // window, owning view, id 7, initial text, rectangle and alignment) and creates it from the
  // given runtime class.
  TTextView* MakeView(const CRuntimeClass* kind, const char* text) {
    auto* view = new TTextView;
    LongPoint location{0, 0}, size{200, 50};
    view->ITextView(nullptr, hosted.window, location, size, TView::kSizeFixed, TView::kSizeFixed,
                    ZN_CRect{0, 0, 0, 0});
    TextStyle style;
    style.tsFace = 3;
    style.tsSize = 12;
    view->SetTextStyle(style);
    const ZN_CRect rect{0, 0, 30, 180};
    TEditCreationRequest request;
    request.parent = view->GetHostWindow();
    request.hostView = view;
    request.controlId = 7;
    request.text = text;
    request.rect = &rect;
    request.alignment = 1;
    // CreateEditControl makes the control object, and CreateEditWindow must follow before the
    // control has a window.
    view->CreateEditControl(kind, request);
    EXPECT_TRUE(view->CreateEditWindow());
    return view;
  }
  RecordingApp app;
  HostedWindow hosted{nullptr, 300, 200};
};

TEST_F(TextViewTest, RichEditTakesTheStyleAndAlignment) {
  TTextView* view = MakeView(RUNTIME_CLASS(ZNRichEditCntrl), "hello");
  ASSERT_TRUE(view->IsRichEdit());
  auto* rich = static_cast<ZNRichEditCntrl*>(view->GetEditControl());
  CHARFORMAT format;
  rich->GetDefaultCharFormat(format);
  // The mask ignores any effect bits other than bold and italic.
  EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC), CFE_BOLD | CFE_ITALIC);
  PARAFORMAT paragraph;
  rich->GetParaFormat(paragraph);
  EXPECT_EQ(paragraph.wAlignment, PFA_LEFT);
  EXPECT_EQ(view->GetText(), "hello");
  view->DestroyEditControl();
  EXPECT_FALSE(view->HasEditWindow());
}

TEST_F(TextViewTest, CutAndPasteGoThroughTheClipboardAndSelectStartTakesTheWholeText) {
  TTextView* view = MakeView(RUNTIME_CLASS(KNTEdit), nullptr);
  ASSERT_TRUE(view->IsPlainEdit());
  // The 202-character text puts the selection end past 127, showing that SelectStart takes the
  // whole text.
  const std::string longText(200, 'x');
  view->SetText(longText + "yz");
  view->SelectStart();
  int start = -1, end = -1;
  view->GetEditControl()->GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 202);  // past character 127

  // Cutting the last two characters leaves the 200 x's and puts "yz" on the clipboard as CF_TEXT;
  // pasting at the start puts them back in front.
  view->GetEditControl()->SetSel(200, 202);
  view->Cut();
  EXPECT_EQ(view->GetText(), longText);
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto data = GetClipboardData(CF_TEXT);
  CloseClipboard();
  ASSERT_TRUE(data.has_value());
  EXPECT_STREQ(reinterpret_cast<const char*>(data->data()), "yz");
  view->GetEditControl()->SetSel(0, 0);
  view->Paste();
  EXPECT_EQ(view->GetText(), "yz" + longText);
  view->DestroyEditControl();
}

}  // namespace

namespace {

TEST_F(TextViewTest, AChosenFontGivesTheRichEditItsFormatAndTheStyleItsFaceSizeAndColour) {
  TTextView* view = MakeView(RUNTIME_CLASS(ZNRichEditCntrl), "hello");
  bool openDuringDialog = false;
  // The responder records whether the view reports the dialog open while it runs. It answers with
  // the current font changed to a new face, a height of -20, normal weight, and blue.
  SetFontDialogResponder([&](const FontDialogRequest& request) {
    openDuringDialog = view->IsFontDialogOpen();
    FontDialogAnswer answer;
    answer.accepted = true;
    answer.font = request.font;
    std::strcpy(answer.font.lfFaceName, "DejaVu Serif");
    answer.font.lfHeight = -20;
    answer.font.lfWeight = FW_NORMAL;
    answer.colour = RGB(0, 0, 255);
    return answer;
  });
  ASSERT_TRUE(view->ChooseFont());
  EXPECT_TRUE(openDuringDialog);
  EXPECT_FALSE(view->IsFontDialogOpen());
  TextStyle style;
  view->GetTextStyle(style);
  // The height of -20 becomes size 20, and the normal weight in the answer leaves both face bits 1
  // and 2 set.
  EXPECT_EQ(style.tsSize, 20);
  EXPECT_EQ(style.tsFace & 3, 3);  // weight and slant stay the old style's
  EXPECT_EQ(RGBColorToDevice(style.tsColor), RGB(0, 0, 255));
  CHARFORMAT format;
  static_cast<ZNRichEditCntrl*>(view->GetEditControl())->GetDefaultCharFormat(format);
  EXPECT_STREQ(format.szFaceName, "DejaVu Serif");
  // A cancelled dialog changes nothing.
  SetFontDialogResponder([](const FontDialogRequest&) { return FontDialogAnswer{}; });
  EXPECT_FALSE(view->ChooseFont());
  view->GetTextStyle(style);
  EXPECT_EQ(style.tsSize, 20);
  // Clears the responder so that no later test gets this answer.
  SetFontDialogResponder(nullptr);
  view->DestroyEditControl();
}

}  // namespace
