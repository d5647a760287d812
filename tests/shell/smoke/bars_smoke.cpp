// Starts the program's main frame as kn --nosplash does, on a real X server,
// and checks that the tool bars and the status bar show below the menu bar
// with their button pictures; saves what the frame shows as a PNG file:
// shell_bars_smoke <file.png>.
#include <cstdio>
#include <cstdlib>

#include "CMainFrame.h"
#include "StartupTable.h"
#include "TSimulatorApp.h"
#include "TZNApp.h"
#include "platform/application.h"

using namespace platform;

namespace {

void PumpFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    WaitMessage(50);
  }
}

// The bars sit between the menu bar and the client area; the Standard bar's
// first button shows its picture (a white page) on the button face.
bool BarsShow(CMainFrame& frame) {
  RECT client, standard, status;
  frame.GetWindowRect(&client);
  CToolBar& bar = *frame.ToolBars()[0];
  bar.GetWindowRect(&standard);
  frame.StatusBar().GetWindowRect(&status);
  RECT first;
  bar.GetItemRect(0, &first);
  HDC dc = bar.GetDC();
  const COLORREF page = GetPixel(dc, first.left + 8, first.top + 8), face = GetPixel(dc, first.left + 2, first.top + 2);
  bar.ReleaseDC(dc);
  std::printf("bars_smoke: client top %d, standard bar %d..%d, status bar top %d, client bottom %d\n",
              static_cast<int>(client.top), static_cast<int>(standard.top), static_cast<int>(standard.bottom),
              static_cast<int>(status.top), static_cast<int>(client.bottom));
  return bar.IsWindowVisible() && standard.bottom <= client.top && standard.top > 0 && status.top >= client.bottom &&
         page == RGB(255, 255, 255) && face == GetSysColor(COLOR_BTNFACE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell_bars_smoke <file.png>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  InitApplication(argc, argv);
  AddShellStartupSteps();
  AddStartupStep(startup::kAppGlobals, "InitGlobals", TZNApp::InitGlobals);
  TSimulatorApp application;
  const char* arguments[] = {"kn", "--nosplash"};
  application.SetCommandLine(ParseCommandLine(2, arguments));
  if (!application.InitInstance() || !application.MainFrame()) {
    std::fprintf(stderr, "bars_smoke: the program did not start\n");
    application.ExitInstance();
    return 1;
  }
  CMainFrame& frame = *application.MainFrame();
  PumpFor(1500);
  const bool shown = BarsShow(frame);
  const bool saved = SaveWindowImage(frame.m_hWnd, argv[1]);
  application.ExitInstance();
  frame.DestroyWindow();
  delete &frame;
  std::printf("bars_smoke: %s, %s\n", shown ? "bars shown" : "bars missing", saved ? argv[1] : "not saved");
  return shown && saved ? 0 : 1;
}
