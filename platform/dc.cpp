// Device contexts: creation, state, selection, coordinate mapping, clipping.
#include <QGuiApplication>
#include <QScreen>
#include <set>

#include "application.h"
#include "gdi_internal.h"
#include "printer.h"
#include "window_internal.h"

namespace platform {
namespace {

// Every context made by NewContext and not yet deleted. Live checks handles against it, so calls
// on a deleted or foreign handle fail early.
std::set<HDC>& LiveContexts() {
  static std::set<HDC> live;
  return live;
}

// One 1x1 bitmap shared by every memory context until another is selected. Marking it stock lets
// SelectObject accept it while other contexts hold it.
HBITMAP DefaultBitmap() {
  static HBITMAP bitmap = [] {
    HBITMAP b = CreateBitmap(1, 1, 1, 1, nullptr);
    b->stock = true;
    return b;
  }();
  return bitmap;
}

// A new state holds a black pen, a white brush, the system font and the default palette, each
// counted as a selection; DeleteDC and RestoreDC release those counts through ForStateObjects.
void SelectDefaults(DCState& s) {
  s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  s.palette = GetStockObject(DEFAULT_PALETTE);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(s.pen), static_cast<HGDIOBJ>(s.brush), static_cast<HGDIOBJ>(s.font), s.palette})
    internal::AddSelection(o);
}

// The selected bitmap belongs to the context, not the state, so saves and restores leave it alone.
void ForStateObjects(const DCState& s, void (*fn)(HGDIOBJ)) {
  fn(s.pen);
  fn(s.brush);
  fn(s.font);
  fn(s.palette);
}

// The handle is the object's own pointer. Memory contexts start on the shared default bitmap and
// count that selection.
HDC NewContext(DeviceContext::Kind kind, HWND window) {
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  auto* dc = new DeviceContext;
  dc->kind = kind;
  dc->window = window;
  SelectDefaults(dc->state);
  if (kind == DeviceContext::Kind::Memory) {
    dc->bitmap = DefaultBitmap();
    internal::AddSelection(dc->bitmap);
  }
  LiveContexts().insert(dc);
  return dc;
}

// A null handle is never live.
bool Live(HDC hdc) { return hdc && LiveContexts().count(hdc); }

// Only these two modes use the extents: SetExtent keeps new values only in them, and
// LogicalToDevice scales only in them.
bool ScalingMode(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Returns the previous value, which the Set functions hand back.
template <class T>
T Swap(T& slot, T value) {
  T old = slot;
  slot = value;
  return old;
}

QRect LogicalRect(HDC hdc, int left, int top, int right, int bottom);

}  // namespace

namespace internal {

// Window contexts draw into the window's backing image, or get null once the window is gone.
// Memory and printer contexts draw into their bitmap. Screen contexts share one 1x1 image, and
// metafile contexts get none.
QImage* Surface(HDC hdc) {
  if (!Live(hdc)) return nullptr;
  switch (hdc->kind) {
    case DeviceContext::Kind::Window:
      return IsWindow(hdc->window) ? &hdc->window->backing : nullptr;
    case DeviceContext::Kind::Memory:
    case DeviceContext::Kind::Printer:
      return &hdc->bitmap->image;
    case DeviceContext::Kind::Screen: {
      static QImage screen(1, 1, QImage::Format_RGB32);
      return &screen;
    }
    case DeviceContext::Kind::Metafile:
      return nullptr;
  }
  return nullptr;
}

// paintArea sits outside the state, so SaveDC and RestoreDC do not change it; GetClipBox limits
// the clip to it.
void SetClipRegion(HDC hdc, const QRegion& deviceArea) {
  if (Live(hdc)) hdc->paintArea = deviceArea;
}

}  // namespace internal

// Contexts.

HDC GetDC(HWND hwnd) {
  // A null window gives a screen context; a handle that is not a window gives null.
  if (!hwnd) return NewContext(DeviceContext::Kind::Screen, nullptr);
  return IsWindow(hwnd) ? NewContext(DeviceContext::Kind::Window, hwnd) : nullptr;
}

// Releases the selections of the current state, of each saved state and of the bitmap. The handle
// then leaves the live set, so later calls on it fail.
BOOL DeleteDC(HDC hdc) {
  if (!Live(hdc)) return FALSE;
  internal::DiscardRecorder(hdc);
  internal::DiscardPrintJob(hdc);
  ForStateObjects(hdc->state, internal::RemoveSelection);
  for (const DCState& s : hdc->saved) ForStateObjects(s, internal::RemoveSelection);
  internal::RemoveSelection(hdc->bitmap);
  LiveContexts().erase(hdc);
  delete hdc;
  return TRUE;
}

// Memory contexts give 0 here and must be freed with DeleteDC.
int ReleaseDC(HWND, HDC hdc) {
  if (!Live(hdc) || hdc->kind == DeviceContext::Kind::Memory) return 0;
  return DeleteDC(hdc);
}

// The argument is ignored: the result is always a memory context on the default bitmap.
HDC CreateCompatibleDC(HDC) { return NewContext(DeviceContext::Kind::Memory, nullptr); }

// The copy holds the same objects again, so each gets one more selection. The result is the new
// depth, 1 for the first save.
int SaveDC(HDC hdc) {
  if (!Live(hdc)) return 0;
  internal::Record(hdc, internal::meta::kSaveDC, {});
  hdc->saved.push_back(hdc->state);
  ForStateObjects(hdc->state, internal::AddSelection);
  return static_cast<int>(hdc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  if (!Live(hdc)) return FALSE;
  int count = static_cast<int>(hdc->saved.size());
  // Recorded relative to the latest save: a metafile may be played into a context that has saves of its own.
  internal::Record(hdc, internal::meta::kRestoreDC, {saved < 0 ? saved : saved - count - 1});
  // A negative value counts back from the latest save. With 3 saves, -1 gives level 3 and 2 gives
  // level 2, recorded as 2-3-1 = -2, which replays as level 2 at the same depth.
  int level = saved < 0 ? count + saved + 1 : saved;
  if (level < 1 || level > count) return FALSE;
  // The chosen save's own counts pass to the state, so only the old state and the deeper saves are
  // released. With 3 saves and level 2, saved[1] becomes the state, saved[2] is released, and one
  // save remains.
  ForStateObjects(hdc->state, internal::RemoveSelection);
  hdc->state = hdc->saved[static_cast<size_t>(level - 1)];
  for (size_t i = static_cast<size_t>(level); i < hdc->saved.size(); ++i)
    ForStateObjects(hdc->saved[i], internal::RemoveSelection);
  hdc->saved.resize(static_cast<size_t>(level - 1));
  return TRUE;
}

// Sizes come from the primary screen, or 1024x768 without one; a printer uses its bitmap's size
// and kPrinterPixelsPerInch. HORZSIZE is in millimetres, pixels * 25.4 / dpi: 1920 pixels at 96
// gives 1920*254/960 = 508.
int GetDeviceCaps(HDC hdc, int index) {
  QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
  bool mono = Live(hdc) && hdc->kind == DeviceContext::Kind::Memory && hdc->bitmap->monochrome;
  bool printer = Live(hdc) && hdc->kind == DeviceContext::Kind::Printer;
  if (printer) screen = hdc->bitmap->image.size();
  const int dpi = printer ? kPrinterPixelsPerInch : 96;
  switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : 1;
    case HORZRES: return screen.width();
    case VERTRES: return screen.height();
    case HORZSIZE: return screen.width() * 254 / (10 * dpi);
    case VERTSIZE: return screen.height() * 254 / (10 * dpi);
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

HWND WindowFromDC(HDC hdc) { return Live(hdc) ? hdc->window : nullptr; }

// A region becomes the clip, and its complexity code comes back cast to a handle. A metafile
// context that cannot record the object fails. A bitmap goes only into a memory context, and not
// one already selected elsewhere unless stock.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (!Live(hdc) || !object) return nullptr;
  if (object->kind == GdiObject::Kind::Region)
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
  if (hdc->kind == DeviceContext::Kind::Metafile && !internal::RecordSelection(hdc, object)) return nullptr;
  DCState& s = hdc->state;
  HGDIOBJ old = nullptr;
  switch (object->kind) {
    case GdiObject::Kind::Pen: old = Swap<HPEN>(s.pen, static_cast<HPEN>(object)); break;
    case GdiObject::Kind::Brush: old = Swap<HBRUSH>(s.brush, static_cast<HBRUSH>(object)); break;
    case GdiObject::Kind::Font: old = Swap<HFONT>(s.font, static_cast<HFONT>(object)); break;
    case GdiObject::Kind::Bitmap:
      if (hdc->kind != DeviceContext::Kind::Memory || (object->selections > 0 && !object->stock)) return nullptr;
      old = Swap<HBITMAP>(hdc->bitmap, static_cast<HBITMAP>(object));
      break;
    case GdiObject::Kind::Region: return nullptr;  // selected as the clip above
    case GdiObject::Kind::Palette: return SelectPalette(hdc, object, FALSE);
  }
  internal::AddSelection(object);
  // The old object comes back as null when a delete was waiting on this last selection, so the
  // caller is not handed an object whose deletion was waiting on it.
  bool goes = old && old->deletePending && old->selections == 1;
  internal::RemoveSelection(old);
  return goes ? nullptr : old;
}

HPEN SelectObject(HDC hdc, HPEN pen) { return static_cast<HPEN>(SelectObject(hdc, static_cast<HGDIOBJ>(pen))); }
HBRUSH SelectObject(HDC hdc, HBRUSH brush) {
  return static_cast<HBRUSH>(SelectObject(hdc, static_cast<HGDIOBJ>(brush)));
}
HFONT SelectObject(HDC hdc, HFONT font) { return static_cast<HFONT>(SelectObject(hdc, static_cast<HGDIOBJ>(font))); }
HBITMAP SelectObject(HDC hdc, HBITMAP bitmap) {
  return static_cast<HBITMAP>(SelectObject(hdc, static_cast<HGDIOBJ>(bitmap)));
}
// A null region gives ERROR here, while SelectClipRgn with null removes the clip.
int SelectObject(HDC hdc, HRGN region) { return region ? SelectClipRgn(hdc, region) : ERROR; }

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
  if (!Live(hdc)) return nullptr;
  switch (kind) {
    case OBJ_PEN: return hdc->state.pen;
    case OBJ_BRUSH: return hdc->state.brush;
    case OBJ_FONT: return hdc->state.font;
    case OBJ_BITMAP: return hdc->bitmap;
    case OBJ_PAL: return hdc->state.palette;
    default: return nullptr;
  }
}

// The last argument is ignored; the palette counts move as in SelectObject.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  if (!Live(hdc) || !palette || palette->kind != GdiObject::Kind::Palette) return nullptr;
  HPALETTE old = Swap(hdc->state.palette, palette);
  internal::AddSelection(palette);
  internal::RemoveSelection(old);
  return old;
}

UINT RealizePalette(HDC) { return 0; }

// State.

// `record` writes the call into a metafile context.
#define KN_STATE_ACCESSORS(Set, Get, Type, field, record)     \
  Type Set(HDC hdc, Type value) {                             \
    record;                                                   \
    return Live(hdc) ? Swap(hdc->state.field, value) : Type{}; \
  }                                                           \
  Type Get(HDC hdc) { return Live(hdc) ? hdc->state.field : Type{}; }

using namespace internal::meta;
// The record step runs before the live check. A dead handle gives a zero value from both setter
// and getter.
KN_STATE_ACCESSORS(SetROP2, GetROP2, int, rop2, internal::Record(hdc, kSetRop2, {value}))
KN_STATE_ACCESSORS(SetBkMode, GetBkMode, int, bkMode, internal::Record(hdc, kSetBkMode, {value}))
KN_STATE_ACCESSORS(SetBkColor, GetBkColor, COLORREF, bkColour, internal::RecordWithColour(hdc, kSetBkColor, value))
KN_STATE_ACCESSORS(SetTextColor, GetTextColor, COLORREF, textColour,
                   internal::RecordWithColour(hdc, kSetTextColor, value))
KN_STATE_ACCESSORS(SetTextAlign, GetTextAlign, UINT, textAlign,
                   internal::Record(hdc, kSetTextAlign, {static_cast<int>(value)}))
KN_STATE_ACCESSORS(SetMapMode, GetMapMode, int, mapMode, internal::Record(hdc, kSetMapMode, {value}))
#undef KN_STATE_ACCESSORS

int SetPolyFillMode(HDC hdc, int mode) {
  internal::Record(hdc, kSetPolyFillMode, {mode});
  return Live(hdc) ? Swap(hdc->state.polyFillMode, mode) : 0;
}

namespace {

// The pointer to member lets one helper set the viewport, window and brush origins.
BOOL SetPoint(HDC hdc, POINT DCState::*field, POINT value, POINT* old) {
  if (!Live(hdc)) return FALSE;
  POINT previous = Swap(hdc->state.*field, value);
  if (old) *old = previous;
  return TRUE;
}

BOOL SetExtent(HDC hdc, SIZE DCState::*field, SIZE value, SIZE* old) {
  // A zero extent is refused because LogicalToDevice divides by the window extent. Outside the
  // scaling modes the call succeeds and reports the old extent without changing it.
  if (!Live(hdc) || value.cx == 0 || value.cy == 0) return FALSE;
  if (old) *old = hdc->state.*field;
  if (ScalingMode(hdc->state.mapMode)) hdc->state.*field = value;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  // Recorded with y before x; the extents below do the same.
  internal::Record(hdc, kSetViewportOrg, {y, x});
  return SetPoint(hdc, &DCState::viewportOrigin, {x, y}, old);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  internal::Record(hdc, kSetWindowOrg, {y, x});
  return SetPoint(hdc, &DCState::windowOrigin, {x, y}, old);
}
// Brush origins are not recorded.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DCState::brushOrigin, {x, y}, old); }

// Goes through SetViewportOrgEx, so the new origin is recorded as an absolute value, and *old gets
// the origin from before the offset.
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old) {
  if (!Live(hdc)) return FALSE;
  POINT o = hdc->state.viewportOrigin;
  return SetViewportOrgEx(hdc, o.x + dx, o.y + dy, old);
}

BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
  if (!Live(hdc) || !origin) return FALSE;
  *origin = hdc->state.viewportOrigin;
  return TRUE;
}

BOOL GetWindowOrgEx(HDC hdc, POINT* origin) {
  if (!Live(hdc) || !origin) return FALSE;
  *origin = hdc->state.windowOrigin;
  return TRUE;
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
  internal::Record(hdc, kSetViewportExt, {y, x});
  return SetExtent(hdc, &DCState::viewportExtent, {x, y}, old);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
  internal::Record(hdc, kSetWindowExt, {y, x});
  return SetExtent(hdc, &DCState::windowExtent, {x, y}, old);
}

namespace internal {

// device = (logical - windowOrigin) * viewportExtent / windowExtent + viewportOrigin. With window
// origin 10, viewport origin 100 and extents 200 over 100 in a scaling mode, logical x 20 maps to
// (20-10)*2+100 = 120.
QTransform LogicalToDevice(const DCState& s) {
  QTransform t;
  t.translate(s.viewportOrigin.x, s.viewportOrigin.y);
  if (ScalingMode(s.mapMode))
    t.scale(static_cast<double>(s.viewportExtent.cx) / s.windowExtent.cx,
            static_cast<double>(s.viewportExtent.cy) / s.windowExtent.cy);
  t.translate(-s.windowOrigin.x, -s.windowOrigin.y);
  return t;
}

}  // namespace internal

namespace {

// Results are rounded to the nearest integer. A count of zero or less changes nothing and still
// gives TRUE.
BOOL MapPoints(HDC hdc, POINT* points, int count, bool inverse) {
  if (!Live(hdc) || !points) return FALSE;
  QTransform t = internal::LogicalToDevice(hdc->state);
  if (inverse) t = t.inverted();
  for (int i = 0; i < count; ++i) {
    QPointF p = t.map(QPointF(points[i].x, points[i].y));
    points[i] = {static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
  }
  return TRUE;
}

// The corners are sorted so a flipped mapping still gives a proper rectangle. The right and bottom
// edges are left out, since QRect is inclusive: logical (0,0)-(10,5) under identity gives a 10x5
// QRect from (0,0) to (9,4).
QRect LogicalRect(HDC hdc, int left, int top, int right, int bottom) {
  POINT corners[2] = {{left, top}, {right, bottom}};
  MapPoints(hdc, corners, 2, false);
  return QRect(QPoint(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y)),
               QPoint(std::max(corners[0].x, corners[1].x) - 1, std::max(corners[0].y, corners[1].y) - 1));
}

int ClipResult(HDC hdc) {
  return hdc->state.clip ? internal::RegionComplexity(*hdc->state.clip) : SIMPLEREGION;
}

// With no clip the whole surface counts; a context without a surface gives an empty region.
QRegion CurrentClipOrSurface(HDC hdc) {
  if (hdc->state.clip) return *hdc->state.clip;
  QImage* s = internal::Surface(hdc);
  return s ? QRegion(s->rect()) : QRegion();
}

}  // namespace

BOOL LPtoDP(HDC hdc, POINT* points, int count) { return MapPoints(hdc, points, count, false); }
BOOL DPtoLP(HDC hdc, POINT* points, int count) { return MapPoints(hdc, points, count, true); }

// Clipping.

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

// Region coordinates are taken as device units, without the logical mapping the rectangle
// functions below apply.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  if (!Live(hdc)) return ERROR;
  if (internal::IsRecording(hdc)) {
    // A metafile holds clip regions to copy only; a null one resets the clip.
    if (mode != RGN_COPY || !internal::RecordRegion(hdc, kSelectClipRegion, region)) return ERROR;
    return region ? internal::RegionComplexity(region->region) : SIMPLEREGION;
  }
  if (!region) {
    if (mode != RGN_COPY) return ERROR;
    hdc->state.clip.reset();
    return SIMPLEREGION;
  }
  const QRegion& r = region->region;
  // The combining modes start from the present clip, or from the whole surface when there is none.
  QRegion current = CurrentClipOrSurface(hdc);
  switch (mode) {
    case RGN_COPY: hdc->state.clip = r; break;
    case RGN_AND: hdc->state.clip = current & r; break;
    case RGN_OR: hdc->state.clip = current | r; break;
    case RGN_XOR: hdc->state.clip = current ^ r; break;
    case RGN_DIFF: hdc->state.clip = current - r; break;
    default: return ERROR;
  }
  return ClipResult(hdc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  // When Record reports the call written to a metafile, the clip of the state is left alone.
  if (internal::Record(hdc, kIntersectClipRect, {bottom, right, top, left})) return SIMPLEREGION;
  if (!Live(hdc)) return ERROR;
  hdc->state.clip = CurrentClipOrSurface(hdc) & QRegion(LogicalRect(hdc, left, top, right, bottom));
  return ClipResult(hdc);
}

// Not recorded into metafiles, unlike IntersectClipRect.
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  if (!Live(hdc)) return ERROR;
  hdc->state.clip = CurrentClipOrSurface(hdc) - QRegion(LogicalRect(hdc, left, top, right, bottom));
  return ClipResult(hdc);
}

// The offset is in device units. With no clip nothing moves, and the result is SIMPLEREGION.
int OffsetClipRgn(HDC hdc, int dx, int dy) {
  if (!Live(hdc)) return ERROR;
  if (hdc->state.clip) hdc->state.clip->translate(dx, dy);
  return ClipResult(hdc);
}

// The clip is limited to the paint area, and its bounds are mapped back to logical units, right
// and bottom exclusive. An empty area gives an all-zero rectangle; the result is the complexity of
// the combined area.
int GetClipBox(HDC hdc, RECT* rect) {
  if (!Live(hdc) || !rect) return ERROR;
  QRegion area = CurrentClipOrSurface(hdc);
  if (hdc->paintArea) area &= *hdc->paintArea;
  QRect box = area.boundingRect();
  POINT corners[2] = {{box.left(), box.top()}, {box.left() + box.width(), box.top() + box.height()}};
  DPtoLP(hdc, corners, 2);
  *rect = area.isEmpty() ? RECT{} : RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return internal::RegionComplexity(area);
}

// Gives 0 with the region unchanged when there is no clip, 1 after copying it, and -1 for a dead
// context or a null region.
int GetClipRgn(HDC hdc, HRGN region) {
  if (!Live(hdc) || !region) return -1;
  if (!hdc->state.clip) return 0;
  region->region = *hdc->state.clip;
  return 1;
}

}  // namespace platform
