#pragma once
// A memory context to draw into in tests.
#include <vector>

#include "platform/gdi.h"

namespace platform {

// A memory context with a colour bitmap of the given size, cleared to white.
class Canvas {
 public:
  Canvas(int w, int h) : width(w), height(h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> p;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) p.push_back(GetPixel(dc, x, y));
    return p;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : Pixels()) n += p == c;
    return n;
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HBITMAP old;
};

}  // namespace platform
