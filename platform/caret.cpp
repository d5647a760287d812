/*
 * Keeps a single caret record shared by every window. CaretIn tells the drawing code where to show
 * the caret. Each change of owner, visibility or position asks the owner to redraw the caret's
 * rectangle, so the change appears on the next repaint. CreateCaret must come first, and the caret
 * stays hidden until a ShowCaret brings the hide count from 1 to 0.
 */
#include "caret.h"

#include "window_internal.h"

namespace platform {
namespace {

struct Caret {
  HWND owner = nullptr;
  RECT rect{0, 0, 0, 0};
  int hidden = 1;  // shown at 0
};

Caret& TheCaret() {
  static Caret caret;
  return caret;
}

bool Owns(HWND hwnd) {
  const Caret& c = TheCaret();
  // An owner that has been destroyed counts as no owner, so every later call fails instead of
  // reaching a dead window.
  return c.owner && internal::IsLive(c.owner) && (!hwnd || hwnd == c.owner);
}

void ShowCaretArea() {
  const Caret& c = TheCaret();
  if (Owns(nullptr))
    internal::ShowOnScreen(c.owner, QRect(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top));
}

}  // namespace

namespace internal {
bool CaretIn(HWND hwnd, RECT* rect) {
  const Caret& c = TheCaret();
  if (!Owns(hwnd) || c.hidden > 0) return false;
  *rect = c.rect;
  return true;
}
}  // namespace internal

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  DestroyCaret();
  Caret& c = TheCaret();
  c.owner = hwnd;
  // Sizes of zero or below become 1: width 0 and height 16 give a 1 by 16 block at the client
  // origin.
  c.rect = RECT{0, 0, width > 0 ? width : 1, height > 0 ? height : 1};
  c.hidden = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!Owns(nullptr)) {
    // The record is reset even when the owner has died, so a stale handle does not linger.
    TheCaret() = Caret{};
    return FALSE;
  }
  ShowCaretArea();
  TheCaret() = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  Caret& c = TheCaret();
  // Only the step from 1 to 0 repaints, and a ShowCaret at 0 leaves the count at 0, so extra shows
  // do not build up.
  if (c.hidden > 0 && --c.hidden == 0) ShowCaretArea();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  Caret& c = TheCaret();
  if (c.hidden++ == 0) ShowCaretArea();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!Owns(nullptr)) return FALSE;
  Caret& c = TheCaret();
  // The old area is repainted before the move and the new area after it, so no trace is left
  // behind.
  ShowCaretArea();
  c.rect = RECT{x, y, x + c.rect.right - c.rect.left, y + c.rect.bottom - c.rect.top};
  ShowCaretArea();
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point || !Owns(nullptr)) return FALSE;
  *point = POINT{TheCaret().rect.left, TheCaret().rect.top};
  return TRUE;
}

}  // namespace platform
