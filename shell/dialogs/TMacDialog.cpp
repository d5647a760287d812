/*
 * Implements the dialog behaviour object: IMacDialog builds the host window from a template record
 * and links the object into the handler chain, and the other methods forward item lookup,
 * iteration and display to that window. Most forwarding methods do nothing or return null when
 * there is no real window. Dismiss records the first accepted dismissing code, and PoseModally
 * turns the window's modal result into either the cancel result or that code.
 */
#include "TMacDialog.h"

#include "DialogFlags.h"
#include "ErrorAlert.h"
#include "GetResource.h"
#include "TMacApplication.h"
#include "TMacControl.h"
#include "TOwlDialogs.h"
#include "TTextFieldItem.h"
#include "ZNException.h"
#include "platform/message_box.h"
#include "platform/win_app.h"

namespace {
// Class ids tested with IsMemberOfClass; the first selects the host window type, and 539 is the
// grid item's class id.
constexpr int16_t kFloatDialogClass = 426, kMoreChoicesClass = 427, kMoreDetailsClass = 429;
constexpr int16_t kGridItemClass = 539;
// Added to the template number of float dialogs on large-font screens, so template 200 becomes
// 5200.
constexpr int16_t kLargeFontTemplateOffset = 5000;
}  // namespace

void ShowDialogFailure(int16_t error, int32_t message) {
  // An error of 0 means there is nothing to show.
  if (error == 0) return;
  if (TMacApplication* application = GetMacApplication()) application->ShowError(error, message);
  else ErrorAlert(error, message);
}

TMacDialog::~TMacDialog() {
  // The pointer is cleared before the window is told to forget its owner and is deleted, so this
  // object no longer refers to it while it goes away.
  if (TWindowsDialog* window = fRealWindow) {
    fRealWindow = nullptr;
    window->ForgetOwner();
    delete window;
  }
}

int16_t TMacDialog::IsWindowFocused() {
  return fRealWindow != nullptr && fRealWindow->GetSafeHwnd() != nullptr &&
         platform::GetFocus() == fRealWindow->GetSafeHwnd();
}

void TMacDialog::IMacDialog(TDialogDocument* document, int16_t, const TTemplateRecord& record) {
  fDocument = document;
  fRealWindow = nullptr;
  fTemplateNumber = record.templateId;
  fCancelResult = record.cancelResult;
  // Any ZNException thrown while making the window or setting up handlers deletes the partly made
  // window, in the same order as the destructor, before it is rethrown. FailNIL fails when the
  // factory left no window.
  try {
    MakeHostWindow(record);
    FailNIL(fRealWindow);
    fCurrentItem = nullptr;
    fDismissed = 0;
    fDismissingCode = kDismissNone;
    IEventHandler(nullptr);
    SetDocument(document);
  } catch (ZNException*) {
    if (TWindowsDialog* window = fRealWindow) {
      fRealWindow = nullptr;
      window->ForgetOwner();
      delete window;
    }
    throw;
  }
}

void TMacDialog::SetDocument(TDialogDocument* document) {
  fDocument = document;
  TApplicationContext* application = GetApplicationContext();
  // The next handler is the document's handler part; with no document it is the application's, or
  // null when there is no application context.
  if (document != nullptr) SetNextHandler(document->HandlerPart());
  else SetNextHandler(application != nullptr ? application->GetHandlerPart() : nullptr);
}

void TMacDialog::MakeHostWindow(const TTemplateRecord& record) {
  // The dialog falls back to the main window as its parent when the document gives none.
  platform::CWnd* parent = fDocument != nullptr ? fDocument->DialogParentWindow() : nullptr;
  if (parent == nullptr) parent = platform::AfxGetMainWnd();
  const auto number = static_cast<int16_t>(fTemplateNumber);
  // The class tests use the record's object when one is given, so the window type can follow an
  // object other than this one. The first class that matches wins.
  TMacDialog* object = record.object != nullptr ? record.object : this;
  if (IsMemberOfClass(object, kFloatDialogClass)) {
    const int16_t large = IsLargeFontScreen() ? kLargeFontTemplateOffset : 0;
    fRealWindow = new TOwlFloatDialog(parent, static_cast<int16_t>(number + large), this, record.moreCommand);
  } else if (IsMemberOfClass(object, kMoreChoicesClass)) {
    fRealWindow = new TOwlMoreChoicesDialog(parent, number, this, record.moreCommand);
  } else if (IsMemberOfClass(object, kMoreDetailsClass)) {
    fRealWindow = new TOwlMoreDetailsDialog(parent, number, this, record.moreCommand);
  } else {
    fRealWindow = new TWindowsDialog(parent, number, this);
  }
}

// With no window, dismissal is always allowed; otherwise the window's item validation decides.
int16_t TMacDialog::CanDismiss(uint32_t) { return fRealWindow != nullptr ? fRealWindow->ValidateItems() : 1; }

void TMacDialog::ShowReasonParam(int16_t error) {
  Str255 text;
  // A parser error's own text is used only for errors in the parser range whose lookup in list 128
  // succeeds. Otherwise the reason comes from list 300, and any error outside 1 through 5 maps to
  // reason 1; for example, error 7 shows reason 1.
  if (error < kFirstParserError || error > kLastParserError || !GetErrorMessage(error, 128, text))
    GetStringListItem(text, kReasonList, error >= 1 && error <= kReasonCount ? error : static_cast<int16_t>(1));
  const Str255 empty;
  SetParamText(text.AsStringPtr(), empty.AsStringPtr(), empty.AsStringPtr(), empty.AsStringPtr());
}

void TMacDialog::ReportItemError(TDialogItem* item, int16_t error) {
  if (error == 0) return;
  // An error of -1 shows no alert and moves no focus, but a text field is still reverted below.
  if (error != -1) {
    ShowReasonParam(error);
    ShowAlert(kEntryAlert);
    if (fRealWindow != nullptr && fRealWindow->GetSafeHwnd() != nullptr) {
      fRealWindow->SetActiveWindow();
      if (item != nullptr && item->GetControl() != nullptr && !item->IsFocused() &&
          item->GetControl()->GetSafeHwnd() != nullptr)
        item->GetControl()->SetFocus();
    }
  }
  // After any nonzero error, a text field goes back to the last text it accepted.
  if (IsMemberOfClass(item, TTextFieldItem::kClassId)) {
    auto* field = static_cast<TTextFieldItem*>(item);
    field->SetText(field->LastAcceptedText(), true);
  }
}

void TMacDialog::DismissIfBlank() {
  // Dismisses only while no dismissing code has been recorded.
  if (fDismissingCode == kDismissNone) Dismiss(kDismissNone);
}

void TMacDialog::Dismiss(uint32_t code) {
  // Repeated dismissals are ignored, so the first code is kept. When CanDismiss refuses, Failure
  // throws before any state changes.
  if (fDismissed) return;
  if (!CanDismiss(code)) Failure(0, 0);
  fDismissed = 1;
  fDismissingCode = code;
}

void TMacDialog::ShowModeless() {
  // Fails with -108 when there is no window to show.
  if (fRealWindow == nullptr) Failure(-108, 0);
  if (!fRealWindow->CreateModeless()) Failure(0, 0);
}

TDialogItem* TMacDialog::FindItem(uint32_t code) {
  return fRealWindow != nullptr ? fRealWindow->FindItemById(code) : nullptr;
}

void TMacDialog::AddItem(TDialogItem* item) {
  if (fRealWindow != nullptr) fRealWindow->AddItem(item);
}

void TMacDialog::Reopen() {
  fDismissed = 0;
  fDismissingCode = kDismissNone;
  ShowModeless();
}

int32_t TMacDialog::PoseModally() {
  // The application's last command is committed before the modal loop starts.
  if (TApplicationContext* application = GetApplicationContext()) application->GetHandlerPart()->CommitLastCommand();
  FailNIL(fRealWindow);
  const platform::INT_PTR result = fRealWindow->RunModal();
  // A cancel returns the record's cancel result. Any other result returns the dismissing code,
  // which is kDismissNone if nothing dismissed the dialog.
  return result == platform::IDCANCEL ? fCancelResult : static_cast<int32_t>(fDismissingCode);
}

void TMacDialog::SetParentWindow(platform::CWnd* window) {
  if (fRealWindow != nullptr) fRealWindow->SetParentWindow(window);
}

void TMacDialog::EachItem(ItemFunction function, void* data) {
  if (fRealWindow != nullptr) fRealWindow->EachItem(function, data);
}

TDialogItem* TMacDialog::FirstItemThat(ItemTest test, void* data) {
  return fRealWindow != nullptr ? fRealWindow->FirstItemThat(test, data) : nullptr;
}

TDialogItem* TMacDialog::LastItemThat(ItemTest test, void* data) {
  return fRealWindow != nullptr ? fRealWindow->LastItemThat(test, data) : nullptr;
}

void TMacDialog::EachEditItem(ItemFunction function, void* data) {
  if (fRealWindow == nullptr) return;
  fRealWindow->EachItemDo([&](TDialogItem* item) {
    // Class 305 is edit text and class 539 is the grid item.
    if (IsMemberOfClass(item, TWindowsDialog::kEditTextClass) || IsMemberOfClass(item, kGridItemClass))
      function(item, data);
  });
}

platform::HWND TMacDialog::GetWindowHandle() const {
  return fRealWindow != nullptr ? fRealWindow->GetSafeHwnd() : nullptr;
}
