/*
 * Keeps the two default colours as statics that callers change through the returned references.
 */
#include "ModelColors.h"

RGBColor& DefaultObjectColor() {
  static RGBColor colour{0, 0, 0};
  return colour;
}

RGBColor& DefaultBackgroundColor() {
  static RGBColor colour{65535, 65535, 65535};
  return colour;
}
