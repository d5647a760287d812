#pragma once
// The tool bar window class "ToolbarWindow32", drawn by the layer: a row of
// buttons (or rows, where a button's state has TBSTATE_WRAP, or one column with
// CCS_VERT) showing pictures from one bitmap strip, separators as gaps. A
// press on an enabled button shows it pushed while the mouse stays over it; a
// release over it toggles a check button and sends the parent WM_COMMAND with
// the command and the bar. CToolBar wraps it as a frame's control bar with its
// buttons and pictures from a TOOLBAR resource and the bitmap of the same name.
#include <vector>

#include "control_bar.h"

namespace platform {

inline constexpr char TOOLBARCLASSNAME[] = "ToolbarWindow32";

inline constexpr UINT TB_SETSTATE = WM_USER + 17, TB_GETSTATE = WM_USER + 18, TB_ADDBITMAP = WM_USER + 19,
                      TB_ADDBUTTONS = WM_USER + 20, TB_DELETEBUTTON = WM_USER + 22, TB_GETBUTTON = WM_USER + 23,
                      TB_BUTTONCOUNT = WM_USER + 24, TB_COMMANDTOINDEX = WM_USER + 25,
                      TB_GETITEMRECT = WM_USER + 29, TB_SETBUTTONSIZE = WM_USER + 31, TB_SETBITMAPSIZE = WM_USER + 32,
                      TB_HITTEST = WM_USER + 69, TB_GETBUTTONINFO = WM_USER + 65, TB_SETBUTTONINFO = WM_USER + 66;
inline constexpr BYTE TBSTATE_CHECKED = 0x01, TBSTATE_PRESSED = 0x02, TBSTATE_ENABLED = 0x04,
                      TBSTATE_HIDDEN = 0x08, TBSTATE_INDETERMINATE = 0x10, TBSTATE_WRAP = 0x20;
inline constexpr BYTE TBSTYLE_BUTTON = 0x00, TBSTYLE_SEP = 0x01, TBSTYLE_CHECK = 0x02, TBSTYLE_GROUP = 0x04;
inline constexpr DWORD CCS_VERT = 0x0080;
// CToolBar's button styles: the control's style in the low word, its state in the high word (disabled inverted).
inline constexpr UINT TBBS_BUTTON = 0x0000, TBBS_SEPARATOR = 0x0001, TBBS_CHECKBOX = 0x0002, TBBS_GROUP = 0x0004,
                      TBBS_CHECKGROUP = 0x0006, TBBS_CHECKED = 0x00010000, TBBS_PRESSED = 0x00020000,
                      TBBS_DISABLED = 0x00040000, TBBS_HIDDEN = 0x00080000, TBBS_INDETERMINATE = 0x00100000,
                      TBBS_WRAPPED = 0x00200000;
inline constexpr UINT TBIF_STATE = 0x04, TBIF_STYLE = 0x08, TBIF_COMMAND = 0x20, TBIF_IMAGE = 0x01,
                      TBIF_BYINDEX = 0x80000000u;

struct TBBUTTON {
  int iBitmap = 0;
  int idCommand = 0;
  BYTE fsState = TBSTATE_ENABLED;
  BYTE fsStyle = TBSTYLE_BUTTON;
  uintptr_t dwData = 0;
  intptr_t iString = 0;
};
struct TBADDBITMAP {
  HINSTANCE hInst = nullptr;  // null: nID is a bitmap handle
  uintptr_t nID = 0;
};
struct TBBUTTONINFO {
  UINT cbSize = sizeof(TBBUTTONINFO);
  DWORD dwMask = 0;
  int idCommand = 0;
  int iImage = 0;
  BYTE fsState = 0;
  BYTE fsStyle = 0;
  WORD cx = 0;
  uintptr_t lParam = 0;
  LPSTR pszText = nullptr;
  int cchText = 0;
};

// A TOOLBAR resource read as untrusted bytes: version 1, a picture size of 1
// to 255 pixels each way and exactly as many commands as its count says
// (0 a separator); false, with nothing filled in, for anything else.
BOOL ParseToolBarResource(const uint8_t* bytes, size_t size, SIZE* picture, std::vector<UINT>* commands);

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  ~CToolBar() override;

  BOOL Create(CWnd* parentFrame, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  // Buttons and pictures from the TOOLBAR resource of that name and the bitmap
  // of the same name in the resource module; a missing, short or malformed
  // resource, or a strip with fewer pictures than buttons, loads nothing and fails.
  BOOL LoadToolBar(LPCSTR name);
  BOOL LoadToolBar(UINT id) { return LoadToolBar(MAKEINTRESOURCE(id)); }
  // The picture strip (the bar owns it from now on).
  BOOL SetBitmap(HBITMAP strip);
  // Buttons for the commands in order (0 a separator), pictures by position among the buttons.
  BOOL SetButtons(const UINT* ids, int count);
  // Button size and picture size (the button is 7 pixels larger each way by default).
  void SetSizes(SIZE button, SIZE image);

  int GetCount() const;
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, RECT* rect) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  int OnToolHitTest(POINT point, TOOLINFO* info) const override;

 private:
  TBBUTTON Button(int index) const;
  HBITMAP strip_ = nullptr;  // owned
  SIZE buttonSize_{23, 22}, imageSize_{16, 15};
};

}  // namespace platform
