// Pictures: drawings recorded as metafiles through the drawing ports, and
// metafiles from outside (clipboard, import), drawn scaled into a rectangle.
#pragma once

#include <cstdint>
#include <functional>

#include "ZN_CRect.h"
#include "platform/gdi.h"
#include "platform/metafile.h"

class TPictureRecord {
public:
  TPictureRecord() = default;
  // A metafile from outside; the record keeps its own copy. A negative extent
  // fits the frame into 320 x 240 with the extents' proportions; positive
  // extents are hundredths of a millimetre.
  TPictureRecord(int32_t mapMode, int32_t xExtent, int32_t yExtent, platform::HMETAFILE metafile);
  TPictureRecord(const TPictureRecord&) = delete;
  TPictureRecord& operator=(const TPictureRecord&) = delete;
  ~TPictureRecord();

  ZN_CRect fFrame{0, 0, 0, 0};
  int16_t fBitmapId = 0;  // drawn when there is no metafile
  int32_t fMapMode = platform::MM_TEXT;
  int32_t fXExtent = 0, fYExtent = 0;
  platform::HMETAFILE fMetafile = nullptr;
  int32_t fCachedWidth = -1, fCachedHeight = -1;
  platform::HBITMAP fMask = nullptr, fImage = nullptr;

  void FreeCache();
};

using PicHandle = TPictureRecord*;

// Starts recording the drawing of the current port into a new picture (an open
// recording is abandoned first); the caller owns the answer.
PicHandle OpenPicture(const ZN_CRect& frame);
void ClosePicture();
// Ends an open recording without keeping its metafile.
void AbandonPicture();
// The reference context that mirrors selections while a picture is recorded.
platform::HDC GetReferenceDC();
// Draws the picture into `rect` of the current context; on screen the picture's
// blank parts leave what is there. A bitmap picture's bitmap comes from the
// class library's resource module with the flag, else from the resource
// libraries in their order, stretched from 16 x 16.
void DrawPicture(PicHandle picture, const ZN_CRect& rect, bool fromClassLibrary = false);
// The shared picture of a bitmap (no metafile), or null when no resource
// library has the bitmap; it lives as long as the program.
PicHandle LoadPictureBitmap(int16_t bitmapId);
// Frees a picture; the shared bitmap pictures stay.
void KillPicture(PicHandle picture);

// Transparent drawing: `draw` into a mask (black where it draws, white
// elsewhere) and an image (the drawing on black) of the given size, which
// DrawMasked combines into the target with SRCAND and SRCINVERT.
void MakeMaskAndImage(int width, int height, const std::function<void(platform::HDC)>& draw,
                      platform::HBITMAP& mask, platform::HBITMAP& image);
void DrawMasked(platform::HDC target, const ZN_CRect& rect, platform::HBITMAP mask, platform::HBITMAP image);
