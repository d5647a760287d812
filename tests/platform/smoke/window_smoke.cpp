// Opens a real top-level window on an X server, paints it through WM_PAINT,
// and saves what it shows as a PNG file: window_smoke <file.png>.
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/cwnd.h"
#include "platform/gdi.h"

using namespace platform;

namespace {

class Scene : public CWnd {
 public:
  int paints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT all{0, 0, 320, 200};
    FillRect(dc, &all, GetStockBrush(WHITE_BRUSH));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HBRUSH old = SelectObject(dc, blue);
    Rectangle(dc, 20, 20, 140, 100);
    Ellipse(dc, 160, 20, 300, 120);
    SelectObject(dc, old);
    DeleteObject(blue);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 20, 140, "kn platform smoke test", 22);
    EndPaint(m_hWnd, &ps);
    ++paints;
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_smoke <file.png>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  InitApplication(argc, argv);
  Scene scene;
  if (!scene.CreateEx(0, nullptr, "kn smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 320, 200, nullptr, 0)) {
    std::fprintf(stderr, "window_smoke: no window\n");
    return 1;
  }
  // Pump for a while so that the window is mapped and shown, and its paint handled.
  DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < 1500) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    WaitMessage(50);
  }
  HDC dc = scene.GetDC();
  bool painted = scene.paints > 0 && GetPixel(dc, 80, 60) == RGB(0, 0, 255) && GetPixel(dc, 5, 5) == RGB(255, 255, 255);
  scene.ReleaseDC(dc);
  bool saved = SaveWindowImage(scene.m_hWnd, argv[1]);
  scene.DestroyWindow();
  std::printf("window_smoke: painted %d times, %s\n", scene.paints, saved ? argv[1] : "not saved");
  return painted && saved ? 0 : 1;
}
