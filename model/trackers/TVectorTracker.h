// Setting a body's velocity by dragging its velocity vector: a new vector is
// dragged out from the body's vector origin, or the tip (or its x or y part)
// of a shown one is dragged. The velocity follows the mouse divided by the
// velocity scale; undo and redo restore the body's velocity record.
#pragma once

#include <cstdint>

#include "TTracker.h"

class TGlobalVectorHandler;
class TVectorMass;

class TVectorTracker : public TTracker {
  ZN_CLASS_ID(TTracker, 834)

public:
  static constexpr int16_t kNewVectorCommand = 2002, kVectorTipCommand = 2001;

  // (command number, view, owner, vector index, handler); a missing view,
  // owner or handler fails with -108, and a failure frees the tracker.
  virtual void IVectorTracker(int16_t command, TTrackerView* view, TVectorMass* owner, int16_t index,
                              TGlobalVectorHandler* handler);

  void BeforeSnapshot() override;
  TVectorMass* GetOwner() const { return fOwner; }

protected:
  // The owner's velocity becomes the vector v (a length on the drawing) unscaled.
  void SetVelocityFromVector(const Vector2D& v);
  Vector2D DragVector() const { return fCurrentPoint - fWorldReference; }

  TGlobalVectorHandler* fHandler = nullptr;
  TVectorMass* fOwner = nullptr;
  int16_t fIndex = 0;
  ZN_CPoint fScreenReference{0, 0};
  Vector2D fWorldReference{0, 0};
};

class TNewVectorTracker : public TVectorTracker {
  ZN_CLASS_ID(TVectorTracker, 835)

public:
  void StartVectorTracking(TTrackerView* view, TVectorMass* owner, int16_t index, TGlobalVectorHandler* handler);

  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
};

class TVectorTipTracker : public TVectorTracker {
  ZN_CLASS_ID(TVectorTracker, 836)

public:
  // The parts a drag changes.
  enum DragPart : int32_t { kDragX = 0, kDragY = 1, kDragBoth = 2 };

  // Fails with -108 when the owner shows no display of the index, with
  // -25007 when the display is not a body's velocity.
  void StartVectorTracking(TTrackerView* view, TVectorMass* owner, int16_t index, TGlobalVectorHandler* handler,
                           int32_t dragPart);

  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  Vector2D ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) override;

private:
  Vector2D fStartValue{0, 0};
  int32_t fDragPart = kDragX;
};
