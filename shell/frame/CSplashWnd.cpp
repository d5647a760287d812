#include "CSplashWnd.h"

#include <cstring>

#include "ResourceBitmap.h"
#include "platform/win_app.h"

using namespace platform;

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
  gSplash = splash;
  if (splash->Create(parent))
    splash->UpdateWindow();
  else
    delete splash;
}

bool CSplashWnd::Create(CWnd* parent) {
  HPALETTE palette = nullptr;
  HBITMAP bitmap = LoadDIBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kBitmap), palette);
  if (palette) DeleteObject(palette);
  if (!bitmap) return false;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  DeleteObject(bitmap);
  return CreateEx(0, nullptr, "", kStyle, 0, 0, info.bmWidth, info.bmHeight, parent ? parent->m_hWnd : nullptr,
                  0) != FALSE;
}

int CSplashWnd::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Centred on the screen.
  RECT r;
  GetWindowRect(&r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  MoveWindow((GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width,
             height, FALSE);
  SetTimer(1, kDisplayMilliseconds);
  return 0;
}

void CSplashWnd::OnPaint() {
  DrawResourceBitmap(m_hWnd, 0, 0, kBitmap);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m_hWnd, &paint);
  SetTextAlign(dc, TA_CENTER);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  LOGFONT description{};
  description.lfHeight = 12;
  std::strcpy(description.lfFaceName, "MS Sans Serif");
  HFONT font = CreateFontIndirect(&description);
  HFONT previous = SelectObject(dc, font);
  int y = kFirstLine;
  for (const char* line : kSplashVersionLines) {
    TextOut(dc, kTextCentre, y, line, static_cast<int>(std::strlen(line)));
    y += kLineHeight;
  }
  SelectObject(dc, previous);
  DeleteObject(font);
  EndPaint(m_hWnd, &paint);
}

void CSplashWnd::OnTimer(uintptr_t) { HideSplashScreen(); }

void CSplashWnd::PreTranslateAppMessage(const MSG* message) {
  if (!gSplash || !message) return;
  switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case 0x00A1:  // WM_NCLBUTTONDOWN
    case 0x00A4:  // WM_NCRBUTTONDOWN
    case 0x00A7:  // WM_NCMBUTTONDOWN
      HideSplashScreen();
      break;
    default: break;
  }
}

void CSplashWnd::HideSplashScreen() {
  if (gSplash) gSplash->DestroyWindow();
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->UpdateWindow();
}
