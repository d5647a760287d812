/*
 * Keeps the single current port, its device context and its window in one lazily built PortState
 * that every function here shares. SetPort is the switch: it ends any picture recording, releases
 * the focused view, releases the context it took for the last port, and takes and sets up a fresh
 * one from the new port's pen and colours. Clip calls store the region in the port and select it
 * into the context, shifted by the focused view's origin. Window ports form a singly linked list
 * that each port joins when built and leaves when destroyed.
 */
#include "GrafPort.h"

#include "QDRect.h"
#include "SystemMetrics.h"
#include "TObject.h"
#include "platform/cursor.h"
#include "platform/window.h"

using namespace platform;

namespace {

struct PortState {
  GrafPtr port = nullptr;
  HDC dc = nullptr;
  HWND window = nullptr;
  bool dcFromSetPort = false;  // the context must be released by SetPort
  int32_t dcKind = kWindowDC;
  bool printing = false;
  bool recording = false;
  HDC recordingReference = nullptr;
  void (*abandonRecording)() = nullptr;
  int focusCount = 0;
  TFocusedView* focusedView = nullptr;
  // Head of the window-port list, newest port first.
  TWindowPort* ports = nullptr;
};

PortState& S() {
  static PortState state;
  return state;
}

RECT ScreenRect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}

// Used to turn screen coordinates into port coordinates through the origin SetOrigin set.
POINT ViewportOrigin() {
  POINT origin;
  if (S().dc) GetViewportOrgEx(S().dc, &origin);
  return origin;
}

void ReleasePortDC() {
  PortState& s = S();
  // A context handed in by SetCurrentDC is never released here; the state then still names it.
  if (!s.dc || !s.dcFromSetPort) return;
  // SelectObject answers the brush and pen ObtainPortDC created, so they are deleted as the stock
  // objects replace them.
  DeleteObject(SelectObject(s.dc, GetStockObject(NULL_BRUSH)));
  DeleteObject(SelectObject(s.dc, GetStockObject(NULL_PEN)));
  ReleaseDC(s.window, s.dc);
  s.dc = nullptr;
  s.window = nullptr;
  s.dcFromSetPort = false;
}

void ObtainPortDC(GrafPort& port) {
  PortState& s = S();
  HWND hwnd = port.WindowHandle();
  // The window and context must be in the state before SetOrigin below, which does nothing without
  // both.
  s.window = hwnd;
  s.dc = GetDC(hwnd);
  s.dcFromSetPort = true;
  s.dcKind = kWindowDC;
  DeleteObject(SelectObject(s.dc, CreatePen(port.fPnPat, PointFromLong(port.fPnSize).h, port.fFgColor)));
  SetBkColor(s.dc, port.fBkColor);
  SetBkMode(s.dc, OPAQUE);
  SetROP2(s.dc, port.fPenMode);
  DeleteObject(SelectObject(s.dc, CreateSolidBrush(RGB(255, 255, 255))));
  const RECT r = ScreenRect(hwnd);
  // With the window origin at the window's screen corner and the viewport put there by
  // SetOrigin(0, 0), a point at the window's top-left corner in screen terms lands on the
  // context's top-left.
  SetWindowOrgEx(s.dc, r.left, r.top, nullptr);
  SetOrigin(0, 0);
}

// Selects the port's clip into the context, offset by the focused view's origin.
void SelectPortClip(GrafPort& port) {
  PortState& s = S();
  if (!s.dc) return;
  RgnHandle clip = port.GetClipRgnRecord();
  if (!clip) return;
  if (!s.focusedView) {
    PortSelectClipRgn(s.dc, clip->rgn);
    return;
  }
  const ZN_CPoint origin = s.focusedView->FocusOrigin();
  // Shifted only for the selection and shifted back, so the stored clip stays in the port's own
  // coordinates.
  platform::OffsetRgn(clip->rgn, origin.h, origin.v);
  PortSelectClipRgn(s.dc, clip->rgn);
  platform::OffsetRgn(clip->rgn, -origin.h, -origin.v);
}

}  // namespace

GrafPort::~GrafPort() {
  DisposeRgn(fVisRgn);
  DisposeRgn(fClipRgn);
  // Stops GetPort from answering a destroyed port.
  if (S().port == this) S().port = nullptr;
}

void GrafPort::GetPortRect(ZN_CRect& out) {
  HWND hwnd = WindowHandle();
  if (!hwnd) {
    out = ZN_CRect{0, 0, 0, 0};
    return;
  }
  const RECT r = ScreenRect(hwnd);
  const POINT origin = ViewportOrigin();
  // Example: a window at screen left 100 after SetOrigin(10, 0) has viewport x 110, so the rect's
  // left is 100 - 110 = -10. Without a window the cached fPortRect is left as it was.
  out = RectFromLTRB(r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y);
  fPortRect = out;
}

void GrafPort::ResetVisRgnToClient() {
  if (!fVisRgn) fVisRgn = NewRgn();
  RECT client;
  HWND hwnd = WindowHandle();
  if (hwnd) GetClientRect(hwnd, &client);
  // The visible region is the client area in client coordinates, its size cut to 16 bits.
  SetRectRgn(fVisRgn, 0, 0, static_cast<int16_t>(client.right), static_cast<int16_t>(client.bottom));
}

RgnHandle GrafPort::GetClipRgnRecord() {
  // Made on first use, so callers always get a region to copy into or select.
  if (!fClipRgn) fClipRgn = NewRgn();
  return fClipRgn;
}

TWindowPort::~TWindowPort() {
  DisposeRgn(fStrucRgn);
  DisposeRgn(fContRgn);
  DisposeRgn(fUpdateRgn);
  fWindow = nullptr;
  // Walking the links themselves lets the head and an inner port be unlinked alike.
  for (TWindowPort** link = &S().ports; *link; link = &(*link)->fNextPort)
    if (*link == this) {
      *link = fNextPort;
      break;
    }
}

void TWindowPort::AddPortToList(TWindowPort* port) {
  // Pushes at the head; both constructors call this.
  port->fNextPort = S().ports;
  S().ports = port;
}

RgnHandle TWindowPort::GetStrucRegion() {
  if (!fStrucRgn) fStrucRgn = NewRgn();
  // Refreshed from the window's screen rectangle on every call; without a window the last value
  // stays.
  if (HWND hwnd = WindowHandle()) {
    const RECT r = ScreenRect(hwnd);
    SetRectRgn(fStrucRgn, static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
               static_cast<int16_t>(r.bottom));
  }
  return fStrucRgn;
}

RgnHandle TWindowPort::GetUpdateRegion() {
  if (!fUpdateRgn) fUpdateRgn = NewRgn();
  if (HWND hwnd = WindowHandle(); hwnd && fUpdateRgn) {
    // FALSE asks for the pending update area without erasing the background.
    GetUpdateRgn(hwnd, fUpdateRgn->rgn, FALSE);
    UpdateRgnBox(fUpdateRgn);
  }
  return fUpdateRgn;
}

bool TWindowPort::IsWindowVisible() const {
  HWND hwnd = WindowHandle();
  return hwnd && platform::IsWindowVisible(hwnd);
}

TWindowPort* FirstPort() { return S().ports; }

void ForEachPort(PortFunction function, void* data) {
  for (TWindowPort* p = S().ports; p;) {
    // Taking the next link first lets the function destroy the port it is given.
    TWindowPort* next = p->GetNextPort();
    function(p, data);
    p = next;
  }
}

GrafPtr GetPort() { return S().port; }

GrafPtr SwapCurrentPort(GrafPtr port) {
  // Unlike SetPort, touches no context, focus or recording.
  GrafPtr previous = S().port;
  S().port = port;
  return previous;
}

GrafPtr QDGetPort(GrafPtr* out) {
  if (out) *out = S().port;
  return S().port;
}

void SetPort(GrafPtr port) {
  PortState& s = S();
  // The recording ends before anything else changes, since a recording never spans two ports.
  if (s.recording && s.abandonRecording) s.abandonRecording();
  if (s.focusedView) {
    TFocusedView* view = s.focusedView;
    // Cleared before ReleaseFocus so anything that call reaches sees no focused view.
    s.focusedView = nullptr;
    view->ReleaseFocus();
  }
  s.port = port;
  ReleasePortDC();
  // The context is taken again even when the same port is set twice; a port without a window is
  // left with no owned context.
  if (port && port->WindowHandle()) ObtainPortDC(*port);
}

void FocusPort(GrafPtr port) {
  ++S().focusCount;
  SetPort(port);
}

void UnfocusPort() {
  // Never goes below zero, and the current port is kept.
  if (S().focusCount > 0) --S().focusCount;
}

int FocusCount() { return S().focusCount; }
void SetFocusedView(TFocusedView* view) { S().focusedView = view; }
TFocusedView* GetFocusedView() { return S().focusedView; }

HDC GetCurrentDC() { return S().dc; }

HDC SetCurrentDC(HDC hdc) {
  HDC previous = S().dc;
  S().dc = hdc;
  // A context set this way belongs to the caller, so the next SetPort leaves it alone.
  S().dcFromSetPort = false;
  return previous;
}

bool PortOwnsCurrentDC() { return S().dc && S().dcFromSetPort; }

void AdoptPortDC(HDC hdc) {
  S().dc = hdc;
  S().dcFromSetPort = hdc != nullptr;
}

HWND GetCurrentWindow() { return S().window; }

HWND SetCurrentWindow(HWND hwnd) {
  HWND previous = S().window;
  S().window = hwnd;
  return previous;
}

int32_t GetCurrentDCKind() { return S().dcKind; }
void SetCurrentDCKind(int32_t kind) { S().dcKind = kind; }

void ReleaseCurrentDC() {
  PortState& s = S();
  if (s.dc && s.dcFromSetPort) {
    DeleteObject(SelectObject(s.dc, GetStockObject(BLACK_BRUSH)));
    DeleteObject(SelectObject(s.dc, GetStockObject(BLACK_PEN)));
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    ReleaseDC(s.window, s.dc);
  }
  s.dc = nullptr;
  s.window = nullptr;
  s.dcFromSetPort = false;
}

bool IsPrinting() { return S().printing; }
void SetPrinting(bool on) { S().printing = on; }
bool IsRecordingPicture() { return S().recording; }
void SetRecordingPicture(bool on) { S().recording = on; }
void SetRecordingContext(HDC reference, void (*abandon)()) {
  S().recordingReference = reference;
  S().abandonRecording = abandon;
}

void SetClip(RgnHandle region) {
  GrafPtr port = GetPort();
  if (!port || !region) return;
  // Copied, so the caller keeps its region.
  CopyRgn(region, port->GetClipRgnRecord());
  SelectPortClip(*port);
}

void ClipRect(const ZN_CRect& rect) {
  GrafPtr port = GetPort();
  if (!port) return;
  RectRgn(port->GetClipRgnRecord(), rect);
  SelectPortClip(*port);
}

void GetClip(RgnHandle out) {
  GrafPtr port = GetPort();
  if (!port || !out) return;
  CopyRgn(port->GetClipRgnRecord(), out);
  const POINT origin = ViewportOrigin();
  // Hands the clip back shifted by the negative viewport origin.
  OffsetRgn(out, static_cast<int16_t>(-origin.x), static_cast<int16_t>(-origin.y));
}

void ClipRectToPort(ZN_CRect& rect) {
  GrafPtr port = GetPort();
  if (!port) return;
  // The visible region is built from the client area the first time it is needed.
  if (!port->fVisRgn) port->ResetVisRgnToClient();
  RgnHandle piece = NewRgn();
  if (!piece) return;
  RectRgn(piece, rect);
  SectRgn(piece, port->fVisRgn, piece);
  // The rect becomes the bounding box of its part inside the visible region; empty when they do
  // not meet.
  rect = piece->rgnBBox;
  DisposeRgn(piece);
}

void GlobalToLocal(ZN_CPoint& point) {
  // Converts through the current window, not the current port's; with no window the point is left
  // unchanged.
  if (!S().window) return;
  POINT p{point.h, point.v};
  ScreenToClient(S().window, &p);
  point = PointFromPOINT(p);
}

void LocalToGlobal(ZN_CPoint& point) {
  if (!S().window) return;
  POINT p{point.h, point.v};
  ClientToScreen(S().window, &p);
  point = PointFromPOINT(p);
}

void SetOrigin(int16_t h, int16_t v) {
  PortState& s = S();
  if (!s.window || !s.dc) return;
  const RECT r = ScreenRect(s.window);
  // The origin is measured from the window's screen corner, not from the client area.
  SetViewportOrgEx(s.dc, r.left + h, r.top + v, nullptr);
}

void GetMouse(ZN_CPoint& point) {
  POINT p;
  GetCursorPos(&p);
  if (S().window) ScreenToClient(S().window, &p);
  point = PointFromPOINT(p);
}

HGDIOBJ PortSelectObject(HDC hdc, HGDIOBJ object) {
  // Only selections into the current context while recording go through the reference context.
  if (!S().recording || hdc != S().dc) return SelectObject(hdc, object);
  // A metafile context cannot answer what it replaces: the reference context mirrors it.
  HGDIOBJ replaced = SelectObject(S().recordingReference, object);
  const auto answer = reinterpret_cast<uintptr_t>(replaced);
  // Selecting a region answers a complexity code instead of an object; then only the reference
  // gets it and the code is returned.
  if (answer >= NULLREGION && answer <= COMPLEXREGION) return replaced;
  SelectObject(hdc, object);
  return replaced;
}

void PortSelectClipRgn(HDC hdc, HRGN region) {
  // The current context keeps its clip while recording or printing.
  if (hdc == S().dc && (S().recording || S().printing)) return;
  SelectClipRgn(hdc, region);
}

void SelectAndDeleteOld(HDC hdc, HGDIOBJ object) { DeleteObject(PortSelectObject(hdc, object)); }

int16_t MacFindWindow(int32_t packedScreenPoint, GrafPtr* port) {
  if (port) *port = nullptr;
  const ZN_CPoint at = PointFromLong(packedScreenPoint);
  POINT p{at.h, at.v};
  HWND under = WindowFromPoint(p);
  if (!under) return kInNoWindow;
  TWindowPort* found = nullptr;
  // IsChild holds for any descendant, so a point over a child control still finds the port whose
  // window contains it; the first port in the list that matches wins.
  for (TWindowPort* candidate = FirstPort(); candidate && !found; candidate = candidate->GetNextPort()) {
    HWND hwnd = candidate->WindowHandle();
    if (hwnd && (hwnd == under || IsChild(hwnd, under))) found = candidate;
  }
  if (!found) return kInNoWindow;
  if (port) *port = found;
  HWND hwnd = found->WindowHandle();
  ScreenToClient(hwnd, &p);
  RECT client;
  GetClientRect(hwnd, &client);
  // Example: a client point (-3, 10) is outside, so the answer is kInFrame.
  const bool inside = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
  return inside ? kInContent : kInFrame;
}

void ZoomPortWindow(GrafPtr port) {
  if (port && port->WindowHandle()) ShowWindow(port->WindowHandle(), SW_SHOWMAXIMIZED);
}

namespace {

constexpr int16_t kTWindowClassId = 336;

const TPortWindowHost* HostOf(GrafPtr port) {
  // Null when the port has no window or its window is no host.
  return port && port->WindowHandle() ? dynamic_cast<const TPortWindowHost*>(port->fWindow) : nullptr;
}

}  // namespace

void MacMoveWindow(GrafPtr port, int16_t h, int16_t v, bool repaint) {
  const TPortWindowHost* host = HostOf(port);
  // A move is made only while the host has move syncing on.
  if (!host || !host->MoveSyncEnabled()) return;
  RECT client;
  GetClientRect(port->WindowHandle(), &client);
  MoveWindow(port->WindowHandle(), h, v, client.right, client.bottom, repaint);
}

void MacSizeWindow(GrafPtr port, int16_t width, int16_t height, bool repaint) {
  const TPortWindowHost* host = HostOf(port);
  if (!host || !host->SizeSyncEnabled()) return;
  HWND hwnd = port->WindowHandle();
  const RECT r = ScreenRect(hwnd);
  POINT at{r.left, r.top};
  // A child keeps its place in its parent's client area; a top-level window its place on the screen.
  const bool child = GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD;
  if (HWND parent = GetParent(hwnd); parent && child) ScreenToClient(parent, &at);
  // Example: a hosted TWindow given width 200 with a 4-pixel frame gets 208.
  int w = width, h = height;
  if (IsMemberOfClass(host->HostedView(), kTWindowClassId)) {
    w += 2 * SystemMetrics::cxFrame;
    h += SystemMetrics::cyCaption + 2 * SystemMetrics::cyFrame;
  }
  MoveWindow(hwnd, at.x, at.y, w, h, repaint);
}
