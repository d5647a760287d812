/*
 * Draws and runs the owner-drawn colour, pattern and line pop-ups. Each entry is measured at a
 * fixed square, and each drawing request becomes an entry number plus a framed or unframed draw;
 * small helpers make, use and delete one brush per fill. A colour pop-up reads its palette and
 * three link codes from its item data. Whenever its selection or custom colour changes, it writes
 * a foreground and background colour into the linked pop-ups and has them repaint, so pattern and
 * line samples follow the chosen colour. The colour dialog's custom colours live in one array for
 * the whole run.
 */
#include "TColorPopupItem.h"

#include <algorithm>

#include "GetResource.h"
#include "TFourCC.h"
#include "TMacControl.h"
#include "TWindowsDialog.h"
#include "ZNException.h"
#include "platform/color_dialog.h"
#include "platform/gdi.h"

namespace {

constexpr RGBColor kWhiteColour{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlackColour{0, 0, 0};
constexpr platform::COLORREF kWhite = platform::RGB(255, 255, 255), kBlack = platform::RGB(0, 0, 0);

enum class DrawRequest { kEntire, kSelection, kFocus };

// Moves each edge inward; for 0,0,20,20 shrunk by 4 this gives 4,4,16,16.
platform::RECT ShrunkBy(platform::RECT r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The entry a drawing request is for; a request for no entry draws entry 0.
int16_t EntryOfRequest(const platform::DRAWITEMSTRUCT* draw) {
  return draw->itemID == static_cast<platform::UINT>(-1) ? 0 : static_cast<int16_t>(draw->itemID);
}

void FillWithColour(platform::HDC dc, const platform::RECT& rect, platform::COLORREF colour) {
  // The fill uses the device's nearest colour, while the frame below uses the exact one; each
  // brush is deleted after its single use, and a brush that cannot be made raises Failure.
  platform::HBRUSH brush = platform::CreateSolidBrush(platform::GetNearestColor(dc, colour));
  if (brush == nullptr) Failure(-108, 0);
  platform::FillRect(dc, &rect, brush);
  platform::DeleteObject(brush);
}

void FrameWithColour(platform::HDC dc, const platform::RECT& rect, platform::COLORREF colour) {
  platform::HBRUSH brush = platform::CreateSolidBrush(colour);
  if (brush == nullptr) Failure(-108, 0);
  platform::FrameRect(dc, &rect, brush);
  platform::DeleteObject(brush);
}

void MeasurePopupEntry(const TDialogItem& item, platform::MEASUREITEMSTRUCT* measure) {
  // Answers only for this item's own control and leaves other requests and a null request
  // untouched.
  if (measure == nullptr || measure->CtlID != item.fControlId) return;
  measure->itemWidth = measure->itemHeight = TColorPopupItem::kEntrySize;
}

bool RequestFramed(const platform::DRAWITEMSTRUCT* draw, DrawRequest request) {
  // kEntire and kFocus both test the focus state; only kSelection tests the selected state.
  const platform::UINT state = request == DrawRequest::kSelection ? platform::ODS_SELECTED : platform::ODS_FOCUS;
  return (draw->itemState & state) != 0;
}

// Link codes of four zero characters or four spaces are skipped without any lookup.
bool IsSkippedLink(uint32_t code) { return code == FourCC("0000") || code == FourCC("    "); }

}  // namespace

void DrawPopupFocusFrame(platform::HDC dc, const platform::RECT& rect) {
  // FrameRect draws one-pixel rings, so ring 1 keeps whatever was drawn beneath it.
  FrameWithColour(dc, rect, kBlack);
  FrameWithColour(dc, ShrunkBy(rect, 2), kWhite);
  FrameWithColour(dc, ShrunkBy(rect, 3), kWhite);
  FrameWithColour(dc, ShrunkBy(rect, 4), kBlack);
}

std::array<platform::COLORREF, 16>& SharedCustomColours() {
  // Initialised once, on the first call; every later call returns the same array.
  static std::array<platform::COLORREF, 16> colours = [] {
    std::array<platform::COLORREF, 16> white;
    white.fill(kWhite);
    return white;
  }();
  return colours;
}

void TColorPopupItem::IColorPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // The current colour is reset before IMenuPopupItem and the property kind is set after it, so
  // the kind written here is the one that stays.
  fCurrentColour = RGBColor{};
  IMenuPopupItem(dialog, identifier, cursor);
  fPropertyKind = 1012;
}

// The colour tail replaces the entry list: three linked codes, the colour
// count, twelve colours and the item's name. Counts beyond twelve keep twelve.
void TColorPopupItem::ReadData(TItemCursor& cursor) {
  // Only TDialogItem's fields are read before the colour tail; a null cursor leaves the links,
  // palette and name at their defaults.
  TDialogItem::ReadData(cursor);
  if (cursor.IsNull()) return;
  fForeLink1 = cursor.ReadCode();
  fForeLink2 = cursor.ReadCode();
  fBackLink = cursor.ReadCode();
  // A count of 15 becomes 12 and -3 becomes 0; all twelve colours are read below whatever the
  // count is, so the name always starts at the same offset.
  fColourCount = std::clamp<int16_t>(cursor.ReadShort(), 0, kMaxColours);
  for (platform::COLORREF& colour : fColours) colour = static_cast<platform::COLORREF>(cursor.ReadLong());
  fName = cursor.ReadTitle();
}

void TColorPopupItem::ControlCreated() {
  TMenuPopupItem::ControlCreated();
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  // One empty string per colour gives the combo box as many entries as colours, so entry index and
  // palette index match; without a window nothing is added.
  for (int16_t i = 0; i < fColourCount; ++i)
    fControl->SendMessage(platform::CB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>(""));
}

void TColorPopupItem::MeasureItem(platform::MEASUREITEMSTRUCT* measure) { MeasurePopupEntry(*this, measure); }

void TColorPopupItem::DrawSwatch(platform::DRAWITEMSTRUCT* draw, bool framed) {
  const int16_t n = EntryOfRequest(draw);
  // Entries at or past the colour count draw white.
  const platform::COLORREF colour = n < fColourCount ? fColours[static_cast<size_t>(n)] : kWhite;
  platform::RECT rect = draw->rcItem;
  // The background colour is the swatch colour only during the fill and is restored right after.
  const platform::COLORREF background = platform::SetBkColor(draw->hDC, colour);
  FillWithColour(draw->hDC, rect, colour);
  platform::SetBkColor(draw->hDC, background);
  if (framed) DrawPopupFocusFrame(draw->hDC, rect);
  // Only the last entry, the custom colour, gets the mark, drawn one pixel inside the swatch.
  if (n == LastEntry()) DrawCustomMark(draw->hDC, ShrunkBy(rect, 1));
}

void TColorPopupItem::DrawEntire(platform::DRAWITEMSTRUCT* draw) {
  DrawSwatch(draw, RequestFramed(draw, DrawRequest::kEntire));
}

void TColorPopupItem::DrawSelection(platform::DRAWITEMSTRUCT* draw) {
  DrawSwatch(draw, RequestFramed(draw, DrawRequest::kSelection));
}

void TColorPopupItem::DrawFocus(platform::DRAWITEMSTRUCT* draw) {
  // Without focus the swatch is redrawn unframed, which wipes any frame; with focus only the frame
  // is drawn over the swatch already there.
  if (!RequestFramed(draw, DrawRequest::kFocus)) return DrawSwatch(draw, false);
  DrawPopupFocusFrame(draw->hDC, draw->rcItem);
  // The mark is drawn again after the frame because the frame's inner black ring, 4 pixels in,
  // runs along the mark's edge.
  if (EntryOfRequest(draw) == LastEntry()) DrawCustomMark(draw->hDC, ShrunkBy(draw->rcItem, 1));
}

void TColorPopupItem::DrawCustomMark(platform::HDC dc, const platform::RECT& rect) {
  // For a 20 by 20 swatch the caller passes 1,1,19,19, so inner becomes 4,4,16,16 with centre
  // 10,10 and radius 6: a white disc of radius 6 with a black disc of radius 3 inside it.
  const platform::RECT inner = ShrunkBy(rect, 3);
  const int cx = (inner.left + inner.right) / 2, cy = (inner.top + inner.bottom) / 2;
  const int radius = std::min((inner.right - inner.left) / 2, (inner.bottom - inner.top) / 2);
  const auto circle = [&](int r, int stock) {
    platform::HGDIOBJ old = platform::SelectObject(dc, platform::GetStockObject(stock));
    platform::Ellipse(dc, cx - r, cy - r, cx + r, cy + r);
    platform::SelectObject(dc, old);
  };
  circle(radius, platform::WHITE_BRUSH);
  circle(radius - radius / 2, platform::BLACK_BRUSH);
}

int16_t TColorPopupItem::SelectedEntry() {
  // Returns -1 without a window; otherwise CB_GETCURSEL's result, which is also -1 when nothing is
  // selected.
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return -1;
  return static_cast<int16_t>(fControl->SendMessage(platform::CB_GETCURSEL));
}

RGBColor TColorPopupItem::ColourOfIndex(int16_t n) {
  // The last entry and anything past it give the custom colour kept in fCurrentColour; entry 0 and
  // negative entries give white; other entries convert their palette colour.
  if (n >= LastEntry()) return fCurrentColour;
  if (n < 1) return kWhiteColour;
  return DeviceToRGBColor(fColours[static_cast<size_t>(n)]);
}

int16_t TColorPopupItem::IndexOfColour(const RGBColor& colour) {
  const platform::COLORREF wanted = RGBColorToDevice(colour);
  // Returns the first palette match; with five colours and no match the answer is 4, the custom
  // entry.
  for (int16_t i = 0; i < fColourCount; ++i)
    if (fColours[static_cast<size_t>(i)] == wanted) return i;
  return LastEntry();
}

bool TColorPopupItem::IsDialogColourItem() const { return std::string_view(fName.Text()) == kDialogColourName; }

void TColorPopupItem::SetColour(const RGBColor& colour) {
  // The palette's last slot holds the custom colour; with no colours only fCurrentColour changes.
  if (fColourCount > 0) fColours[static_cast<size_t>(LastEntry())] = RGBColorToDevice(colour);
  fCurrentColour = colour;
}

void TColorPopupItem::NoteColour(const RGBColor& colour) {
  const int16_t n = IndexOfColour(colour);
  // Over repeated calls, the first colour sets both the custom colour and the choice; any later
  // colour on a different entry, or of a different value, turns the choice to entry 0.
  if (fCurrentChoice == kNoValue) {
    SetColour(colour);
    fCurrentChoice = n;
  } else if (n != fCurrentChoice || !(colour == fCurrentColour)) {
    fCurrentChoice = 0;
  }
}

void TColorPopupItem::FinishLoad(int16_t enabled, bool redraw) {
  TMenuPopupItem::FinishLoad(enabled, redraw);
  // With entry 0 chosen, the custom colour is reset to white after the base class has loaded.
  if (fCurrentChoice == 0) fCurrentColour = kWhiteColour;
}

void TColorPopupItem::SelectEntry(int16_t n) {
  TMenuPopupItem::SelectEntry(n);
  // The colours sent on are those of the entry the control actually shows, read back after the
  // base selection.
  PropagateColours(SelectedEntry());
}

void TColorPopupItem::TellLinkedItem(uint32_t code, platform::COLORREF colour, bool foreground) {
  if (IsSkippedLink(code)) return;
  TWindowsDialog* window = AsDialogWindow(GetDialogWindow());
  if (window == nullptr) return;
  // A missing window, an unknown code or an item that is not a menu pop-up ends the call quietly.
  auto* linked = dynamic_cast<TMenuPopupItem*>(window->FindItemById(code));
  if (linked == nullptr) return;
  (foreground ? linked->fForeColour : linked->fBackColour) = colour;
  // The linked control is repainted so it draws with the new colour at once.
  if (linked->GetControl() != nullptr && linked->GetControl()->GetSafeHwnd() != nullptr)
    platform::InvalidateRect(linked->GetControl()->GetSafeHwnd(), nullptr, platform::TRUE);
}

void TColorPopupItem::PropagateColours(int16_t n) {
  // Entry 0 sends a black foreground and a white background; any other entry sends its own colour
  // as both, so with entry 3 holding red every linked item gets red for both.
  const platform::COLORREF fore = RGBColorToDevice(n == 0 ? kBlackColour : ColourOfIndex(n));
  TellLinkedItem(fForeLink1, fore, true);
  TellLinkedItem(fForeLink2, fore, true);
  TellLinkedItem(fBackLink, n == 0 ? kWhite : fore, false);
}

bool TColorPopupItem::GetColour(RGBColor* colour) {
  int16_t n = 0;
  const bool chosen = GetChoice(&n);
  const int16_t selected = SelectedEntry();
  // Returns false only when the choice reports none and the custom entry is not selected; the
  // colour returned is that of the selected entry, not of the choice read above.
  if (!chosen && selected != LastEntry()) return false;
  *colour = ColourOfIndex(selected);
  return true;
}

int16_t TColorPopupItem::LastEntryChosen() {
  // Only the item named kDialogColourName opens the colour dialog; every path returns 1.
  if (!IsDialogColourItem()) return 1;
  TWindowsDialog* window = AsDialogWindow(GetDialogWindow());
  platform::CHOOSECOLOR choice;
  choice.hwndOwner = window != nullptr ? window->GetSafeHwnd() : nullptr;
  // The dialog opens on the current custom colour, with the shared custom colours and the full
  // panel shown; ChooseColor writes edited custom colours back into that shared array.
  choice.rgbResult = RGBColorToDevice(fCurrentColour);
  choice.lpCustColors = SharedCustomColours().data();
  choice.Flags = platform::CC_RGBINIT | platform::CC_FULLOPEN;
  // Cancelling the dialog leaves the colour and the linked items unchanged.
  if (!platform::ChooseColor(&choice)) return 1;
  SetColour(DeviceToRGBColor(choice.rgbResult));
  PropagateColours(SelectedEntry());
  if (window != nullptr) {
    // The item hit reports the change to the dialog window, which is then made active again now
    // that the colour dialog has closed.
    window->ItemHit(this, 0);
    window->SetActiveWindow();
  }
  return 1;
}

void TColorPopupItem::SelectionChanged() {
  // Each pick of the last entry runs the custom colour handling.
  if (SelectedEntry() == LastEntry()) LastEntryChosen();
}

void TPatternPopupItem::IPatternPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IMenuPopupItem(dialog, identifier, cursor);
  fPropertyKind = 1011;
}

void TPatternPopupItem::MeasureItem(platform::MEASUREITEMSTRUCT* measure) { MeasurePopupEntry(*this, measure); }

// Entry 0 is "no" pattern; entry n shows pattern bitmap n + 9 in the item's colours on a black edge.
void TPatternPopupItem::DrawSample(platform::DRAWITEMSTRUCT* draw) {
  const int16_t n = EntryOfRequest(draw);
  platform::HDC dc = draw->hDC;
  // The item's background colour fills first; for entry 0 the word is drawn on it in the item's
  // colours.
  FillWithColour(dc, draw->rcItem, fBackColour);
  platform::RECT inner = ShrunkBy(draw->rcItem, 2);
  // A pattern brush made from a monochrome bitmap paints with the DC's text and background
  // colours, so these give the pattern the item's colours; both are restored at the end.
  const platform::COLORREF text = platform::SetTextColor(dc, fForeColour);
  const platform::COLORREF background = platform::SetBkColor(dc, fBackColour);
  if (n == 0) {
    platform::DrawText(dc, "no", -1, &inner, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
  } else {
    // The black fill under the pattern, which covers only the inner rectangle, leaves a 2-pixel
    // black edge; a missing bitmap leaves the entry black.
    FillWithColour(dc, draw->rcItem, kBlack);
    platform::HBITMAP bitmap = platform::LoadBitmap(GetResourceLibrary1(), platform::MAKEINTRESOURCE(
                                                                               static_cast<unsigned>(n + kPatternBitmapOffset)));
    if (bitmap != nullptr) {
      platform::HBRUSH brush = platform::CreatePatternBrush(bitmap);
      if (brush != nullptr) {
        platform::FillRect(dc, &inner, brush);
        platform::DeleteObject(brush);
      }
      platform::DeleteObject(bitmap);
    }
  }
  platform::SetTextColor(dc, text);
  platform::SetBkColor(dc, background);
}

void TPatternPopupItem::DrawEntire(platform::DRAWITEMSTRUCT* draw) {
  DrawSample(draw);
  if (RequestFramed(draw, DrawRequest::kEntire)) DrawPopupFocusFrame(draw->hDC, draw->rcItem);
}

void TPatternPopupItem::DrawSelection(platform::DRAWITEMSTRUCT* draw) {
  if (RequestFramed(draw, DrawRequest::kSelection)) DrawPopupFocusFrame(draw->hDC, draw->rcItem);
  DrawSample(draw);
}

void TPatternPopupItem::DrawFocus(platform::DRAWITEMSTRUCT* draw) {
  // Without focus the sample is redrawn, which paints over any earlier frame.
  if (RequestFramed(draw, DrawRequest::kFocus)) DrawPopupFocusFrame(draw->hDC, draw->rcItem);
  else DrawSample(draw);
}

void TLinePopupItem::ILinePopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IMenuPopupItem(dialog, identifier, cursor);
  fPropertyKind = 1011;
}

void TLinePopupItem::MeasureItem(platform::MEASUREITEMSTRUCT* measure) { MeasurePopupEntry(*this, measure); }

// A line of the entry's width (0: dotted, one pixel) across the middle, a seventh of the width in from each side.
void TLinePopupItem::DrawLine(platform::HDC dc, int16_t entry, platform::RECT rect) {
  const int16_t width = ValueOfIndex(entry);
  platform::HPEN pen = platform::CreatePen(width == 0 ? platform::PS_DOT : platform::PS_SOLID,
                                           width == 0 ? 1 : width, fForeColour);
  if (pen == nullptr) Failure(-108, 0);
  platform::SelectObject(dc, pen);
  // For the 12-pixel-wide rectangle of a framed 20-pixel entry the inset is 1, so the line runs
  // from x 5 to x 15 at y 10.
  const int inset = (rect.right - rect.left) / 7;
  const int y = rect.top + (rect.bottom - rect.top) / 2;
  platform::MoveToEx(dc, rect.left + inset, y, nullptr);
  platform::LineTo(dc, rect.right - inset, y);
  // The stock pen is selected before the made pen is deleted, since a pen still selected into a DC
  // should not be deleted.
  platform::SelectObject(dc, platform::GetStockObject(platform::BLACK_PEN));
  platform::DeleteObject(pen);
}

void TLinePopupItem::DrawEntire(platform::DRAWITEMSTRUCT* draw) {
  // The entire draw keeps the line inside the 4-pixel frame; the selection draw uses the full
  // entry.
  FillWithColour(draw->hDC, draw->rcItem, kWhite);
  if (RequestFramed(draw, DrawRequest::kEntire)) DrawPopupFocusFrame(draw->hDC, draw->rcItem);
  DrawLine(draw->hDC, EntryOfRequest(draw), ShrunkBy(draw->rcItem, 4));
}

void TLinePopupItem::DrawSelection(platform::DRAWITEMSTRUCT* draw) {
  FillWithColour(draw->hDC, draw->rcItem, kWhite);
  DrawLine(draw->hDC, EntryOfRequest(draw), draw->rcItem);
}

void TLinePopupItem::DrawFocus(platform::DRAWITEMSTRUCT* draw) {
  // Without focus the entry is redrawn as a selection, whose white fill erases the frame.
  if (RequestFramed(draw, DrawRequest::kFocus)) return DrawPopupFocusFrame(draw->hDC, draw->rcItem);
  DrawSelection(draw);
}
