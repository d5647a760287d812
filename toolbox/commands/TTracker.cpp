/*
 * ITracker sets the tracker up as a snapshot command on the model root, reads the view's frames
 * and, when asked, finds the world's hot-point snapper. Each TrackMouse step updates the snap
 * mode, takes the snapshot on the first move and picks a cursor. It then hands the world points to
 * the subclass's AdjustTrackedPoints and ends the drag on release. TrackConstrain turns the mouse
 * point into a snapped world point and moves the previous and current points. TrackFeedback shows
 * the vector and draws feedback. The snapper's highlight is cleared after the change and on a
 * failed DoIt.
 */
#include "TTracker.h"

#include <cmath>

#include "TApplicationServices.h"
#include "THotPointSnapper.h"
#include "ToolboxSubstitutes.h"
#include "TrackerSnap.h"
#include "ZNException.h"

namespace {

// A packed point: v in the low 16 bits, h in the high 16 bits.
int32_t PackPoint(LongPoint p) {
  // Casting to uint16_t first keeps v's sign bits out of the high half: h 3 and v -1 give
  // 0x0003FFFF.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(p.h)) << 16) |
                              static_cast<uint16_t>(p.v));
}

}  // namespace

TTracker::TTracker() {
  fViewFrame.SetIdentity();
  fGridFrame.SetIdentity();
}

// Only the pointer is dropped; the tracker does not delete the snapper.
TTracker::~TTracker() { fSnapper = nullptr; }

TTrackerWorld* TTracker::TrackerWorld() const { return fView ? TrackerView()->GetWorld() : nullptr; }

void TTracker::ITracker(int16_t command, TCommandDocument* document, TTrackerView* view, TObject* scroller,
                        int32_t trackMode) {
  fTrackMode = trackMode;
  TTrackerWorld* world = view ? view->GetWorld() : nullptr;
  TModelRoot* root = world ? world->GetModelRoot() : nullptr;
  ISnapshotCommand(command, view, root, root ? 1 : 0);
  // On a failure from here on, the tracker frees itself and rethrows, so the caller must not touch
  // it after a throw.
  try {
    if (document) fDocument = document;
    fScroller = scroller;
    fFrameSource = view ? view->GetFrameSource() : nullptr;
    if (fFrameSource) ReadFrames(fFrameSource);
    if (view) fTracksMouse = 1;
    fConstrainsMouse = 1;
    fConstrainAlways = 1;
    fViewFixed = 1;
    if (WantsHotPointSnap()) {
      TObject* snapper = world ? world->GetObjectByCode(kHotPointSnapperCode) : nullptr;
      // Without a world, or without an object of the snapper code, this fails. An object of
      // another class leaves fSnapper null, and hot-point snapping then finds nothing.
      FailNIL(snapper);
      if (IsMemberOfClass(snapper, THotPointSnapper::kClassId)) fSnapper = static_cast<THotPointSnapper*>(snapper);
    }
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TTracker::ClearSnapperHighlight() {
  if (fSnapper) fSnapper->ClearHighlight();
}

void TTracker::DoIt() {
  try {
    TSnapshotCommand::DoIt();
  } catch (ZNException*) {
    ClearSnapperHighlight();
    throw;
  }
}

void TTracker::AfterChange() {
  TSnapshotCommand::AfterChange();
  ClearSnapperHighlight();
}

int16_t TTracker::TrackingEnded() { return fFinished ? 1 : TCommand::TrackingEnded(); }

void TTracker::ReadSnapState(const EventRecord& event) {
  TTrackerWorld* world = TrackerWorld();
  const int16_t setting = world ? world->GetSnapSetting() : 0;
  // Only track mode 1 sets the shown snap mode at the press.
  if (fTrackMode == 1) fSnapModeShown = PressSnapMode(setting);
  fHoldDelay = HoldDelayForSnapSetting(setting);
  fEventValues[0] = event.what;
  fEventValues[1] = event.modifiers;
  fEventValues[2] = static_cast<int16_t>(event.message);
  fMouseAnchor = {static_cast<int16_t>(static_cast<uint32_t>(event.where) >> 16),
                  static_cast<int16_t>(event.where & 0xFFFF)};
  fPressTime = event.when;
}

TTracker* TTracker::TakeEventState(const EventRecord& event) {
  ReadSnapState(event);
  return this;
}

void TTracker::TellSnapMode(int8_t mode) {
  if (fView) TrackerView()->SetSnapDisplay(mode);
}

void TTracker::ShowCursor(int16_t id) {
  if (!fView) return;
  CursorRef cursor;
  GetCursor(cursor, id);
  TrackerView()->SetToolCursor(cursor);
}

void TTracker::UpdateSnapMode() {
  int8_t shown = 0;
  if (fWaiting) {
    const bool holdable = fTrackMode == 1 || fTrackMode == 2;
    // Press and hold: in mode 1 or 2 the mode switches to 1 once the mouse has stayed still for
    // the hold delay. Setting 2 gives 20 ticks; setting 0 gives 32767.
    if (holdable && fSnapModeShown != 1 && ServiceTicks() - fPressTime >= fHoldDelay) shown = 1;
  } else if (fSnapModeShown == 0 && fTrackMode == 2) {
    // After the first move in mode 2 with nothing shown yet: 1 when the delay is 0 (setting 1),
    // otherwise 2.
    shown = fHoldDelay == 0 ? 1 : 2;
  }
  // A result of 0 leaves both the snap display and the cursor unchanged.
  if (!shown) return;
  fSnapModeShown = shown;
  TellSnapMode(shown);
  if (fShowCursor) ShowCursor(fTrackingCursorId);
}

void TTracker::EnsureSnapshot() {
  UpdateSnapMode();
  // The before snapshot is taken once, on the first move; later moves only update the snap mode.
  if (fSnapshotTaken) return;
  BeforeSnapshot();
  TakeSnapshot();
  AfterSnapshot();
  fSnapshotTaken = 1;
}

TCommand* TTracker::TrackMouse(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved) {
  fConstrained = 0;
  if (phase == kTrackPress) {
    fPointChanged = 1;
    TellSnapMode(fSnapModeShown);
    if (fTrackMode != 2 && fShowCursor) ShowCursor(fTrackingCursorId);
  }
  if (phase == kTrackMove) {
    // Once the mouse has moved, fWaiting stays 0; a later still step does not set it back.
    if (fWaiting) fWaiting = !moved;
    if (moved)
      EnsureSnapshot();
    else
      UpdateSnapMode();
  }
  int16_t cursorId = 0;
  if ((fSnapshotTaken || moved) && ChooseCursor(phase, cursorId, fPointChanged != 0)) ShowCursor(cursorId);

  // The subclass gets copies; this method does not write changes to these locals back to the
  // fields.
  Vector2D anchorPoint = fAnchorPoint, previousPoint = fPreviousPoint, currentPoint = fCurrentPoint;
  if (fView) TrackerView()->PrepareTrackStep();
  TCommand* answer = AdjustTrackedPoints(phase, anchor, previous, next, moved, anchorPoint, previousPoint,
                                         currentPoint, fViewScrolled);
  // Kept for DrawFeedback, which highlights the snapper at this packed point.
  fMousePoint = PackPoint(next);
  if (phase == kTrackRelease) {
    if (TTrackerWorld* world = TrackerWorld()) world->EndDrag();
    if (fView) {
      TellSnapMode(0);
      TrackerView()->EndDrag();
    }
  }
  return answer;
}

TCommand* TTracker::AdjustTrackedPoints(int16_t, LongPoint, LongPoint, LongPoint, bool, Vector2D&, Vector2D&,
                                        Vector2D&, int16_t) {
  // Answering the tracker itself keeps tracking with this command.
  return this;
}

bool TTracker::ChooseCursor(int16_t phase, int16_t& cursorId, bool) {
  if (phase != kTrackMove) return false;
  cursorId = kMoveCursor;
  return true;
}

void TTracker::TrackConstrain(LongPoint anchor, LongPoint, LongPoint& next) {
  // TrackMouse resets fConstrained on every step, so constraining runs at most once per step.
  if (fConstrained) return;
  fConstrained = 1;
  if (fFrameSource) fViewFrame = fFrameSource->GetViewFrame();
  // The first step pins the mouse to the anchor and starts all world points there.
  if (fFirstStep) {
    next = anchor;
    StartAt(nullptr, anchor);
    fFirstStep = 0;
  } else if (!fViewFixed && fView) {
    fViewScrolled = TrackerView()->ScrollToward(next);
    LongRect extent = TrackerView()->GetExtent();
    // A negative inset grows the extent by 16 on each side: 0..500 becomes -16..516, and next is
    // pinned inside that.
    InsetLongRect(extent, -kExtentSlop, -kExtentSlop);
    PinLongPoint(extent, next);
  }
  const Vector2D point = ConstrainPoint(fAnchorPoint, fPreviousPoint, ViewToWorldPoint(next));
  // The tolerance is a tenth of the grid spacing: spacing 10 gives 1. With no usable grid it is 0,
  // so every step counts as a change.
  const double tolerance = UsableGridSpacing(GetGridSpacing()) / 10;
  fPointChanged = std::abs(point.x - fCurrentPoint.x) >= tolerance || std::abs(point.y - fCurrentPoint.y) >= tolerance;
  // previous takes the old current even when the point did not change, so previous then equals
  // current.
  fPreviousPoint = fCurrentPoint;
  if (fPointChanged) fCurrentPoint = point;
  // The world point was computed from the unrounded mouse point; only the point handed back is
  // rounded down to the pixel step.
  next = RoundDownToStep(next, fPixelStep);
}

Vector2D TTracker::ViewToWorldPoint(LongPoint mouse) { return MouseToFramePoint(fViewFrame, mouse); }

Vector2D TTracker::ConstrainPoint(const Vector2D&, const Vector2D&, const Vector2D& next) { return SnapToGrid(next); }

Vector2D TTracker::SnapToGrid(const Vector2D& point) {
  const double spacing = GetGridSpacing();
  // The base GridIsOn is false, so the base rounds in world axes; a subclass that answers true
  // rounds in the grid's frame.
  return GridIsOn() ? RoundToGridFrame(point, spacing, fGridFrame) : RoundToGrid(point, spacing);
}

void TTracker::StartAt(const EventRecord*, LongPoint mouse) {
  fMouseAnchor = mouse;
  fAnchorPoint = fPreviousPoint = fCurrentPoint = fStartWorldPoint = MouseToWorld(fViewFrame, mouse);
}

Vector2D TTracker::MouseToWorld(const Transform2D& frame, LongPoint mouse) {
  return SnapToGrid(MouseToFramePoint(frame, mouse));
}

void TTracker::TrackFeedback(LongPoint, LongPoint, bool turnOn, bool moved) {
  if (!turnOn) return;
  fFeedbackPending = fFeedbackPending || (fRedrawOnMove && moved) || (fRedrawOnChange && fPointChanged);
  if (fPointChanged && fView)
    TrackerView()->ShowVectorAndCoordinates(WorldDelta(fAnchorPoint, fCurrentPoint), fCurrentPoint);
  // The first feedback call only marks feedback as started and draws nothing; later calls draw
  // when a redraw is pending.
  if (!fFeedbackStarted)
    fFeedbackStarted = 1;
  else if (fFeedbackPending)
    DrawFeedback();
  fFeedbackPending = 0;
}

void TTracker::DrawFeedback() {
  if (!fView) return;
  TrackerView()->DrawTrackerFeedback(this);
  // The snapper highlights only while the view is showing.
  if (fSnapper && TrackerView()->IsShowing()) fSnapper->HighlightAt(fMousePoint);
}

void TTracker::ReadFrames(TFrameSource* source) {
  fViewFrame = source->GetViewFrame();
  fGridFrame = source->GetGridFrame();
}

double TTracker::GetGridSpacing() {
  TTrackerWorld* world = TrackerWorld();
  return world ? world->GetGridSpacing() : 0;
}

double TTracker::GetViewValue() { return fView ? TrackerView()->GetViewValue(this) : 0; }

bool TTracker::SnapToHotPoint(Vector2D& point, int16_t) {
  Vector2D found;
  // The point is left untouched when there is no snapper or no hot point is found.
  if (!fSnapper || !fSnapper->FindHotPoint(point, found)) return false;
  point = found;
  return true;
}
