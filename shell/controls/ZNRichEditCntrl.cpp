/*
 * Makes and runs the rich edit control that a text view edits through. SetUp copies a creation
 * request into the fields, and CreateControl, which needs SetUp first, builds the window and gives
 * it the host view's text style as its default character format, the request's alignment and the
 * request's text. Losing the focus tells the owner to end the editing, except while the host
 * view's font dialog is open.
 */
#include "ZNRichEditCntrl.h"

#include <algorithm>
#include <cstring>

#include "Fonts.h"
#include "RGBColor.h"
#include "TTextView.h"

IMPLEMENT_DYNCREATE(ZNRichEditCntrl, CRichEditCtrl)

namespace {

// Asks the screen once for its vertical pixels per inch and keeps the answer in a function-local
// static; a zero or negative answer becomes 96.
int ScreenPixelsPerInch() {
  static const int pixels = [] {
    platform::HDC screen = platform::GetDC(nullptr);
    const int answer = platform::GetDeviceCaps(screen, platform::LOGPIXELSY);
    platform::ReleaseDC(nullptr, screen);
    return answer > 0 ? answer : 96;
  }();
  return pixels;
}

}  // namespace

platform::CHARFORMAT CharFormatOfStyle(const TextStyle& style, int pixelsPerInch) {
  platform::CHARFORMAT format;
  format.dwMask = platform::CFM_BOLD | platform::CFM_ITALIC | platform::CFM_UNDERLINE | platform::CFM_STRIKEOUT |
                  platform::CFM_SIZE | platform::CFM_FACE | platform::CFM_COLOR;
  format.crTextColor = RGBColorToDevice(style.tsColor);
  // Each face bit on its own, so bold and italic together give both.
  format.dwEffects = (style.tsFace & kBold ? platform::CFE_BOLD : 0) |
                     (style.tsFace & kItalic ? platform::CFE_ITALIC : 0) |
                     (style.tsFace & kUnderline ? platform::CFE_UNDERLINE : 0);
  platform::LOGFONT font{};
  TextStyleToLogFont(style, font);
  const size_t length = std::min(std::strlen(font.lfFaceName), sizeof format.szFaceName - 1);
  std::memcpy(format.szFaceName, font.lfFaceName, length);
  // lfHeight is a negative character height in pixels, turned here into twips: -16 at 96 pixels
  // per inch gives 16 / 96 * 1440 = 240 twips.
  format.yHeight = static_cast<platform::LONG>(-(static_cast<double>(font.lfHeight) / pixelsPerInch * 1440.0));
  return format;
}

platform::WORD ParagraphAlignment(int16_t alignment) {
  if (alignment == -1) return platform::PFA_RIGHT;
  if (alignment == 0) return platform::PFA_CENTER;
  return platform::PFA_LEFT;
}

// A missing rectangle keeps the previous fRect, a null text becomes empty, and an owner that is
// not a TTextEditingOwner becomes null, so losing the focus then ends nothing.
void ZNRichEditCntrl::SetUp(const TEditCreationRequest& request) {
  fParent = request.parent;
  fControlId = request.controlId;
  if (request.rect) fRect = request.rect->ToRECT();
  fAlignment = request.alignment;
  fRequestResize = request.requestResize;
  fText = request.text ? request.text : "";
  fHostView = request.hostView;
  fOwner = dynamic_cast<TTextEditingOwner*>(request.owner);
  fStyle = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_BORDER | platform::ES_MULTILINE;
}

bool ZNRichEditCntrl::CreateControl() {
  if (!Create(fStyle | platform::WS_CLIPSIBLINGS, fRect, fParent, static_cast<platform::UINT>(fControlId)))
    return false;
  if (fRequestResize) SetEventMask(GetEventMask() | platform::ENM_REQUESTRESIZE);
  TextStyle style;
  if (fHostView) fHostView->GetTextStyle(style);
  platform::CHARFORMAT format = CharFormatOfStyle(style, ScreenPixelsPerInch());
  // The default format is set before the text so that the text takes it; with no host view the
  // style is a default TextStyle.
  SetDefaultCharFormat(format);
  platform::PARAFORMAT paragraph;
  paragraph.dwMask = platform::PFM_ALIGNMENT;
  paragraph.wAlignment = ParagraphAlignment(fAlignment);
  SetParaFormat(paragraph);
  SetModify(platform::TRUE);
  SetOptions(platform::ECOOP_OR, platform::ECO_AUTOWORDSELECTION);
  SetWindowText(fText.c_str());
  return true;
}

void ZNRichEditCntrl::OnKillFocus(CWnd* newFocus) {
  CRichEditCtrl::OnKillFocus(newFocus);
  if (fHostView && fHostView->IsFontDialogOpen()) return;
  if (fOwner) fOwner->EndTextEditing();
}
