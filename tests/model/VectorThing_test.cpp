// Vectors shown on bodies: the user's choice and outside requests, the
// no-vectors switch, the form of the field vectors and the variable items
// the displays lend to the body's list.
#include <gtest/gtest.h>

#include <vector>

#include "ModelDoubles.h"
#include "TDrawWorld.h"
#include "TGlobalVectorHandler.h"
#include "TRectangle.h"

namespace {

// A display that lends a fixed number of variables.
class CountingDisplay : public TVectorDisplay {
public:
  explicit CountingDisplay(int16_t k) : kind(k) { ++alive; }
  ~CountingDisplay() override { --alive; }
  void Update() override {}
  void VectorsChanged() override {}
  void RebuildFormulas() override {}
  int32_t CountVariables() override { return 2; }
  int32_t WriteVariables(TObjectWriter& writer) override {
    writer.WriteFormulaConstant(0);
    writer.WriteFormulaConstant(0);
    return 2;
  }
  void VarListItemChanged(int32_t, TFormulaValue*) override {}
  void Draw(ZN_CPoint, const Vector2D&) override {}
  Vector2D GetValue() override { return {0, 0}; }
  int16_t kind;
  static inline int alive = 0;
};

// A handler with a gravity field whose kind the test sets.
class FieldHandler : public TGlobalVectorHandler {
public:
  double GetForceScale() const override { return 1; }
  bool GetFieldConstraint(int16_t index, int16_t& kind, int16_t& number) override {
    if (index != 3) return false;
    kind = gravityKind, number = 40;
    return true;
  }
  void PrepareVectorPen() override {}
  void MarkOrigin(ZN_CPoint) override {}
  int16_t gravityKind = 1;
};

class Vectors : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    SetVectorDisplayFactory([](int16_t kind, int16_t, TVectorThing*, TGlobalVectorHandler*) -> TVectorDisplay* {
      return new CountingDisplay(kind);
    });
    handler = new FieldHandler;
    handler->Initialize();
    world = new TDrawWorld;
    world->Initialize();
    world->SetWorldVectorHandler(handler);
    body = new TRectangle;
    body->Initialize();
    body->SetNumber(3);
    world->Connect(body);
  }
  void TearDown() override {
    world->Disconnect(body);
    delete body;
    delete world;
    delete handler;
    SetVectorDisplayFactory(nullptr);
    EXPECT_EQ(CountingDisplay::alive, 0);
    ModelTest::TearDown();
  }
  FieldHandler* handler = nullptr;
  TDrawWorld* world = nullptr;
  TRectangle* body = nullptr;
};

}  // namespace

TEST_F(Vectors, NoVectorsHidesTheUsersChoiceButKeepsRequests) {
  body->SetVectorProperty(kAccelerationVector, 1);
  body->SetVectorRequested(0, 1);
  ASSERT_TRUE(body->HasVectorDisplay(1));
  ASSERT_TRUE(body->HasVectorDisplay(0));
  body->SetVectorProperty(kNoVectors, 1);
  EXPECT_TRUE(body->VectorsSuppressed());
  EXPECT_FALSE(body->HasVectorDisplay(1));
  EXPECT_TRUE(body->HasVectorDisplay(0));
  body->SetVectorProperty(kTotalForceVector, 1);
  EXPECT_FALSE(body->VectorsSuppressed());
}

TEST_F(Vectors, GravityChoiceFollowsTheFieldForm) {
  handler->gravityKind = 3;  // pairwise
  body->UpdateVectorAvailability();
  body->SetVectorProperty(kGravityVector, 1);
  EXPECT_TRUE(body->VectorShown(6));
  EXPECT_EQ(static_cast<CountingDisplay*>(body->GetVectorDisplay(6))->kind, kPairForceDisplay);
  // The field becomes uniform: the body refreshes the form and swaps, as when the constraint is linked again.
  handler->gravityKind = 1;
  int16_t available = 0;
  body->IsVectorAvailable(3, available);
  body->SwapVectorIndex(1, 3, 6, body->GravityChoice());
  EXPECT_TRUE(body->VectorShown(3));
  EXPECT_FALSE(body->VectorShown(6));
  EXPECT_EQ(static_cast<CountingDisplay*>(body->GetVectorDisplay(3))->kind, kForceDisplay);
  int16_t enabled = 0, ready = 0;
  Str255 text;
  body->GetVectorFormula(3, true, enabled, ready, text);
  EXPECT_EQ(std::string(text.Text(), static_cast<size_t>(text.Length())), "constraintforce(40,3).y");
  EXPECT_EQ(ready, 1);
}

TEST_F(Vectors, TheVariableCountOfTheDisplaysIsWrittenAndSkippedOnReading) {
  body->SetVectorProperty(kAccelerationVector, 1);
  ItemLogWriter writer;
  body->WriteTag(tagUIVectorThing, writer);
  ASSERT_EQ(writer.items.size(), 6u);
  EXPECT_EQ(writer.items[4].integer, 2);
  // Two items of the displays, then one of the base: the body skips two and hands one on.
  std::vector<LogItem> list;
  for (int i = 0; i < 3; ++i) list.insert(list.end(), {LogItem{0, 'S', 1}, LogItem{0, 'D'}});
  ItemLogReader reader(list);
  EXPECT_EQ(FailureOf([&] { body->ReadVarList(3, reader); }), 1);
}
