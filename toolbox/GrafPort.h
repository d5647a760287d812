// QuickDraw-style drawing ports over the platform's device contexts. A port
// keeps the drawing state of one window (pen, colours, text style, clip);
// exactly one port is current, and with it one device context and one window.
#pragma once

#include <cstdint>

#include "RegionRecord.h"
#include "ZN_CRect.h"
#include "platform/cwnd.h"
#include "platform/gdi.h"

#include "PolygonRecord.h"

// The view whose origin offsets the clip while it is focused (the window toolkit's views).
class TFocusedView {
public:
  virtual ~TFocusedView() = default;
  virtual void ReleaseFocus() = 0;
  virtual ZN_CPoint FocusOrigin() const = 0;
};

class TObject;

// A window that hosts a view (the window toolkit's host windows) keeps the
// port layer's moving and sizing in step with its own: while it copies a
// move or a resize of its own into its view, it clears the flag, and
// MacMoveWindow or MacSizeWindow then leaves the window alone. Port windows
// that are no host are neither moved nor sized by them.
class TPortWindowHost {
public:
  virtual ~TPortWindowHost() = default;
  virtual bool MoveSyncEnabled() const = 0;
  virtual bool SizeSyncEnabled() const = 0;
  virtual const TObject* HostedView() const = 0;
};

class GrafPort {
public:
  GrafPort() = default;
  explicit GrafPort(platform::CWnd* window) : fWindow(window) {}
  GrafPort(const GrafPort&) = delete;
  GrafPort& operator=(const GrafPort&) = delete;
  virtual ~GrafPort();

  void GetPortRect(ZN_CRect& out);
  void ResetVisRgnToClient();
  RgnHandle GetClipRgnRecord();
  platform::HWND WindowHandle() const { return fWindow ? fWindow->m_hWnd : nullptr; }

  int32_t fPenMode = platform::R2_COPYPEN;
  ZN_CRect fPortRect{0, 0, 0, 0};
  RgnHandle fVisRgn = nullptr;
  RgnHandle fClipRgn = nullptr;
  int32_t fPnLoc = 0;           // packed point
  int32_t fPnSize = SetPt(1, 1);  // packed point; h is the pen width
  int16_t fPnPat = platform::PS_SOLID;
  int16_t fPnVis = 0;
  int16_t fTxFont = 0;
  uint8_t fTxFace = 0;
  int16_t fTxSize = 9;
  platform::COLORREF fFgColor = 0;
  platform::COLORREF fBkColor = 0xFFFFFF;
  PolyHandle fPolygon = nullptr;  // the polygon being recorded
  platform::CWnd* fWindow = nullptr;
};

class TWindowPort : public GrafPort {
public:
  TWindowPort() { AddPortToList(this); }
  explicit TWindowPort(platform::CWnd* window) : GrafPort(window) { AddPortToList(this); }
  ~TWindowPort() override;

  TWindowPort* GetNextPort() const { return fNextPort; }
  RgnHandle GetStrucRegion();
  RgnHandle GetUpdateRegion();
  bool IsWindowVisible() const;

  static void AddPortToList(TWindowPort* port);

private:
  RgnHandle fStrucRgn = nullptr, fContRgn = nullptr, fUpdateRgn = nullptr;
  TWindowPort* fNextPort = nullptr;
  friend TWindowPort* FirstPort();
};

using GrafPtr = GrafPort*;

GrafPtr GetPort();
GrafPtr SwapCurrentPort(GrafPtr port);
GrafPtr QDGetPort(GrafPtr* out);
void SetPort(GrafPtr port);
void FocusPort(GrafPtr port);
void UnfocusPort();
int FocusCount();
void SetFocusedView(TFocusedView* view);
TFocusedView* GetFocusedView();

platform::HDC GetCurrentDC();
platform::HDC SetCurrentDC(platform::HDC hdc);
// Whether the current context is the one SetPort took for the port's window,
// which the next SetPort releases.
bool PortOwnsCurrentDC();
// Makes a context taken again for the port's window the port's own, so that
// the next SetPort releases it as it would the one it took.
void AdoptPortDC(platform::HDC hdc);
platform::HWND GetCurrentWindow();
platform::HWND SetCurrentWindow(platform::HWND hwnd);

// Kinds of the current device context: a layer buffer's (0 background, 1
// foreground) or a window's that SetPort took (2).
inline constexpr int32_t kBackgroundLayerDC = 0, kForegroundLayerDC = 1, kWindowDC = 2;
int32_t GetCurrentDCKind();
void SetCurrentDCKind(int32_t kind);
// Releases a window device context that SetPort took (with the stock black
// brush and pen and the system font selected back), then forgets the current
// context and window in every case.
void ReleaseCurrentDC();

bool IsPrinting();
void SetPrinting(bool on);
bool IsRecordingPicture();
void SetRecordingPicture(bool on);
// Given by the picture code as it starts recording: the context that mirrors
// the metafile's selections, and what SetPort calls to end the recording (a
// recording never spans two ports).
void SetRecordingContext(platform::HDC reference, void (*abandon)());

TWindowPort* FirstPort();
using PortFunction = void (*)(TWindowPort* port, void* data);
void ForEachPort(PortFunction function, void* data);

void SetClip(RgnHandle region);
void ClipRect(const ZN_CRect& rect);
void GetClip(RgnHandle out);
void ClipRectToPort(ZN_CRect& rect);

void GlobalToLocal(ZN_CPoint& point);
void LocalToGlobal(ZN_CPoint& point);
void SetOrigin(int16_t h, int16_t v);
void GetMouse(ZN_CPoint& point);

platform::HGDIOBJ PortSelectObject(platform::HDC hdc, platform::HGDIOBJ object);
void PortSelectClipRgn(platform::HDC hdc, platform::HRGN region);
void SelectAndDeleteOld(platform::HDC hdc, platform::HGDIOBJ object);

// Part codes of MacFindWindow.
inline constexpr int16_t kInNoWindow = 0, kInFrame = 1, kInContent = 3;
int16_t MacFindWindow(int32_t packedScreenPoint, GrafPtr* port);
void ZoomPortWindow(GrafPtr port);
// Moves the port's window to (h, v), keeping its client size.
void MacMoveWindow(GrafPtr port, int16_t h, int16_t v, bool repaint);
// Gives the port's window a new size at its position; a window hosting a
// TWindow grows by its frame and caption.
void MacSizeWindow(GrafPtr port, int16_t width, int16_t height, bool repaint);
