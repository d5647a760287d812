/*
 * Keeps one splash window current at a time, held in a file-level pointer. ShowSplashScreen makes
 * a splash only after EnableSplashScreen(true) and while none is current. Create sizes the window
 * to the bitmap, OnCreate centres it and starts the timer, and OnPaint draws the bitmap and the
 * version lines. The timer, or a key or button press passed to PreTranslateAppMessage, calls
 * HideSplashScreen.
 */
#include "CSplashWnd.h"

#include <cstring>

#include "ResourceBitmap.h"
#include "platform/win_app.h"

namespace {

bool gShowSplash = false;
CSplashWnd* gSplash = nullptr;

constexpr int kTextCentre = 110, kFirstLine = 10, kLineHeight = 14;

}  // namespace

CSplashWnd::~CSplashWnd() {
  if (gSplash == this) gSplash = nullptr;
}

CSplashWnd* CSplashWnd::Current() { return gSplash; }

void CSplashWnd::EnableSplashScreen(bool enable) { gShowSplash = enable; }

void CSplashWnd::ShowSplashScreen(CWnd* parent) {
  if (!gShowSplash || gSplash) return;
  auto* splash = new CSplashWnd;
  // Set before Create: if Create fails, the delete below runs the destructor, which clears the
  // pointer again.
  gSplash = splash;
  if (splash->Create(parent))
    splash->UpdateWindow();
  else
    delete splash;
}

bool CSplashWnd::Create(CWnd* parent) {
  platform::HPALETTE palette = nullptr;
  platform::HBITMAP bitmap =
      LoadDIBitmap(platform::AfxGetResourceHandle(), platform::MAKEINTRESOURCE(kBitmap), palette);
  // Only the bitmap's size is wanted here; OnPaint loads the bitmap again to draw it.
  if (palette) platform::DeleteObject(palette);
  if (!bitmap) return false;
  platform::BITMAP info{};
  platform::GetObject(bitmap, sizeof info, &info);
  platform::DeleteObject(bitmap);
  return CreateEx(0, nullptr, "", kStyle, 0, 0, info.bmWidth, info.bmHeight, parent ? parent->m_hWnd : nullptr,
                  0) != platform::FALSE;
}

int CSplashWnd::OnCreate(platform::CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Centred on the screen.
  platform::RECT r;
  GetWindowRect(&r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // Example: a 220 by 140 window on a 1024 by 768 screen moves to (402, 314).
  MoveWindow((platform::GetSystemMetrics(platform::SM_CXSCREEN) - width) / 2,
             (platform::GetSystemMetrics(platform::SM_CYSCREEN) - height) / 2, width, height, platform::FALSE);
  SetTimer(1, kDisplayMilliseconds);
  return 0;
}

void CSplashWnd::OnPaint() {
  DrawResourceBitmap(m_hWnd, 0, 0, kBitmap);
  platform::PAINTSTRUCT paint{};
  platform::HDC dc = BeginPaint(m_hWnd, &paint);
  platform::SetTextAlign(dc, platform::TA_CENTER);
  platform::SetBkMode(dc, platform::TRANSPARENT);
  platform::SetTextColor(dc, platform::GetSysColor(platform::COLOR_WINDOWTEXT));
  platform::LOGFONT description{};
  description.lfHeight = 12;
  std::strcpy(description.lfFaceName, "MS Sans Serif");
  platform::HFONT font = CreateFontIndirect(&description);
  platform::HFONT previous = SelectObject(dc, font);
  // Lines are centred on x = 110 and stand 14 pixels apart from y = 10, so the third line is at y
  // = 38.
  int y = kFirstLine;
  for (const char* line : kSplashVersionLines) {
    platform::TextOut(dc, kTextCentre, y, line, static_cast<int>(std::strlen(line)));
    y += kLineHeight;
  }
  platform::SelectObject(dc, previous);
  platform::DeleteObject(font);
  EndPaint(m_hWnd, &paint);
}

void CSplashWnd::OnTimer(uintptr_t) { HideSplashScreen(); }

void CSplashWnd::PreTranslateAppMessage(const platform::MSG* message) {
  if (!gSplash || !message) return;
  switch (message->message) {
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN:
    case 0x00A1:  // WM_NCLBUTTONDOWN
    case 0x00A4:  // WM_NCRBUTTONDOWN
    case 0x00A7:  // WM_NCMBUTTONDOWN
      HideSplashScreen();
      break;
    default: break;
  }
}

void CSplashWnd::HideSplashScreen() {
  // Destroying the window leads to PostNcDestroy deleting the object, and its destructor clears
  // the pointer; the main window is then updated so the area the splash covered is repainted.
  if (gSplash) gSplash->DestroyWindow();
  if (CWnd* main = platform::AfxGetMainWnd(); main && main->m_hWnd) main->UpdateWindow();
}
