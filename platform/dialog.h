#pragma once
// Dialogs made from DIALOG resources (dialog_template.h): the dialog window
// ("#32770", the button face as background, owned by its parent) and its
// controls, laid out in dialog units of the dialog's font, which is always
// DejaVu Sans at the template's size so that layouts are the same headless
// and on screen. Controls are made in template order, which is their tab
// order. After the controls, the dialog gets WM_INITDIALOG; when that answers
// true the first tab stop takes the focus.
//
// IsDialogMessage gives a dialog its keys: Tab and Shift+Tab go round the tab
// stops, the arrows round a group (an automatic radio button is clicked),
// Return sends the default button's command (IDOK when there is none) at the
// key's press, Escape sends IDCANCEL; a control that answers WM_GETDLGCODE
// with DLGC_WANTALLKEYS, DLGC_WANTTAB or DLGC_WANTARROWS keeps those keys.
// Closing the dialog sends IDCANCEL.
#include <string>
#include <vector>

#include "cwnd.h"
#include "dialog_template.h"

namespace platform {

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// A modeless dialog; null (with nothing left behind) when the template is
// damaged, a control cannot be made or WM_CREATE refuses.
HWND CreateDialogIndirectParam(HINSTANCE instance, const uint8_t* bytes, size_t size, HWND parent, DLGPROC proc,
                               LPARAM param);
// A modal dialog: the owner is disabled and messages are pumped (through
// IsDialogMessage) until EndDialog; answers EndDialog's result, or -1 when the
// dialog could not be made or a quit request ended the loop.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const uint8_t* bytes, size_t size, HWND parent, DLGPROC proc,
                               LPARAM param);
// The reason the last dialog failed to be made.
const std::string& LastDialogError();
BOOL EndDialog(HWND dialog, INT_PTR result);
// The dialog units of the standard dialog font (8 points): width in the low word, height in the high word.
LONG GetDialogBaseUnits();
// Dialog units of the dialog's own font into pixels: x by a quarter, y by an eighth of the base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// CDialog: a dialog object made from the DIALOG resource of that name or number
// in the resource module (AfxGetResourceHandle). IDOK runs OnOK, IDCANCEL
// OnCancel; their own versions end a modal dialog (or destroy a modeless one)
// with that answer.
class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog(LPCSTR templateName, CWnd* parent = nullptr);
  CDialog(UINT templateId, CWnd* parent = nullptr);

  virtual INT_PTR DoModal();
  // A modeless dialog.
  BOOL Create(LPCSTR templateName = nullptr, CWnd* parent = nullptr);
  void EndDialog(int result);
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK();
  virtual void OnCancel();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetTemplate(LPCSTR name);
  bool Template(std::vector<uint8_t>* bytes) const;
  std::string name_;
  UINT id_ = 0;  // a numbered template
  CWnd* parent_;
  bool modal_ = false;
};

}  // namespace platform
