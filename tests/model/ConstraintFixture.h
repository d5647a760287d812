// A world of bodies for the constraint tests: a drawing world with its
// background body, circles and points made on them, and the constraints
// joined to them; everything is unlinked and freed at the end.
#pragma once

#include <vector>

#include "ClassRegistry.h"
#include "ModelDoubles.h"
#include "RegisterBodyClasses.h"
#include "RegisterConstraintClasses.h"
#include "RegisterFieldClasses.h"
#include "TGlobalVectorHandler.h"
#include "TConstraint.h"
#include "TDrawWorld.h"
#include "TOval.h"
#include "TPoint.h"
#include "TSnapshotWorld.h"
#include "TZeroMass.h"

// The class table with every body and constraint class: built again from
// the start, since a table is built once and a suite before may have built
// it with fewer classes.
inline void RegisterConstraintTestClasses() {
  FreeClassTable();
  RegisterBodyClasses();
  RegisterConstraintClasses();
  RegisterRopeClasses();
  RegisterSpringClasses();
  RegisterSlotClass();
  RegisterPistonClasses();
  RegisterGearClasses();
  RegisterForceClasses();
  RegisterFieldClasses();
  RegisterVectorClasses();
  BuildClassTable();
}

// A drawing world with a grid step of the test's choice, which snapshot
// commands can change.
class GridWorld : public TDrawWorld, public TSnapshotWorld {
public:
  double GetGridStep() const override { return gridStep; }
  int16_t* CommandPhase() override { return phase; }
  void RefreshViews(int16_t /*code*/) override {}
  TFormulaContext* GetFormulaContext() override { return units; }
  bool InSketchTool() const override { return sketchTool; }
  // No view to draw into: requests are counted.
  bool BeginViewDrawing() override {
    ++viewDrawings;
    return false;
  }
  bool sketchTool = false;
  int viewDrawings = 0;
  double gridStep = 0.1;
  TFormulaContext* units = nullptr;
  int16_t phase[2] = {0, 0};
};

class ConstraintWorld : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    TConstraint::MakeSharedValues();
    world = new GridWorld;
    world->Initialize();
    background = Make<TZeroMass>(0);
  }
  void TearDown() override {
    std::vector<TLink*> objects;
    world->EachLinkDo([&](TLink* l) { objects.push_back(l); });
    for (TLink* l : objects)
      while (l->GetSize() > 0) l->Disconnect(l->LinkAt(l->GetSize()));
    for (TLink* l : objects) delete l;
    delete world;
    ModelTest::TearDown();
  }
  // A new object of the class, initialised, numbered and linked to the world.
  template <class T>
  T* Make(int16_t number) {
    auto* object = new T;
    object->Initialize();
    object->SetNumber(number);
    world->Connect(object);
    return object;
  }
  TOval* Circle(int16_t number, double x, double y, double radius = 0.5) {
    auto* c = Make<TOval>(number);
    c->SetSize({2 * radius, 2 * radius});
    c->ComputeBoundingRadius();
    c->SetPose({x, y, 0});
    return c;
  }
  // A point on the body at the local position.
  TPoint* PointOn(TMass* body, int16_t number, double x = 0, double y = 0) {
    auto* p = Make<TPoint>(number);
    p->SetBody(body);
    p->SetLocalPose({x, y, 0});
    return p;
  }
  template <class T>
  T* Join(int16_t number, std::initializer_list<TPoint*> points) {
    auto* c = Make<T>(number);
    for (TPoint* p : points) c->AttachPoint(p);
    return c;
  }

  GridWorld* world = nullptr;
  TZeroMass* background = nullptr;
};
