#pragma once
// The trackbar window class "msctls_trackbar32" (TBS_HORZ or TBS_VERT), drawn
// by the layer: a sunken channel, a thumb and, with TBS_AUTOTICKS, a tick at
// every tick-frequency step; ticks set one by one (TBM_SETTIC) show with the
// ends' ticks. It moves itself and then tells its parent
// (WM_HSCROLL or WM_VSCROLL, the control in lParam): the arrows TB_LINEUP or
// TB_LINEDOWN by the line size, the page keys and clicks in the channel
// TB_PAGEUP or TB_PAGEDOWN by the page size, Home TB_TOP, End TB_BOTTOM,
// dragging the thumb TB_THUMBTRACK at each move and TB_THUMBPOSITION when
// released; each key or press ends with TB_ENDTRACK. TBM_SETPOS moves it
// without telling. CSliderCtrl wraps it.
#include "control_messages.h"
#include "cwnd.h"

namespace platform {

inline constexpr char TRACKBAR_CLASS[] = "msctls_trackbar32";

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  void SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  void GetRange(int& minimum, int& maximum) const;
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  void SetRangeMin(int minimum, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, static_cast<WPARAM>(redraw), minimum); }
  void SetRangeMax(int maximum, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), maximum); }
  void SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }
  void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, static_cast<WPARAM>(redraw)); }
  UINT GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
  // A tick at a position of the range (false outside it); the set ticks by index, and where they stand.
  BOOL SetTic(int position) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, position)); }
  int GetTic(int index) const { return static_cast<int>(SendMessage(TBM_GETTIC, static_cast<WPARAM>(index))); }
  int GetTicPos(int index) const { return static_cast<int>(SendMessage(TBM_GETTICPOS, static_cast<WPARAM>(index))); }
  int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
  int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
  int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
  void GetThumbRect(RECT* rect) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  void GetChannelRect(RECT* rect) const { SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(rect)); }
};

}  // namespace platform
