#pragma once
// The window class "BUTTON", drawn by the layer: push and default push
// buttons, check boxes (two- and three-state, automatic or not), radio buttons
// (automatic ones uncheck the others of their group), group boxes, owner-drawn
// buttons (WM_DRAWITEM to the parent) and push buttons showing a bitmap
// (BS_BITMAP, BM_SETIMAGE). A button takes the focus and the capture when
// pressed and sends BN_CLICKED (WM_COMMAND, sent) when released over itself
// or when Space is released; an automatic check box moves on to its next
// state first (0, 1, and 2 when three-state). CButton wraps it.
#include "control_messages.h"
#include "cwnd.h"

namespace platform {

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL pushed);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
};

// A push button that shows a bitmap: the normal face while it is up, the
// selected face while it is pressed. It owns both bitmaps.
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  ~CBitmapButton() override;
  // Loads both faces from the module's bitmap resources (a missing selected
  // face reuses the normal one); false when the normal face is missing.
  BOOL LoadBitmaps(HMODULE module, UINT normal, UINT selected);
  HBITMAP NormalFace() const { return m_normal; }
  HBITMAP SelectedFace() const { return m_selected; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FreeFaces();
  HBITMAP m_normal = nullptr;
  HBITMAP m_selected = nullptr;
};

}  // namespace platform
