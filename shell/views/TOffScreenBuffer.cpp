#include "TOffScreenBuffer.h"

#include "ZNException.h"

using namespace platform;

TOffScreenBuffer::~TOffScreenBuffer() {
  if (!fDC) return;
  DeleteObject(SelectObject(fDC, GetStockObject(NULL_BRUSH)));
  DeleteObject(SelectObject(fDC, GetStockObject(NULL_PEN)));
  SelectObject(fDC, GetStockObject(SYSTEM_FONT));
  SelectObject(fDC, fPreviousBitmap);
  DeleteDC(fDC);
  DeleteObject(fBitmap);
}

void TOffScreenBuffer::Create(HDC reference, int16_t width, int16_t height) {
  fDrawing = false;
  fWidth = width;
  fHeight = height;
  fDC = CreateCompatibleDC(reference);
  if (!fDC) Failure(-108, 0);
  fBitmap = CreateCompatibleBitmap(reference, width, height);
  if (!fBitmap) Failure(-108, 0);
  fPreviousBitmap = SelectObject(fDC, fBitmap);
  SelectObject(fDC, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  SelectObject(fDC, CreateSolidBrush(RGB(255, 255, 255)));
  SelectObject(fDC, GetStockObject(SYSTEM_FONT));
}

bool TOffScreenBuffer::BeginDrawing() {
  if (!fDrawing && GetCurrentDC()) {
    SelectClipRgn(GetCurrentDC(), nullptr);
    fDrawing = true;
  }
  return true;
}
