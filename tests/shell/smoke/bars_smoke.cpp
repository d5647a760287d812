// Starts the program's main frame as kn --nosplash does, on a real X server,
// and checks that the tool bars and the status bar show below the menu bar
// with their button pictures; saves what the frame shows as a PNG file and
// reads it back for the buttons in the band under the menu bar:
// shell_bars_smoke <file.png>.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CMainFrame.h"
#include "PrivateRuntimeFolder.h"
#include "StartupTable.h"
#include "TSimulatorApp.h"
#include "TZNApp.h"
#include "platform/application.h"
#include "platform/screen_image.h"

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

// In the saved image, the band under the menu bar as high as the Standard bar
// holds button faces and the first button's white page.
bool ButtonsInTheBarBand(const char* path, CMainFrame& frame) {
  ImagePixels image;
  if (!ReadImageFile(path, image)) return false;
  RECT client, standard;
  frame.GetWindowRect(&client);
  frame.ToolBars()[0]->GetWindowRect(&standard);
  // The image shows the frame down to the status bar; the client area ends its bars' band.
  RECT status;
  frame.StatusBar().GetWindowRect(&status);
  const int imageTop = static_cast<int>(status.bottom) - image.height;
  const int from = static_cast<int>(standard.top) - imageTop, to = static_cast<int>(standard.bottom) - imageTop;
  if (from < 0 || to > image.height || from >= to) return false;
  int faces = 0, pages = 0;
  for (int y = from; y < to; ++y)
    for (int x = 0; x < std::min(image.width, 120); ++x) {
      faces += image.At(x, y) == GetSysColor(COLOR_BTNFACE);
      pages += image.At(x, y) == RGB(255, 255, 255);
    }
  std::printf("bars_smoke: bar band rows %d..%d of the image: %d face pixels, %d white\n", from, to, faces, pages);
  return faces > 100 && pages > 20;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shell_bars_smoke <file.png>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  const PrivateRuntimeFolder runtime;
  if (!runtime.Made()) return 1;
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
  const bool saved = SaveWindowImage(frame.m_hWnd, argv[1]) && ButtonsInTheBarBand(argv[1], frame);
  application.ExitInstance();
  frame.DestroyWindow();
  delete &frame;
  std::printf("bars_smoke: %s, %s\n", shown ? "bars shown" : "bars missing", saved ? argv[1] : "not saved or no buttons in it");
  return shown && saved ? 0 : 1;
}
