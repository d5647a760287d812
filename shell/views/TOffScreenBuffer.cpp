/*
 * Makes and tears down one layer buffer. Create makes a memory context, then selects a compatible
 * bitmap, a new black pen, a white brush and the system font into it. The destructor undoes this
 * before deleting the context and the bitmap.
 */
#include "TOffScreenBuffer.h"

#include "ZNException.h"

TOffScreenBuffer::~TOffScreenBuffer() {
  if (!fDC) return;
  // SelectObject returns the object it replaces, so this deletes the pen and brush made in Create.
  platform::DeleteObject(SelectObject(fDC, platform::GetStockObject(platform::NULL_BRUSH)));
  platform::DeleteObject(SelectObject(fDC, platform::GetStockObject(platform::NULL_PEN)));
  SelectObject(fDC, platform::GetStockObject(platform::SYSTEM_FONT));
  SelectObject(fDC, fPreviousBitmap);
  DeleteDC(fDC);
  DeleteObject(fBitmap);
}

void TOffScreenBuffer::Create(platform::HDC reference, int16_t width, int16_t height) {
  fDrawing = false;
  fWidth = width;
  fHeight = height;
  fDC = CreateCompatibleDC(reference);
  if (!fDC) Failure(-108, 0);
  fBitmap = CreateCompatibleBitmap(reference, width, height);
  if (!fBitmap) Failure(-108, 0);
  fPreviousBitmap = SelectObject(fDC, fBitmap);
  SelectObject(fDC, platform::CreatePen(platform::PS_SOLID, 1, platform::RGB(0, 0, 0)));
  SelectObject(fDC, platform::CreateSolidBrush(platform::RGB(255, 255, 255)));
  SelectObject(fDC, platform::GetStockObject(platform::SYSTEM_FONT));
}

// The clip is removed only on the first call after EndDrawing, and only when a current context
// exists. The result is true in every case.
bool TOffScreenBuffer::BeginDrawing() {
  if (!fDrawing && GetCurrentDC()) {
    SelectClipRgn(GetCurrentDC(), nullptr);
    fDrawing = true;
  }
  return true;
}
