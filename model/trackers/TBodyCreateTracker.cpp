#include "TBodyCreateTracker.h"

#include <cmath>

#include "TBasicMass.h"
#include "TModelRoot.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

// Event masks: a mouse-down (a double click among them) and a key-down end
// a click-and-click creation; a mouse-up is taken when the button is let go.
constexpr int16_t kMouseDownMask = 2, kMouseUpMask = 4, kKeyDownMask = 8;

// The body between the anchor and the dragged point, in the anchor frame.
void DragOutBody(TBasicMass* body, const Vector2D& anchor, const Vector2D& dragged, const AnchorFrame& frame,
                 bool snap) {
  body->ResizeFromDrag(anchor, dragged, frame.inverse, frame.frame, snap);
}

// The end of a creation: a click without a drag gives the world's default
// size centred on the click; then the body's derived values and its links
// are brought up to date.
void FinishCreatedBody(TBasicMass* body, const Vector2D& anchor, const Vector2D& current, const AnchorFrame& frame,
                       bool snap) {
  if (current.x == anchor.x && current.y == anchor.y) {
    body->SetEqualSize(body->GetOwner());
    body->SetPose({anchor.x, anchor.y, 0});
  } else {
    DragOutBody(body, anchor, current, frame, snap);
  }
  body->ResetDerived();
  body->UpdateAllLinked();
}

}  // namespace

// The drag only shapes the body: the creation tracker that follows it is the change that Undo takes back.
void TBodyDragTracker::IBodyDragTracker(int16_t command, TTrackerView* view, int32_t trackMode, TBasicMass* body) {
  IDragTracker(command, view, trackMode);
  fBody = body;
  fCanUndo = 0;
  fCausesChange = 0;
}

int16_t TBodyDragTracker::TrackingEnded() {
  if (fFinished) return 1;
  if (fReleased || Button()) return 0;
  if (HasMovedSincePress()) return 1;
  if (TApplicationContext* application = GetApplicationContext()) {
    EventRecord event;
    application->GetNextEvent(kMouseUpMask, &event);
  }
  fReleased = 1;
  return 0;
}

Vector2D TBodyDragTracker::ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) {
  Vector2D point = TDragTracker::ConstrainPoint(anchor, previous, next);
  if (!fBody || !fBody->IsEqualSided()) return point;
  // Square with the anchor: the larger difference takes the other's magnitude.
  Vector2D d = point - anchor;
  if (std::fabs(d.x) > std::fabs(d.y))
    d.x = std::copysign(std::fabs(d.y), d.x);
  else
    d.y = std::copysign(std::fabs(d.x), d.y);
  return anchor + d;
}

bool TBodyDragTracker::SnapToHotPoint(Vector2D& point, int16_t flag) {
  fSnapped = TDragTracker::SnapToHotPoint(point, flag);
  return fSnapped != 0;
}

double TBodyDragTracker::GetGridSpacing() {
  const double step = TDragTracker::GetGridSpacing();
  return fBody && fBody->IsEqualSided() ? 2 * step : step;
}

void TBodyDragTracker::DrawDragFeedback(ZN_CPoint from, ZN_CPoint to) {
  if (fBody) fBody->DrawCreationOutline(from, to);
}

TCommand* TBodyDragTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved, Vector2D&,
                                                Vector2D&, Vector2D&, int16_t) {
  if (!fBody) return this;
  if (phase == kTrackPress) fFrame.Set(fAnchorPoint, 0);
  if (phase == kTrackMove) {
    TApplicationContext* application = GetApplicationContext();
    EventRecord event;
    if (fReleased && application && application->GetNextEvent(kMouseDownMask | kKeyDownMask, &event))
      fFinished = 1;
    else if (moved)
      DragOutBody(fBody, fAnchorPoint, fCurrentPoint, fFrame, !fSnapped);
  }
  if (phase == kTrackRelease) {
    fFrame.Set(fAnchorPoint, 0);
    FinishCreatedBody(fBody, fAnchorPoint, fCurrentPoint, fFrame, !fSnapped);
  }
  return this;
}

TBodyCreateTracker::~TBodyCreateTracker() {
  if (fInner) {
    fInner->SetFollowUp(nullptr);
    delete fInner;
  }
}

void TBodyCreateTracker::IBodyCreateTracker(int16_t command, TTrackerView* view, int32_t trackMode,
                                            TBasicMass* body) {
  InitTracker(command, view, trackMode, body);
  fBody = body;
  try {
    auto* inner = new TBodyDragTracker;
    fInner = inner;
    inner->IBodyDragTracker(command, view, trackMode, body);
  } catch (ZNException*) {
    // The inner tracker freed itself.
    fInner = nullptr;
    Free();
    throw;
  }
}

TBodyDragTracker* TBodyCreateTracker::HandOverDragTracker(const EventRecord& press) {
  TBodyDragTracker* inner = fInner;
  if (!inner) return nullptr;
  fInner = nullptr;
  inner->TakeEventState(press);
  inner->SetFollowUp(this);
  fTracksMouse = 0;
  return inner;
}

void TBodyCreateTracker::TrackPhase(int16_t phase, bool moved) {
  if (phase == kTrackPress) fFrame.Set(fAnchorPoint, 0);
  if (phase == kTrackMove && moved) DragOutBody(fBody, fAnchorPoint, fCurrentPoint, fFrame, !fSnapped);
  if (phase == kTrackRelease) {
    FinishCreatedBody(fBody, fAnchorPoint, fCurrentPoint, fFrame, !fSnapped);
    if (TModelRoot* world = fBody->GetOwner()) world->AdoptPointsUnderBody(fBody);
  }
}

bool TBodyCreateTracker::SnapToHotPoint(Vector2D& point, int16_t flag) {
  fSnapped = TObjectTracker::SnapToHotPoint(point, flag);
  return fSnapped != 0;
}

void TBodyCreateTracker::AfterSnapshot() {
  TObjectTracker::AfterSnapshot();
  if (fBody && fBody->GetOwner()) fBody->GetOwner()->MarkObject(fBody);
}

void TBodyCreateTracker::DoChange() {
  TObjectTracker::DoChange();
  if (fBody && fBody->GetOwner()) fBody->GetOwner()->AdoptPointsUnderBody(fBody);
}
