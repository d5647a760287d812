// Points and rectangles in 32-bit coordinates: LongPoint is (h, v) and
// LongRect is (left, top, right, bottom), with their arithmetic.
#pragma once

#include <cstdint>

#include "ZN_CRect.h"

struct LongPoint {
  int32_t h = 0, v = 0;
  bool operator==(const LongPoint&) const = default;
};

struct LongRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const LongRect&) const = default;
  // 0 the top-left corner, 1 the bottom-right one.
  LongPoint Corner(int index) const { return index == 0 ? LongPoint{left, top} : LongPoint{right, bottom}; }
};

inline void SetLongPoint(LongPoint& p, int32_t h, int32_t v) { p = {h, v}; }
inline void AddLongPoint(const LongPoint& a, LongPoint& b) { b = {b.h + a.h, b.v + a.v}; }
inline void SubLongPoint(const LongPoint& a, LongPoint& b) { b = {b.h - a.h, b.v - a.v}; }
inline LongPoint PointToLongPoint(ZN_CPoint p) { return {p.h, p.v}; }
ZN_CPoint LongPointToPoint(const LongPoint* p);
// Clamps each coordinate into the rectangle.
void PinLongPoint(const LongRect& r, LongPoint& p);

inline void SetLongRect(LongRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r = {left, top, right, bottom};
}
void OffsetLongRect(LongRect& r, int32_t dh, int32_t dv);
void InsetLongRect(LongRect& r, int32_t dh, int32_t dv);
// The rectangle spanned by two points, whatever their order.
void Pt2LongRect(const LongPoint& a, const LongPoint& b, LongRect& r);
ZN_CRect LongRectToRect(const LongRect& r);
LongRect RectToLongRect(const ZN_CRect& r);
// The right and bottom edges are outside.
bool PtInLongRect(const LongPoint& p, const LongRect& r);
