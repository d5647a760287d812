/*
 * Records drawing into metafiles and draws pictures back, either as metafiles or as 16 x 16 bitmap
 * resources. OpenPicture puts a new metafile context in place of the port's context and keeps the
 * replaced context and window in one static Recording. ClosePicture or AbandonPicture gives them
 * back through EndRecording, and a record destroyed while it is being recorded abandons the
 * recording. On screen, DrawPicture plays the metafile once into a cached mask and image of the
 * target size and combines them so blank parts stay transparent; on a printer it plays the
 * metafile directly. Bitmap pictures are shared per id in a static map that KillPicture leaves
 * alone.
 */
#include "TPictureRecord.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "GetResource.h"
#include "GrafPort.h"
#include "platform/module.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

// State of the one recording in progress; every field is null while none is open, which
// EndRecording restores by resetting it.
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
  // PortSelectObject answers the object it replaced, so each DeleteObject frees the previously
  // selected pen or brush, and the stock objects stay selected.
  DeleteObject(PortSelectObject(dc, GetStockObject(NULL_PEN)));
  DeleteObject(PortSelectObject(dc, GetStockObject(NULL_BRUSH)));
}

// Ends the recording and gives back the context it replaced (so that the one
// SetPort obtained is still released by it); answers the metafile.
HMETAFILE EndRecording() {
  Recording& r = R();
  SelectNullObjects();
  // The current context is still the metafile context set by OpenPicture, so closing it answers
  // the recorded metafile.
  HMETAFILE metafile = CloseMetaFile(GetCurrentDC());
  DeleteDC(r.reference);
  SetCurrentDC(r.savedDC);
  SetCurrentWindow(r.savedWindow);
  // With the flag and context cleared, IsRecordingPicture is false afterwards, so a second
  // ClosePicture or AbandonPicture does nothing.
  SetRecordingPicture(false);
  SetRecordingContext(nullptr, nullptr);
  r = Recording{};
  return metafile;
}

// The frame of an outside metafile: its extents fitted into 320 x 240.
ZN_CRect FittedFrame(int32_t xExtent, int32_t yExtent) {
  // Example: extents -640 x -480 give scale max(2, 2) = 2 and a frame 240 high, 320 wide; extents
  // -160 x -480 give scale 2 and a frame 240 high, 80 wide.
  const double w = std::abs(static_cast<double>(xExtent)), h = std::abs(static_cast<double>(yExtent));
  const double scale = std::max(w / 320, h / 240);
  // Both extents zero give scale 0, and the frame is then the whole 240 x 320 box instead of a
  // division by zero.
  if (scale <= 0) return ZN_CRect{0, 0, 240, 320};
  return ZN_CRect{0, 0, static_cast<int16_t>(h / scale), static_cast<int16_t>(w / scale)};
}

// Hundredths of a millimetre to screen pixels; 0 when the screen answers no resolution.
int32_t HimetricToPixels(int32_t extent, int logPixels) {
  // 2540 hundredths of a millimetre make an inch, so extent times dots per inch over 2540 is
  // pixels; 2540 at 96 dpi gives 96. The 64-bit product keeps large extents from overflowing.
  return static_cast<int32_t>(static_cast<int64_t>(extent) * logPixels / 2540);
}

ZN_CRect OutsideFrame(int32_t xExtent, int32_t yExtent) {
  // Only positive extents are physical sizes; a zero or negative extent, or a pixel size that does
  // not fit int16_t, falls back to the fitted frame.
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

// Only these modes take window and viewport extents; for other modes the mapping functions below
// leave the context's mapping as it is.
bool ScalingMode(int32_t mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// The picture's mapping into a bitmap of the rectangle's size.
void MapIntoBitmap(HDC dc, const TPictureRecord& p, int width, int height) {
  // MM_TEXT pictures play at their recorded pixel coordinates, with no scaling to the bitmap's
  // size.
  if (p.fMapMode == MM_TEXT) {
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, p.fFrame.left, p.fFrame.top, nullptr);  // the frame's corner is the bitmap's
    MoveToEx(dc, p.fFrame.left, p.fFrame.top, nullptr);
  } else if (ScalingMode(p.fMapMode) && p.fXExtent != 0) {
    // The picture's extents become the window extent and the bitmap's size the viewport extent, so
    // the whole picture stretches to fill the bitmap; a zero x extent skips this.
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
  // Setting both extents to 1 answers the context's previous extents, whose x parts become
  // multipliers that keep the printer context's own scale.
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  POINT viewportOrg, windowOrg;
  SetWindowExtEx(dc, 1, 1, &windowExt);
  SetViewportExtEx(dc, 1, 1, &viewportExt);
  GetViewportOrgEx(dc, &viewportOrg);
  GetWindowOrgEx(dc, &windowOrg);
  // Example: a previous window extent of 1 and a viewport extent of 6 give the picture's extents
  // as the window and six times the rectangle's size as the viewport.
  const int wx = windowExt.cx, vx = viewportExt.cx;
  SetWindowOrgEx(dc, 0, 0, nullptr);
  MoveToEx(dc, 0, 0, nullptr);
  SetMapMode(dc, p.fMapMode);
  SetWindowExtEx(dc, wx * p.fXExtent, wx * p.fYExtent, nullptr);
  SetViewportExtEx(dc, vx * (rect.right - rect.left), vx * (rect.bottom - rect.top), nullptr);
  // The rectangle's corner is shifted by the viewport origin minus the window origin, so the
  // picture lands where rect is in the context's logical coordinates.
  SetViewportOrgEx(dc, vx * (rect.left + viewportOrg.x - windowOrg.x), vx * (rect.top + viewportOrg.y - windowOrg.y),
                   nullptr);
}

// The picture's mask and image of the rectangle's size, kept until the size changes.
void CacheBitmaps(TPictureRecord& p, int width, int height) {
  // The cache is reused only when the size matches and a mask exists; FreeCache sets the sizes to
  // -1, so a freed cache never matches.
  if (p.fCachedWidth == width && p.fCachedHeight == height && p.fMask) return;
  p.FreeCache();
  // The callback runs twice, onto white and onto black, and MakeMaskAndImage derives the mask and
  // the image from the two results.
  MakeMaskAndImage(width, height, [&p, width, height](HDC dc) {
    MapIntoBitmap(dc, p, width, height);
    PlayMetaFile(dc, p.fMetafile);
  }, p.fMask, p.fImage);
  p.fCachedWidth = width;
  p.fCachedHeight = height;
}

// A picture's bitmap: from the class library's resource module when asked,
// else from the resource libraries in their order, then the program.
HBITMAP LoadPictureBitmapResource(int16_t id, bool fromClassLibrary) {
  // The id goes through uint16_t, so a negative id becomes a 16-bit integer resource name; -1
  // becomes 65535.
  LPCSTR name = MAKEINTRESOURCE(static_cast<unsigned>(static_cast<uint16_t>(id)));
  if (fromClassLibrary) return LoadBitmap(AfxGetResourceHandle(), name);
  for (HMODULE library : {GetResourceLibrary1(), GetResourceLibrary2(), GetResourceLibrary3()})
    if (HBITMAP bitmap = library ? LoadBitmap(library, name) : nullptr) return bitmap;
  return LoadBitmap(nullptr, name);
}

void DrawBitmapPicture(const TPictureRecord& p, HDC dc, const ZN_CRect& rect, bool fromClassLibrary) {
  HBITMAP bitmap = LoadPictureBitmapResource(p.fBitmapId, fromClassLibrary);
  if (!bitmap) return;
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(source, bitmap);
  // The source is read as 16 x 16 and stretched to the rectangle.
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, 16, 16, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  // The bitmap is loaded and freed on every draw; nothing of it is cached.
  DeleteObject(bitmap);
}

// The shared records of bitmap pictures, by bitmap id.
std::map<int16_t, std::unique_ptr<TPictureRecord>>& BitmapPictures() {
  // The map owns these records, so they last until the program ends; KillPicture recognises them
  // by pointer and keeps them.
  static std::map<int16_t, std::unique_ptr<TPictureRecord>> pictures;
  return pictures;
}

}  // namespace

TPictureRecord::TPictureRecord(int32_t mapMode, int32_t xExtent, int32_t yExtent, HMETAFILE metafile)
    : fFrame(OutsideFrame(xExtent, yExtent)),
      fMapMode(mapMode),
      fXExtent(xExtent),
      fYExtent(yExtent),
      fMetafile(CopyMetaFile(metafile, nullptr)) {}

TPictureRecord::~TPictureRecord() {
  // A record that is still being recorded into abandons the recording first, so the static
  // Recording does not keep pointing at it.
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
  // Only one recording can be open at a time; the record of an abandoned recording keeps a null
  // metafile.
  AbandonPicture();
  Recording& r = R();
  auto* picture = new TPictureRecord;
  picture->fFrame = frame;
  picture->fXExtent = frame.right - frame.left;
  picture->fYExtent = frame.bottom - frame.top;
  // The port's context and window are saved here and given back by EndRecording.
  r.savedDC = GetCurrentDC();
  r.savedWindow = GetCurrentWindow();
  // The mapping mode is read from the port's context before it is replaced; with no current
  // context it is MM_TEXT.
  picture->fMapMode = r.savedDC ? GetMapMode(r.savedDC) : MM_TEXT;
  r.picture = picture;
  // From here on, drawing through the current context goes into the metafile.
  SetCurrentDC(CreateMetaFile(nullptr));
  r.reference = CreateCompatibleDC(nullptr);
  SetRecordingPicture(true);
  SetRecordingContext(r.reference, AbandonPicture);
  // The metafile context starts with the null pen and brush selected.
  SelectNullObjects();
  return picture;
}

void ClosePicture() {
  Recording& r = R();
  // Without an open recording, or with no record for it, nothing happens.
  if (!IsRecordingPicture() || !r.picture) return;
  PicHandle picture = r.picture;
  // EndRecording resets r.picture, so the record is held in a local first.
  picture->fMetafile = EndRecording();
}

void AbandonPicture() {
  if (IsRecordingPicture()) DeleteMetaFile(EndRecording());
}

HDC GetReferenceDC() { return IsRecordingPicture() ? R().reference : nullptr; }

void DrawPicture(PicHandle picture, const ZN_CRect& rect, bool fromClassLibrary) {
  HDC dc = GetCurrentDC();
  if (!picture || !dc) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // A record without a metafile draws its bitmap when it has an id, and draws nothing otherwise.
  if (!picture->fMetafile) {
    if (picture->fBitmapId) DrawBitmapPicture(*picture, dc, rect, fromClassLibrary);
    return;
  }
  // Printing plays the metafile straight into the printer context without the bitmap cache; SaveDC
  // and RestoreDC undo the mapping changes afterwards.
  if (IsPrinting()) {
    int saved = SaveDC(dc);
    MapIntoPrinter(dc, *picture, rect);
    PlayMetaFile(dc, picture->fMetafile);
    RestoreDC(dc, saved);
    return;
  }
  // Empty or inverted rectangles are skipped on screen before any bitmap is made.
  if (width <= 0 || height <= 0) return;
  CacheBitmaps(*picture, width, height);
  DrawMasked(dc, rect, picture->fMask, picture->fImage);
}

PicHandle LoadPictureBitmap(int16_t bitmapId) {
  auto& shared = BitmapPictures();
  if (auto found = shared.find(bitmapId); found != shared.end()) return found->second.get();
  // The bitmap is loaded only to check that it exists and is freed at once; drawing loads it again
  // each time.
  HBITMAP bitmap = LoadPictureBitmapResource(bitmapId, false);
  // A missing bitmap is not stored, so every later call for that id looks for it again.
  if (!bitmap) return nullptr;
  DeleteObject(bitmap);
  auto picture = std::make_unique<TPictureRecord>();
  picture->fBitmapId = bitmapId;
  picture->fFrame = ZN_CRect{0, 0, 16, 16};
  return (shared[bitmapId] = std::move(picture)).get();
}

void KillPicture(PicHandle picture) {
  if (!picture) return;
  auto& shared = BitmapPictures();
  // Pointers are compared, so a metafile record with id 0 is still freed unless it is the very
  // record stored under 0.
  if (auto found = shared.find(picture->fBitmapId); found != shared.end() && found->second.get() == picture) return;
  delete picture;
}

void MakeMaskAndImage(int width, int height, const std::function<void(HDC)>& draw, HBITMAP& mask, HBITMAP& image) {
  // Each call makes a screen-compatible bitmap, fills it with the given raster fill, runs draw on
  // it and answers the bitmap, no longer selected.
  auto drawnOn = [&](DWORD clear) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, clear);
    draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
  };
  mask = drawnOn(WHITENESS);
  image = drawnOn(BLACKNESS);
  // What the drawing covers is the same on white and black: XOR leaves it black, the rest white.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, mask);
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP oldSource = SelectObject(source, image);
  // The mask holds the XOR result; the image keeps the drawing on black.
  BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCINVERT);
  SelectObject(source, oldSource);
  DeleteDC(source);
  SelectObject(dc, old);
  DeleteDC(dc);
}

void DrawMasked(HDC target, const ZN_CRect& rect, HBITMAP mask, HBITMAP image) {
  // SRCAND with the mask blackens the covered area and keeps the rest; SRCINVERT with the image
  // then XORs the drawing into that black area and leaves the rest as it was, because XOR with
  // black changes nothing. Reversing the two would spoil both parts.
  for (auto [bitmap, rop] : {std::pair{mask, SRCAND}, std::pair{image, SRCINVERT}}) {
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(source, bitmap);
    BitBlt(target, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0, rop);
    SelectObject(source, old);
    DeleteDC(source);
  }
}
