/*
 * Keeps each frame's derived values cached: a TLinkedFrame computes its inverse on first use and
 * drops it on every change, and a TRelativeFrame rebuilds its world frame from its parent and
 * fixed offset only after Invalidate. AttachFollower ties a frame to the record the solver's
 * caller reads and copies the current frame into it at once.
 */
#include "TLinkedFrame.h"

Frame2D TLinkedFrame::GetInverse() {
  if (!fInverseValid) {
    fInverse = GetFrame().Inverse();
    fInverseValid = true;
  }
  return fInverse;
}

bool TLinkedFrame::SameAnchor(TLinkedFrame* other) {
  return GetAnchor() == (other != nullptr ? other->GetAnchor() : nullptr);
}

void TLinkedFrame::SetFrameValues(const Frame2D& frame) {
  fFrame = frame;
  Invalidate();
}

void TLinkedFrame::OffsetBy(double dx, double dy, double dangle) {
  fFrame.OffsetBy(dx, dy, dangle);
  Invalidate();
}

void TLinkedFrame::AttachFollower(FollowerRecord* record) {
  fFollower = record;
  record->owner = this;
  record->key = fKey;
  UpdateFollower();
}

// The offset is the parent's inverse composed with the world frame, so composing the parent's
// frame with it gives the same world frame back.
TRelativeFrame::TRelativeFrame(int32_t key, const Frame2D& frame, TLinkedFrame* parent)
    : TLinkedFrame(key, frame), fOffset(ComposeFrames(parent->GetInverse(), frame)), fParent(parent) {}

Frame2D TRelativeFrame::GetFrame() {
  if (!fFrameValid) {
    fFrame = ComposeFrames(fParent->GetFrame(), fOffset);
    fFrameValid = true;
  }
  return fFrame;
}

void TRelativeFrame::Invalidate() {
  TLinkedFrame::Invalidate();
  fFrameValid = false;
}

void TRelativeFrame::RestoreFromFollower() {
  TLinkedFrame::RestoreFromFollower();
  fFrameValid = true;
}

void TRelativeFrame::Refresh() {
  Invalidate();
  GetFrame();
}
