// The Macintosh-style behaviour object of a dialog: an event handler (it can
// be the target and sits in a handler chain before its document) whose real
// window is a TWindowsDialog that it makes, owns and talks to. It keeps the
// dismissal state (whether the dialog was dismissed and by which item), runs
// the dialog modally or shows it modeless, reports invalid entries and finds
// items by their four-character identifier.
#pragma once

#include <cstdint>

#include "PString.h"
#include "TCommand.h"
#include "TEventHandler.h"
#include "TFourCC.h"
#include "TWindowsDialog.h"

// The document a dialog belongs to, as the dialogs see it: a handler (the
// dialog's next one) that may keep a window for its dialogs.
class TDialogDocument {
public:
  virtual ~TDialogDocument() = default;
  virtual TEventHandler* HandlerPart() = 0;
  virtual platform::CWnd* DialogParentWindow() { return nullptr; }
  // The change count that commands of the document raise.
  virtual TCommandDocument* CommandDocument() { return nullptr; }
};

// What the window factory hands a dialog's initialiser.
struct TTemplateRecord {
  TMacDialog* object = nullptr;
  int32_t templateId = 0;
  int32_t cancelResult = 0;
  int16_t templateNumber = 0;
  int16_t moreCommand = 0;
  Str255 title;
};

inline constexpr uint32_t kDismissOK = FourCC("OK__");
inline constexpr uint32_t kDismissNone = FourCC("    ");
inline constexpr int16_t kReasonList = 300, kEntryAlert = 299, kReasonCount = 5;
// The error numbers of the formula parser, whose texts are in error list 128.
inline constexpr int16_t kFirstParserError = -28819, kLastParserError = -28809;

class TMacDialog : public TEventHandler {
  ZN_CLASS_ID(TEventHandler, 346)

public:
  using ItemFunction = TWindowsDialog::ItemFunction;
  using ItemTest = TWindowsDialog::ItemTest;

  TMacDialog() = default;
  ~TMacDialog() override;

  int16_t DoKeyDown(int16_t, int32_t, EventRecord*) override { return 0; }
  int16_t DoCommandKey(int16_t, int32_t) override { return 0; }
  void DoItemEvent(TObject*, int16_t) override {}

  virtual void SetActive(int16_t /*active*/) {}
  virtual int16_t IsWindowFocused();
  virtual void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record);
  virtual int16_t DoItemHit(TDialogItem* /*item*/) { return 0; }
  virtual void LoadItemValues() {}
  virtual void RequestUpdate(int16_t /*flag*/) {}
  virtual int16_t CanDismiss(uint32_t code);
  virtual void ReportItemError(TDialogItem* item, int16_t error);
  virtual void DismissIfBlank();
  virtual void Dismiss(uint32_t code);
  virtual void ShowModeless();
  virtual int16_t CommitPendingEntry() { return 0; }
  virtual TDialogItem* FindItem(uint32_t code);
  virtual void AddItem(TDialogItem* item);
  virtual void Reopen();
  virtual int32_t PoseModally();
  virtual void MakeHostWindow(const TTemplateRecord& record);
  virtual void SetParentWindow(platform::CWnd* window);
  // Called by the real window when it is shown or hidden, and to load its items first.
  virtual void RefreshItems() {}
  virtual void ShowStateChanged(bool /*shown*/) {}

  void EachItem(ItemFunction function, void* data);
  TDialogItem* FirstItemThat(ItemTest test, void* data);
  TDialogItem* LastItemThat(ItemTest test, void* data);
  // Like EachItem, for the edit-text (305) and grid (539) items only.
  void EachEditItem(ItemFunction function, void* data);
  platform::HWND GetWindowHandle() const;
  void SetDocument(TDialogDocument* document);

  TWindowsDialog* RealWindow() const { return fRealWindow; }
  void ForgetRealWindow() { fRealWindow = nullptr; }
  TDialogDocument* Document() const { return fDocument; }
  bool IsDismissed() const { return fDismissed != 0; }
  uint32_t DismissingCode() const { return fDismissingCode; }
  int32_t CancelResult() const { return fCancelResult; }

  int32_t fTemplateNumber = 0;
  int32_t fCancelResult = 0;
  TDialogItem* fCurrentItem = nullptr;
  uint32_t fDismissingCode = kDismissNone;
  TDialogDocument* fDocument = nullptr;
  int16_t fDismissed = 0;

protected:
  // The alert's ^0: a parser error's own text (error list 128), else the reason of string list 300.
  static void ShowReasonParam(int16_t error);
  TWindowsDialog* fRealWindow = nullptr;
};

// Shows a failure once through the application (or the alert when there is none).
void ShowDialogFailure(int16_t error, int32_t message);
