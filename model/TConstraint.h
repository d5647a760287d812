// The base of every joint, spring, force and field constraint as the bodies
// and points see it: the points it is attached to and the questions a point
// asks of each constraint attached to it.
#pragma once

#include <cstdint>

#include "TObjectList.h"
#include "TThing.h"

class TGeometrySolver;

class TConstraint : public TThing {
  ZN_CLASS_ID(TThing, 367)

public:
  ~TConstraint() override {
    if (fPoints) fPoints->Free();
  }
  void Initialize() override {
    TThing::Initialize();
    if (!fPoints) fPoints = NewEmptyObjectList();
  }
  bool IsConstraint() const override { return true; }

  // A point draws itself through its constraints; one may clear drawPoint to draw the point itself.
  virtual void DrawAtPoint(const ZN_CRect& /*screenRect*/, int16_t /*flags*/, TThing* /*point*/,
                           int16_t& /*drawPoint*/) {}
  virtual void DrawForPoint(const ZN_CRect& /*screenRect*/, int16_t /*flags*/, TThing* /*point*/,
                            int16_t& /*drawPoint*/) {}
  virtual void PointGeometryChanged(TThing* /*point*/) { GeometryChanged(); }
  virtual int16_t PointMayMove(TThing* /*point*/) { return 1; }
  virtual void PointSelected(TThing* /*point*/) {}
  virtual void PointMoving(TThing* /*point*/, int16_t /*on*/) {}
  virtual int16_t BindsBodiesRigidly() const { return 0; }
  virtual int16_t HoldsPointInPlace(TThing* /*point*/) { return 0; }
  virtual int16_t BlocksLinkPassing() const { return 1; }
  virtual bool IsJoined() const { return false; }
  // Whether the constraint takes part in the editing-time assembly as active.
  virtual bool IsActiveInAssembly() const { return false; }
  // Whether the walks over connected bodies follow this constraint.
  virtual bool LinksNeighbours() const { return true; }
  virtual TThing* GetMovingPoint() { return fPoints && fPoints->GetSize() > 0 ? PointAt(fPoints->GetSize()) : nullptr; }
  virtual void AddToGeometrySolver(TGeometrySolver* /*solver*/) {}

  TObjectList* GetPointList() const { return fPoints; }
  TThing* PointAt(int32_t index) const { return static_cast<TThing*>(fPoints->At(index)); }
  void AttachPoint(TThing* point) {
    Connect(point);
    if (!fPoints->Contains(point)) fPoints->InsertLast(point);
  }

private:
  TObjectList* fPoints = nullptr;
};
