// The real window of every Macintosh-style dialog: a dialog made from the
// template of its number, which owns the dialog's items (built from the
// "fltr" resource of the same number), keeps them informed of size changes,
// hands item hits to its TMacDialog, validates the focused entry before OK
// and switches the main frame's accelerators while it is active.
//
// A modal window belongs to whoever ran it; a modeless window frees itself
// and its TMacDialog when its window is destroyed.
#pragma once

#include <cstdint>

#include "TDialogItem.h"
#include "TObjectList.h"
#include "ZN_CRect.h"
#include "platform/dialog.h"

class TMacDialog;

class TWindowsDialog : public platform::CDialog {
  DECLARE_DYNAMIC(TWindowsDialog)

public:
  static constexpr int16_t kClassId = 342;
  static constexpr int16_t kEditTextClass = 305;
  using ItemFunction = void (*)(TDialogItem* item, void* data);
  using ItemTest = bool (*)(TDialogItem* item, void* data);

  TWindowsDialog();
  TWindowsDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner);
  ~TWindowsDialog() override;

  // Runs the dialog modally; a failure inside it is shown once and answers 0 (taken as cancel).
  virtual platform::INT_PTR RunModal();
  // Creates the window modeless; a failure inside it is shown once, and answers false.
  virtual bool CreateModeless();
  virtual bool IsMemberClass(int16_t id) const { return id == kClassId; }
  virtual int16_t GetAncestorClassId(int16_t level) const { return level == 0 ? kClassId : 0; }
  int16_t GetClassId() const { return kClassId; }
  virtual int16_t ItemHit(TDialogItem* item, int16_t force);
  virtual void AddItem(TDialogItem* item);
  virtual void RemoveItem(TDialogItem* item);
  virtual void CreatePendingControls();
  // The item factory: makes the item of the entry at the cursor and moves the cursor past it.
  virtual TDialogItem* MakeItem(int16_t dialogNumber, TItemCursor& cursor);

  // Builds the items of "fltr" resource `number`; a missing resource or a bad entry stops silently.
  void BuildItems(int16_t number);
  TDialogItem* FirstItemThat(ItemTest test, void* data);
  TDialogItem* LastItemThat(ItemTest test, void* data);
  void EachItem(ItemFunction function, void* data);
  template <class F>
  TDialogItem* FirstItemThatDo(F&& f) {
    return FirstItemThat([](TDialogItem* i, void* d) { return static_cast<bool>((*static_cast<F*>(d))(i)); }, &f);
  }
  template <class F>
  TDialogItem* LastItemThatDo(F&& f) {
    return LastItemThat([](TDialogItem* i, void* d) { return static_cast<bool>((*static_cast<F*>(d))(i)); }, &f);
  }
  template <class F>
  void EachItemDo(F&& f) {
    EachItem([](TDialogItem* i, void* d) { (*static_cast<F*>(d))(i); }, &f);
  }
  TMacControl* FindControlById(uint16_t id);
  TDialogItem* FindItemById(uint32_t code);
  // Re-parents the window at once, or keeps the parent for a later modeless creation.
  void SetParentWindow(platform::CWnd* window);
  // Checks the focused entry; 1 when the dialog may close.
  int16_t ValidateItems();

  TMacDialog* Owner() const { return fOwner; }
  void ForgetOwner() { fOwner = nullptr; }
  int16_t TemplateNumber() const { return fTemplateNumber; }
  platform::HFONT DialogFont() const { return fDialogFont; }
  bool IsModal() const { return fModal != 0; }
  TObjectList* Items() const { return fItems; }
  const ZN_CRect& Growth() const { return fGrowth; }
  ZN_CPoint LastMouseDown() const { return fLastMouseDown; }
  platform::CWnd* ItemParent() const { return fItemParent; }

  int32_t fHelpContext = -1;
  int16_t fEntryAccepted = 1;

  platform::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  platform::BOOL PreTranslateMessage(platform::MSG* msg) override;

protected:
  platform::BOOL OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnGetMinMaxInfo(platform::MINMAXINFO* info) override;
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
  void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
  void OnSize(platform::UINT type, int cx, int cy) override;
  void OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) override;
  void OnMeasureItem(int id, platform::MEASUREITEMSTRUCT* item) override;
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void PostNcDestroy() override;
  // Ends the dialog: the modal loop with the result, or the modeless window.
  void EndWith(int result);

private:
  void OnShowWindow(bool shown);
  void MakeDialogFont();
  bool fFreeing = false;   // the object is being deleted: the window's end must not delete it again
  bool fCreating = false;  // a modeless creation is under way
  bool fLive = false;      // the window finished its initialisation
  int16_t fInitError = 0;  // the failure that ended the initialisation
  TObjectList* fItems = nullptr;
  TMacDialog* fOwner = nullptr;
  ZN_CRect fInitialRect{0, 0, 0, 0};
  ZN_CRect fGrowth{0, 0, 0, 0};
  ZN_CRect fLastClientRect{0, 0, 0, 0};
  platform::HFONT fDialogFont = nullptr;
  platform::CWnd* fItemParent = nullptr;
  platform::CWnd* fParentWindow = nullptr;
  int16_t fTemplateNumber = -1;
  ZN_CPoint fLastMouseDown{0, 0};
  int16_t fModal = 0;
};

// The dialog window of a control's parent, or null.
TWindowsDialog* AsDialogWindow(platform::CWnd* window);
