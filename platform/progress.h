#pragma once
// The progress bar window class "msctls_progress32", drawn by the layer: a
// sunken box filled from the left (from the bottom with PBS_VERTICAL) in the
// highlight colour as far as the position stands in the range (0 to 100 and a
// step of 10 at first). Stepping past the end starts again from the other end.
// CProgressCtrl wraps it.
#include "control_messages.h"
#include "cwnd.h"

namespace platform {

inline constexpr char PROGRESS_CLASS[] = "msctls_progress32";

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(int16_t lower, int16_t upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  void GetRange(int& lower, int& upper) const;
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int SetPos(int position) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position))); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

}  // namespace platform
