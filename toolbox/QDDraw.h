// QuickDraw-style drawing through the current port: pen and lines, framed,
// painted, filled, erased and inverted shapes, pattern fills, colours, text,
// icons and polygons. Every call does nothing without a current port and
// device context.
#pragma once

#include <cstdint>

#include "PString.h"
#include "PolygonRecord.h"
#include "RGBColor.h"
#include "ZN_CRect.h"
#include "platform/gdi.h"

// Pattern indices of the filled shapes.
inline constexpr int16_t kBlackPattern = 0, kGrayPattern = 1, kDarkGrayPattern = 2, kLightGrayPattern = 3,
                         kWhitePattern = 5, kFirstBitmapPattern = 11, kLastBitmapPattern = 34,
                         kFirstSystemColourPattern = 4096, kLastSystemColourPattern = 4119;
// The pattern bitmaps are resources 10 to 33 of the first library.
inline constexpr int16_t kFirstPatternBitmap = 10, kPatternBitmapCount = 24;

struct PenState {
  int32_t pnLoc = 0, pnSize = 0;
  int32_t pnMode = 0;
  int16_t pnPat = 0;
};

void MoveTo(int16_t h, int16_t v);
void Move(int16_t dh, int16_t dv);
void LineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);
void GetPen(int32_t& packedPoint);
void GetPenState(PenState& state);
void SetPenState(const PenState& state);
void PenNormal();
// The normal pen inverting what it draws: mouse-tracking feedback drawn twice is gone.
void PenFeedback();
void PenMode(int32_t mode);
void PenPat(int16_t pattern);
void PenSize(int16_t width, int16_t height);
void HidePen();
void ShowPen();

// Polygons: lines drawn while one is open are recorded into it, with the pen
// hidden; closing shows the pen again and sets the polygon's box.
PolyHandle OpenPoly();
void ClosePoly();
void KillPoly(PolyHandle poly);
// The polygon being recorded, or null.
PolyHandle OpenPolygon();

void FrameRect(const ZN_CRect& r);
void FrameOval(const ZN_CRect& r);
void FrameRoundRect(const ZN_CRect& r, int16_t cornerWidth, int16_t cornerHeight);
void FramePoly(PolyHandle poly);
void PaintOval(const ZN_CRect& r);
void FillRect(const ZN_CRect& r, int16_t pattern);
void FillOval(const ZN_CRect& r, int16_t pattern);
void FillFramedOval(const ZN_CRect& r, int16_t pattern);
// An oval filled with the pattern and outlined with the pen.
inline void FrameRoundRectPattern(const ZN_CRect& r, int16_t pattern) { FillFramedOval(r, pattern); }
void FillPoly(PolyHandle poly, int16_t pattern);
void PaintPoly(PolyHandle poly, int16_t pattern);
void FillRoundRect(const ZN_CRect& r, int16_t cornerWidth, int16_t cornerHeight);
void EraseRect(const ZN_CRect& r);
void InvertRect(const ZN_CRect& r);
void InvertOval(const ZN_CRect& r);
void InvertRoundRect(const ZN_CRect& r, int16_t cornerWidth, int16_t cornerHeight);
void Draw3DFrame(const ZN_CRect& r);

// The brush of a pattern index, or null for an index that names none.
platform::HBRUSH PatternBrush(int16_t pattern);
void LoadPatternBrushes();
void FreePatternBrushes();

void RGBForeColor(const RGBColor& c);
inline void QDRGBForeColor(const RGBColor& c) { RGBForeColor(c); }
inline void SetForeColorRGB(const RGBColor& c) { RGBForeColor(c); }
void RGBBackColor(const RGBColor& c);
inline void QDRGBBackColor(const RGBColor& c) { RGBBackColor(c); }
void GetForeColor(RGBColor& c);
void GetBackColor(RGBColor& c);
inline void QDGetForeColor(RGBColor& c) { GetForeColor(c); }
// The colour dialog, opened fully on the start colour, which is also every
// custom colour; false when it is cancelled, leaving `out` unchanged.
bool GetColor(const RGBColor& start, RGBColor& out);

void DrawString(const Str255& text);
void DrawStringOpaque(const Str255& text);
void DrawStringDimmed(const Str255& text, bool dimmed);
int16_t StringWidth(const Str255& text);

// Copies part of a bitmap into a context with the raster operation, through a
// shared memory context whose background is white during the copy; stretches
// when the size is not kept or while a picture is recorded.
void BlitBitmap(platform::HBITMAP bitmap, platform::HDC hdc, const ZN_CRect& destination, bool stretch,
                platform::DWORD rop, const ZN_CRect& source);

void LoadDrawingIcons();
void FreeDrawingIcons();
platform::HICON GetIconByName(const char* name);
// Centred on (h, v).
void PlotIconAt(platform::HICON icon, int16_t h, int16_t v);
