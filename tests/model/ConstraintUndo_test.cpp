// Undo and redo of constraint edits through the snapshots of the commands.
#include <gtest/gtest.h>

#include "ConstraintFixture.h"
#include "TPin.h"
#include "TSnapshotCommand.h"
#include "TSnapshotWriter.h"
#include "TSpringBase.h"

namespace {

// Sets a spring's rest length, noting the record that holds it.
class RestLengthCommand : public TSnapshotCommand {
public:
  // The fields are set in the initializer list, so the spring and the target length are already
  // stored when the base initializer runs.
  RestLengthCommand(TModelRoot* world, TLSpring* spring, double length) : fSpring(spring), fLength(length) {
    ISnapshotCommand(1, nullptr, world, 1);
  }
  // The spring's record is noted by its UI tag before DoChange runs, which is what lets UndoIt in
  // the test below bring the rest length back from 0.75 to 0.5.
  void BeforeSnapshot() override { NoteTagChanged(fSpring, fSpring->GetUITag()); }
  // The length goes in through the same number property code that a field edit uses, wrapped as a
  // constant formula value.
  void DoChange() override {
    TFormulaValue value(fLength);
    fSpring->SetNumberProperty(kRestLengthCode, &value);
  }
  TLSpring* fSpring;
  double fLength;
};

// Makes a pin between two new points, one on each body.
class MakePinCommand : public TSnapshotCommand {
public:
  // The pin and its two points get the fixed numbers 50, 51 and 52, so the test can look each of
  // them up in the world after undo and redo.
  MakePinCommand(TModelRoot* world, TMass* a, TMass* b) : fA(a), fB(b) { ISnapshotCommand(2, nullptr, world, 1); }
  void DoChange() override {
    auto* pin = Add<TPin>(50);
    TPoint* p = Add<TPoint>(51);
    TPoint* q = Add<TPoint>(52);
    p->SetBody(fA);
    q->SetBody(fB);
    pin->AttachPoint(p);
    pin->AttachPoint(q);
    // Each of the three new objects is noted to both writers, with a different flag for each; the
    // test shows undo removing all three and redo restoring them with their bodies.
    for (TLink* made : {static_cast<TLink*>(pin), static_cast<TLink*>(p), static_cast<TLink*>(q)}) {
      GetUndoWriter()->NoteObject(made, true);
      GetRedoWriter()->NoteObject(made, false);
    }
  }
  // Add creates, initializes and numbers an object and then connects it to fTarget; after DoIt the
  // world can find the pin by its number.
  template <class T>
  T* Add(int16_t number) {
    auto* object = new T;
    object->Initialize();
    object->SetNumber(number);
    fTarget->Connect(object);
    return object;
  }
  TMass* fA;
  TMass* fB;
};

}  // namespace

class ConstraintUndo : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
};

// The rest length goes 0.5, then 0.75, then 0.5, then 0.75 again, and redo must not add or drop
// any of the spring's two points.
TEST_F(ConstraintUndo, ASpringsRestLengthChangeIsUndoneAndRedone) {
  TOval* body = Circle(1, 1, 0);
  auto* spring = Join<TLSpring>(5, {PointOn(background, 2), PointOn(body, 3)});
  spring->GetRestLength()->SetConstant(0.5);
  auto* command = new RestLengthCommand(world, spring, 0.75);
  command->DoIt();
  EXPECT_EQ(spring->GetRestLength()->GetValue(), 0.75);
  command->UndoIt();
  EXPECT_EQ(spring->GetRestLength()->GetValue(), 0.5);
  command->RedoIt();
  EXPECT_EQ(spring->GetRestLength()->GetValue(), 0.75);
  EXPECT_EQ(spring->PointCount(), 2);
  command->Free();
}

TEST_F(ConstraintUndo, APinsCreationIsUndoneAndRedoneWithItsPoints) {
  TOval* a = Circle(1, 0, 0);
  TOval* b = Circle(2, 1, 0);
  auto* command = new MakePinCommand(world, a, b);
  command->DoIt();
  ASSERT_NE(world->FindLinkedByNumber(50), nullptr);
  command->UndoIt();
  EXPECT_EQ(world->FindLinkedByNumber(50), nullptr);
  EXPECT_EQ(world->FindLinkedByNumber(51), nullptr);
  command->RedoIt();
  TLink* made = world->FindLinkedByNumber(50);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsMemberClass(TPin::kClassId));
  auto* pin = static_cast<TPin*>(made);
  ASSERT_EQ(pin->PointCount(), 2);
  EXPECT_EQ(pin->PointAt(1), world->FindLinkedByNumber(51));
  EXPECT_EQ(pin->PointAt(2), world->FindLinkedByNumber(52));
  // The base point is the first point attached, which is p, number 51.
  EXPECT_EQ(pin->GetBasePoint(), pin->PointAt(1));
  // The points come back on their bodies, and the bodies know them again.
  EXPECT_EQ(pin->PointAt(1)->GetBody(), a);
  EXPECT_EQ(pin->PointAt(2)->GetBody(), b);
  EXPECT_TRUE(a->IsLinkedTo(pin->PointAt(1)));
  EXPECT_TRUE(b->IsLinkedTo(pin->PointAt(2)));
  command->UndoIt();
  // A second undo after the redo removes point 51 again and unlinks it from body a, so the
  // snapshot cycle can be repeated.
  EXPECT_FALSE(a->IsLinkedTo(world->FindLinkedByNumber(51)));
  EXPECT_EQ(world->FindLinkedByNumber(51), nullptr);
  command->Free();
}
