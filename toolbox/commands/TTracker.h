// Trackers: undoable commands that follow the mouse over the world view in
// world coordinates while the user drags. Each step turns the mouse point
// into a world point, snaps it to the grid (and, when asked, to hot points),
// draws feedback through the view and shows the tracking cursor; pressing
// and holding switches the snap mode after a delay that the world's snap
// setting gives. On release the change is performed through the snapshot
// command, which also gives undo and redo.
#pragma once

#include <cstdint>

#include "CursorRef.h"
#include "LongRect.h"
#include "TEventHandler.h"
#include "TSnapshotCommand.h"
#include "TTrackerView.h"
#include "Transform2D.h"
#include "Vector2D.h"

class THotPointSnapper;

class TTracker : public TSnapshotCommand {
  ZN_CLASS_ID(TSnapshotCommand, 371)

public:
  static constexpr int16_t kTrackingCursor = 1020, kMoveCursor = 12;
  // The clamp around the view's extent while the mouse may scroll it.
  static constexpr int32_t kExtentSlop = 16;

  TTracker();
  ~TTracker() override;

  void DoIt() override;
  int16_t TrackingEnded() override;
  void TrackConstrain(LongPoint anchor, LongPoint previous, LongPoint& next) override;
  void TrackFeedback(LongPoint anchor, LongPoint next, bool turnOn, bool moved) override;
  TCommand* TrackMouse(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved) override;
  void AfterChange() override;
  // The mouse-down state: shown snap mode, hold delay, event values, anchor and press time.
  virtual void ReadSnapState(const EventRecord& event);

  void ITracker(int16_t command, TCommandDocument* document, TTrackerView* view, TObject* scroller,
                int32_t trackMode);
  // The snap mode, then the before snapshot the first time.
  virtual void EnsureSnapshot();
  virtual Vector2D ViewToWorldPoint(LongPoint mouse);
  virtual Vector2D WorldDelta(const Vector2D& a, const Vector2D& b) { return b - a; }
  virtual Vector2D ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next);
  // The subclass's work for one step; answers the command to go on with.
  virtual TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next,
                                        bool moved, Vector2D& anchorPoint, Vector2D& previousPoint,
                                        Vector2D& currentPoint, int16_t viewScrolled);
  // Sets the cursor to ask for and answers whether there is one.
  virtual bool ChooseCursor(int16_t phase, int16_t& cursorId, bool changed);
  virtual void DrawFeedback();
  virtual Vector2D SnapToGrid(const Vector2D& point);
  virtual void ReadFrames(TFrameSource* source);
  virtual TTracker* TakeEventState(const EventRecord& event);
  virtual double GetGridSpacing();
  virtual void UpdateSnapMode();
  virtual double GetViewValue();
  virtual bool GridIsOn() { return false; }
  virtual void StartAt(const EventRecord* event, LongPoint mouse);
  virtual Vector2D MouseToWorld(const Transform2D& frame, LongPoint mouse);
  virtual bool WantsHotPointSnap() { return false; }
  virtual bool SnapToHotPoint(Vector2D& point, int16_t flag);

  // The view the tracker was initialised with.
  TTrackerView* TrackerView() const { return static_cast<TTrackerView*>(fView); }
  TTrackerWorld* TrackerWorld() const;

  int8_t fSnapModeShown = 0;
  int32_t fTrackMode = 0;
  int32_t fHoldDelay = 0;
  int32_t fPressTime = 0;
  int16_t fFlag = 1;
  int16_t fShowCursor = 1;
  int16_t fCursorId = kTrackingCursor;
  int16_t fTrackingCursorId = kTrackingCursor;
  int16_t fWaiting = 1;
  int16_t fFeedbackPending = 0;
  int16_t fRedrawOnMove = 0;
  int16_t fRedrawOnChange = 0;
  int16_t fFeedbackStarted = 0;
  int16_t fFinished = 0;
  int16_t fPointChanged = 0;
  Vector2D fAnchorPoint = {0, 0};
  Vector2D fPreviousPoint = {0, 0};
  Vector2D fCurrentPoint = {0, 0};
  int16_t fPixelStep = 1;
  TFrameSource* fFrameSource = nullptr;
  Transform2D fViewFrame;
  Transform2D fGridFrame;
  int16_t fEventValues[3] = {0, 0, 0};
  LongPoint fMouseAnchor;
  Vector2D fStartWorldPoint = {0, 0};
  int16_t fViewScrolled = 0;
  int16_t fConstrained = 0;
  int16_t fFirstStep = 1;
  THotPointSnapper* fSnapper = nullptr;
  int32_t fMousePoint = 0;

protected:
  void ClearSnapperHighlight();

private:
  void TellSnapMode(int8_t mode);
  void ShowCursor(int16_t id);
};
