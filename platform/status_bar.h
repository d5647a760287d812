#pragma once
// The status bar window class "msctls_statusbar32", drawn by the layer: parts
// side by side, each ending where SB_SETPARTS says (-1: at the bar's end), a
// sunken frame around each (none with SBT_NOBORDERS) and its text inside;
// WM_SETTEXT sets the first part's text. CStatusBar wraps it as a frame's
// control bar whose panes have an indicator id, a style (SBPS_*) and a width,
// a stretching pane taking what the others leave.
#include <string>
#include <vector>

#include "control_bar.h"

namespace platform {

inline constexpr char STATUSCLASSNAME[] = "msctls_statusbar32";

inline constexpr UINT SB_SETTEXT = WM_USER + 1, SB_GETTEXT = WM_USER + 2, SB_GETTEXTLENGTH = WM_USER + 3,
                      SB_SETPARTS = WM_USER + 4, SB_GETPARTS = WM_USER + 6, SB_GETRECT = WM_USER + 10;
inline constexpr UINT SBT_NOBORDERS = 0x0100, SBT_POPOUT = 0x0200;
inline constexpr UINT SBPS_NORMAL = 0x0000, SBPS_NOBORDERS = SBT_NOBORDERS, SBPS_POPOUT = SBT_POPOUT,
                      SBPS_DISABLED = 0x04000000, SBPS_STRETCH = 0x08000000;
inline constexpr UINT ID_SEPARATOR = 0;

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  // Made in the frame's status area.
  BOOL Create(CWnd* parentFrame, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = 0xE801);
  // One pane per id: its text and width from the id's string (ID_SEPARATOR:
  // an empty pane that stretches).
  BOOL SetIndicators(const UINT* ids, int count);

  int GetCount() const { return static_cast<int>(panes_.size()); }
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, RECT* rect) const;
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  std::string GetPaneText(int index) const;
  BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  // WM_SETTEXT sets the first pane's text.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Pane {
    UINT id = 0, style = 0;
    int width = 0;
    std::string text;
  };
  bool ValidIndex(int index) const { return index >= 0 && index < GetCount(); }
  // Tells the control where the parts end and what they show.
  void UpdateParts();
  std::vector<Pane> panes_;
};

}  // namespace platform
