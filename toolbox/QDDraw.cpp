/*
 * Implements pen, line, shape, colour, text, pattern-brush and icon drawing on the current port's
 * device context. The port's pen location, size, pattern, mode, visibility and colours are the
 * record of state, and GDI pens are recreated from them. Most calls fetch the port and context
 * together and do nothing when either is missing. Between OpenPoly and ClosePoly the pen is hidden
 * and LineTo records points instead of drawing. Pattern brushes and icons live in module arrays
 * that the Load functions fill and the Free functions release.
 */
#include "QDDraw.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "GetResource.h"
#include "GrafPort.h"
#include "QDRect.h"
#include "TPictureRecord.h"
#include "platform/color_dialog.h"
#include "platform/window.h"

using namespace platform;

namespace {

// Holds the polygon being recorded, or null. OpenPoly and ClosePoly set and clear it, and LineTo
// records into it.
PolyHandle gOpenPolygon = nullptr;

// Handles of the layer's objects are pointers to its own, incomplete here.
template <class T>
HGDIOBJ Obj(T* object) {
  return reinterpret_cast<HGDIOBJ>(object);
}

// Index i holds the brush for pattern kFirstBitmapPattern + i, and gPatternBitmaps[i] holds the
// bitmap it was made from. Both are released by FreePatternBrushes.
std::array<HBRUSH, kPatternBitmapCount> gPatternBrushes{};
std::array<HBITMAP, kPatternBitmapCount> gPatternBitmaps{};

// gIcons[i] holds the icon loaded under kDrawingIconNames[i]; GetIconByName relies on that
// pairing.
constexpr const char* kDrawingIconNames[] = {
    "AnchorIcon",        "RLockSpringCnstrIcon", "RSpringCnstrIcon",     "PointIcon",        "LockedPointIcon",
    "BasePointIcon",     "COMIcon",              "COMXIcon",             "MinusIcon",        "PlusIcon",
    "EyeIcon",           "RLockDamperCnstrIcon", "RDamperCnstrIcon",     "RPistonCnstrIcon", "RCnstrIcon",
    "RLockCnstrIcon",    "PinIcon",              "RotateIcon",           "ButtonIcon",       "BeadIcon",
    "PressedButtonIcon", "PinLockIcon",          "GearIcon",             "GearInternalIcon", "GearHiliteIcon",
    "GearInternalHiliteIcon", "FrameOfReferenceIcon"};
std::array<HICON, std::size(kDrawingIconNames)> gIcons{};

// The current port and context, when both exist.
bool Drawing(GrafPtr& port, HDC& dc) {
  port = GetPort();
  dc = GetCurrentDC();
  return port && dc;
}

// fPnVis is a counter: each HidePen lowers it and each ShowPen raises it, so two hides need two
// shows before lines draw again.
bool PenHidden(const GrafPort& port) { return port.fPnVis < 0; }

void RecreatePen(GrafPort& port, HDC dc) {
  // The pen takes the port's pattern as its style, the horizontal pen size as its width and the
  // fore colour; SelectAndDeleteOld receives it.
  SelectAndDeleteOld(dc, Obj(CreatePen(port.fPnPat, PointFromLong(port.fPnSize).h, port.fFgColor)));
}

void RememberPen(GrafPort& port, int32_t x, int32_t y) {
  port.fPnLoc = SetPt(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Draws a shape with the pen and brush chosen, restoring what it changed.
template <class Shape>
void WithObjects(HDC dc, HGDIOBJ pen, HGDIOBJ brush, Shape shape) {
  // Only the objects given are selected, and the old ones are put back in reverse order after the
  // shape.
  HGDIOBJ oldPen = pen ? PortSelectObject(dc, pen) : nullptr;
  HGDIOBJ oldBrush = brush ? PortSelectObject(dc, brush) : nullptr;
  shape();
  if (oldBrush) PortSelectObject(dc, oldBrush);
  if (oldPen) PortSelectObject(dc, oldPen);
}

// A patterned fill: the pattern's monochrome pixels show in the fore colour
// on the back colour; withPen keeps the port's pen for the outline.
template <class Shape>
void PatternFill(int16_t pattern, bool withPen, Shape shape) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  // Copy mode keeps the fill from taking the pen's mode. The back and text colours are the ones a
  // monochrome pattern brush paints with. All three settings are restored afterwards.
  const int rop = SetROP2(dc, R2_COPYPEN);
  const COLORREF back = SetBkColor(dc, port->fBkColor);
  const COLORREF text = SetTextColor(dc, port->fFgColor);
  HBRUSH brush = PatternBrush(pattern);
  // Without withPen, the stock null pen drops the outline. An unknown pattern gets the null brush,
  // so only the outline, if any, shows.
  WithObjects(dc, withPen ? nullptr : GetStockObject(NULL_PEN), brush ? Obj(brush) : GetStockObject(NULL_BRUSH), shape);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  SetROP2(dc, rop);
}

// A fill in the back colour with pattern bitmap 10.
template <class Shape>
void BackColourFill(Shape shape) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  const COLORREF back = SetBkColor(dc, port->fBkColor);
  // Because the text colour is also the back colour, both pixel values of a monochrome brush paint
  // the back colour.
  const COLORREF text = SetTextColor(dc, port->fBkColor);
  shape(dc, gPatternBrushes[0] ? gPatternBrushes[0] : reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

// Returns a copy of the points, or an empty list for a null handle.
std::vector<POINT> PointsOf(PolyHandle poly) { return poly && *poly ? (*poly)->points : std::vector<POINT>{}; }

void DrawText(const Str255& text, int mode, COLORREF colour) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  const ZN_CPoint at = PointFromLong(port->fPnLoc);
  const int oldMode = SetBkMode(dc, mode);
  const COLORREF oldColour = SetTextColor(dc, colour);
  const UINT oldAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  TextOut(dc, at.h, at.v, text.Text(), text.Length());
  SIZE size;
  GetTextExtentPoint32(dc, text.Text(), text.Length(), &size);
  SetTextAlign(dc, oldAlign);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  // The pen then moves to the end of the text, both in the context and in the port, so a following
  // DrawString continues the line.
  MoveToEx(dc, at.h + size.cx, at.v, nullptr);
  RememberPen(*port, at.h + size.cx, at.v);
}

}  // namespace

PolyHandle OpenPoly() {
  // The handle and the record are separate allocations, and KillPoly frees both. The pen is hidden
  // so lines drawn while the polygon is open don't show.
  auto poly = new PolygonRecord*(new PolygonRecord);
  HidePen();
  if (GrafPtr port = GetPort()) port->fPolygon = poly;
  gOpenPolygon = poly;
  return poly;
}

void ClosePoly() {
  PolyHandle poly = gOpenPolygon;
  if (!poly) return;
  gOpenPolygon = nullptr;
  if (GrafPtr port = GetPort()) port->fPolygon = nullptr;
  // This undoes OpenPoly's HidePen; the bounding box is computed only here, at close.
  ShowPen();
  (*poly)->SetBounds();
}

void KillPoly(PolyHandle poly) {
  if (!poly) return;
  // Closing first clears the port's and the global reference before the record is freed.
  if (poly == gOpenPolygon) ClosePoly();
  delete *poly;
  delete poly;
}

PolyHandle OpenPolygon() { return gOpenPolygon; }

void MoveTo(int16_t h, int16_t v) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  MoveToEx(dc, h, v, nullptr);
  RememberPen(*port, h, v);
}

void Move(int16_t dh, int16_t dv) {
  GrafPtr port = GetPort();
  if (!port) return;
  const ZN_CPoint at = PointFromLong(port->fPnLoc);
  // Moves relative to the port's stored pen location; the sums wrap to int16.
  MoveTo(static_cast<int16_t>(at.h + dh), static_cast<int16_t>(at.v + dv));
}

void LineTo(int16_t h, int16_t v) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  if (PolyHandle poly = OpenPolygon()) {
    // The first segment also records its start: MoveTo(10, 10) then LineTo(20, 10) records (10,
    // 10) and (20, 10).
    if ((*poly)->points.empty()) {
      const ZN_CPoint start = PointFromLong(port->fPnLoc);
      (*poly)->Append({start.h, start.v});
    }
    (*poly)->Append({h, v});
    RememberPen(*port, h, v);
    return;
  }
  // A hidden pen still moves the context's position and the port's pen.
  if (PenHidden(*port)) {
    MoveToEx(dc, h, v, nullptr);
  } else {
    // Lines include their last pixel, which the context's thin lines leave
    // out (wide ones end in a round cap over it, unless they have no length):
    // a one-pixel step past it draws it with the pen and its mode, so an
    // inverting line drawn twice gives back every pixel.
    const ZN_CPoint pen = PointFromLong(port->fPnLoc);
    POINT from{pen.h, pen.v};
    GetCurrentPositionEx(dc, &from);  // a recording context keeps none: the port's pen stands
    platform::LineTo(dc, h, v);
    if (PointFromLong(port->fPnSize).h <= 1 || (from.x == h && from.y == v)) {
      // Example: a thin line from (10, 10) to (20, 10) stops at (19, 10). The step to (21, 10)
      // adds (20, 10), and the position then goes back to (20, 10).
      platform::LineTo(dc, h + 1, v);
      MoveToEx(dc, h, v, nullptr);
    }
  }
  RememberPen(*port, h, v);
}

void Line(int16_t dh, int16_t dv) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  ZN_CPoint start = PointFromLong(port->fPnLoc);
  // A live context's current position is the start; while recording a picture or a polygon, the
  // port's pen location is used instead.
  if (!IsRecordingPicture() && !OpenPolygon()) {
    POINT p;
    GetCurrentPositionEx(dc, &p);
    start = PointFromPOINT(p);
  }
  LineTo(static_cast<int16_t>(start.h + dh), static_cast<int16_t>(start.v + dv));
}

void GetPen(int32_t& packedPoint) {
  if (GrafPtr port = GetPort()) packedPoint = port->fPnLoc;
}

void GetPenState(PenState& state) {
  if (GrafPtr port = GetPort()) state = {port->fPnLoc, port->fPnSize, port->fPenMode, port->fPnPat};
}

void SetPenState(const PenState& state) {
  GrafPtr port = GetPort();
  if (!port) return;
  // Only the parts that differ are applied, each through the setter that also updates the context.
  if (state.pnLoc != port->fPnLoc) {
    const ZN_CPoint p = PointFromLong(state.pnLoc);
    MoveTo(p.h, p.v);
  }
  if (state.pnMode != port->fPenMode) PenMode(state.pnMode);
  if (state.pnSize != port->fPnSize || state.pnPat != port->fPnPat) {
    // The pattern is stored directly so that PenSize makes a single pen with both the new size and
    // the new pattern.
    port->fPnPat = state.pnPat;
    const ZN_CPoint size = PointFromLong(state.pnSize);
    PenSize(size.h, size.v);
  }
}

void PenNormal() {
  PenPat(PS_SOLID);
  PenSize(1, 1);
  PenMode(R2_COPYPEN);
}

void PenFeedback() {
  PenNormal();
  // Not-XOR mode makes drawing the same line twice restore the pixels.
  PenMode(R2_NOTXORPEN);
}

void PenMode(int32_t mode) {
  GrafPtr port = GetPort();
  if (!port) return;
  port->fPenMode = mode;
  if (HDC dc = GetCurrentDC()) SetROP2(dc, mode);
}

void PenPat(int16_t pattern) {
  GrafPtr port = GetPort();
  if (!port) return;
  port->fPnPat = pattern;
  if (HDC dc = GetCurrentDC()) RecreatePen(*port, dc);
}

void PenSize(int16_t width, int16_t height) {
  GrafPtr port = GetPort();
  if (!port) return;
  port->fPnSize = SetPt(width, height);
  if (HDC dc = GetCurrentDC()) RecreatePen(*port, dc);
}

void HidePen() {
  if (GrafPtr port = GetPort()) --port->fPnVis;
}

void ShowPen() {
  if (GrafPtr port = GetPort()) ++port->fPnVis;
}

namespace {

// An outline with the port's pen and no fill.
template <class Shape>
void Frame(Shape shape) {
  GrafPtr port;
  HDC dc;
  // The null brush leaves the inside as it was.
  if (!Drawing(port, dc) || PenHidden(*port)) return;
  WithObjects(dc, nullptr, GetStockObject(NULL_BRUSH), [&] { shape(dc); });
}

}  // namespace

void FrameRect(const ZN_CRect& r) {
  Frame([&](HDC dc) { Rectangle(dc, r.left, r.top, r.right, r.bottom); });
}

void FrameOval(const ZN_CRect& r) {
  Frame([&](HDC dc) { Ellipse(dc, r.left, r.top, r.right, r.bottom); });
}

void FrameRoundRect(const ZN_CRect& r, int16_t cornerWidth, int16_t cornerHeight) {
  Frame([&](HDC dc) { RoundRect(dc, r.left, r.top, r.right, r.bottom, cornerWidth, cornerHeight); });
}

void FramePoly(PolyHandle poly) {
  const std::vector<POINT> points = PointsOf(poly);
  if (points.empty()) return;
  Frame([&](HDC dc) { Polyline(dc, points.data(), static_cast<int>(points.size())); });
}

void PaintOval(const ZN_CRect& r) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc) || PenHidden(*port)) return;
  // Uses whatever pen and brush the context holds, not the port's pattern.
  Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void FillRect(const ZN_CRect& r, int16_t pattern) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc) || PenHidden(*port)) return;
  const bool bitmap = pattern >= kFirstBitmapPattern && pattern <= kLastBitmapPattern;
  // On screen, non-bitmap patterns go straight through FillRect. A pattern PatternBrush doesn't
  // know draws nothing here.
  if (!bitmap && !IsPrinting() && !IsRecordingPicture()) {
    if (HBRUSH brush = PatternBrush(pattern)) {
      const RECT rect = ToRECT(r);
      platform::FillRect(dc, &rect, brush);
    }
    return;
  }
  // Rectangle leaves out the right and bottom edges, as FillRect does.
  PatternFill(pattern, false, [&] { Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1); });
}

void FillOval(const ZN_CRect& r, int16_t pattern) {
  HDC dc = GetCurrentDC();
  if (GrafPtr port = GetPort(); !port || PenHidden(*port)) return;
  PatternFill(pattern, false, [&] { Ellipse(dc, r.left, r.top, r.right, r.bottom); });
}

void FillFramedOval(const ZN_CRect& r, int16_t pattern) {
  HDC dc = GetCurrentDC();
  if (GrafPtr port = GetPort(); !port || PenHidden(*port)) return;
  // The pen is kept, so the oval also gets the port's outline.
  PatternFill(pattern, true, [&] { Ellipse(dc, r.left, r.top, r.right, r.bottom); });
}

void FillPoly(PolyHandle poly, int16_t pattern) {
  const std::vector<POINT> points = PointsOf(poly);
  HDC dc = GetCurrentDC();
  if (GrafPtr port = GetPort(); !port || PenHidden(*port) || points.empty()) return;
  PatternFill(pattern, false, [&] { Polygon(dc, points.data(), static_cast<int>(points.size())); });
}

void PaintPoly(PolyHandle poly, int16_t pattern) {
  const std::vector<POINT> points = PointsOf(poly);
  HDC dc = GetCurrentDC();
  if (GrafPtr port = GetPort(); !port || PenHidden(*port) || points.empty()) return;
  // Unlike FillPoly, this keeps the pen, so the outline is drawn.
  PatternFill(pattern, true, [&] { Polygon(dc, points.data(), static_cast<int>(points.size())); });
}

void FillRoundRect(const ZN_CRect& r, int16_t cornerWidth, int16_t cornerHeight) {
  BackColourFill([&](HDC dc, HBRUSH brush) {
    // The region is made and deleted on each call.
    HRGN region = CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, cornerWidth, cornerHeight);
    FillRgn(dc, region, brush);
    DeleteObject(Obj(region));
  });
}

void EraseRect(const ZN_CRect& r) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  // Pure white and pure black backgrounds use raster operations that need no brush.
  if (port->fBkColor == RGB(255, 255, 255)) {
    PatBlt(dc, r.left, r.top, width, height, WHITENESS);
  } else if (port->fBkColor == RGB(0, 0, 0)) {
    PatBlt(dc, r.left, r.top, width, height, BLACKNESS);
  } else if (IsPrinting()) {
    // When printing, a temporary solid brush in the back colour is used and then deleted.
    HBRUSH solid = CreateSolidBrush(port->fBkColor);
    const RECT rect = ToRECT(r);
    platform::FillRect(dc, &rect, solid);
    DeleteObject(Obj(solid));
  } else {
    BackColourFill([&](HDC target, HBRUSH brush) {
      const RECT rect = ToRECT(r);
      platform::FillRect(target, &rect, brush);
    });
  }
}

void InvertRect(const ZN_CRect& r) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  // A recording context gets a DSTINVERT pattern blit instead of InvertRect.
  if (IsRecordingPicture()) {
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    return;
  }
  const RECT rect = ToRECT(r);
  platform::InvertRect(dc, &rect);
}

namespace {
void InvertRegion(HRGN region) {
  if (HDC dc = GetCurrentDC(); dc && GetPort()) InvertRgn(dc, region);
  // The region is deleted even when nothing was drawn.
  DeleteObject(Obj(region));
}
}  // namespace

void InvertOval(const ZN_CRect& r) { InvertRegion(CreateEllipticRgn(r.left, r.top, r.right, r.bottom)); }

void InvertRoundRect(const ZN_CRect& r, int16_t cornerWidth, int16_t cornerHeight) {
  InvertRegion(CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, cornerWidth, cornerHeight));
}

void Draw3DFrame(const ZN_CRect& r) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc)) return;
  auto edge = [&](COLORREF colour, POINT a, POINT b, POINT c) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    WithObjects(dc, Obj(pen), nullptr, [&] {
      MoveToEx(dc, a.x, a.y, nullptr);
      platform::LineTo(dc, b.x, b.y);
      platform::LineTo(dc, c.x, c.y);
    });
    DeleteObject(Obj(pen));
  };
  const int right = r.right - 1, bottom = r.bottom - 1;
  edge(GetSysColor(COLOR_BTNHIGHLIGHT), {r.left, bottom}, {r.left, r.top}, {right, r.top});
  // The shadow runs to r.left - 1 because LineTo leaves out its end point. For left 0 the line
  // ends at -1 and so paints pixel 0, the bottom-left corner.
  edge(GetSysColor(COLOR_BTNSHADOW), {right, r.top}, {right, bottom}, {r.left - 1, bottom});
}

HBRUSH PatternBrush(int16_t pattern) {
  switch (pattern) {
    // Stock brushes answer first, then bitmap patterns, then system-colour patterns; any other
    // number gives nullptr.
    case kBlackPattern: return reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    case kGrayPattern: return reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    case kDarkGrayPattern: return reinterpret_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    case kLightGrayPattern: return reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case kWhitePattern: return reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    default: break;
  }
  if (pattern >= kFirstBitmapPattern && pattern <= kLastBitmapPattern)
    return gPatternBrushes[static_cast<size_t>(pattern - kFirstBitmapPattern)];
  if (pattern >= kFirstSystemColourPattern && pattern <= kLastSystemColourPattern)
    return SystemColourBrushHandle(pattern - kFirstSystemColourPattern);
  return nullptr;
}

void LoadPatternBrushes() {
  // Freeing first lets a repeated load replace the objects without keeping the old ones.
  FreePatternBrushes();
  for (int i = 0; i < kPatternBitmapCount; ++i) {
    HBITMAP bitmap = LoadBitmap(GetResourceLibrary1(), MAKEINTRESOURCE(static_cast<unsigned>(kFirstPatternBitmap + i)));
    gPatternBitmaps[static_cast<size_t>(i)] = bitmap;
    // A bitmap that fails to load leaves a null brush, which PatternBrush then returns.
    gPatternBrushes[static_cast<size_t>(i)] = bitmap ? CreatePatternBrush(bitmap) : nullptr;
  }
}

void FreePatternBrushes() {
  for (HBRUSH& b : gPatternBrushes) {
    if (b) DeleteObject(Obj(b));
    b = nullptr;
  }
  for (HBITMAP& b : gPatternBitmaps) {
    if (b) DeleteObject(Obj(b));
    b = nullptr;
  }
}

void RGBForeColor(const RGBColor& c) {
  GrafPtr port = GetPort();
  if (!port) return;
  port->fFgColor = RGBColorToDevice(c);
  // The pen carries the fore colour, so it is recreated.
  if (HDC dc = GetCurrentDC()) RecreatePen(*port, dc);
}

void RGBBackColor(const RGBColor& c) {
  GrafPtr port = GetPort();
  if (!port) return;
  port->fBkColor = RGBColorToDevice(c);
  if (HDC dc = GetCurrentDC()) SetBkColor(dc, port->fBkColor);
}

void GetForeColor(RGBColor& c) {
  if (GrafPtr port = GetPort()) c = DeviceToRGBColor(port->fFgColor);
}

void GetBackColor(RGBColor& c) {
  if (GrafPtr port = GetPort()) c = DeviceToRGBColor(port->fBkColor);
}

namespace {

// The dialog shows true colours: a channel's 16 bits scale to 8 and back.
COLORREF DialogColour(const RGBColor& c) {
  // 16-bit channels scale down with truncation and back up by 257: 32768 gives 127, which returns
  // as 32639.
  auto byte = [](uint16_t channel) { return static_cast<BYTE>(channel * 255 / 65535); };
  return RGB(byte(c.red), byte(c.blue), byte(c.green));  // the stored placement: red, blue, green
}

RGBColor FromDialogColour(COLORREF c) {
  auto channel = [](BYTE byte) { return static_cast<uint16_t>(byte * 65535 / 255); };
  return {channel(GetRValue(c)), channel(GetBValue(c)), channel(GetGValue(c))};
}

}  // namespace

bool GetColor(const RGBColor& start, RGBColor& out) {
  const COLORREF initial = DialogColour(start);
  std::array<COLORREF, 16> custom;
  custom.fill(initial);
  CHOOSECOLOR choice;
  choice.hwndOwner = GetActiveWindow();
  choice.rgbResult = initial;
  choice.lpCustColors = custom.data();
  choice.Flags = CC_RGBINIT | CC_FULLOPEN;
  // On cancel, out is left unchanged and false is returned.
  if (!ChooseColor(&choice)) return false;
  out = FromDialogColour(choice.rgbResult);
  return true;
}

void DrawString(const Str255& text) {
  if (GrafPtr port = GetPort()) DrawText(text, TRANSPARENT, port->fFgColor);
}

void DrawStringOpaque(const Str255& text) {
  if (GrafPtr port = GetPort()) DrawText(text, OPAQUE, port->fFgColor);
}

void DrawStringDimmed(const Str255& text, bool dimmed) {
  if (!dimmed) {
    DrawString(text);
    return;
  }
  // A dimmed string ignores the fore colour and draws in mid grey.
  DrawText(text, TRANSPARENT, RGB(0x7F, 0x7F, 0x7F));
}

int16_t StringWidth(const Str255& text) {
  HDC dc = GetCurrentDC();
  // Without a current context, the screen context is borrowed for measuring and then released.
  HDC screen = dc ? nullptr : GetDC(nullptr);
  SIZE size;
  GetTextExtentPoint32(dc ? dc : screen, text.Text(), text.Length(), &size);
  if (screen) ReleaseDC(nullptr, screen);
  return static_cast<int16_t>(size.cx);
}

void BlitBitmap(HBITMAP bitmap, HDC hdc, const ZN_CRect& destination, bool stretch, DWORD rop,
                const ZN_CRect& source) {
  if (!bitmap || !hdc) return;
  // One memory context, made once, is shared by every call. The bitmap is selected into it and
  // swapped back out before returning.
  static HDC shared = [] {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    return dc;
  }();
  HBITMAP old = SelectObject(shared, bitmap);
  // A white background colour makes a monochrome bitmap's set bits come out white in a colour
  // target.
  const COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
  const int w = destination.right - destination.left, h = destination.bottom - destination.top;
  // Recording always stretches, even at the same size.
  if (stretch || IsRecordingPicture())
    StretchBlt(hdc, destination.left, destination.top, w, h, shared, source.left, source.top,
               source.right - source.left, source.bottom - source.top, rop);
  else
    BitBlt(hdc, destination.left, destination.top, w, h, shared, source.left, source.top, rop);
  SetBkColor(hdc, back);
  SelectObject(shared, old);
}

void LoadDrawingIcons() {
  FreeDrawingIcons();
  // An icon that fails to load stays null, and GetIconByName then answers null for its name.
  for (size_t i = 0; i < gIcons.size(); ++i) gIcons[i] = LoadIcon(GetResourceLibrary2(), kDrawingIconNames[i]);
}

void FreeDrawingIcons() {
  for (HICON& icon : gIcons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
}

HICON GetIconByName(const char* name) {
  if (!name) return nullptr;
  for (size_t i = 0; i < gIcons.size(); ++i)
    if (std::strcmp(kDrawingIconNames[i], name) == 0) return gIcons[i];
  return nullptr;
}

void PlotIconAt(HICON icon, int16_t h, int16_t v) {
  GrafPtr port;
  HDC dc;
  if (!Drawing(port, dc) || !icon) return;
  if (!IsPrinting() && !IsRecordingPicture()) {
    // The icons are 32 by 32, so the 16-pixel offset centres each one on (h, v).
    DrawIcon(dc, h - 16, v - 16, icon);
    return;
  }
  // Printers and metafiles take no icons: the icon goes as a mask and an image.
  constexpr int kIconSize = 32;
  HBITMAP mask = nullptr, image = nullptr;
  // The icon is drawn into a memory context to build the mask and the image, and both bitmaps are
  // deleted after drawing.
  MakeMaskAndImage(kIconSize, kIconSize, [icon](HDC memory) { DrawIcon(memory, 0, 0, icon); }, mask, image);
  const ZN_CRect at{static_cast<int16_t>(v - 16), static_cast<int16_t>(h - 16), static_cast<int16_t>(v + 16),
                    static_cast<int16_t>(h + 16)};
  DrawMasked(dc, at, mask, image);
  DeleteObject(mask);
  DeleteObject(image);
}
