/*
 * Implements the velocity-vector trackers. Setup records the owner's vector anchor in screen and
 * world form. Each drag step takes the current point minus the world anchor and turns it into a
 * velocity through the handler's unscaling. The new-vector tracker starts at the anchor with the
 * vector property on, and turns it off if released at zero length. The tip tracker starts from the
 * displayed value and replaces only the dragged part. Painting is disabled from press to release.
 */
#include "TVectorTracker.h"

#include "TGlobalVectorHandler.h"
#include "TVectorDisplay.h"
#include "TVectorMass.h"
#include "VectorDrawing.h"
#include "ZNException.h"

namespace {
constexpr int16_t kNoScaledValue = -25007;
constexpr int32_t kVectorTrackMode = 2;
}  // namespace

void TVectorTracker::IVectorTracker(int16_t command, TTrackerView* view, TVectorMass* owner, int16_t index,
                                    TGlobalVectorHandler* handler) {
  // These are cleared before ITracker, so a failed setup leaves the owner and handler null.
  fHandler = nullptr;
  fOwner = nullptr;
  fIndex = index;
  ITracker(command, nullptr, view, nullptr, kVectorTrackMode);
  if (!view || !owner || !handler) {
    // The tracker is freed before FailNIL raises the failure.
    Free();
    FailNIL(nullptr);
  }
  fHandler = handler;
  fOwner = owner;
  owner->GetVectorAnchor(fScreenReference, fWorldReference);
  // The tracker changes the document and does not constrain the mouse itself.
  fCausesChange = 1;
  fConstrainsMouse = 0;
}

void TVectorTracker::BeforeSnapshot() {
  // When undo is possible, each velocity tag of the owner is noted as changed before the base
  // snapshot; the callback reaches the tracker through its data pointer.
  if (fCanUndo && fOwner)
    fOwner->ListVelocityTags(
        [](int16_t tag, void* data) {
          auto* tracker = static_cast<TVectorTracker*>(data);
          tracker->NoteTagChanged(tracker->fOwner, tag);
          return int32_t{0};
        },
        this);
  TTracker::BeforeSnapshot();
}

void TVectorTracker::SetVelocityFromVector(const Vector2D& v) {
  Vector2D velocity;
  // The handler unscales the drawn length for this index into a velocity, and the owner is then
  // marked with a simulation change.
  fHandler->UnscaleVector(fIndex, v, velocity);
  fOwner->SetVelocity(velocity);
  fOwner->Changed(kSimulationChange);
}

// A new vector.

void TNewVectorTracker::StartVectorTracking(TTrackerView* view, TVectorMass* owner, int16_t index,
                                            TGlobalVectorHandler* handler) {
  IVectorTracker(kNewVectorCommand, view, owner, index, handler);
}

TCommand* TNewVectorTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                                 Vector2D& anchorPoint, Vector2D&, Vector2D&, int16_t) {
  if (phase == kTrackPress) {
    gPaintEnabled = 0;
    // The anchor, both passed back and kept, is the world reference, so the vector grows from the
    // body's vector origin.
    anchorPoint = fAnchorPoint = fWorldReference;
    fOwner->SetVectorProperty(kVelocityVector, 1);
  } else if (phase == kTrackMove && moved) {
    SetVelocityFromVector(DragVector());
  } else if (phase == kTrackRelease) {
    const Vector2D v = DragVector();
    SetVelocityFromVector(v);
    // A release with a zero-length drag turns the velocity vector property off again.
    if (v.x == 0 && v.y == 0) fOwner->SetVectorProperty(kVelocityVector, 0);
    gPaintEnabled = 1;
  }
  return this;
}

// The tip of a shown vector, or one of its parts.

void TVectorTipTracker::StartVectorTracking(TTrackerView* view, TVectorMass* owner, int16_t index,
                                            TGlobalVectorHandler* handler, int32_t dragPart) {
  IVectorTracker(kVectorTipCommand, view, owner, index, handler);
  TVectorDisplay* display = owner->GetVectorDisplay(index);
  Vector2D value;
  // A missing display gives kMemoryFull, a display without a scaled value gives kNoScaledValue,
  // and otherwise the code is 0.
  const int16_t error = !display ? kMemoryFull : !display->GetScaledValue(index, value) ? kNoScaledValue : 0;
  if (error) {
    Free();
    Failure(error, 0);
  }
  fStartValue = value;
  fDragPart = dragPart;
}

TCommand* TVectorTipTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                                 Vector2D&, Vector2D&, Vector2D&, int16_t) {
  if (phase == kTrackPress) gPaintEnabled = 0;
  if (phase == kTrackMove && moved) {
    Vector2D v = fStartValue;
    const Vector2D drag = DragVector();
    // The undragged part keeps its start value: with kDragX, a start of (3, 4) and a drag of (7,
    // 9) give (7, 4).
    if (fDragPart != kDragY) v.x = drag.x;
    if (fDragPart != kDragX) v.y = drag.y;
    SetVelocityFromVector(v);
  }
  if (phase == kTrackRelease) gPaintEnabled = 1;
  return this;
}

// The mouse stays on the line through the vector origin along the part dragged.
Vector2D TVectorTipTracker::ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) {
  Vector2D point = TVectorTracker::ConstrainPoint(anchor, previous, next);
  // After the base constraint, an x drag pins the point to the reference's y and a y drag pins it
  // to the reference's x; kDragBoth leaves it free.
  if (fDragPart == kDragX) point.y = fWorldReference.y;
  if (fDragPart == kDragY) point.x = fWorldReference.x;
  return point;
}
