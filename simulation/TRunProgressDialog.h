// The modeless dialog that shows how far an assembly has come (template
// 11111: item 101 the percentage, and Cancel). It lives from its first
// display until the computation closes it or the user cancels, and deletes
// itself once its window is gone.
#pragma once

#include <cstdint>

#include "PString.h"

class TRunProgressDialog;

constexpr int16_t kProgressDialogTemplate = 11111;
constexpr int kProgressPercentItem = 101;

// The platform's side of the dialog: the window made from the template.
class ProgressDialogWindow {
public:
  virtual ~ProgressDialogWindow() = default;
  // Creates the window; it calls the dialog's OnInitDialog, its OnCancel
  // when Cancel is pressed, and its PostNcDestroy once it is destroyed.
  virtual bool Create(TRunProgressDialog& dialog) = 0;
  virtual void SetItemText(int item, const Str255& text) = 0;
  virtual void Destroy() = 0;
  // The main frame's modal state while the dialog is up.
  virtual void BeginModalState() = 0;
  virtual void EndModalState() = 0;
};

class TRunProgressDialog {
public:
  // Takes the window (owned); the main frame enters its modal state.
  explicit TRunProgressDialog(ProgressDialogWindow* window);
  TRunProgressDialog(const TRunProgressDialog&) = delete;
  TRunProgressDialog& operator=(const TRunProgressDialog&) = delete;

  // Creates the platform window; -108 when it cannot (the dialog is gone then).
  void CreateModeless();
  void OnInitDialog();
  void SetPercent(int16_t percent);
  void OnCancel();
  void Close();
  // After the window is destroyed: the modal state ends and the dialog deletes itself.
  void PostNcDestroy();

  static TRunProgressDialog* Shown();
  static bool CancelPressed();

private:
  ~TRunProgressDialog();

  ProgressDialogWindow* fWindow;
  int16_t fHighestPercent = 0;
};
