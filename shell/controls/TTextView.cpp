/*
 * Wraps a plain KNTEdit or a ZNRichEditCntrl behind one view. The caller creates the object with
 * CreateEditControl, then its window with CreateEditWindow. Each editing call is a no-op, or
 * returns an empty result, while no window exists. The text given to SetText is kept in fText and
 * drawn back into a plain edit when the view draws. ChooseFont applies to rich edits only and
 * writes the choice both to the control and to fTextStyle.
 */
#include "TTextView.h"

#include <cstring>

#include "ZNRichEditCntrl.h"
#include "Fonts.h"
#include "platform/font_dialog.h"
#include "platform/message_box.h"

void TTextView::ITextView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                          int32_t hDeterminer, int32_t vDeterminer, const ZN_CRect& rect) {
  // Top goes in the high 16 bits and left in the low 16 bits, both taken as unsigned. For example,
  // top 2 and left 3 pack to 0x00020003, while top -1 fills the high half with 0xFFFF.
  fOwnerValues[0][0] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(rect.top)) << 16 |
                                            static_cast<uint16_t>(rect.left));
  fOwnerValues[0][1] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(rect.bottom)) << 16 |
                                            static_cast<uint16_t>(rect.right));
  fOwnerValues[1][0] = fOwnerValues[1][1] = 0;
  fFontDialogOpen = 0;
  IView(document, superView, location, size, hDeterminer, vDeterminer);
}

KNTEdit* TTextView::PlainEdit() const { return dynamic_cast<KNTEdit*>(fEditControl); }
ZNRichEditCntrl* TTextView::RichEdit() const { return dynamic_cast<ZNRichEditCntrl*>(fEditControl); }

void TTextView::CreateEditControl(const platform::CRuntimeClass* kind, const TEditCreationRequest& request) {
  // Any other runtime class leaves fEditControl unchanged.
  if (kind == RUNTIME_CLASS(KNTEdit)) {
    auto* edit = new KNTEdit;
    edit->SetUp(request);
    fEditControl = edit;
  } else if (kind == RUNTIME_CLASS(ZNRichEditCntrl)) {
    auto* edit = new ZNRichEditCntrl;
    edit->SetUp(request);
    fEditControl = edit;
  }
}

bool TTextView::CreateEditWindow() {
  if (KNTEdit* plain = PlainEdit()) return plain->CreateControl();
  if (ZNRichEditCntrl* rich = RichEdit()) return rich->CreateControl();
  return false;
}

void TTextView::DestroyEditControl() {
  platform::CTextControl* control = fEditControl;
  // The pointer is cleared first. A control without a window is deleted here instead.
  fEditControl = nullptr;
  if (!control) return;
  if (control->m_hWnd)
    control->DestroyWindow();  // the control deletes itself with its window
  else
    delete control;
}

// Both the object and its window must exist. Every editing call below checks this.
bool TTextView::HasEditWindow() const { return fEditControl && fEditControl->m_hWnd; }
bool TTextView::IsPlainEdit() const { return HasEditWindow() && PlainEdit(); }
bool TTextView::IsRichEdit() const { return HasEditWindow() && RichEdit(); }

void TTextView::Cut() {
  if (HasEditWindow()) fEditControl->Cut();
}
void TTextView::Copy() {
  if (HasEditWindow()) fEditControl->Copy();
}
void TTextView::Clear() {
  if (HasEditWindow()) fEditControl->Clear();
}
void TTextView::Undo() {
  if (HasEditWindow()) fEditControl->Undo();
}
void TTextView::Paste() {
  if (HasEditWindow()) fEditControl->Paste();
}

// To the end of the text, however long it is.
void TTextView::SelectStart() {
  if (HasEditWindow()) fEditControl->SetSel(0, GetTextLength());
}

void TTextView::SetText(const std::string& text) {
  fText = text;
  fTextGiven = 1;
  if (HasEditWindow()) fEditControl->SetWindowText(text.c_str());
}

std::string TTextView::GetText() const { return HasEditWindow() ? fEditControl->GetWindowText() : std::string(); }

// The length of the window's current text, which is 0 when there is no window, not the length of
// fText.
int32_t TTextView::GetTextLength() const { return static_cast<int32_t>(GetText().size()); }

bool TTextView::Focus() { return HasEditWindow() && platform::GetFocus() == fEditControl->m_hWnd; }

void TTextView::Draw(const ZN_CRect& rect) {
  // Until SetText has given text, or while there is no window, the view draws itself.
  if (!fTextGiven || !HasEditWindow()) {
    TView::Draw(rect);
    return;
  }
  if (IsPlainEdit()) {
    int start = 0, end = 0;
    fEditControl->GetSel(start, end);
    fEditControl->SetWindowText(fText.c_str());
    // A selection that existed is restored from its old start to the end of the new text. A bare
    // caret is not restored.
    if (start != end) fEditControl->SetSel(start, GetTextLength());
    return;
  }
  // A rich edit is repainted without resetting its text.
  fEditControl->Invalidate(platform::TRUE);
  fEditControl->UpdateWindow();
}

bool TTextView::IsShown() const {
  const bool shown = HasEditWindow() && fEditControl->IsWindowVisible();
  // The result is cached in fShown even though the method is const.
  const_cast<TTextView*>(this)->fShown = shown;
  return shown;
}

void TTextView::GetEditRect(ZN_CRect& rect) const {
  rect = ZN_CRect{0, 0, 0, 0};
  if (!HasEditWindow()) return;
  platform::RECT r{0, 0, 0, 0};
  if (IsPlainEdit()) {
    // Plain edits report their client rectangle and rich edits their window rectangle, so the
    // coordinate spaces differ. ZN_CRect takes top, left, bottom, right and narrows each value to
    // 16 bits.
    fEditControl->GetClientRect(&r);
  } else {
    fEditControl->GetWindowRect(&r);
  }
  rect = ZN_CRect{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
                  static_cast<int16_t>(r.right)};
}

void TTextView::SetEditRect(const ZN_CRect& rect) {
  if (!HasEditWindow()) return;
  const platform::RECT r = rect.ToRECT();
  // A plain edit is moved and repainted. A rich edit keeps its window and gets only its formatting
  // rectangle.
  if (IsPlainEdit())
    fEditControl->MoveWindow(r, platform::TRUE);
  else
    fEditControl->SetRect(&r);
}

void TTextView::SetEditFont(platform::HFONT font) {
  if (HasEditWindow())
    fEditControl->SendMessage(platform::WM_SETFONT, reinterpret_cast<platform::WPARAM>(font), platform::FALSE);
}

platform::LRESULT TTextView::SendToEdit(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  return HasEditWindow() ? fEditControl->SendMessage(message, wParam, lParam) : 0;
}

void TTextView::ActivateEdit() {
  if (HasEditWindow()) fEditControl->SetActiveWindow();
}

void TTextView::FocusWrappedControl() {
  if (HasEditWindow()) fEditControl->SetFocus();
}

bool TTextView::ChooseFont() {
  ZNRichEditCntrl* rich = IsRichEdit() ? RichEdit() : nullptr;
  if (!rich) return false;
  // The flag is set only around the modal dialog and is cleared whether or not a font was chosen.
  SetFontDialogOpen(true);
  platform::CHARFORMAT format;
  rich->GetSelectionCharFormat(format);
  platform::CFontDialog dialog(format,
                               platform::CF_SCREENFONTS | platform::CF_PRINTERFONTS | platform::CF_NOVECTORFONTS);
  const bool chosen = dialog.DoModal() == platform::IDOK;
  if (chosen) {
    platform::CHARFORMAT picked;
    dialog.GetCharFormat(picked);
    rich->SetDefaultCharFormat(picked);
    platform::LOGFONT font, choice;
    // fTextStyle keeps its other attributes. Only the chosen face name and height replace them,
    // and the colour comes from the dialog.
    TextStyleToLogFont(fTextStyle, font);
    dialog.GetCurrentFont(&choice);
    std::memcpy(font.lfFaceName, choice.lfFaceName, sizeof font.lfFaceName);
    font.lfHeight = choice.lfHeight;
    LogFontToTextStyle(font, fTextStyle);
    fTextStyle.tsColor = DeviceToRGBColor(dialog.GetColor());
  }
  SetFontDialogOpen(false);
  return chosen;
}
