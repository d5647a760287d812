#include "TPortDCSaver.h"

#include "GrafPort.h"

using namespace platform;

bool TPortDCSaver::PortHoldsWindowDC() { return GetCurrentDC() && GetCurrentWindow() && !IsRecordingPicture(); }

TPortDCSaver::TPortDCSaver(bool release) {
  if (!release) return;
  HDC dc = GetCurrentDC();
  fWindow = GetCurrentWindow();
  fBrush = PortSelectObject(dc, GetStockObject(BLACK_BRUSH));
  fPen = PortSelectObject(dc, GetStockObject(BLACK_PEN));
  fFont = PortSelectObject(dc, GetStockObject(SYSTEM_FONT));
  ReleaseDC(fWindow, dc);
  SetCurrentDC(nullptr);
  fActive = 1;
}

// The saved objects belong to the port: they are selected back, never deleted.
TPortDCSaver::~TPortDCSaver() {
  if (!fActive || GetCurrentDC() || !fWindow || GetCurrentWindow() != fWindow) return;
  HDC dc = GetDC(fWindow);
  if (!dc) return;
  SetCurrentDC(dc);
  PortSelectObject(dc, fBrush);
  PortSelectObject(dc, fPen);
  PortSelectObject(dc, fFont);
}
