// What trackers and selection commands need of the world view and its world
// (the world window implements both): the frames between the view and the
// world, the grid, scrolling, the snap display, feedback, the cursor, the
// drag's end, and the world's refreshes around placements, undo and redo.
#pragma once

#include <cstdint>

#include "CursorRef.h"
#include "LongRect.h"
#include "TCommand.h"
#include "Transform2D.h"

class TObject;
class TLink;
class TModelRoot;
class TNamedLink;
class TTracker;

// The view's coordinate-frame object.
class TFrameSource {
public:
  virtual ~TFrameSource() = default;
  // Screen to world.
  virtual Transform2D GetViewFrame() const = 0;
  // The grid's frame in the world.
  virtual Transform2D GetGridFrame() const = 0;
};

class TTrackerWorld {
public:
  virtual ~TTrackerWorld() = default;
  // 0, 1 or 2: how pressing and holding switches the snap mode.
  virtual int16_t GetSnapSetting() const = 0;
  virtual double GetGridSpacing() const = 0;
  // The world's object of that code; fails when there is none.
  virtual TObject* GetObjectByCode(uint32_t code) = 0;
  // The world's model: the target that snapshots and new objects are read into.
  virtual TModelRoot* GetModelRoot() = 0;
  virtual void EndDrag() = 0;
  // Refreshes after a placement is redone (with (0, 1)) and after it is undone.
  virtual void RefreshAfterRedo(int16_t a, int16_t b) = 0;
  virtual void RefreshAfterUndo() = 0;
  // Refreshes before a placed group is snapshotted.
  virtual void RefreshForPlacement() = 0;
  // Finishes every pending object of the world.
  virtual void FinishPending() = 0;
  // Tells a new named object that it was added to the world.
  virtual void NoteObjectAdded(TNamedLink* object) = 0;
  virtual void RefreshSelectionDisplay() = 0;
  // The objects' menu-attribute and set-attribute operations.
  virtual void ApplyMenuAttribute(TLink* object, int16_t command, int16_t on) = 0;
  virtual void ApplyAttribute(TLink* object, uint32_t code, int32_t value) = 0;
};

class TTrackerView : public TTrackingView {
public:
  // Null for a view without a world.
  virtual TTrackerWorld* GetWorld() = 0;
  virtual TFrameSource* GetFrameSource() = 0;
  // Scrolls toward the point; answers whether it scrolled.
  virtual bool ScrollToward(LongPoint point) = 0;
  virtual LongRect GetExtent() const = 0;
  virtual bool IsShowing() const = 0;
  virtual void SetSnapDisplay(int16_t mode) = 0;
  virtual void SetToolCursor(const CursorRef& cursor) = 0;
  // Before each tracking step.
  virtual void PrepareTrackStep() = 0;
  virtual void DrawTrackerFeedback(TTracker* tracker) = 0;
  // The vector from the anchor to the current point and the current coordinates.
  virtual void ShowVectorAndCoordinates(const Vector2D& vector, const Vector2D& point) = 0;
  virtual void EndDrag() = 0;
  virtual double GetViewValue(TTracker* tracker) = 0;
};
