// Colours as the program stores them: three 16-bit channels. The device colour
// takes the high byte of the first channel as red, of the second as blue and of
// the third as green; stored documents rely on that placement, and every
// conversion of the program uses it, so a stored colour comes back unchanged.
// Outside the program (clipboard pictures, the colour dialog, exported files)
// colours are true RGB, which is the device colour.
#pragma once

#include <cstdint>

#include "platform/windef.h"

struct RGBColor {
  uint16_t red = 0, green = 0, blue = 0;
  bool operator==(const RGBColor&) const = default;
  void Copy(const RGBColor& from) { *this = from; }
};

constexpr platform::COLORREF RGBColorToDevice(const RGBColor& c) {
  return platform::RGB(c.red >> 8, c.blue >> 8, c.green >> 8);
}
// Each channel becomes its byte x 256.
constexpr RGBColor DeviceToRGBColor(platform::COLORREF c) {
  return {static_cast<uint16_t>(platform::GetRValue(c) << 8), static_cast<uint16_t>(platform::GetBValue(c) << 8),
          static_cast<uint16_t>(platform::GetGValue(c) << 8)};
}
inline bool RGBColorDiffers(const RGBColor& a, const RGBColor& b) { return !(a == b); }

// True colours for the world outside: the device colour.
constexpr platform::COLORREF RGBColorToTrueRGB(const RGBColor& c) { return RGBColorToDevice(c); }
constexpr RGBColor TrueRGBToRGBColor(platform::COLORREF c) { return DeviceToRGBColor(c); }
