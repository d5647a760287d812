/*
 * Builds, moves, insets, intersects and unites ZN_CRect values, whose brace initialiser takes top,
 * left, bottom, right, and converts them to and from the platform RECT. Results that come from
 * 32-bit arithmetic pass through RectFromLTRB, which narrows each coordinate to 16 bits.
 */
#include "QDRect.h"

#include <algorithm>

namespace {
int16_t S(int32_t v) { return static_cast<int16_t>(v); }
}

void QDSetRect(ZN_CRect& r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  r = ZN_CRect{top, left, bottom, right};
}

void QDOffsetRect(ZN_CRect& r, int16_t dh, int16_t dv) { r += ZN_CPoint(dh, dv); }

void InsetRect(ZN_CRect& r, int16_t dh, int16_t dv) {
  // The sums are int, so they go through RectFromLTRB; a negative dh or dv grows the rectangle
  // instead of shrinking it.
  r = RectFromLTRB(r.left + dh, r.top + dv, r.right - dh, r.bottom - dv);
}

bool QDSectRect(const ZN_CRect& a, const ZN_CRect& b, ZN_CRect& out) {
  // out is written even when the overlap is empty: a.right 10 and b.left 10 give left 10, right
  // 10, and the answer false.
  out = ZN_CRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
  return out.left < out.right && out.top < out.bottom;
}

void UnionRect(const ZN_CRect& a, const ZN_CRect& b, ZN_CRect& out) {
  if (EmptyRect(a)) {
    // Two empty inputs give the zero rectangle rather than either input.
    out = EmptyRect(b) ? ZN_CRect{0, 0, 0, 0} : b;
    return;
  }
  if (EmptyRect(b)) {
    out = a;
    return;
  }
  out = ZN_CRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                 std::max(a.right, b.right)};
}

bool EmptyRect(const ZN_CRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool PtInRect(int32_t packedPoint, const ZN_CRect& r) {
  const ZN_CPoint p = PointFromLong(packedPoint);
  return r.left <= p.h && p.h <= r.right && r.top <= p.v && p.v <= r.bottom;
}

bool RectsIntersect(const ZN_CRect& a, const ZN_CRect& b) {
  ZN_CRect overlap;
  return QDSectRect(a, b, overlap);
}

void NormalizeRect(ZN_CRect& r) { r.Normalize(); }

ZN_CRect RectFromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return ZN_CRect{S(top), S(left), S(bottom), S(right)};
}

ZN_CRect RectFromRECT(const platform::RECT& r) { return RectFromLTRB(r.left, r.top, r.right, r.bottom); }

platform::RECT ToRECT(const ZN_CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
