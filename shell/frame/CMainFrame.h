// The main frame: the menu bar and accelerators of resource 19999, every menu
// and accelerator command handed to the application's command system, the
// Macintosh-style menu set-up when a menu opens, the window placement kept in
// the profile ("Settings"/"WindowPos"), the status bar and the nine tool bars
// (their layout kept in the profile as "General"), and the script server.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TColumnToolBar.h"
#include "TDdeScriptServer.h"
#include "TFrameStatusBar.h"
#include "TFrameToolBar.h"
#include "Handle.h"
#include "platform/mdi_frame_wnd.h"
#include "platform/window.h"

// The placement of a first start, from the frame's client and window sizes.
struct DefaultPlacement {
  bool maximize = false;  // a small client area: the frame opens maximised
  bool center = false;    // a large window: a normal rectangle centred on it
  platform::RECT normal{};
  bool smallScreen = false;
};
DefaultPlacement ComputeDefaultPlacement(int clientWidth, int clientHeight, int windowWidth, int windowHeight);

// "flags,show,minX,minY,maxX,maxY,left,top,right,bottom"; parsing answers
// false unless all ten numbers are there and nothing else.
std::string FormatWindowPlacement(const platform::WINDOWPLACEMENT& placement);
bool ParseWindowPlacement(const std::string& text, platform::WINDOWPLACEMENT& placement);
bool LoadWindowPlacement(platform::WINDOWPLACEMENT& placement);
void SaveWindowPlacement(const platform::WINDOWPLACEMENT& placement);

class TOwlWindow;

// The visibility of the nine tool bars in the order Standard, Body, Cnstr,
// Joint, Simple, Point, Edit, Run Control, Join/Split.
using BarVisibility = std::array<bool, 9>;

class CMainFrame : public platform::CMDIFrameWnd {
public:
  static constexpr int kFrameResource = 19999;
  static constexpr platform::UINT kStatusBarId = 59393, kStatusTimer = 4096, kStatusTimerPeriod = 3000;
  static constexpr const char* kBarState = "General";

  CMainFrame();
  ~CMainFrame() override;

  // Creates the frame window with the menu bar and accelerators of 19999.
  // Frames and their accelerators load from the resource module (AfxSetResourceHandle).
  bool LoadFrame(const char* title);
  void ReplaceAcceleratorTable(const char* name);
  static Handle MakeEmptyPicture();
  // Menu items: only the help commands are enabled here (the rest are set
  // Macintosh-style); bar buttons: checked when theirs is the checked command,
  // grey when disabled or memory is low, else New, Open and About always and
  // the others while a document is open.
  void OnUpdateCommandRange(platform::CCmdUI* item);
  // A new hidden-to-be TOwlWindow titled "Untitled" at (0, 0) with the size of the screen rectangle.
  TOwlWindow* NewUntitledHost();
  bool SmallScreen() const { return fSmallScreen; }
  TDdeScriptServer& ScriptServer() { return fScriptServer; }
  // The placement captured when the frame was created (the stored one, else
  // the defaults); the application applies it when it shows the frame.
  const platform::WINDOWPLACEMENT& CapturedPlacement() const { return fPlacement; }

  // The bar services the documents reach.
  void SetStatusMessage(const char* text);
  void SetCheckedCommand(int32_t id);
  // Adds the command to the disabled ones (or takes it out); the run control
  // and join/split buttons change at once.
  void DisableCommand(int32_t id, int16_t disable);
  // Enables or greys the button of that command on the bar (repainted only when it changes).
  static void EnableBarButton(platform::CToolBar& bar, platform::UINT id, bool enable);
  // Hiding keeps the layout and leaves only the Standard and Run Control bars; showing brings the layout back.
  void ShowToolBars(bool show);
  void ShowStatusBar(bool show);
  BarVisibility GetBarVisibility() const;
  // Docks the bar in the row (or column) of the other, just after its top-left corner.
  void DockBarBeside(platform::CControlBar& bar, platform::CControlBar& other);

  TFrameStatusBar& StatusBar() { return fStatusBar; }
  // The tool bars in member order: Standard, Body, Cnstr, Joint, Simple, Point, Edit, Run Control, Join/Split.
  std::array<platform::CToolBar*, 9> ToolBars() const;
  const std::vector<int32_t>& DisabledCommands() const { return fDisabledCommands; }
  int32_t CheckedCommand() const { return fCheckedCommand; }

protected:
  int OnCreate(platform::CREATESTRUCT* cs) override;
  platform::BOOL OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnClose() override;
  void OnInitMenu(platform::HMENU menu) override;
  void OnInitMenuPopup(platform::HMENU popup, platform::UINT index, platform::BOOL systemMenu) override;
  void OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) override;
  void OnMenuSelect(platform::UINT item, platform::UINT flags, platform::HMENU menu) override;

private:
  void PlaceWindow();
  void SetUpMenus();
  // Makes, titles and docks the status bar and the tool bars, then applies the saved layout.
  bool CreateBars();
  void RefreshBars();
  void KeepDockState();

  // The status bar's first pane while a menu is open (width -1: nothing saved).
  struct SavedPane {
    platform::UINT id = 0, style = 0;
    int width = -1;
  };

  TFrameStatusBar fStatusBar;
  TFrameToolBar fStandardBar;
  TColumnToolBar fBodyBar, fCnstrBar, fJointBar;
  TFrameToolBar fSimpleBar;
  TColumnToolBar fPointBar;
  TFrameToolBar fEditBar, fRunControlBar, fJoinSplitBar;
  std::vector<int32_t> fDisabledCommands;
  int32_t fCheckedCommand = -1;
  int16_t fToolBarsHidden = 0;
  platform::CDockState fDockState;
  SavedPane fSavedPane;
  int32_t fMenuOpen = 0;
  TDdeScriptServer fScriptServer;
  platform::WINDOWPLACEMENT fPlacement{};
  bool fSmallScreen = false;
};

CMainFrame* GetMainFrame();
