#pragma once
// The window class "EDIT", drawn by the layer: one line, or several
// (ES_MULTILINE: lines end with CR LF; without ES_AUTOHSCROLL long lines wrap
// at word breaks). It keeps a selection from an anchor to the caret, one
// level of undo (EM_UNDO twice gives the change back), a limit on typed text,
// the modified flag and a formatting rectangle. Keys, characters and clicks
// come through the queue: arrows, Home and End (with Shift: extending the
// selection), Backspace, Delete, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and Ctrl+A,
// Shift+Delete, Ctrl+Insert and Shift+Insert. Every change of the text tells
// the parent EN_UPDATE then EN_CHANGE (WM_SETTEXT and EM_REPLACESEL too);
// focus gives EN_SETFOCUS and EN_KILLFOCUS. Typed or pasted text beyond the
// limit, or beyond the box of a field that does not scroll (no ES_AUTOHSCROLL
// on one line, no ES_AUTOVSCROLL on several), is refused with EN_MAXTEXT.
// The caret shows while the field has the focus. A password field
// (ES_PASSWORD, one line) shows one character ('*', or EM_SETPASSWORDCHAR's)
// for each and never copies or cuts its text; ES_NUMBER takes only typed
// digits; ES_UPPERCASE and ES_LOWERCASE change the case of text coming in.
// WS_VSCROLL and WS_HSCROLL give the field scroll bars of its own ("SCROLLBAR"
// children along its right and bottom edges inside the border) that show and
// scroll its lines and columns.
#include <string>

#include "control_messages.h"
#include "cwnd.h"

namespace platform {

// What edit fields and rich edits share.
class CTextControl : public CWnd {
  DECLARE_DYNAMIC(CTextControl)

 public:
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const;  // MAKELONG(start, end)
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
  void Cut() { SendMessage(WM_CUT); }
  void Copy() { SendMessage(WM_COPY); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
  int LineFromChar(int index = -1) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index))); }
  int LineLength(int index = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(index))); }
  // Copies at most `size` characters of the line (no terminating NUL).
  int GetLine(int line, LPSTR buffer, int size) const;
  void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
  int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  void GetRect(RECT* rect) const { SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  void SetRect(const RECT* rect) { SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
  POINT PosFromChar(UINT index) const;
  int CharFromPos(POINT point) const;  // MAKELONG(character, line)
};

class CEdit : public CTextControl {
  DECLARE_DYNAMIC(CEdit)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void LimitText(int count = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(count)); }
  void SetLimitText(UINT count) { SendMessage(EM_SETLIMITTEXT, count); }
  // 0 shows the text as it is.
  void SetPasswordChar(char shown) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(shown)); }
  char GetPasswordChar() const { return static_cast<char>(SendMessage(EM_GETPASSWORDCHAR)); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
};

}  // namespace platform
