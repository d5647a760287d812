/*
 * Wraps each dialog control window around its dialog item and turns reflected notifications,
 * owner-draw requests and clicks into calls on that item and on the hosting TWindowsDialog.
 * Teardown can start from either side: the destructor detaches and deletes the item, while a
 * destroyed window makes most controls remove their item from the dialog and then delete
 * themselves. fFreeing tells the two paths apart, so an object is never deleted twice. The static
 * classes are left to their owners. TLabelStatic forwards a click to its buddy field, TMacSlider
 * drives a TSliderTarget, and TGridView passes erasing and clicks to its item.
 */
#include "TMacControl.h"

#include "CursorRef.h"
#include "DialogFlags.h"
#include "TDialogItem.h"
#include "TWindowsDialog.h"
#include "ZNException.h"
#include "platform/cursor.h"

TMacControl::TMacControl(platform::CWnd* parent, TDialogItem* item, uint16_t id, const char* title, int16_t left,
                         int16_t top, int16_t width, int16_t height, platform::DWORD style)
    : fTitle(title != nullptr ? title : ""),
      fParent(parent),
      fStyle(style),
      fId(id),
      fItem(item),
      fBounds{left, top, left + width, top + height} {}

TMacControl::TMacControl(platform::CWnd* parent, uint16_t id, TDialogItem* item)
    : fParent(parent), fId(id), fItem(item) {
  // The parent must already hold a control with this id. If there is none, or there is no parent,
  // Failure is raised with -108.
  if (parent == nullptr || !SubclassDlgItem(id, parent)) Failure(-108, 0);
  platform::RECT r;
  WindowRectInParent(m_hWnd, &r, parent->GetSafeHwnd());
  // The bounds add r.right and r.bottom to the origin, treating them as width and height, as
  // TMacEdit::OnHitTest does.
  fBounds = platform::RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
}

TMacControl::~TMacControl() {
  // Set before DestroyWindow so that PostNcDestroy, which runs inside it, does not delete this
  // object a second time.
  fFreeing = true;
  if (TDialogItem* item = fItem) {
    // The item is unlinked and told it has no control before it is deleted, so deleting it finds
    // no live link back to this object.
    fItem = nullptr;
    item->SetControl(nullptr);
    delete item;
  }
  if (m_hWnd != nullptr) DestroyWindow();
}

TMacControl* TMacControl::Create() {
  const platform::DWORD style = fStyle | platform::WS_CHILD;
  // Only the rectangle form has a title and bounds worth using here. WS_CHILD is always added,
  // whatever style was stored.
  if (fParent == nullptr ||
      !CreateEx(0, WindowClassName(), fTitle.c_str(), style, fBounds.left, fBounds.top, fBounds.right - fBounds.left,
                fBounds.bottom - fBounds.top, fParent->GetSafeHwnd(), fId))
    return nullptr;
  return this;
}

TWindowsDialog* TMacControl::DialogWindow() const { return AsDialogWindow(fParent); }

int TMacControl::OnCreate(platform::CREATESTRUCT* cs) {
  const int result = CWnd::OnCreate(cs);
  // The dialog's font is applied only when the parent is a dialog window that has one; the TRUE
  // asks the control to redraw.
  if (TWindowsDialog* dialog = DialogWindow(); dialog != nullptr && dialog->DialogFont() != nullptr)
    SendMessage(platform::WM_SETFONT, reinterpret_cast<platform::WPARAM>(dialog->DialogFont()), platform::TRUE);
  if (fItem != nullptr) fItem->ControlCreated();
  return result;
}

void TMacControl::OnDestroy() {
  // Only self-freeing controls take their item out of the dialog. The statics leave that to their
  // owners.
  if (FreesItselfWhenDestroyed() && fItem != nullptr)
    if (TWindowsDialog* dialog = DialogWindow()) dialog->RemoveItem(fItem);
  CWnd::OnDestroy();
}

void TMacControl::PostNcDestroy() {
  // Deletes this object once its window is gone, unless the destructor is already running.
  if (FreesItselfWhenDestroyed() && !fFreeing) delete this;
}

platform::LRESULT TMacControl::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_REFLECT_BASE + platform::WM_COMMAND:
      // A command is offered to the subclass only while an item is linked. Unhandled codes go to
      // the default handling.
      if (fItem != nullptr && OnReflectedCommand(platform::HIWORD(wParam))) return 0;
      return Default();
    case platform::WM_REFLECT_BASE + platform::WM_HSCROLL:
    case platform::WM_REFLECT_BASE + platform::WM_VSCROLL:
      // The low word is the scroll code and the high word the position, the order
      // OnReflectedScroll expects.
      if (OnReflectedScroll(platform::LOWORD(wParam), platform::HIWORD(wParam))) return 0;
      return Default();
    case platform::WM_REFLECT_BASE + platform::WM_DRAWITEM:
      RouteDraw(reinterpret_cast<platform::DRAWITEMSTRUCT*>(lParam));
      // Draw and measure requests always report handled, even with no item linked.
      return platform::TRUE;
    case platform::WM_REFLECT_BASE + platform::WM_MEASUREITEM:
      if (fItem != nullptr) fItem->MeasureItem(reinterpret_cast<platform::MEASUREITEMSTRUCT*>(lParam));
      return platform::TRUE;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

void TMacControl::RouteDraw(platform::DRAWITEMSTRUCT* draw) {
  if (fItem == nullptr || draw == nullptr) return;
  switch (draw->itemAction) {
    case platform::ODA_DRAWENTIRE: fItem->DrawEntire(draw); break;
    case platform::ODA_SELECT: fItem->DrawSelection(draw); break;
    case platform::ODA_FOCUS: fItem->DrawFocus(draw); break;
    default: break;
  }
}

void TMacControl::BusyMouseDown() {
  // TDialogBusy is held while the default mouse-down processing runs, and for no longer.
  TDialogBusy busy;
  Default();
}

void TMacControl::ReportHit() {
  if (TWindowsDialog* dialog = DialogWindow()) dialog->ItemHit(fItem, 0);
}

void TMacControl::ToggleAndReportHit() {
  TDialogBusy busy;
  // The item's next value after its current one becomes the value, then the hit is reported. Both
  // happen under one TDialogBusy.
  fItem->SetValue(fItem->NextValue(fItem->fValue), true);
  ReportHit();
}

TMacStatic::TMacStatic(platform::CWnd* parent, TDialogItem* item, const char* title, int16_t left, int16_t top,
                       int16_t width, int16_t height)
    : TMacControl(parent, item, 0xFFFF, title, left, top, width, height, kChildVisible) {}

bool TMacStatic::OnReflectedCommand(platform::UINT code) {
  if (code != platform::STN_CLICKED) return false;
  // A click reaches the item with zero flags and coordinates.
  fItem->Click(0, 0, 0);
  return true;
}

TDummyStatic::TDummyStatic(platform::CWnd* parent, TDialogItem* owner, const char* title, int16_t left,
                           int16_t top, int16_t width, int16_t height)
    : TMacStatic(parent, nullptr, title, left, top, width, height), fOwner(owner) {}

TDummyStatic::TDummyStatic(platform::CWnd* parent, uint16_t id, TDialogItem* owner)
    : TMacStatic(parent, id, nullptr), fOwner(owner) {}

TDummyStatic::~TDummyStatic() {
  // Runs before ~TMacControl, so the base destructor finds no item to delete. The owner is told to
  // drop this control instead.
  fItem = nullptr;
  if (TDialogItem* owner = fOwner) {
    fOwner = nullptr;
    owner->ForgetControl(this);
  }
}

bool TDummyStatic::OnReflectedCommand(platform::UINT) { return false; }

namespace {
platform::HCURSOR LabelCursor() {
  // Loaded on the first call only and shared by every label. The constructors call it just to load
  // it early.
  static const platform::HCURSOR cursor = [] {
    CursorRef ref;
    ref.SetId(TLabelStatic::kLabelCursor);
    return ref.Cursor();
  }();
  return cursor;
}
}  // namespace

TLabelStatic::TLabelStatic(platform::CWnd* parent, TDialogItem* owner, uint16_t buddy, const char* title,
                           int16_t left, int16_t top, int16_t width, int16_t height)
    : TDummyStatic(parent, owner, title, left, top, width, height), fBuddy(buddy) {
  LabelCursor();
  // Only the rectangle form adds SS_NOTIFY, which lets the static send clicks. The template form
  // keeps the template's style.
  fStyle |= platform::SS_NOTIFY;
}

TLabelStatic::TLabelStatic(platform::CWnd* parent, uint16_t buddy, uint16_t id, TDialogItem* owner)
    : TDummyStatic(parent, id, owner), fBuddy(buddy) {
  LabelCursor();
}

bool TLabelStatic::OnReflectedCommand(platform::UINT code) {
  // Every notification is swallowed. Only a click with a buddy id and a parent does anything more.
  if (code != platform::STN_CLICKED || fBuddy == 0 || fParent == nullptr) return true;
  platform::HWND buddy = platform::GetDlgItem(fParent->GetSafeHwnd(), fBuddy);
  if (buddy == nullptr) return true;
  platform::SetFocus(buddy);
  // Selects the buddy's whole text (0 to -1), then scrolls the caret into view.
  platform::SendMessage(buddy, platform::EM_SETSEL, 0, -1);
  platform::SendMessage(buddy, platform::EM_SCROLLCARET, 0, 0);
  return true;
}

platform::BOOL TLabelStatic::OnSetCursor(platform::CWnd* window, platform::UINT hitTest, platform::UINT message) {
  // The label cursor is used only when there is a buddy and the cursor loaded.
  if (fBuddy == 0 || LabelCursor() == nullptr) return TMacStatic::OnSetCursor(window, hitTest, message);
  platform::SetCursor(LabelCursor());
  return platform::TRUE;
}

bool TMacRadio::OnReflectedCommand(platform::UINT code) {
  if (code != platform::BN_CLICKED) return false;
  ToggleAndReportHit();
  return true;
}

void TMacRadio::OnLButtonDown(platform::UINT, platform::POINT) { BusyMouseDown(); }

bool TMacCheckBox::OnReflectedCommand(platform::UINT code) {
  if (code != platform::BN_CLICKED) return false;
  ToggleAndReportHit();
  return true;
}

bool TMacButton::OnReflectedCommand(platform::UINT code) {
  if (code != platform::BN_CLICKED) return false;
  TDialogBusy busy;
  ReportHit();
  return true;
}

void TMacButton::OnLButtonDown(platform::UINT, platform::POINT) { BusyMouseDown(); }

bool TMacCombobox::OnReflectedCommand(platform::UINT code) {
  if (code != platform::CBN_SELCHANGE) return false;
  const auto count = SendMessage(platform::CB_GETCOUNT);
  const auto selection = SendMessage(platform::CB_GETCURSEL);
  // No hit is reported when the last entry is chosen and the item's LastEntryChosen is nonzero.
  // For example, with 5 entries, selection 4 makes 5 == 4 + 1.
  if (count == selection + 1 && fItem->LastEntryChosen() != 0) return true;
  ReportHit();
  return true;
}

TSliderTarget* TMacSlider::Target() const {
  // Null when the item does not implement TSliderTarget. Every scroll notification is then
  // swallowed unhandled.
  return fItem != nullptr ? dynamic_cast<TSliderTarget*>(fItem) : nullptr;
}

void TMacSlider::CommitPosition(TSliderTarget* target) {
  target->SetValueFromPosition(static_cast<int32_t>(SendMessage(platform::TBM_GETPOS)));
  target->CommitValue();
}

bool TMacSlider::OnReflectedScroll(platform::UINT code, platform::UINT position) {
  TSliderTarget* target = Target();
  if (target == nullptr) return true;
  switch (code) {
    // These codes read the trackbar's current position into the value and commit it. Code 4
    // commits without reading, and code 5 only tracks the position passed in.
    case 0: case 1: case 2: case 3: case 6: case 7: CommitPosition(target); break;
    case 4: target->CommitValue(); break;
    case 5: target->TrackPosition(static_cast<int32_t>(position)); break;
    default: break;
  }
  return true;
}

void TMacSlider::OnKillFocus(platform::CWnd* newFocus) {
  TSliderTarget* target = Target();
  // The position is committed on focus loss only while gDialogBusy is nonzero.
  if (gDialogBusy != 0 && target != nullptr) CommitPosition(target);
  TMacControl::OnKillFocus(newFocus);
}

void TGridView::OnLButtonDown(platform::UINT flags, platform::POINT point) {
  // The item sees the click before the list box's own mouse-down processing.
  if (fItem != nullptr) fItem->Click(flags, point.x, point.y);
  BusyMouseDown();
}

platform::BOOL TGridView::OnEraseBkgnd(platform::HDC dc) {
  TMacControl::OnEraseBkgnd(dc);
  if (fItem == nullptr) return platform::TRUE;
  platform::RECT client;
  GetClientRect(&client);
  platform::RECT row{0, 0, 0, 0};
  SendMessage(platform::LB_GETITEMRECT, 0, reinterpret_cast<platform::LPARAM>(&row));
  // With a nonempty first row, the erase is narrowed to that row's right edge. An empty list
  // leaves row all zero, and the whole client area is erased.
  if (row.right > row.left && row.bottom > row.top) client.right = row.right;
  fItem->EraseBackground(client, dc);
  return platform::TRUE;
}
