// The main frame: the menu bar and accelerators of resource 19999, every menu
// and accelerator command handed to the application's command system, the
// Macintosh-style menu set-up when a menu opens, the window placement kept in
// the profile ("Settings"/"WindowPos"), and the script server.
#pragma once

#include <string>

#include "TDdeScriptServer.h"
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

class CMainFrame : public platform::CMDIFrameWnd {
public:
  static constexpr int kFrameResource = 19999;

  CMainFrame();
  ~CMainFrame() override;

  // Creates the frame window with the menu bar and accelerators of 19999.
  // Frames and their accelerators load from the resource module (AfxSetResourceHandle).
  bool LoadFrame(const char* title);
  void ReplaceAcceleratorTable(const char* name);
  static Handle MakeEmptyPicture();
  // Menu items: only the help commands are enabled here (the rest are set
  // Macintosh-style); bar buttons: New, Open and About always, others while a
  // document is open, none when memory is low.
  static void OnUpdateCommandRange(platform::CCmdUI* item);
  // A new hidden-to-be TOwlWindow titled "Untitled" at (0, 0) with the size of the screen rectangle.
  TOwlWindow* NewUntitledHost();
  bool SmallScreen() const { return fSmallScreen; }
  TDdeScriptServer& ScriptServer() { return fScriptServer; }
  // The placement captured when the frame was created (the stored one, else
  // the defaults); the application applies it when it shows the frame.
  const platform::WINDOWPLACEMENT& CapturedPlacement() const { return fPlacement; }

protected:
  int OnCreate(platform::CREATESTRUCT* cs) override;
  platform::BOOL OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnClose() override;
  void OnInitMenu(platform::HMENU menu) override;
  void OnInitMenuPopup(platform::HMENU popup, platform::UINT index, platform::BOOL systemMenu) override;
  void OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) override;

private:
  void PlaceWindow();
  void SetUpMenus();

  TDdeScriptServer fScriptServer;
  platform::WINDOWPLACEMENT fPlacement{};
  bool fSmallScreen = false;
  platform::HMENU fMenuBar = nullptr;  // owned
};

CMainFrame* GetMainFrame();
