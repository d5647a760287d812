/*
 * Implements the real dialog window, which builds TDialogItem objects from the "fltr" resource
 * matching its template number, keeps them in fItems, and forwards hits, validation, resizing and
 * show changes to its TMacDialog owner. OnInitDialog records the client and window rectangles,
 * builds the items and, for a modal template dialog, refreshes them and loads their values. A
 * failure there is kept in fInitError and reported by RunModal or CreateModeless after the window
 * ends. OnOK validates the focused edit item before dismissing. The destructor deletes a modeless
 * owner, and PostNcDestroy deletes a modeless window that finished initialising.
 */
#include "TWindowsDialog.h"

#include "CMainFrame.h"
#include "DialogFlags.h"
#include "DialogItemKinds.h"
#include "GetResource.h"
#include "TMacControl.h"
#include "TMacDialog.h"
#include "ZNException.h"
#include "platform/gdi.h"
#include "platform/menu_bar.h"
#include "platform/message_box.h"
#include "platform/win_app.h"

namespace {
constexpr uint32_t kItemListType = FourCC("fltr");
constexpr int16_t kTemplateDialogClass = 424;
// Keyboard messages from 0x100 to 0x108 get accelerator and dialog-navigation handling in
// PreTranslateMessage.
constexpr platform::UINT kKeyFirst = 0x100, kKeyLast = 0x108;

// ZN_CRect takes top, left, bottom and right in that order; each coordinate is narrowed to 16
// bits.
ZN_CRect ToZNRect(const platform::RECT& r) {
  return ZN_CRect{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
                  static_cast<int16_t>(r.right)};
}

// The all-zero start value also counts as empty, so a rectangle not yet recorded reads as empty.
bool IsEmpty(const ZN_CRect& r) { return r.right <= r.left || r.bottom <= r.top; }

CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(platform::AfxGetMainWnd()); }
}  // namespace

using platform::CDialog;
IMPLEMENT_DYNAMIC(TWindowsDialog, CDialog)

TWindowsDialog* AsDialogWindow(platform::CWnd* window) { return dynamic_cast<TWindowsDialog*>(window); }

TWindowsDialog::TWindowsDialog() : CDialog(static_cast<platform::UINT>(0)) {
  fItems = NewEmptyObjectList();
}

TWindowsDialog::TWindowsDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner)
    : CDialog(static_cast<platform::UINT>(static_cast<uint16_t>(templateNumber)), parent),
      fOwner(owner),
      fParentWindow(parent),
      fTemplateNumber(templateNumber) {
  TDialogBusy busy;
  fItems = NewEmptyObjectList();
}

TWindowsDialog::~TWindowsDialog() {
  TDialogBusy busy;
  // fFreeing is set before DestroyWindow so that PostNcDestroy, which runs inside it, does not
  // delete this object a second time.
  fFreeing = true;
  if (m_hWnd != nullptr) DestroyWindow();
  // The owner is detached and told to forget this window before the items are freed; it is deleted
  // only for a modeless dialog, while a modal owner stays with whoever ran it.
  TMacDialog* owner = fOwner;
  fOwner = nullptr;
  if (owner != nullptr) owner->ForgetRealWindow();
  FreeObjectList(fItems);
  fItems = nullptr;
  if (fDialogFont != nullptr) platform::DeleteObject(fDialogFont);
  if (!fModal && owner != nullptr) delete owner;
}

platform::INT_PTR TWindowsDialog::RunModal() {
  fModal = 1;
  fInitError = 0;
  const platform::INT_PTR result = DoModal();
  // An initialisation failure wins over DoModal's result: it is shown once and the call answers
  // IDCANCEL. A result of -1 is reported as error -108.
  if (fInitError != 0) {
    ShowDialogFailure(fInitError, 0);
    return platform::IDCANCEL;
  }
  if (result == -1) {
    ShowDialogFailure(-108, 0);
    return platform::IDCANCEL;
  }
  return result;
}

bool TWindowsDialog::CreateModeless() {
  TDialogBusy busy;
  fInitError = 0;
  // fCreating stops PostNcDestroy from deleting the object if the window is destroyed during
  // Create, so the failure can still be reported below.
  fCreating = true;
  const bool made = Create(platform::MAKEINTRESOURCE(static_cast<uint16_t>(fTemplateNumber)), fParentWindow) != platform::FALSE;
  fCreating = false;
  if (fInitError != 0 || !made) {
    ShowDialogFailure(fInitError != 0 ? fInitError : static_cast<int16_t>(-108), 0);
    return false;
  }
  return true;
}

int16_t TWindowsDialog::ItemHit(TDialogItem* item, int16_t force) {
  if (fOwner == nullptr) return 0;
  const int16_t changed = fOwner->DoItemHit(item);
  // The pending command and a reload of all values follow a change only for a modal dialog or a
  // forced hit. A failure in that step is shown, but the change is still returned.
  if (changed != 0 && (fModal || force != 0)) {
    const int16_t error = ErrorOfFailure([&] {
      if (TApplicationContext* application = GetApplicationContext()) {
        TEventHandler* part = application->GetHandlerPart();
        if (TCommand* command = part->GetNextCommand()) part->PerformCommand(command);
      }
      if (fOwner != nullptr) {
        fOwner->RequestUpdate(1);
        fOwner->LoadItemValues();
      }
    });
    if (error != 0) ShowDialogFailure(error, 0);
  }
  return changed;
}

void TWindowsDialog::AddItem(TDialogItem* item) {
  // Duplicates are ignored, so each item is listed at most once.
  if (!fItems->Contains(item)) fItems->InsertLast(item);
}

void TWindowsDialog::RemoveItem(TDialogItem* item) {
  if (fItems != nullptr && fItems->Contains(item)) fItems->Delete(item);
}

void TWindowsDialog::CreatePendingControls() {
  // The list is 1-based. Items attached to template controls, or whose control window already
  // exists, are skipped. Any other item first receives the total growth so far; for example, after
  // resizes of dx 30 and then 10, GrowBy gets 40 horizontally.
  for (int32_t i = 1; i <= fItems->GetSize(); ++i) {
    auto* item = static_cast<TDialogItem*>(fItems->At(i));
    if (item->fAttached || (item->GetControl() != nullptr && item->GetControl()->GetSafeHwnd() != nullptr)) continue;
    item->GrowBy(ZN_CPoint(fGrowth.right, fGrowth.bottom));
    item->CreateWindow();
  }
}

TDialogItem* TWindowsDialog::MakeItem(int16_t dialogNumber, TItemCursor& cursor) {
  // A null cursor fails with -108 and an unknown kind fails with 0. Each entry begins with a
  // 16-bit kind and a code, and the kind's maker reads the rest.
  if (cursor.IsNull()) Failure(-108, 0);
  const int16_t kind = cursor.ReadShort();
  const uint32_t identifier = cursor.ReadCode();
  // Items are parented to this window unless fItemParent was already set; BuildItems resets it so
  // each build starts from this window.
  if (fItemParent == nullptr) fItemParent = this;
  const TItemKind* entry = FindItemKind(kind);
  if (entry == nullptr || entry->make == nullptr) Failure(0, 0);
  TDialogItem* item = entry->make(fItemParent, identifier, cursor);
  AddItem(item);
  item->fDialogNumber = dialogNumber;
  return item;
}

void TWindowsDialog::BuildItems(int16_t number) {
  fItemParent = nullptr;
  Handle resource = GetResource(kItemListType, number);
  // The failure is not passed on: items made before a bad entry stay, and the resource is released
  // either way.
  ErrorOfFailure([&] {
    FailNIL(resource);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
    TItemCursor cursor(bytes, bytes + GetHandleSize(resource));
    // The resource begins with a 16-bit entry count, followed by that many entries.
    const int16_t count = cursor.ReadShort();
    for (int16_t i = 0; i < count; ++i) MakeItem(number, cursor);
  });
  if (resource != nullptr) ReleaseResource(resource);
}

TDialogItem* TWindowsDialog::FirstItemThat(ItemTest test, void* data) {
  return static_cast<TDialogItem*>(
      fItems->FirstThatDo([&](TObject* item) { return test(static_cast<TDialogItem*>(item), data); }));
}

TDialogItem* TWindowsDialog::LastItemThat(ItemTest test, void* data) {
  return static_cast<TDialogItem*>(
      fItems->LastThatDo([&](TObject* item) { return test(static_cast<TDialogItem*>(item), data); }));
}

void TWindowsDialog::EachItem(ItemFunction function, void* data) {
  fItems->EachDo([&](TObject* item) { function(static_cast<TDialogItem*>(item), data); });
}

TMacControl* TWindowsDialog::FindControlById(uint16_t id) {
  TDialogItem* item = FirstItemThatDo([id](TDialogItem* i) {
    return i->GetControl() != nullptr && i->GetControl()->GetSafeHwnd() != nullptr &&
           i->GetControl()->GetDlgCtrlID() == id;
  });
  return item != nullptr ? item->GetControl() : nullptr;
}

TDialogItem* TWindowsDialog::FindItemById(uint32_t code) {
  return FirstItemThatDo([code](TDialogItem* i) { return i->fIdentifier == code; });
}

void TWindowsDialog::SetParentWindow(platform::CWnd* window) {
  fParentWindow = window;
  if (m_hWnd != nullptr) platform::SetParent(m_hWnd, window != nullptr ? window->GetSafeHwnd() : nullptr);
}

int16_t TWindowsDialog::ValidateItems() {
  TDialogBusy busy;
  // Only a focused item of the edit-text class is checked. A valid entry is then treated as a hit,
  // and a hit that reports a change leaves fEntryAccepted at 0, so this call answers 0 and the
  // dialog stays open.
  if (fEntryAccepted) {
    TDialogItem* focused =
        FirstItemThatDo([](TDialogItem* i) { return i->IsFocused() && IsMemberOfClass(i, kEditTextClass); });
    if (focused != nullptr) {
      const int16_t error = focused->Validate();
      if (error == 0) {
        fEntryAccepted = ItemHit(focused, 0) == 0 ? 1 : 0;
      } else {
        fEntryAccepted = 0;
        // While gReportingItemError is nonzero no further report starts, so a nested check cannot
        // stack error reports.
        if (gReportingItemError == 0 && fOwner != nullptr) {
          TFlagSetter reporting(gReportingItemError);
          fOwner->ReportItemError(focused, error);
        }
      }
    }
  }
  // A refusal resets the flag to 1, so the next check starts from an accepted state.
  if (fEntryAccepted) return 1;
  fEntryAccepted = 1;
  return 0;
}

void TWindowsDialog::MakeDialogFont() {
  auto font = reinterpret_cast<platform::HFONT>(SendMessage(platform::WM_GETFONT));
  platform::LOGFONT logical{};
  // If the dialog has no font or it cannot be read, fDialogFont stays null; otherwise the font is
  // copied with only weight and output precision changed.
  if (font == nullptr || platform::GetObject(font, sizeof logical, &logical) == 0) return;
  logical.lfWeight = 400;
  logical.lfOutPrecision = 4;
  fDialogFont = platform::CreateFontIndirect(&logical);
}

platform::BOOL TWindowsDialog::OnInitDialog() {
  const platform::BOOL result = CDialog::OnInitDialog();
  platform::RECT r;
  GetClientRect(&r);
  fLastClientRect = ToZNRect(r);
  GetWindowRect(&r);
  fInitialRect = ToZNRect(r);
  BuildItems(fTemplateNumber);
  const int16_t error = ErrorOfFailure([&] {
    MakeDialogFont();
    if (fModal && IsMemberOfClass(fOwner, kTemplateDialogClass)) {
      fOwner->RefreshItems();
      fOwner->LoadItemValues();
    }
  });
  // On failure the dialog ends with IDCANCEL and fLive stays false, so PostNcDestroy will not
  // delete a modeless window here; the caller reports fInitError.
  if (error != 0) {
    fInitError = error;
    EndWith(platform::IDCANCEL);
    return platform::FALSE;
  }
  fLive = true;
  return result;
}

void TWindowsDialog::EndWith(int result) {
  if (fModal) EndDialog(result);
  else DestroyWindow();
}

void TWindowsDialog::OnOK() {
  const int16_t error = ErrorOfFailure([&] {
    // A refused entry keeps the dialog open; DismissIfBlank runs before the window ends.
    if (ValidateItems() != 1) return;
    if (fOwner != nullptr) fOwner->DismissIfBlank();
    EndWith(platform::IDOK);
  });
  if (error != 0) ShowDialogFailure(error, 0);
}

void TWindowsDialog::OnCancel() {
  const int16_t error = ErrorOfFailure([&] {
    // Cancel always ends the dialog, even after a failure; DismissIfBlank runs only when the last
    // entry check did not refuse.
    if (fEntryAccepted && fOwner != nullptr) fOwner->DismissIfBlank();
  });
  if (error != 0) ShowDialogFailure(error, 0);
  EndWith(platform::IDCANCEL);
}

platform::BOOL TWindowsDialog::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  if (wParam == platform::IDOK) gDefaultCommandSeen = 1;
  return CDialog::OnCommand(wParam, lParam);
}

platform::BOOL TWindowsDialog::PreTranslateMessage(platform::MSG* msg) {
  // Main-frame accelerators get key messages first; a modeless dialog then passes them to
  // IsDialogMessage itself.
  if (msg->message >= kKeyFirst && msg->message <= kKeyLast) {
    auto* frame = dynamic_cast<platform::CFrameWnd*>(platform::AfxGetMainWnd());
    if (frame != nullptr && frame->m_hAccelTable != nullptr &&
        platform::TranslateAccelerator(frame->GetSafeHwnd(), frame->m_hAccelTable, msg))
      return platform::TRUE;
    if (!fModal && m_hWnd != nullptr) return platform::IsDialogMessage(m_hWnd, msg);
  }
  return CDialog::PreTranslateMessage(msg);
}

void TWindowsDialog::OnGetMinMaxInfo(platform::MINMAXINFO* info) {
  CDialog::OnGetMinMaxInfo(info);
  // The minimum tracking size is the window's size at initialisation; for example, a window opened
  // at 300 by 200 cannot be dragged smaller. Before that rectangle is recorded, the default limits
  // stand.
  if (IsEmpty(fInitialRect)) return;
  info->ptMinTrackSize = platform::POINT{fInitialRect.right - fInitialRect.left, fInitialRect.bottom - fInitialRect.top};
}

void TWindowsDialog::OnLButtonDown(platform::UINT flags, platform::POINT point) {
  gMouseDownInDialog = 1;
  fLastMouseDown = ZN_CPoint(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
  CDialog::OnLButtonDown(flags, point);
}

void TWindowsDialog::OnLButtonUp(platform::UINT flags, platform::POINT point) {
  gMouseDownInDialog = 0;
  CDialog::OnLButtonUp(flags, point);
}

void TWindowsDialog::OnSize(platform::UINT type, int cx, int cy) {
  // The old size is read before the base handler runs; for example, a client width going from 400
  // to 460 gives dx 60.
  const int oldWidth = fLastClientRect.right - fLastClientRect.left;
  const int oldHeight = fLastClientRect.bottom - fLastClientRect.top;
  CDialog::OnSize(type, cx, cy);
  // While no client rectangle is recorded, no delta is applied and only the new rectangle is
  // stored.
  if (!IsEmpty(fLastClientRect)) {
    const auto dx = static_cast<int16_t>(cx - oldWidth);
    const auto dy = static_cast<int16_t>(cy - oldHeight);
    // Every item is moved first and only then gets AfterResize; fGrowth accumulates the deltas for
    // controls created later.
    EachItemDo([dx, dy](TDialogItem* item) { item->Resize(dx, dy); });
    EachItemDo([](TDialogItem* item) { item->AfterResize(); });
    fGrowth.right = static_cast<int16_t>(fGrowth.right + dx);
    fGrowth.bottom = static_cast<int16_t>(fGrowth.bottom + dy);
  }
  platform::RECT r;
  GetClientRect(&r);
  fLastClientRect = ToZNRect(r);
}

void TWindowsDialog::OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) {
  CDialog::OnActivate(state, other, minimized);
  CMainFrame* frame = MainFrame();
  if (frame == nullptr) return;
  // An active dialog uses the "FLOATER" accelerator table; losing activation restores the frame's
  // own table.
  if (state != platform::WA_INACTIVE) frame->ReplaceAcceleratorTable("FLOATER");
  else frame->ReplaceAcceleratorTable(platform::MAKEINTRESOURCE(CMainFrame::kFrameResource));
}

void TWindowsDialog::OnMeasureItem(int id, platform::MEASUREITEMSTRUCT* item) {
  CDialog::OnMeasureItem(id, item);
  EachItemDo([item](TDialogItem* i) { i->MeasureItem(item); });
}

void TWindowsDialog::OnShowWindow(bool shown) {
  // Only template dialogs are told of show changes, and a show refreshes the items before the
  // state change is reported.
  if (!IsMemberOfClass(fOwner, kTemplateDialogClass)) return;
  if (shown) fOwner->RefreshItems();
  fOwner->ShowStateChanged(shown);
}

platform::LRESULT TWindowsDialog::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam) {
  // Other messages pass straight through; WM_SHOWWINDOW is handled after the base, with wParam 1
  // taken as shown.
  if (message != platform::WM_SHOWWINDOW) return CDialog::WindowProc(message, wParam, lParam);
  const platform::LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  OnShowWindow(wParam == 1);
  return result;
}

void TWindowsDialog::PostNcDestroy() {
  // The object deletes itself only for a modeless window that finished initialising and is not
  // inside the destructor or Create. In every other case it marks itself not live and frees the
  // item objects.
  if (!fModal && fLive && !fFreeing && !fCreating) {
    delete this;
    return;
  }
  fLive = false;
  if (fItems != nullptr) fItems->FreeAll();
}
