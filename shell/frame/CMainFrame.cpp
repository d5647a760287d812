#include "CMainFrame.h"

#include "StartupTable.h"
#include "TMacApplication.h"
#include "TOwlWindow.h"

#include <cstdio>
#include <cstring>

#include "GetResource.h"
#include "PalettePlaces.h"
#include "TObjectList.h"
#include "platform/cmd_ui.h"
#include "KeyStates.h"
#include "Menus.h"
#include "TZNApp.h"
#include "platform/menu_bar.h"
#include "platform/profile.h"

using namespace platform;

namespace {

CMainFrame* gMainFrame = nullptr;
constexpr const char* kSettings = "Settings";
constexpr const char* kWindowPos = "WindowPos";
constexpr int16_t kCloseCommand = 1191;

}  // namespace

CMainFrame* GetMainFrame() { return gMainFrame; }

DefaultPlacement ComputeDefaultPlacement(int clientWidth, int clientHeight, int windowWidth, int windowHeight) {
  DefaultPlacement p;
  p.maximize = clientWidth <= 640 || clientHeight <= 600;
  if (windowWidth >= 860 || windowHeight >= 700) {
    const int width = windowWidth < 800 ? static_cast<int>(windowWidth * 0.8) : 800;
    const int height = windowHeight < 640 ? static_cast<int>(windowHeight * 0.8) : 640;
    p.center = true;
    p.normal.left = (windowWidth - width) / 2;
    p.normal.top = (windowHeight - height) / 2;
    p.normal.right = p.normal.left + width;
    p.normal.bottom = p.normal.top + height;
  }
  p.smallScreen = clientHeight <= 520;
  return p;
}

std::string FormatWindowPlacement(const WINDOWPLACEMENT& w) {
  char text[128];
  std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", w.flags, w.showCmd, w.ptMinPosition.x,
                w.ptMinPosition.y, w.ptMaxPosition.x, w.ptMaxPosition.y, w.rcNormalPosition.left,
                w.rcNormalPosition.top, w.rcNormalPosition.right, w.rcNormalPosition.bottom);
  return text;
}

bool ParseWindowPlacement(const std::string& text, WINDOWPLACEMENT& placement) {
  WINDOWPLACEMENT w;
  int consumed = 0;
  const int read = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &w.flags, &w.showCmd,
                               &w.ptMinPosition.x, &w.ptMinPosition.y, &w.ptMaxPosition.x, &w.ptMaxPosition.y,
                               &w.rcNormalPosition.left, &w.rcNormalPosition.top, &w.rcNormalPosition.right,
                               &w.rcNormalPosition.bottom, &consumed);
  if (read != 10 || static_cast<size_t>(consumed) != text.size() || w.showCmd > 11 ||
      w.rcNormalPosition.right <= w.rcNormalPosition.left || w.rcNormalPosition.bottom <= w.rcNormalPosition.top)
    return false;
  w.length = 44;
  placement = w;
  return true;
}

bool LoadWindowPlacement(WINDOWPLACEMENT& placement) {
  LoadPalettePlaces();
  const std::string text = GetProfileString(kSettings, kWindowPos, "");
  return !text.empty() && ParseWindowPlacement(text, placement);
}

void SaveWindowPlacement(const WINDOWPLACEMENT& placement) {
  SavePalettePlaces();
  WriteProfileString(kSettings, kWindowPos, FormatWindowPlacement(placement));
}

CMainFrame::CMainFrame() {
  gMainFrame = this;
  // Handled here so that the class library keeps these items enabled; their work happens in OnCommand.
  for (auto [first, last] : {std::pair{0u, 900u}, {5000u, 5199u}, {5200u, 5415u}, {5700u, 5709u}, {24335u, 24337u}})
    HandleCommands(first, last, [](UINT) {});
  for (auto [first, last] : {std::pair{1u, 104u}, {110u, 5520u}, {5546u, 25000u}, {57667u, 57671u}})
    HandleUpdates(first, last, [](CCmdUI* item) { OnUpdateCommandRange(item); });
  HandleUpdates(107, 108, [](CCmdUI*) {});
}

void CMainFrame::OnUpdateCommandRange(CCmdUI* item) {
  const UINT id = item->m_nID;
  if (item->m_pMenu) {
    // Menu items are set Macintosh-style; only the help commands are enabled here.
    if (id >= 57666 && id <= 57671) item->Enable(TRUE);
    return;
  }
  TMacApplication* application = GetMacApplication();
  const bool documentsOpen = application && application->GetDocumentList() &&
                             application->GetDocumentList()->GetSize() > 0;
  if (MemSpaceIsLow())
    item->Enable(FALSE);
  else
    item->Enable(id == 10 || id == 20 || id == 931 || documentsOpen);
}

CMainFrame::~CMainFrame() {
  fScriptServer.StopDdeServer();
  if (fMenuBar) {
    if (m_hWnd && IsWindow(m_hWnd)) SetMenu(m_hWnd, nullptr);
    DestroyMenu(fMenuBar);
  }
  if (gMainFrame == this) gMainFrame = nullptr;
}

bool CMainFrame::LoadFrame(const char* title) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (!CreateEx(0, nullptr, title, WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, 0)) return false;
  fMenuBar = LoadMenu(GetResourceLibrary2(), MAKEINTRESOURCE(kFrameResource));
  if (!fMenuBar || !SetMenu(m_hWnd, fMenuBar)) return false;
  ReplaceAcceleratorTable(MAKEINTRESOURCE(kFrameResource));
  return true;
}

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  if (TMacApplication* application = GetMacApplication()) application->SetMDIClient(m_hWndMDIClient);
  fScriptServer.StartDdeServer();
  PlaceWindow();
  return 0;
}

void CMainFrame::PlaceWindow() {
  WINDOWPLACEMENT placement;
  if (LoadWindowPlacement(placement)) {
    fPlacement = placement;
    fSmallScreen = false;
    return;
  }
  RECT client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  const DefaultPlacement defaults = ComputeDefaultPlacement(client.right - client.left, client.bottom - client.top,
                                                            window.right - window.left, window.bottom - window.top);
  GetWindowPlacement(m_hWnd, &placement);
  if (defaults.center) {
    placement.rcNormalPosition = defaults.normal;
    placement.showCmd = SW_SHOWNORMAL;
  }
  if (defaults.maximize) placement.showCmd = SW_SHOWMAXIMIZED;
  fPlacement = placement;
  fSmallScreen = defaults.smallScreen;
}

void CMainFrame::ReplaceAcceleratorTable(const char* name) {
  DestroyAccelTable();
  LoadAccelTable(name);
}

TOwlWindow* CMainFrame::NewUntitledHost() {
  const ScreenRectangle& screen = GetScreenRectangle();
  return new TOwlWindow(this, "Untitled", {0, 0}, {screen.right, screen.bottom});
}

Handle CMainFrame::MakeEmptyPicture() {
  Handle picture = NewHandle(10);
  if (!picture) return nullptr;
  const uint8_t header[10] = {0, 10, 0, 0, 0, 10, 0, 0, 0, 10};
  std::memcpy(*picture, header, sizeof header);
  return picture;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  BOOL result = CMDIFrameWnd::OnCommand(wParam, lParam);
  TMacApplication* application = GetMacApplication();
  if (!application) return result;
  if (TCommand* command = application->MakeCommandForId(LOWORD(wParam))) {
    application->GetHandlerPart()->PostCommand(command);
    result = TRUE;
  }
  if (result) InvalidateMenus();
  return result;
}

void CMainFrame::OnClose() {
  if (RunInProgress()) return StopRunInProgress();
  TMacApplication* application = GetMacApplication();
  // Closing windows under a running script would pull them from under it.
  if (application && ScriptIsRunning(*application)) {
    SysBeep();
    return;
  }
  if (application)
    if (TCommand* command = application->GetHandlerPart()->DoMenuCommand(kCloseCommand))
      application->PerformCommand(command);
  WINDOWPLACEMENT placement;
  if (GetWindowPlacement(m_hWnd, &placement)) SaveWindowPlacement(placement);
  CMDIFrameWnd::OnClose();
}

void CMainFrame::SetUpMenus() {
  if (TMacApplication* application = GetMacApplication()) application->SetupMenus();
  if (MenuBarNeedsRedraw() || MenuItemsChanged()) {
    DrawMenuBar(m_hWnd);
    ClearMenuItemsChanged();
  }
}

void CMainFrame::OnInitMenu(HMENU menu) {
  CMDIFrameWnd::OnInitMenu(menu);
  SetUpMenus();
}

void CMainFrame::OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu) {
  SetUpMenus();
  CMDIFrameWnd::OnInitMenuPopup(popup, index, systemMenu);
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CMDIFrameWnd::OnActivate(state, other, minimized);
  if (GetMacApplication() && state != WA_INACTIVE) ReplaceAcceleratorTable(MAKEINTRESOURCE(kFrameResource));
}
