// The action choice of a new action button (window 1104): a list of the
// actions of "acts" 1015 with the commands of one menu of the menu bar
// inserted after the record of code -2; OK hands the chosen code (-1 for
// none) to the caller's callback, Cancel runs no callback.
#pragma once

#include <string>
#include <vector>

#include "TMacDialog.h"
#include "TWindowsDialog.h"

namespace platform {
class CListBox;
}

class TPlainMacDialog;
using TActionCallback = void (*)(TMacDialog* dialog, void* data);

inline constexpr int16_t kActionDialog = 1104;
inline constexpr int16_t kActionsResource = 1015;
inline constexpr uint16_t kActionListId = 1414;
// Record codes of "acts": where the menu commands go, and the end of the list.
inline constexpr int16_t kMenuInsertionCode = -2, kActionsEndCode = -777;
// The code of the k-th inserted menu command; the commands are the menu's items from the 15th on.
inline constexpr int16_t kFirstMenuActionCode = 8241, kFirstMenuActionItem = 14;

class TActionOwlDialog : public TWindowsDialog {
  DECLARE_DYNAMIC(TActionOwlDialog)

public:
  static constexpr int kMaxEntries = 100;
  static constexpr int kRecordSize = 32, kNameSize = 30;

  TActionOwlDialog() = default;
  TActionOwlDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner);
  ~TActionOwlDialog() override;

  platform::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void SetResultCallback(TActionCallback callback, void* data) {
    fResultCallback = callback;
    fResultData = data;
  }
  // The focused entry's check before OK, as every dialog window makes it.
  virtual int16_t ValidateEntries() { return ValidateItems(); }

  int16_t ChosenCode() const { return fChosenCode; }
  const std::vector<int16_t>& Codes() const { return fCodes; }
  platform::CListBox* List() const { return fList; }

protected:
  platform::BOOL OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
  // The dialog window's handlers of size, showing, activation and the mouse do not run for this dialog.
  void OnGetMinMaxInfo(platform::MINMAXINFO* info) override;
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
  void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
  void OnSize(platform::UINT type, int cx, int cy) override;
  void OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) override;
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
  void OnActionSelected();
  void FillList();

  int16_t fChosenCode = -1;
  int16_t fUnused = -1;
  platform::CListBox* fList = nullptr;
  std::vector<int16_t> fCodes;
  void* fResultData = nullptr;
  TActionCallback fResultCallback = nullptr;
};

class TPlainMacDialog : public TMacDialog {
  ZN_CLASS_ID(TMacDialog, 637)

public:
  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;
  void MakeHostWindow(const TTemplateRecord& record) override;
  int16_t GetChosenAction() const { return fChosenAction; }
  void SetChosenAction(int16_t code) { fChosenAction = code; }
  void SetActionCallback(TActionCallback callback, void* data);

private:
  int16_t fChosenAction = -1;
};

// The action entries of "acts" records (names and codes up to the end record) with the menu's command
// texts inserted after the -2 record (at the start without one); separators and commands beyond the
// table's room are left out, so every code stays beside its entry.
struct TActionEntry {
  std::string name;
  int16_t code;
};
std::vector<TActionEntry> ActionEntries(const uint8_t* records, int32_t size, platform::HMENU menu);

using TDialogSetup = void (*)(TMacDialog* dialog, void* data);
// Poses the action dialog of the number; nothing happens when there is none.
void RunActionDialog(int16_t templateNumber, TDialogSetup setup, TActionCallback result, void* setupData,
                     void* resultData, TDialogDocument* document);
