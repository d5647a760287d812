#include "ZNRichEditCntrl.h"

#include <algorithm>
#include <cstring>

#include "Fonts.h"
#include "RGBColor.h"
#include "TTextView.h"

using namespace platform;

IMPLEMENT_DYNCREATE(ZNRichEditCntrl, CRichEditCtrl)

namespace {

int ScreenPixelsPerInch() {
  static const int pixels = [] {
    HDC screen = GetDC(nullptr);
    const int answer = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return answer > 0 ? answer : 96;
  }();
  return pixels;
}

}  // namespace

CHARFORMAT CharFormatOfStyle(const TextStyle& style, int pixelsPerInch) {
  CHARFORMAT format;
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_FACE | CFM_COLOR;
  format.crTextColor = RGBColorToDevice(style.tsColor);
  // Each face bit on its own, so bold and italic together give both.
  format.dwEffects = (style.tsFace & kBold ? CFE_BOLD : 0) | (style.tsFace & kItalic ? CFE_ITALIC : 0) |
                     (style.tsFace & kUnderline ? CFE_UNDERLINE : 0);
  LOGFONT font{};
  TextStyleToLogFont(style, font);
  const size_t length = std::min(std::strlen(font.lfFaceName), sizeof format.szFaceName - 1);
  std::memcpy(format.szFaceName, font.lfFaceName, length);
  format.yHeight = static_cast<LONG>(-(static_cast<double>(font.lfHeight) / pixelsPerInch * 1440.0));
  return format;
}

WORD ParagraphAlignment(int16_t alignment) {
  if (alignment == -1) return PFA_RIGHT;
  if (alignment == 0) return PFA_CENTER;
  return PFA_LEFT;
}

void ZNRichEditCntrl::SetUp(const TEditCreationRequest& request) {
  fParent = request.parent;
  fControlId = request.controlId;
  if (request.rect) fRect = request.rect->ToRECT();
  fAlignment = request.alignment;
  fRequestResize = request.requestResize;
  fText = request.text ? request.text : "";
  fHostView = request.hostView;
  fOwner = dynamic_cast<TTextEditingOwner*>(request.owner);
  fStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE;
}

bool ZNRichEditCntrl::CreateControl() {
  if (!Create(fStyle | WS_CLIPSIBLINGS, fRect, fParent, static_cast<UINT>(fControlId))) return false;
  if (fRequestResize) SetEventMask(GetEventMask() | ENM_REQUESTRESIZE);
  TextStyle style;
  if (fHostView) fHostView->GetTextStyle(style);
  CHARFORMAT format = CharFormatOfStyle(style, ScreenPixelsPerInch());
  SetDefaultCharFormat(format);
  PARAFORMAT paragraph;
  paragraph.dwMask = PFM_ALIGNMENT;
  paragraph.wAlignment = ParagraphAlignment(fAlignment);
  SetParaFormat(paragraph);
  SetModify(TRUE);
  SetOptions(ECOOP_OR, ECO_AUTOWORDSELECTION);
  SetWindowText(fText.c_str());
  return true;
}

void ZNRichEditCntrl::OnKillFocus(CWnd* newFocus) {
  CRichEditCtrl::OnKillFocus(newFocus);
  if (fHostView && fHostView->IsFontDialogOpen()) return;
  if (fOwner) fOwner->EndTextEditing();
}
