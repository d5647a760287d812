// 16-bit screen points and rectangles in the Macintosh order: vertical first,
// v growing downward. A point's memory image packs v in the low half and h in
// the high half of 32 bits.
#pragma once

#include <cstdint>

#include "platform/windef.h"

struct ZN_CPoint {
  int16_t v, h;

  ZN_CPoint() = default;
  ZN_CPoint(int16_t hh, int16_t vv) : v(vv), h(hh) {}

  ZN_CPoint operator+(ZN_CPoint o) const { return ZN_CPoint(static_cast<int16_t>(h + o.h), static_cast<int16_t>(v + o.v)); }
  ZN_CPoint operator-(ZN_CPoint o) const { return ZN_CPoint(static_cast<int16_t>(h - o.h), static_cast<int16_t>(v - o.v)); }
  ZN_CPoint& operator+=(ZN_CPoint o) { return *this = *this + o; }
  ZN_CPoint& operator-=(ZN_CPoint o) { return *this = *this - o; }
  bool operator==(ZN_CPoint o) const { return v == o.v && h == o.h; }
  bool operator!=(ZN_CPoint o) const { return !(*this == o); }
  int16_t* VH(int index) { return index == 0 ? &v : &h; }
  platform::POINT ToPOINT() const { return platform::POINT{h, v}; }
  // The point in the next of four rotating slots, valid for four further calls.
  const platform::POINT* ToRotatingPOINT() const;
};

// Packs (h, v) into the 32-bit memory image of a point.
inline int32_t SetPt(int16_t h, int16_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16 | static_cast<uint16_t>(v));
}
inline ZN_CPoint PointFromLong(int32_t packed) {
  return ZN_CPoint(static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16), static_cast<int16_t>(packed & 0xFFFF));
}
inline void StoreLong(int32_t* destination, int32_t value) { *destination = value; }
inline int64_t MakeLongPair(int32_t low, int32_t high) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low));
}

struct ZN_CRect {
  int16_t top, left, bottom, right;

  ZN_CPoint* Corner(int index) { return reinterpret_cast<ZN_CPoint*>(index == 0 ? &top : &bottom); }
  ZN_CRect& operator+=(ZN_CPoint p) {
    top = static_cast<int16_t>(top + p.v);
    bottom = static_cast<int16_t>(bottom + p.v);
    left = static_cast<int16_t>(left + p.h);
    right = static_cast<int16_t>(right + p.h);
    return *this;
  }
  bool operator==(const ZN_CRect& o) const { return top == o.top && left == o.left && bottom == o.bottom && right == o.right; }
  bool operator!=(const ZN_CRect& o) const { return !(*this == o); }
  platform::RECT ToRECT() const { return platform::RECT{left, top, right, bottom}; }
  // The rectangle in one process-wide copy, valid until the next call.
  const platform::RECT* ToStaticRECT() const;
  bool IsValid() const { return bottom >= top && right >= left; }
  void Normalize() {
    if (top > bottom) Swap(top, bottom);
    if (left > right) Swap(left, right);
  }
  bool Contains(ZN_CPoint p) const { return top <= p.v && p.v < bottom && left <= p.h && p.h < right; }
  bool ContainsRect(const ZN_CRect& o) const {
    return Contains(ZN_CPoint(o.left, o.top)) && Contains(ZN_CPoint(o.right, o.bottom));
  }

private:
  static void Swap(int16_t& a, int16_t& b) {
    const int16_t t = a;
    a = b;
    b = t;
  }
};
