/*
 * Converts points and rectangles to the platform's POINT and RECT, handing back pointers into
 * static storage.
 */
#include "ZN_CRect.h"

// Four slots let up to four converted points be in use together; the fifth call overwrites the
// first call's slot.
const platform::POINT* ZN_CPoint::ToRotatingPOINT() const {
  static platform::POINT slots[4];
  static int next = 0;
  next = (next + 1) % 4;
  slots[next] = ToPOINT();
  return &slots[next];
}

const platform::RECT* ZN_CRect::ToStaticRECT() const {
  static platform::RECT copy;
  copy = ToRECT();
  return &copy;
}
