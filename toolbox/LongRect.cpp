/*
 * Converts and adjusts 32-bit points and rectangles, narrowing them to the 16-bit ZN_CPoint and
 * ZN_CRect by plain truncation.
 */
#include "LongRect.h"

#include <algorithm>

namespace {
// Keeps the low 16 bits: 70000 becomes 4464.
int16_t Short(int32_t v) { return static_cast<int16_t>(v); }
}

ZN_CPoint LongPointToPoint(const LongPoint* p) { return p ? ZN_CPoint(Short(p->h), Short(p->v)) : ZN_CPoint(0, 0); }

void PinLongPoint(const LongRect& r, LongPoint& p) {
  // Min and max let an inverted rectangle pin the point too.
  p.h = std::clamp(p.h, std::min(r.left, r.right), std::max(r.left, r.right));
  p.v = std::clamp(p.v, std::min(r.top, r.bottom), std::max(r.top, r.bottom));
}

void OffsetLongRect(LongRect& r, int32_t dh, int32_t dv) { r = {r.left + dh, r.top + dv, r.right + dh, r.bottom + dv}; }

// Positive amounts shrink the rectangle from both sides: (0,0,10,10) inset by 2,2 gives (2,2,8,8).
void InsetLongRect(LongRect& r, int32_t dh, int32_t dv) { r = {r.left + dh, r.top + dv, r.right - dh, r.bottom - dv}; }

void Pt2LongRect(const LongPoint& a, const LongPoint& b, LongRect& r) {
  r = {std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v)};
}

// ZN_CRect takes top, left, bottom, right in that order.
ZN_CRect LongRectToRect(const LongRect& r) { return ZN_CRect{Short(r.top), Short(r.left), Short(r.bottom), Short(r.right)}; }

LongRect RectToLongRect(const ZN_CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

bool PtInLongRect(const LongPoint& p, const LongRect& r) {
  return r.left <= p.h && p.h < r.right && r.top <= p.v && p.v < r.bottom;
}
