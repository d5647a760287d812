// Opens an MDI frame on an X server (Xvfb with a black root window): a menu
// bar, a tool bar docked under it, a document child and a modeless dialog
// from a template. Grabs the screen into a PNG file, reads it back and checks
// the menu bar band for its titles and the dialog's buttons for the pixels
// the buttons drew: frame_smoke <file.png>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/dialog.h"
#include "platform/frame_bars.h"
#include "platform/mdi_child_wnd.h"
#include "platform/mdi_frame_wnd.h"
#include "platform/menu_bar.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/screen_image.h"
#include "platform/tool_bar.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

int Luma(COLORREF c) { return (299 * (c & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * ((c >> 16) & 0xFF)) / 1000; }

void PumpFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    WaitMessage(50);
  }
}

// Menu titles: dark text on a light bar in the band above the tool bar.
bool MenuTitlesShow(const ImagePixels& screen, const RECT& bar) {
  int dark = 0, light = 0;
  for (int y = std::max(0, static_cast<int>(bar.top) - 20); y < bar.top; ++y)
    for (int x = bar.left; x < bar.left + 120; ++x) {
      const int luma = Luma(screen.At(x, y));
      dark += luma < 100;
      light += luma > 170;
    }
  return dark > 20 && light > 200;
}

// The screen shows what the button drew: nearly every pixel of its rectangle is its own image's.
bool ButtonShows(const ImagePixels& screen, HWND button) {
  RECT r;
  GetWindowRect(button, &r);
  HDC dc = GetDC(button);
  int same = 0, all = 0, dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF own = GetPixel(dc, x - r.left, y - r.top);
      ++all;
      same += screen.At(x, y) == own;
      dark += Luma(own) < 100;
    }
  ReleaseDC(button, dc);
  return all > 0 && same * 100 >= all * 95 && dark > 10;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_smoke <file.png>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  InitApplication(argc, argv);
  HMODULE resources = LoadLibrary("kntestres");
  AfxSetResourceHandle(resources);
  CMDIChildWnd child;  // its window goes with the frame's
  CMDIFrameWnd frame;
  CToolBar bar;
  CDialog dialog("EVERY", &frame);
  HMENU menu = CreateMenu();
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
  AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Window");
  bool made = resources && frame.CreateEx(0, nullptr, "kn frame smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 120, 640, 420,
                                          nullptr, 0);
  made = made && SetMenu(frame.m_hWnd, menu) && bar.Create(&frame) && bar.LoadToolBar(300);
  if (made) {
    frame.EnableDocking(CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    made = frame.DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP) &&
           child.Create(nullptr, "document", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CMDIChildWnd::rectDefault, &frame) &&
           dialog.Create();
  }
  if (!made) {
    std::fprintf(stderr, "frame_smoke: the frame, its bars, child or dialog were not made (%s)\n", LastDialogError().c_str());
    return 1;
  }
  dialog.SetWindowPos(nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);  // the template has no WS_VISIBLE
  PumpFor(1500);
  ImagePixels screen;
  const bool saved = SaveScreenImage(argv[1]) && ReadImageFile(argv[1], screen);
  RECT barRect;
  bar.GetWindowRect(&barRect);
  const bool menuShown = saved && MenuTitlesShow(screen, barRect);
  const bool buttonsShown = saved && ButtonShows(screen, GetDlgItem(dialog.m_hWnd, IDOK)) &&
                            ButtonShows(screen, GetDlgItem(dialog.m_hWnd, IDCANCEL));
  std::printf("frame_smoke: menu titles %s, dialog buttons %s, image %s\n", menuShown ? "shown" : "missing",
              buttonsShown ? "shown" : "missing", saved ? argv[1] : "not saved");
  dialog.DestroyWindow();
  frame.DestroyWindow();
  AfxSetResourceHandle(nullptr);
  FreeLibrary(resources);
  return menuShown && buttonsShown ? 0 : 1;
}
