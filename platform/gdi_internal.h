#pragma once
// The layer's drawing objects and device contexts. Only the layer's sources
// include this header.
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QTransform>
#include <initializer_list>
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

struct MetafileRecorder;

struct DeviceContext {
  enum class Kind { Window, Memory, Screen, Metafile, Printer } kind = Kind::Memory;
  MetafileRecorder* recorder = nullptr;  // metafile contexts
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

// Metafile record functions.
namespace meta {
inline constexpr uint16_t kEof = 0x0000, kSaveDC = 0x001E, kSetBkMode = 0x0102, kSetMapMode = 0x0103,
                          kSetRop2 = 0x0104, kSetPolyFillMode = 0x0106, kRestoreDC = 0x0127,
                          kSelectObject = 0x012D, kSetTextAlign = 0x012E, kDeleteObject = 0x01F0,
                          kSetBkColor = 0x0201, kSetTextColor = 0x0209, kSetWindowOrg = 0x020B,
                          kSetWindowExt = 0x020C, kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E,
                          kLineTo = 0x0213, kMoveTo = 0x0214, kCreatePenIndirect = 0x02FA,
                          kCreateFontIndirect = 0x02FB, kCreateBrushIndirect = 0x02FC, kPolygon = 0x0324,
                          kPolyline = 0x0325, kIntersectClipRect = 0x0416, kEllipse = 0x0418,
                          kRectangle = 0x041B, kSetPixel = 0x041F, kTextOut = 0x0521, kRoundRect = 0x061C,
                          kPatBlt = 0x061D, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830,
                          kStretchDib = 0x0F43, kDibCreatePatternBrush = 0x0142, kInvertRegion = 0x012A,
                          kPaintRegion = 0x012B, kSelectClipRegion = 0x012C, kFillRegion = 0x0228,
                          kFrameRegion = 0x0429, kCreateRegion = 0x06FF;
}
// Each answers true when `hdc` is a metafile context: the call is recorded
// (a context that records has no surface to draw into).
bool Record(HDC hdc, uint16_t function, std::initializer_list<int> words);
bool IsRecording(HDC hdc);
// A colour (two words) before the other words.
bool RecordWithColour(HDC hdc, uint16_t function, COLORREF colour, std::initializer_list<int> words = {});
bool RecordPoints(HDC hdc, uint16_t function, const POINT* points, int count);
bool RecordText(HDC hdc, int x, int y, LPCSTR text, int length);
// A block transfer; the source's pixels go into the record as a 32-bit bitmap.
bool RecordStretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int xs, int ys,
                      int widthSource, int heightSource, DWORD rop, bool withSource);
// A region call: the region is recorded as it is now, used by the call (with
// the brush, recorded on its first use, and the further words) and deleted
// again. False when the region or brush cannot be recorded.
bool RecordRegion(HDC hdc, uint16_t function, HRGN region, HBRUSH brush = nullptr,
                  std::initializer_list<int> words = {});
// Selecting a pen, brush or font: the object is recorded on its first selection.
bool RecordSelection(HDC hdc, HGDIOBJ object);
// A deleted object leaves the object tables of the recordings that hold it.
void ForgetRecordedObject(HGDIOBJ object);
void DiscardRecorder(HDC hdc);
// Printer contexts: a job not ended goes with its context.
void DiscardPrintJob(HDC hdc);

}  // namespace internal
}  // namespace platform
