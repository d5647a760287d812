#pragma once
// The layer's drawing objects and device contexts. Only the layer's sources
// include this header.
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QTransform>
#include <optional>
#include <vector>

#include "gdi.h"
#include "window.h"

namespace platform {

struct GdiObject {
  enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette };
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
  int selections = 0;          // contexts it is selected into
  bool deletePending = false;  // deleted while selected: goes when deselected
};

struct Pen : GdiObject {
  Pen() : GdiObject(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct Brush : GdiObject {
  Brush() : GdiObject(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  QImage pattern;           // RGB32, for BS_PATTERN
  bool monochrome = false;  // pattern in black (text colour) and white (back colour)
};

struct Font : GdiObject {
  Font() : GdiObject(Kind::Font) {}
  LOGFONT logFont;
  QFont font;
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(Kind::Bitmap) {}
  QImage image;             // RGB32, or ARGB32 for icons
  bool monochrome = false;  // only black and white pixels
  int hotX = 0, hotY = 0;   // cursors
};

struct Region : GdiObject {
  Region() : GdiObject(Kind::Region) {}
  QRegion region;
};

struct Palette : GdiObject {
  Palette() : GdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct DCState {
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HPALETTE palette = nullptr;
  int rop2 = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColour = RGB(255, 255, 255);
  COLORREF textColour = RGB(0, 0, 0);
  UINT textAlign = TA_TOP | TA_LEFT;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
  POINT position, viewportOrigin, windowOrigin, brushOrigin;
  SIZE viewportExtent{1, 1}, windowExtent{1, 1};
  std::optional<QRegion> clip;  // device coordinates
};

struct DeviceContext {
  enum class Kind { Window, Memory, Screen } kind = Kind::Memory;
  HWND window = nullptr;
  HBITMAP bitmap = nullptr;      // memory contexts
  std::optional<QRegion> paintArea;  // set by BeginPaint: drawing stays inside it
  DCState state;
  std::vector<DCState> saved;
};

namespace internal {

QRegion& RegionOf(HRGN region);
int RegionComplexity(const QRegion& region);
void SetClipRegion(HDC hdc, const QRegion& deviceArea);
// The surface a context draws into, or null when its window is gone.
QImage* Surface(HDC hdc);
QTransform LogicalToDevice(const DCState& state);
const Brush* ResolveBrush(HBRUSH brush);  // handles the (system colour + 1) convention
QColor ToQColor(COLORREF c);
COLORREF ToColorRef(QRgb c);
// Takes a selection of an object (or gives one back, deleting it when due).
void AddSelection(HGDIOBJ object);
void RemoveSelection(HGDIOBJ object);
// A bitmap from the bytes of a bitmap, icon or cursor resource; null when malformed.
HBITMAP DecodeImage(const uint8_t* data, size_t size);

}  // namespace internal
}  // namespace platform
