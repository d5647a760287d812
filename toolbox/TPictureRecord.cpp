#include "TPictureRecord.h"

#include <algorithm>
#include <cstdlib>

#include "GrafPort.h"
#include "platform/module.h"

using namespace platform;

namespace {

struct Recording {
  PicHandle picture = nullptr;
  HDC reference = nullptr;
  HDC savedDC = nullptr;
  HWND savedWindow = nullptr;
};

Recording& R() {
  static Recording recording;
  return recording;
}

// As when a port gives back its context: the pen and brush still selected
// (the port's own) are deleted.
void SelectNullObjects() {
  HDC dc = GetCurrentDC();
  DeleteObject(PortSelectObject(dc, GetStockObject(NULL_PEN)));
  DeleteObject(PortSelectObject(dc, GetStockObject(NULL_BRUSH)));
}

// Ends the recording and gives back the context it replaced (so that the one
// SetPort obtained is still released by it); answers the metafile.
HMETAFILE EndRecording() {
  Recording& r = R();
  SelectNullObjects();
  HMETAFILE metafile = CloseMetaFile(GetCurrentDC());
  DeleteDC(r.reference);
  SetCurrentDC(r.savedDC);
  SetCurrentWindow(r.savedWindow);
  SetRecordingPicture(false);
  SetRecordingContext(nullptr, nullptr);
  r = Recording{};
  return metafile;
}

// The frame of an outside metafile: its extents fitted into 320 x 240.
ZN_CRect FittedFrame(int32_t xExtent, int32_t yExtent) {
  const double w = std::abs(static_cast<double>(xExtent)), h = std::abs(static_cast<double>(yExtent));
  const double scale = std::max(w / 320, h / 240);
  if (scale <= 0) return ZN_CRect{0, 0, 240, 320};
  return ZN_CRect{0, 0, static_cast<int16_t>(h / scale), static_cast<int16_t>(w / scale)};
}

// Hundredths of a millimetre to screen pixels; 0 when the screen answers no resolution.
int32_t HimetricToPixels(int32_t extent, int logPixels) {
  return static_cast<int32_t>(static_cast<int64_t>(extent) * logPixels / 2540);
}

ZN_CRect OutsideFrame(int32_t xExtent, int32_t yExtent) {
  if (xExtent > 0 && yExtent > 0) {
    HDC screen = GetDC(nullptr);
    const int32_t w = HimetricToPixels(xExtent, GetDeviceCaps(screen, LOGPIXELSX));
    const int32_t h = HimetricToPixels(yExtent, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    if (w > 0 && h > 0 && w <= INT16_MAX && h <= INT16_MAX)
      return ZN_CRect{0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)};
  }
  return FittedFrame(xExtent, yExtent);
}

bool ScalingMode(int32_t mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// The picture's mapping into a bitmap of the rectangle's size.
void MapIntoBitmap(HDC dc, const TPictureRecord& p, int width, int height) {
  if (p.fMapMode == MM_TEXT) {
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, p.fFrame.left, p.fFrame.top, nullptr);  // the frame's corner is the bitmap's
    MoveToEx(dc, p.fFrame.left, p.fFrame.top, nullptr);
  } else if (ScalingMode(p.fMapMode) && p.fXExtent != 0) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    SetMapMode(dc, p.fMapMode);
    SetWindowExtEx(dc, p.fXExtent, p.fYExtent, nullptr);
    SetViewportExtEx(dc, width, height, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
}

// The picture's mapping into a printer context, keeping the context's own scaling.
void MapIntoPrinter(HDC dc, const TPictureRecord& p, const ZN_CRect& rect) {
  if (p.fMapMode == MM_TEXT) {
    SetMapMode(dc, MM_TEXT);
    MoveToEx(dc, rect.left, rect.top, nullptr);
    return;
  }
  if (!ScalingMode(p.fMapMode) || p.fXExtent == 0) return;
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  POINT viewportOrg, windowOrg;
  SetWindowExtEx(dc, 1, 1, &windowExt);
  SetViewportExtEx(dc, 1, 1, &viewportExt);
  GetViewportOrgEx(dc, &viewportOrg);
  GetWindowOrgEx(dc, &windowOrg);
  const int wx = windowExt.cx, vx = viewportExt.cx;
  SetWindowOrgEx(dc, 0, 0, nullptr);
  MoveToEx(dc, 0, 0, nullptr);
  SetMapMode(dc, p.fMapMode);
  SetWindowExtEx(dc, wx * p.fXExtent, wx * p.fYExtent, nullptr);
  SetViewportExtEx(dc, vx * (rect.right - rect.left), vx * (rect.bottom - rect.top), nullptr);
  SetViewportOrgEx(dc, vx * (rect.left + viewportOrg.x - windowOrg.x), vx * (rect.top + viewportOrg.y - windowOrg.y),
                   nullptr);
}

HBITMAP PlayIntoBitmap(const TPictureRecord& p, int width, int height, DWORD clear) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, width, height, clear);
  MapIntoBitmap(dc, p, width, height);
  PlayMetaFile(dc, p.fMetafile);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

void Blit(HDC target, const ZN_CRect& rect, HBITMAP bitmap, DWORD rop) {
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(source, bitmap);
  BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, rop);
  SelectObject(source, old);
  DeleteDC(source);
}

// The mask (black where the picture draws, white elsewhere) and the image (the
// picture on black) of the rectangle's size.
void CacheBitmaps(TPictureRecord& p, int width, int height) {
  if (p.fCachedWidth == width && p.fCachedHeight == height && p.fMask) return;
  p.FreeCache();
  p.fMask = PlayIntoBitmap(p, width, height, WHITENESS);
  p.fImage = PlayIntoBitmap(p, width, height, BLACKNESS);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, p.fMask);
  ZN_CRect whole{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  Blit(dc, whole, p.fImage, SRCINVERT);
  SelectObject(dc, old);
  DeleteDC(dc);
  p.fCachedWidth = width;
  p.fCachedHeight = height;
}

void DrawBitmapPicture(const TPictureRecord& p, HDC dc, const ZN_CRect& rect) {
  HBITMAP bitmap = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(static_cast<unsigned>(p.fBitmapId)));
  if (!bitmap) return;
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(source, bitmap);
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, 16, 16, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

}  // namespace

TPictureRecord::TPictureRecord(int32_t mapMode, int32_t xExtent, int32_t yExtent, HMETAFILE metafile)
    : fFrame(OutsideFrame(xExtent, yExtent)),
      fMapMode(mapMode),
      fXExtent(xExtent),
      fYExtent(yExtent),
      fMetafile(CopyMetaFile(metafile, nullptr)) {}

TPictureRecord::~TPictureRecord() {
  if (R().picture == this) AbandonPicture();
  FreeCache();
  DeleteMetaFile(fMetafile);
}

void TPictureRecord::FreeCache() {
  DeleteObject(fMask);
  DeleteObject(fImage);
  fMask = fImage = nullptr;
  fCachedWidth = fCachedHeight = -1;
}

PicHandle OpenPicture(const ZN_CRect& frame) {
  AbandonPicture();
  Recording& r = R();
  auto* picture = new TPictureRecord;
  picture->fFrame = frame;
  picture->fXExtent = frame.right - frame.left;
  picture->fYExtent = frame.bottom - frame.top;
  r.savedDC = GetCurrentDC();
  r.savedWindow = GetCurrentWindow();
  picture->fMapMode = r.savedDC ? GetMapMode(r.savedDC) : MM_TEXT;
  r.picture = picture;
  SetCurrentDC(CreateMetaFile(nullptr));
  r.reference = CreateCompatibleDC(nullptr);
  SetRecordingPicture(true);
  SetRecordingContext(r.reference, AbandonPicture);
  SelectNullObjects();
  return picture;
}

void ClosePicture() {
  Recording& r = R();
  if (!IsRecordingPicture() || !r.picture) return;
  PicHandle picture = r.picture;
  picture->fMetafile = EndRecording();
}

void AbandonPicture() {
  if (IsRecordingPicture()) DeleteMetaFile(EndRecording());
}

HDC GetReferenceDC() { return IsRecordingPicture() ? R().reference : nullptr; }

void DrawPicture(PicHandle picture, const ZN_CRect& rect, bool) {
  HDC dc = GetCurrentDC();
  if (!picture || !dc) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (!picture->fMetafile) {
    if (picture->fBitmapId) DrawBitmapPicture(*picture, dc, rect);
    return;
  }
  if (IsPrinting()) {
    int saved = SaveDC(dc);
    MapIntoPrinter(dc, *picture, rect);
    PlayMetaFile(dc, picture->fMetafile);
    RestoreDC(dc, saved);
    return;
  }
  if (width <= 0 || height <= 0) return;
  CacheBitmaps(*picture, width, height);
  Blit(dc, rect, picture->fMask, SRCAND);
  Blit(dc, rect, picture->fImage, SRCINVERT);
}
