// What dragging a point (a pin, an anchor or another point object) does to
// the point when the drag begins and when it ends: it starts on the body of
// the hot point under the mouse or on what lies under the mouse, with
// coordinates within 1 % of the grid spacing of 0 snapped to exactly 0, and
// it ends with position formulas from the hot-point snapper.
#pragma once

#include <cstdint>

#include "PString.h"
#include "Vector2D.h"

class TLink;

// A snapping target: the object that owns it and its position in the world.
struct HotPoint {
  TLink* owner = nullptr;
  Vector2D position{0, 0};
};

// The point being dragged.
class TDraggedPoint {
public:
  virtual void AttachToBody(TLink* body) = 0;
  virtual void SetPose(const Pose2D& pose) = 0;
  virtual Vector2D GetPosition() = 0;
  virtual void SetPosition(const Vector2D& position) = 0;
  // The point's property codes of its x and y position.
  virtual void GetPositionCodes(uint32_t& x, uint32_t& y) = 0;

protected:
  ~TDraggedPoint() = default;
};

class TDragWorld {
public:
  // Attaches the point to the body under its position (or the background).
  virtual void AttachPoint(TDraggedPoint& point) = 0;
  virtual double GridSpacing() = 0;

protected:
  ~TDragWorld() = default;
};

class THotPointSnapper {
public:
  virtual bool SnapObject(const HotPoint& hot, Str255& xText, Str255& yText) = 0;
  virtual void SetPositionEquations(TDraggedPoint& point, const Str255& xText, const Str255& yText, uint32_t xCode,
                                    uint32_t yCode) = 0;

protected:
  ~THotPointSnapper() = default;
};

// The begin and end steps of a point tracker's mouse tracking (phases 0 and
// 2; phase 1 adds nothing). Begin answers the tracker's moved flag.
bool BeginPointDrag(TDraggedPoint& point, const HotPoint* hot, const Vector2D& mouse, TDragWorld& world);
void EndPointDrag(TDraggedPoint& point, const HotPoint* hot, THotPointSnapper* snapper);
