// QuickDraw-style arithmetic on 16-bit rectangles and points.
#pragma once

#include <cstdint>

#include "ZN_CRect.h"
#include "platform/windef.h"

void QDSetRect(ZN_CRect& r, int16_t left, int16_t top, int16_t right, int16_t bottom);
void QDOffsetRect(ZN_CRect& r, int16_t dh, int16_t dv);
// Left and right move inward by dh, top and bottom by dv.
void InsetRect(ZN_CRect& r, int16_t dh, int16_t dv);
// out = the overlap; true when it is not empty.
bool QDSectRect(const ZN_CRect& a, const ZN_CRect& b, ZN_CRect& out);
// The smallest rectangle holding both; an empty one adds nothing.
void UnionRect(const ZN_CRect& a, const ZN_CRect& b, ZN_CRect& out);
bool EmptyRect(const ZN_CRect& r);
inline bool EqualRect(const ZN_CRect& a, const ZN_CRect& b) { return a == b; }
inline bool EqualPt(ZN_CPoint a, ZN_CPoint b) { return a == b; }
// The right and bottom edges count as inside.
bool PtInRect(int32_t packedPoint, const ZN_CRect& r);
bool RectsIntersect(const ZN_CRect& a, const ZN_CRect& b);
void NormalizeRect(ZN_CRect& r);
// b -= a.
inline void SubPt(ZN_CPoint a, ZN_CPoint& b) { b -= a; }

inline void QDSetPt(ZN_CPoint& p, int16_t h, int16_t v) { p = ZN_CPoint(h, v); }
inline int32_t PackPoint(int16_t h, int16_t v) { return SetPt(h, v); }
inline ZN_CPoint PointFromPOINT(platform::POINT p) {
  return ZN_CPoint(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
}
inline ZN_CPoint LongPairToPoint(int32_t h, int32_t v) { return ZN_CPoint(static_cast<int16_t>(h), static_cast<int16_t>(v)); }
inline void ShortPairCopy(const ZN_CPoint& from, ZN_CPoint& to) { to = from; }

ZN_CRect RectFromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom);
ZN_CRect RectFromRECT(const platform::RECT& r);
platform::RECT ToRECT(const ZN_CRect& r);

inline double MaxDouble(double a, double b) { return a > b ? a : b; }
