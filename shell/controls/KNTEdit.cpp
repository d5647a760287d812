#include "KNTEdit.h"

using namespace platform;

IMPLEMENT_DYNCREATE(KNTEdit, CEdit)

KNTEdit::KNTEdit(CWnd* parent, int16_t controlId, int left, int top, int width, int height, bool multiLine)
    : fParent(parent), fControlId(controlId), fRect{left, top, left + width, top + height}, fMultiLine(multiLine) {
  SetStyle();
}

void KNTEdit::SetStyle() {
  fStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  if (fMultiLine) fStyle |= WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
}

void KNTEdit::SetUp(const TEditCreationRequest& request) {
  fParent = request.parent;
  fControlId = request.controlId;
  fHostView = request.hostView;
  fMultiLine = request.multiLine;
  if (request.rect) fRect = request.rect->ToRECT();
  SetStyle();
}

bool KNTEdit::CreateControl() { return Create(fStyle, fRect, fParent, static_cast<UINT>(fControlId)) != FALSE; }
