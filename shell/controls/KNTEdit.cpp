/*
 * Wraps the platform edit control for a text view. The constructor or SetUp stores the parent, ID,
 * rectangle and style, and CreateControl then creates the window from them.
 */
#include "KNTEdit.h"

IMPLEMENT_DYNCREATE(KNTEdit, CEdit)

KNTEdit::KNTEdit(CWnd* parent, int16_t controlId, int left, int top, int width, int height, bool multiLine)
    : fParent(parent), fControlId(controlId), fRect{left, top, left + width, top + height}, fMultiLine(multiLine) {
  // Multi-line controls also get both scroll bars and vertical auto-scroll.
  SetStyle();
}

void KNTEdit::SetStyle() {
  fStyle = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_GROUP | platform::WS_TABSTOP | platform::WS_BORDER |
           platform::ES_AUTOHSCROLL;
  if (fMultiLine)
    fStyle |= platform::WS_VSCROLL | platform::WS_HSCROLL | platform::ES_MULTILINE | platform::ES_AUTOVSCROLL;
}

void KNTEdit::SetUp(const TEditCreationRequest& request) {
  fParent = request.parent;
  fControlId = request.controlId;
  fHostView = request.hostView;
  fMultiLine = request.multiLine;
  // Without a rectangle in the request, the earlier rectangle is kept.
  if (request.rect) fRect = request.rect->ToRECT();
  SetStyle();
}

bool KNTEdit::CreateControl() {
  // Fails when the platform's Create returns FALSE.
  return Create(fStyle, fRect, fParent, static_cast<platform::UINT>(fControlId)) != platform::FALSE;
}
