#pragma once
// The window class "RICHEDIT": an edit field (edit.h) of several lines whose
// text is all in one character format (face, height in twips, bold, italic,
// underline, strike-out, colour) and one paragraph alignment. It notifies
// EN_CHANGE and EN_UPDATE only when its event mask asks (none at first), and
// with ENM_REQUESTRESIZE sends WM_NOTIFY EN_REQUESTRESIZE whenever the height
// its text needs changes (or EM_REQUESTRESIZE asks), the rectangle given in
// the parent's client coordinates. It holds 32,767 characters unless
// EM_EXLIMITTEXT says otherwise. CRichEditCtrl wraps it.
#include "edit.h"

namespace platform {

class CRichEditCtrl : public CTextControl {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void LimitText(LONG count = 0) { SendMessage(EM_EXLIMITTEXT, 0, count); }
  void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
  void SetSel(CHARRANGE& range) { SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
  using CTextControl::GetSel;
  using CTextControl::SetSel;
  DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK)); }
  DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask))); }
  DWORD GetDefaultCharFormat(CHARFORMAT& format) const;
  DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& format);
  BOOL SetSelectionCharFormat(CHARFORMAT& format);
  DWORD GetParaFormat(PARAFORMAT& format) const;
  BOOL SetParaFormat(PARAFORMAT& format);
  void SetOptions(WORD operation, DWORD options) { SendMessage(EM_SETOPTIONS, operation, static_cast<LPARAM>(options)); }
  UINT GetOptions() const { return static_cast<UINT>(SendMessage(EM_GETOPTIONS)); }
  void RequestResize() { SendMessage(EM_REQUESTRESIZE); }
};

}  // namespace platform
