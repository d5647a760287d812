/*
 * Reads dialog item records from a byte cursor and keeps each item's control window in step with
 * its stored state. The cursor fails on any read past its end. An item's Init reads the format and
 * attach flag, makes or attaches the control, then reads the item's own data. Value, enabled,
 * inactive and shown state are stored on the item and pushed to the window only when the window
 * exists and the value changes; a few helpers convert window rectangles and dialog units.
 */
#include "TDialogItem.h"

#include <cstring>

#include "DialogFlags.h"
#include "TMacControl.h"
#include "ZNException.h"
#include "platform/dialog.h"
#include "platform/gdi.h"

const uint8_t* TItemCursor::Take(int32_t count) {
  // Fails when there is no data, the count is negative or fewer bytes remain; otherwise returns
  // the start and advances.
  if (fPosition == nullptr || count < 0 || fEnd - fPosition < count) Failure(0, 0);
  const uint8_t* at = fPosition;
  fPosition += count;
  return at;
}

int16_t TItemCursor::ReadShort() {
  const uint8_t* b = Take(2);
  // Little-endian: bytes 0x34 0x12 give 0x1234.
  return static_cast<int16_t>(b[0] | b[1] << 8);
}

int32_t TItemCursor::ReadLong() {
  const uint8_t* b = Take(4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

uint32_t TItemCursor::ReadCode() {
  uint32_t code = 0;
  // Copied in stored byte order with no swapping, unlike ReadLong.
  std::memcpy(&code, Take(4), 4);
  return code;
}

Str255 TItemCursor::ReadTitle() {
  if (fPosition == nullptr) Failure(0, 0);
  // The text must end with a zero byte inside the data; the text and that byte are both consumed.
  const void* nul = std::memchr(fPosition, 0, static_cast<size_t>(fEnd - fPosition));
  if (nul == nullptr) Failure(0, 0);
  const auto length = static_cast<int32_t>(static_cast<const uint8_t*>(nul) - fPosition);
  Str255 title;
  title.AssignCString(reinterpret_cast<const char*>(Take(length + 1)));
  return title;
}

void TItemCursor::Skip(int32_t count) { Take(count); }

TItemRecord ReadItemRecord(TItemCursor& cursor) {
  TItemRecord record;
  // Fields are read in this fixed order: id, style, left, top, right, bottom, title.
  record.controlId = cursor.ReadUShort();
  record.style = static_cast<uint32_t>(cursor.ReadLong());
  record.bounds.left = cursor.ReadShort();
  record.bounds.top = cursor.ReadShort();
  record.bounds.right = cursor.ReadShort();
  record.bounds.bottom = cursor.ReadShort();
  record.title = cursor.ReadTitle();
  // A rectangle turned inside out or far beyond any dialog is a damaged entry
  // (its window would need a backing image of gigabytes).
  const ZN_CRect& b = record.bounds;
  const auto inRange = [](int16_t v) { return v >= -kMaxRecordExtent && v <= kMaxRecordExtent; };
  if (b.right < b.left || b.bottom < b.top || !inRange(b.left) || !inRange(b.right) || !inRange(b.top) ||
      !inRange(b.bottom))
    Failure(0, 0);
  return record;
}

TDialogItem::~TDialogItem() {
  FreeControl();
  fReadyMark = -1;
}

void TDialogItem::Init(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IEventHandler(nullptr);
  fIdentifier = identifier;
  uint16_t format = 1;
  // A null cursor creates a control of format 1 without reading anything.
  if (!cursor.IsNull()) {
    format = cursor.ReadUShort();
    fAttached = cursor.ReadShort();
  }
  if (fAttached) AttachControl(dialog, format, cursor);
  else CreateControl(dialog, format, cursor);
  ReadData(cursor);
  // ControlCreated is called here only for an attached control.
  if (fAttached) ControlCreated();
  // The ready mark is set last and changed to -1 in the destructor.
  fReadyMark = kReady;
}

void TDialogItem::ReadData(TItemCursor& cursor) {
  if (cursor.IsNull()) return;
  fGrowsHorizontally = cursor.ReadShort();
  fSelector = cursor.ReadShort();
  fEditable = cursor.ReadShort();
  fShown = cursor.ReadShort();
}

void TDialogItem::SetState(int32_t value, int16_t enabled, bool redraw) {
  if (enabled != fEnabled) {
    SetEnabled(enabled, 0);
    // The inactive look is redrawn only when the value changes as well.
    SetInactive(enabled == 0, redraw && value != fValue);
  }
  const bool changed = value != fValue;
  fValue = value;
  if (redraw && changed) Redisplay();
  // The saved value is reset to the new one, so HasChanged reports false until the value moves
  // again.
  fSavedValue = value;
  ValueChanged();
}

void TDialogItem::SetValue(int32_t value, bool redraw) {
  if (value == fValue) return;
  fValue = value;
  if (redraw) Redisplay();
}

void TDialogItem::SetInactive(int16_t inactive, bool redraw) {
  if (inactive == fInactive) return;
  fInactive = inactive;
  if (redraw) Redisplay();
}

platform::CWnd* TDialogItem::GetDialogWindow() const {
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return nullptr;
  return fControl->GetParent();
}

void TDialogItem::SetEnabled(int16_t enabled, int16_t /*unused*/) {
  TDialogBusy busy;
  if (enabled == fEnabled) return;
  fEnabled = enabled;
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr) fControl->EnableWindow(enabled != 0);
}

bool TDialogItem::IsFocused() const {
  return fControl != nullptr && fControl->GetSafeHwnd() != nullptr && platform::GetFocus() == fControl->GetSafeHwnd();
}

bool TDialogItem::HasChanged(bool* on) const {
  if (fValue == fSavedValue) return false;
  *on = fValue == 1;
  return true;
}

void TDialogItem::ShowControl(int16_t shown) {
  if (shown == fShown) return;
  fShown = shown;
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  // Values other than 0 and 1 are stored but change no window.
  if (shown == 1) fControl->ShowWindow(platform::SW_SHOW);
  else if (shown == 0) fControl->ShowWindow(platform::SW_HIDE);
}

void TDialogItem::ResizeControl(int16_t dx, int16_t dy, bool growsVertically) {
  if (!fGrowsHorizontally || fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  platform::RECT r;
  WindowRectInParent(fControl->GetSafeHwnd(), &r, platform::GetParent(fControl->GetSafeHwnd()));
  // Here r holds width and height in right and bottom: a 100-pixel-wide control with dx 20 becomes
  // 120 wide, and a width that would not stay above 0 leaves the control as it is.
  const int height = growsVertically ? r.bottom + dy : r.bottom;
  if (r.right + dx > 0) fControl->MoveWindow(r.left, r.top, r.right + dx, height, platform::TRUE);
}

void TDialogItem::GrowStoredBounds(ZN_CPoint growth, bool growsVertically) {
  if (!fGrowsHorizontally || fControl == nullptr) return;
  platform::RECT& b = fControl->Bounds();
  // An edge moves only if it stays beyond the opposite one: with right 50 and left 10, a growth of
  // -30 gives 20, while -50 leaves 50.
  if (b.right + growth.h > b.left) b.right += growth.h;
  if (growsVertically && b.bottom + growth.v > b.top) b.bottom += growth.v;
}

void TDialogItem::DisableControlWindow() {
  TDialogBusy busy;
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr) fControl->EnableWindow(platform::FALSE);
}

void TDialogItem::GetControlText(Str255& text) {
  TDialogBusy busy;
  text = Str255();
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr)
    text.AssignCString(fControl->GetWindowText().c_str());
}

void TDialogItem::SetControlText(const Str255& text) {
  TDialogBusy busy;
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr) fControl->SetWindowText(text.Text());
}

void TDialogItem::CreateControlWindow() {
  if (fControl != nullptr && fControl->GetSafeHwnd() == nullptr) fControl->Create();
}

void TDialogItem::ReapplyEnabled() {
  const int16_t enabled = fEnabled;
  // The stored flag is set to the other state so that SetEnabled does not return early and sends
  // EnableWindow again; 1 becomes 0, then back to 1.
  fEnabled = static_cast<int16_t>(enabled == 0);
  SetEnabled(enabled, 0);
}

void TDialogItem::FreeControl() {
  TMacControl* control = fControl;
  // The item's pointer is cleared before the control is unlinked and deleted.
  fControl = nullptr;
  if (control == nullptr) return;
  control->UnlinkItem();
  delete control;
}

void WindowRectInParent(platform::HWND window, platform::RECT* out, platform::HWND parent) {
  platform::RECT r{0, 0, 0, 0};
  platform::GetWindowRect(window, &r);
  platform::POINT corner{r.left, r.top};
  if (parent != nullptr) platform::ScreenToClient(parent, &corner);
  *out = platform::RECT{corner.x, corner.y, r.right - r.left, r.bottom - r.top};
}

void DialogUnitsToPixels(platform::CWnd* dialog, ZN_CRect& rect) {
  if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
  platform::RECT r = rect.ToRECT();
  // Dialog units become pixels for the dialog's font; the results are cut to 16 bits.
  platform::MapDialogRect(dialog->GetSafeHwnd(), &r);
  rect.left = static_cast<int16_t>(r.left);
  rect.top = static_cast<int16_t>(r.top);
  rect.right = static_cast<int16_t>(r.right);
  rect.bottom = static_cast<int16_t>(r.bottom);
}

int ScreenLogPixelsY() {
  // Read from the screen once, on the first call, and reused afterwards.
  static const int dots = [] {
    platform::HDC screen = platform::GetDC(nullptr);
    const int value = platform::GetDeviceCaps(screen, platform::LOGPIXELSY);
    platform::ReleaseDC(nullptr, screen);
    return value;
  }();
  return dots;
}

// A screen with 120 or more vertical dots per inch counts as large-font.
bool IsLargeFontScreen() { return ScreenLogPixelsY() >= 120; }
