#include "TPortDCSaver.h"

#include "GrafPort.h"

bool TPortDCSaver::PortHoldsWindowDC() { return GetCurrentDC() && GetCurrentWindow() && !IsRecordingPicture(); }

TPortDCSaver::TPortDCSaver(bool release) {
  if (!release) return;
  platform::HDC dc = GetCurrentDC();
  fWindow = GetCurrentWindow();
  fBrush = PortSelectObject(dc, platform::GetStockObject(platform::BLACK_BRUSH));
  fPen = PortSelectObject(dc, platform::GetStockObject(platform::BLACK_PEN));
  fFont = PortSelectObject(dc, platform::GetStockObject(platform::SYSTEM_FONT));
  ReleaseDC(fWindow, dc);
  SetCurrentDC(nullptr);
  fActive = 1;
}

// The saved objects belong to the port: they are selected back, never deleted.
TPortDCSaver::~TPortDCSaver() {
  if (!fActive || GetCurrentDC() || !fWindow || GetCurrentWindow() != fWindow) return;
  platform::HDC dc = GetDC(fWindow);
  if (!dc) return;
  SetCurrentDC(dc);
  PortSelectObject(dc, fBrush);
  PortSelectObject(dc, fPen);
  PortSelectObject(dc, fFont);
}
