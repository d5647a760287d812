#pragma once
// What the controls the layer draws share: each keeps its own font
// (WM_SETFONT), asks its parent for the background brush and colours
// (WM_CTLCOLOR*) and draws raised or sunken edges. Only the layer's sources
// include this header.
#include <map>

#include "gdi.h"
#include "window.h"

namespace platform::internal {

// The font each control was given (none: the default GUI font).
std::map<HWND, HFONT>& ControlFonts();
// The control's font: the one WM_SETFONT gave, else the default GUI font.
HFONT ControlFont(HWND hwnd);
// Answers WM_SETFONT and WM_GETFONT (redrawing on request); false for other messages.
bool HandleFontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Prepares a paint context: the control's font, black text on a transparent
// background, then the parent's WM_CTLCOLOR* answer; answers the background brush.
HBRUSH PrepareControlDC(HWND hwnd, HDC dc, UINT ctlColorMessage, int defaultColor);
// A two-pixel edge: raised (light top left, dark bottom right) or sunken.
void DrawEdge(HDC dc, const RECT& r, bool raised);
// A small solid triangle in the middle of r pointing the given way, in the button text colour.
enum class ArrowWay { kUp, kDown, kLeft, kRight };
void DrawArrowGlyph(HDC dc, const RECT& r, ArrowWay way);
// A push-button face: filled with the face colour and edged raised (or sunken when pressed).
void DrawButtonFace(HDC dc, const RECT& r, bool pressed);
// The width of a control's border: 2 for a sunken client edge (WS_EX_CLIENTEDGE),
// 1 for WS_BORDER, else 0; the control's contents sit inside it.
int ControlBorder(HWND hwnd);
// Draws that border around the client rectangle.
void DrawControlBorder(HWND hwnd, HDC dc, const RECT& client);
// Sends the parent WM_VSCROLL or WM_HSCROLL with the code and position, the control in lParam.
void NotifyScroll(HWND hwnd, bool vertical, UINT code, int position);
// Sends the parent WM_COMMAND with the control's id and a notification code.
void NotifyParent(HWND hwnd, UINT code);

// Answers WM_PAINT: paint draws the control into the window's paint context.
LRESULT PaintControl(HWND hwnd, void (*paint)(HWND, HDC));

// Registers a control's window class: double clicks on, the given procedure.
void RegisterControlClass(const char* name, WNDPROC procedure);

}  // namespace platform::internal
