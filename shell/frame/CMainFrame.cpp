/*
 * Runs the application's MDI main frame. It creates the window with its menu bar and accelerators,
 * makes and docks the status bar and nine tool bars, chooses the first placement, and keeps both
 * placement and bar layout in the profile across runs. Commands reaching OnCommand become the
 * application's command objects and are posted to its handler. Bar button states follow the
 * checked command and the disabled-command list that documents set through the frame. While a menu
 * is open, the application's menu set-up runs and the status bar's first pane is widened for help
 * text, then restored when the menu closes.
 */
#include "CMainFrame.h"

#include "StartupTable.h"
#include "TMacApplication.h"
#include "TOwlWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GetResource.h"
#include "PalettePlaces.h"
#include "TObjectList.h"
#include "ToolboxSubstitutes.h"
#include "platform/cmd_ui.h"
#include "KeyStates.h"
#include "Menus.h"
#include "TZNApp.h"
#include "platform/frame_bars.h"
#include "platform/menu_bar.h"
#include "platform/profile.h"

namespace {

// Set by the constructor and cleared by the destructor of that same frame.
CMainFrame* gMainFrame = nullptr;
constexpr const char* kSettings = "Settings";
constexpr const char* kWindowPos = "WindowPos";
constexpr int16_t kCloseCommand = 1191;
// The string list whose items are the tool bar titles.
constexpr int16_t kBarTitles = 24576;
constexpr platform::DWORD kDockLeftOrRight = platform::CBRS_ALIGN_LEFT | platform::CBRS_ALIGN_RIGHT;
// The status pane while a menu is open: stretching, without borders, wide enough for any help text.
constexpr platform::UINT kMenuPaneStyle = platform::SBPS_STRETCH | platform::SBPS_NOBORDERS;
constexpr int kMenuPaneWidth = 16384;

// The run control bar's commands; DisableCommand changes their buttons directly.
bool IsRunControlCommand(int32_t id) { return id == 1031 || id == 1032 || id == 1034; }
// The join/split bar's commands, handled the same way.
bool IsJoinSplitCommand(int32_t id) { return id == 1047 || id == 1048; }

std::string BarTitle(int16_t item) {
  Str255 title;
  GetIndString(title, kBarTitles, item);
  // GetIndString yields a length-prefixed string: the first byte is the length, so the text starts
  // one byte in and runs Length() bytes.
  return std::string(reinterpret_cast<const char*>(title.AsStringPtr()) + 1, static_cast<size_t>(title.Length()));
}

}  // namespace

CMainFrame* GetMainFrame() { return gMainFrame; }

// For a client area of 1024x700 and a window of 1280x1024: no maximise (1024 > 640, 700 > 600), a
// centred 800x640 rectangle at (240,192)-(1040,832), not a small screen (700 > 520); a 860x650
// window instead gets 688x520 (0.8 of each side).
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

std::string FormatWindowPlacement(const platform::WINDOWPLACEMENT& w) {
  char text[128];
  std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", w.flags, w.showCmd, w.ptMinPosition.x,
                w.ptMinPosition.y, w.ptMaxPosition.x, w.ptMaxPosition.y, w.rcNormalPosition.left,
                w.rcNormalPosition.top, w.rcNormalPosition.right, w.rcNormalPosition.bottom);
  return text;
}

bool ParseWindowPlacement(const std::string& text, platform::WINDOWPLACEMENT& placement) {
  platform::WINDOWPLACEMENT w;
  int consumed = 0;
  // %n stores how many characters were read but is not counted in the return value, so a complete
  // read returns 10.
  const int read = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &w.flags, &w.showCmd,
                               &w.ptMinPosition.x, &w.ptMinPosition.y, &w.ptMaxPosition.x, &w.ptMaxPosition.y,
                               &w.rcNormalPosition.left, &w.rcNormalPosition.top, &w.rcNormalPosition.right,
                               &w.rcNormalPosition.bottom, &consumed);
  // Rejects fewer than ten numbers, trailing text (even a space), a show command above 11, and an
  // empty or inverted normal rectangle.
  if (read != 10 || static_cast<size_t>(consumed) != text.size() || w.showCmd > 11 ||
      w.rcNormalPosition.right <= w.rcNormalPosition.left || w.rcNormalPosition.bottom <= w.rcNormalPosition.top)
    return false;
  // 44 is the byte size of WINDOWPLACEMENT: three 4-byte fields, two points and a rectangle.
  w.length = 44;
  // On any failure the caller's placement is left untouched.
  placement = w;
  return true;
}

bool LoadWindowPlacement(platform::WINDOWPLACEMENT& placement) {
  // Palette places are loaded and saved together with the window placement.
  LoadPalettePlaces();
  const std::string text = platform::GetProfileString(kSettings, kWindowPos, "");
  // A missing setting comes back as the empty default, meaning first-start placement.
  return !text.empty() && ParseWindowPlacement(text, placement);
}

void SaveWindowPlacement(const platform::WINDOWPLACEMENT& placement) {
  SavePalettePlaces();
  platform::WriteProfileString(kSettings, kWindowPos, FormatWindowPlacement(placement));
}

CMainFrame::CMainFrame() {
  gMainFrame = this;
  // Handled here so that the class library keeps these items enabled; their work happens in OnCommand.
  for (auto [first, last] : {std::pair{0u, 900u}, {5000u, 5199u}, {5200u, 5415u}, {5700u, 5709u}, {24335u, 24337u}})
    HandleCommands(first, last, [](platform::UINT) {});
  // Update handlers for all these ranges go through OnUpdateCommandRange; 107 and 108 get a
  // handler that changes nothing.
  for (auto [first, last] : {std::pair{1u, 104u}, {110u, 5520u}, {5546u, 25000u}, {57667u, 57671u}})
    HandleUpdates(first, last, [this](platform::CCmdUI* item) { OnUpdateCommandRange(item); });
  HandleUpdates(107, 108, [](platform::CCmdUI*) {});
}

void CMainFrame::OnUpdateCommandRange(platform::CCmdUI* item) {
  const platform::UINT id = item->m_nID;
  if (item->m_pMenu) {
    // Menu items are set Macintosh-style; only the help commands are enabled here.
    if (id >= 57666 && id <= 57671) item->Enable(platform::TRUE);
    return;
  }
  // Every bar button in the ranges is unchecked except the checked command; -1, the initial value,
  // checks none.
  item->SetCheck(static_cast<int32_t>(id) == fCheckedCommand ? 1 : 0);
  TMacApplication* application = GetMacApplication();
  const bool documentsOpen = application && application->GetDocumentList() &&
                             application->GetDocumentList()->GetSize() > 0;
  // The disabled list and low memory grey a button even for ids 10, 20 and 931.
  const bool disabled = std::find(fDisabledCommands.begin(), fDisabledCommands.end(), static_cast<int32_t>(id)) !=
                        fDisabledCommands.end();
  if (disabled || MemSpaceIsLow())
    item->Enable(platform::FALSE);
  else
    item->Enable(id == 10 || id == 20 || id == 931 || documentsOpen);
}

CMainFrame::~CMainFrame() {
  // The script server stops before the frame is torn down.
  fScriptServer.StopDdeServer();
  // A later frame that has replaced the global is left in place.
  if (gMainFrame == this) gMainFrame = nullptr;
}

bool CMainFrame::LoadFrame(const char* title) {
  const int width = platform::GetSystemMetrics(platform::SM_CXSCREEN),
            height = platform::GetSystemMetrics(platform::SM_CYSCREEN);
  // The window starts at screen size at the origin; the real placement comes from PlaceWindow and
  // is applied by the application.
  if (!CreateEx(0, nullptr, title, platform::WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, 0)) return false;
  // The window owns its menu bar and frees it when it goes.
  platform::HMENU bar = LoadMenu(GetResourceLibrary2(), platform::MAKEINTRESOURCE(kFrameResource));
  if (!bar) return false;
  // If SetMenu fails the window does not own the bar, so it is freed here.
  if (!SetMenu(m_hWnd, bar)) {
    platform::DestroyMenu(bar);
    return false;
  }
  ReplaceAcceleratorTable(platform::MAKEINTRESOURCE(kFrameResource));
  return true;
}

int CMainFrame::OnCreate(platform::CREATESTRUCT* cs) {
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  // The application learns the MDI client handle as soon as it exists, before the bars are made.
  if (TMacApplication* application = GetMacApplication()) application->SetMDIClient(m_hWndMDIClient);
  fScriptServer.StartDdeServer();
  // Must run before CreateBars, since the fSmallScreen it sets chooses where Join/Split and Cnstr
  // dock.
  PlaceWindow();
  return CreateBars() ? 0 : -1;
}

std::array<platform::CToolBar*, 9> CMainFrame::ToolBars() const {
  // The const_cast lets a const method hand out the non-const bar pointers the array holds.
  auto* self = const_cast<CMainFrame*>(this);
  return {&self->fStandardBar, &self->fBodyBar, &self->fCnstrBar,     &self->fJointBar,    &self->fSimpleBar,
          &self->fPointBar,    &self->fEditBar, &self->fRunControlBar, &self->fJoinSplitBar};
}

bool CMainFrame::CreateBars() {
  platform::UINT messagePane = platform::ID_SEPARATOR;
  // One pane, the message pane; if the status bar cannot be made, OnCreate fails.
  if (!fStatusBar.Create(this, 0x50008200, kStatusBarId) || !fStatusBar.SetIndicators(&messagePane, 1)) return false;
  // The timer ticks every kStatusTimerPeriod milliseconds with the status bar's window as target.
  platform::SetTimer(fStatusBar.m_hWnd, kStatusTimer, kStatusTimerPeriod, nullptr);
  EnableDocking(platform::CBRS_ALIGN_ANY);
  // Each bar docks at a side, or beside another made before it.
  struct Bar {
    platform::CToolBar& bar;
    platform::UINT id, resource;
    int16_t title;
    platform::DWORD style, docking;
    platform::UINT side;
    platform::CToolBar* beside;
  };
  // On a small screen Join/Split docks alone on the right, and Cnstr goes beside Body instead of
  // Joint.
  const bool small = fSmallScreen;
  // Order matters: each bar's `beside` must already be made and docked above it, e.g. Point beside
  // Join/Split, then Joint beside Point.
  const Bar bars[] = {
      {fStandardBar, 59392, 19999, 1, 0x500028B4, platform::CBRS_ALIGN_ANY, platform::AFX_IDW_DOCKBAR_TOP, nullptr},
      {fBodyBar, 59394, 119, 5, 0x500000B2, kDockLeftOrRight, platform::AFX_IDW_DOCKBAR_LEFT, nullptr},
      {fJoinSplitBar, 59395, 125, 9, 0x500000B4, platform::CBRS_ALIGN_ANY, platform::AFX_IDW_DOCKBAR_RIGHT,
       small ? nullptr : &fBodyBar},
      {fPointBar, 59396, 127, 6, 0x500000B2, kDockLeftOrRight, 0, &fJoinSplitBar},
      {fJointBar, 59397, 126, 7, 0x500000B2, kDockLeftOrRight, 0, &fPointBar},
      {fCnstrBar, 59398, 122, 3, 0x500000B2, kDockLeftOrRight, 0, small ? &fBodyBar : &fJointBar},
      {fEditBar, 59399, 120, 2, 0x500000B4, platform::CBRS_ALIGN_ANY, 0, &fStandardBar},
      {fRunControlBar, 59400, 124, 4, 0x500000B4, platform::CBRS_ALIGN_ANY, 0, &fEditBar},
      {fSimpleBar, 59401, 128, 8, 0x400050B5, platform::CBRS_ALIGN_ANY, platform::AFX_IDW_DOCKBAR_LEFT, nullptr}};
  for (const Bar& b : bars) {
    // The first bar that fails stops creation; the bars made before it stay.
    if (!b.bar.Create(this, b.style, b.id) || !b.bar.LoadToolBar(b.resource)) return false;
    b.bar.SetWindowText(BarTitle(b.title).c_str());
    // Only the column bars (Body, Cnstr, Joint, Point) lay their buttons out in two columns.
    if (auto* columns = dynamic_cast<TColumnToolBar*>(&b.bar)) columns->SetColumnCount(2);
    b.bar.EnableDocking(b.docking);
    if (b.beside) DockBarBeside(b.bar, *b.beside);
    else DockControlBar(&b.bar, b.side);
  }
  // The saved layout is applied last, over the default docking done above.
  fDockState.LoadState(kBarState);
  SetDockState(fDockState);
  return true;
}

void CMainFrame::DockBarBeside(platform::CControlBar& bar, platform::CControlBar& other) {
  // Lays the frame out first so that the other bar's rectangle is current.
  RecalcLayout();
  platform::RECT r;
  other.GetWindowRect(&r);
  // A one-pixel shift puts the rectangle inside the other bar's row, e.g. (0,30)-(200,58) becomes
  // (1,31)-(201,59), so the new bar lands beside it.
  r = platform::RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  const platform::DWORD align = other.GetBarStyle();
  // The first alignment flag found wins; a bar with no top, bottom or left flag counts as docked
  // on the right.
  const platform::UINT side = (align & platform::CBRS_ALIGN_TOP)      ? platform::AFX_IDW_DOCKBAR_TOP
                    : (align & platform::CBRS_ALIGN_BOTTOM) ? platform::AFX_IDW_DOCKBAR_BOTTOM
                    : (align & platform::CBRS_ALIGN_LEFT)   ? platform::AFX_IDW_DOCKBAR_LEFT
                                                  : platform::AFX_IDW_DOCKBAR_RIGHT;
  DockControlBar(&bar, side, &r);
}

// Makes every bar run its update handlers now instead of waiting for idle time.
void CMainFrame::RefreshBars() { SendMessageToDescendants(platform::WM_IDLEUPDATECMDUI, platform::TRUE, 0); }

void CMainFrame::SetStatusMessage(const char* text) {
  if (text) fStatusBar.SetPaneText(0, text);
}

void CMainFrame::SetCheckedCommand(int32_t id) {
  // An unchanged id causes no refresh.
  if (id == fCheckedCommand) return;
  fCheckedCommand = id;
  RefreshBars();
}

void CMainFrame::DisableCommand(int32_t id, int16_t disable) {
  auto found = std::find(fDisabledCommands.begin(), fDisabledCommands.end(), id);
  // A command is listed at most once.
  if (disable && found == fDisabledCommands.end()) fDisabledCommands.push_back(id);
  if (!disable) fDisabledCommands.erase(std::remove(fDisabledCommands.begin(), fDisabledCommands.end(), id),
                                        fDisabledCommands.end());
  if (IsRunControlCommand(id)) EnableBarButton(fRunControlBar, static_cast<platform::UINT>(id), !disable);
  if (IsJoinSplitCommand(id)) EnableBarButton(fJoinSplitBar, static_cast<platform::UINT>(id), !disable);
  RefreshBars();
}

void CMainFrame::EnableBarButton(platform::CToolBar& bar, platform::UINT id, bool enable) {
  // A command without a button on this bar changes nothing.
  const int index = bar.CommandToIndex(id);
  if (index < 0) return;
  const platform::UINT style = bar.GetButtonStyle(index);
  // Disabling also clears the pressed state, so a greyed button is not left down.
  const platform::UINT changed =
      enable ? style & ~platform::TBBS_DISABLED
             : (style & ~(platform::TBBS_DISABLED | platform::TBBS_PRESSED)) | platform::TBBS_DISABLED;
  if (changed != style) bar.SetButtonStyle(index, changed);
}

void CMainFrame::KeepDockState() {
  // Cleared first so that information on earlier bars does not linger.
  fDockState.Clear();
  GetDockState(fDockState);
}

void CMainFrame::ShowToolBars(bool show) {
  // Nothing happens when the bars are already in the requested state.
  if (show == !fToolBarsHidden) return;
  if (show) {
    SetDockState(fDockState);
  } else {
    // The layout is kept before hiding so that showing the bars again restores it.
    KeepDockState();
    for (platform::CToolBar* bar : ToolBars())
      if (bar != &fStandardBar && bar != &fRunControlBar) ShowControlBar(bar, platform::FALSE, platform::FALSE);
  }
  fToolBarsHidden = show ? 0 : 1;
}

void CMainFrame::ShowStatusBar(bool show) { ShowControlBar(&fStatusBar, show, platform::FALSE); }

BarVisibility CMainFrame::GetBarVisibility() const {
  BarVisibility visible{};
  const std::array<platform::CToolBar*, 9> bars = ToolBars();
  // Index i follows the order of ToolBars().
  for (size_t i = 0; i < bars.size(); ++i) visible[i] = (bars[i]->GetStyle() & platform::WS_VISIBLE) != 0;
  return visible;
}

void CMainFrame::PlaceWindow() {
  platform::WINDOWPLACEMENT placement;
  // A stored placement wins and never counts as a small screen.
  if (LoadWindowPlacement(placement)) {
    fPlacement = placement;
    fSmallScreen = false;
    return;
  }
  platform::RECT client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  const DefaultPlacement defaults = ComputeDefaultPlacement(client.right - client.left, client.bottom - client.top,
                                                            window.right - window.left, window.bottom - window.top);
  // The current placement is the base; the defaults override only its show command and normal
  // rectangle.
  GetWindowPlacement(m_hWnd, &placement);
  if (defaults.center) {
    placement.rcNormalPosition = defaults.normal;
    placement.showCmd = platform::SW_SHOWNORMAL;
  }
  // Applied after centring, so a small client area maximises while the centred rectangle stays the
  // restore size.
  if (defaults.maximize) placement.showCmd = platform::SW_SHOWMAXIMIZED;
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
  // Null when the allocation fails.
  Handle picture = NewHandle(10);
  if (!picture) return nullptr;
  const uint8_t header[10] = {0, 10, 0, 0, 0, 10, 0, 0, 0, 10};
  std::memcpy(*picture, header, sizeof header);
  return picture;
}

platform::BOOL CMainFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  // The class library's handling runs first; the application's command is made in addition.
  platform::BOOL result = CMDIFrameWnd::OnCommand(wParam, lParam);
  TMacApplication* application = GetMacApplication();
  if (!application) return result;
  // A command object for the id in the low word is posted for later, and that counts as handled.
  if (TCommand* command = application->MakeCommandForId(platform::LOWORD(wParam))) {
    application->GetHandlerPart()->PostCommand(command);
    result = platform::TRUE;
  }
  // Any handled command invalidates the menus so their state is rebuilt.
  if (result) InvalidateMenus();
  return result;
}

void CMainFrame::OnClose() {
  // While a run is in progress, closing only stops the run and the frame stays open.
  if (RunInProgress()) return StopRunInProgress();
  TMacApplication* application = GetMacApplication();
  // Closing windows under a running script would pull them from under it.
  if (application && ScriptIsRunning(*application)) {
    SysBeep();
    return;
  }
  // The Close command runs through the application's handler before the frame saves its placement
  // and layout.
  if (application)
    if (TCommand* command = application->GetHandlerPart()->DoMenuCommand(kCloseCommand))
      application->PerformCommand(command);
  platform::WINDOWPLACEMENT placement;
  if (GetWindowPlacement(m_hWnd, &placement)) SaveWindowPlacement(placement);
  // While the bars are hidden, the layout from before hiding is the one kept.
  if (!fToolBarsHidden) KeepDockState();
  fDockState.SaveState(kBarState);
  CMDIFrameWnd::OnClose();
}

void CMainFrame::SetUpMenus() {
  if (TMacApplication* application = GetMacApplication()) application->SetupMenus();
  // The menu bar is redrawn only when the set-up changed it.
  if (MenuBarNeedsRedraw() || MenuItemsChanged()) {
    DrawMenuBar(m_hWnd);
    ClearMenuItemsChanged();
  }
}

void CMainFrame::OnInitMenu(platform::HMENU menu) {
  CMDIFrameWnd::OnInitMenu(menu);
  SetUpMenus();
}

void CMainFrame::OnInitMenuPopup(platform::HMENU popup, platform::UINT index, platform::BOOL systemMenu) {
  SetUpMenus();
  CMDIFrameWnd::OnInitMenuPopup(popup, index, systemMenu);
  // A menu's help text takes the whole status bar while the menu is open.
  if (fSavedPane.width == -1 && fMenuOpen && fStatusBar.GetCount() > 0) {
    fStatusBar.GetPaneInfo(0, fSavedPane.id, fSavedPane.style, fSavedPane.width);
    fStatusBar.SetPaneInfo(0, fSavedPane.id, kMenuPaneStyle, kMenuPaneWidth);
  }
}

void CMainFrame::OnMenuSelect(platform::UINT item, platform::UINT flags, platform::HMENU menu) {
  CMDIFrameWnd::OnMenuSelect(item, flags, menu);
  // Flags 0xFFFF with no menu is the select sent when a menu closes; the saved pane comes back and
  // is marked as none saved.
  if (flags == 0xFFFF && !menu && fSavedPane.width != -1) {
    fMenuOpen = 0;
    fStatusBar.SetPaneInfo(0, fSavedPane.id, fSavedPane.style, fSavedPane.width);
    fSavedPane.width = -1;
  } else {
    fMenuOpen = 1;
  }
}

void CMainFrame::OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) {
  CMDIFrameWnd::OnActivate(state, other, minimized);
  // Each activation while the application exists reloads the frame's accelerators, replacing any
  // table loaded since.
  if (GetMacApplication() && state != platform::WA_INACTIVE)
    ReplaceAcceleratorTable(platform::MAKEINTRESOURCE(kFrameResource));
}
