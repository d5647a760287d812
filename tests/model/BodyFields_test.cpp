// What bodies give the coordinates bar, the controls made for their
// dimensions, the script objects of the shapes and the fill-pattern table.
#include <gtest/gtest.h>

#include <string>

#include "ModelDoubles.h"
#include "TDrawWorld.h"
#include "TFourCC.h"
#include "TOval.h"
#include "TPoint.h"
#include "TRectangle.h"
#include "TScriptObject.h"
#include "platform/menu.h"

namespace {

// Its AddRef keeps no count and its ObjectDeleted deletes the object itself, so the objects the
// factory below hands out are made with new.
struct CountingScriptObject : TScriptObject {
  void AddRef() override {}
  void ObjectDeleted() override { delete this; }
};

// The factory counts each link object it makes and makes no cell objects. The script-object test
// expects 2 after four requests over three bodies.
struct CountingScriptFactory : TScriptObjectFactory {
  TScriptObject* MakeLinkObject(TLink*, TScriptObject*) override {
    ++made;
    return new CountingScriptObject;
  }
  TScriptObject* MakeCellObject(TFormulaValue*, TScriptObject*) override { return nullptr; }
  int made = 0;
};

// Each test adds bodies to the fixture's drawing world through Add.
class BodyFields : public WorldTest<TDrawWorld> {
protected:
  template <class T>
  T* Add(double w, double h, bool equal = false) {
    auto* body = new T;
    body->Initialize();
    body->SetNumber(static_cast<int16_t>(world->GetSize() + 1));
    if (equal) body->SetEqualSided();
    world->Connect(body);
    body->SetSize({w, h});
    body->ComputeBoundingRadius();
    body->SetPose({1, 2, 0.5});
    return body;
  }
};

// The table ties each field index to its kind code, its label list and its value. For the 4 x 2
// rectangle, 19 is the height 2, 20 the width 4 and 21 the angle 0.5. For the 3 x 3 circle, 19 is
// the radius 1.5 and 20 is the angle.
TEST_F(BodyFields, CoordinatesBarFieldsOfRectanglesAndCircles) {
  auto* r = Add<TRectangle>(4, 2);
  auto* c = Add<TOval>(3, 3);
  struct Case {
    TLink* body;
    int16_t index;
    const char* code;
    int16_t labelList;
    double value;
  } cases[] = {
      {r, 17, "pM_x", 3443, 1},   {r, 18, "pM_y", 3444, 2},   {r, 19, "rctH", 3453, 2},
      {r, 20, "rctW", 3452, 4},   {r, 21, "pM_r", 3449, 0.5}, {c, 17, "pM_x", 3443, 1},
      {c, 19, "Radu", 3450, 1.5}, {c, 20, "pM_r", 3449, 0.5},
  };
  for (const Case& k : cases) {
    const Field f = FieldOf(k.body, k.index);
    // Only the low 16 bits of the answer carry the handled code.
    EXPECT_EQ(f.answer & 0xFFFF, kHandled) << k.code;
    EXPECT_EQ(k.body->IndexedFieldKind(k.index), StrToFourCC(k.code)) << k.index;
    ASSERT_NE(f.value, nullptr) << k.code;
    EXPECT_DOUBLE_EQ(f.number, k.value) << k.code;
    EXPECT_EQ(f.isSet, 1);
    EXPECT_EQ(f.enabled, 1);
    EXPECT_EQ(std::string(f.label.Text()), std::string(TMass::FieldLabel(k.labelList).Text())) << k.code;
    EXPECT_GT(f.label.Length(), 0) << k.code;
  }
  // A circle has no field 21.
  EXPECT_EQ(FieldOf(c, 21).answer & 0xFFFF, kNotHandled);
}

// Setting the width of the 4 x 2 rectangle to 3 leaves its height at 2. The height field of an
// equal-sided body sets both sides. The circle takes its radius through the kind code, and its
// local bounds then reach 3 on the right.
TEST_F(BodyFields, EditingADimensionFieldResizesTheBody) {
  auto* r = Add<TRectangle>(4, 2);
  auto* square = Add<TRectangle>(1, 1, true);
  auto* c = Add<TOval>(2, 2);
  TFormulaValue three(3.0);
  r->SetIndexedField(20, &three);
  EXPECT_DOUBLE_EQ(r->GetWidth(), 3);
  EXPECT_DOUBLE_EQ(r->GetHeight(), 2);
  square->SetIndexedField(19, &three);
  EXPECT_DOUBLE_EQ(square->GetWidth(), 3);
  EXPECT_DOUBLE_EQ(square->GetHeight(), 3);
  c->SetIndexedField(FourCC("Radu"), &three);
  EXPECT_DOUBLE_EQ(c->GetRadius(), 3);
  EXPECT_DOUBLE_EQ(c->GetLocalBounds().right, 3);
  // The angle field goes to the body's angle.
  TFormulaValue turn(0.25);
  c->SetIndexedField(20, &turn);
  EXPECT_DOUBLE_EQ(c->GetAngle(), 0.25);
}

// For each dimension command, the reply's value is the old dimension and its range runs from the
// grid step to the larger of ten steps and the edge. With a step of 0.1 and the rectangle's
// height, upper is max(1, 6) = 6. The command also turns the dimension it controls into a formula.
TEST_F(BodyFields, ControlsForDimensionsTakeTheControlsFormulaAndARangeFromTheGridStep) {
  const double step = world->GetGridStep();
  // The range and dimension outputs are thrown away; only whether the property is now a formula is
  // returned.
  const auto formula = [](TLink* body, const char* code) {
    double minimum = 0, maximum = 0;
    FormulaDimension dimension = 0;
    int16_t enabled = 0;
    return body->GetNumberProperty(StrToFourCC(code), minimum, maximum, dimension, enabled)->IsFormula();
  };
  enum Kind { kRect, kSquare, kCircle };
  struct Case {
    Kind kind;
    int16_t command;
    double old, edge;
    bool heightFormula, widthFormula;
  } cases[] = {
      {kRect, 5226, 2, 6, true, false},
      {kRect, 5227, 4, 6, false, true},
      {kSquare, 5226, 1, 6, true, true},  // both sides of a square
      {kCircle, 5228, 1, 3, false, false},  // half the edge for a radius
  };
  for (const Case& k : cases) {
    // The circles are 2 x 2 (radius 1), the squares 1 x 1 and the rectangles 4 x 2, which gives
    // the old values in the table.
    TMass* body = k.kind == kCircle ? static_cast<TMass*>(Add<TOval>(2, 2))
                                    : Add<TRectangle>(k.kind == kSquare ? 1 : 4, k.kind == kSquare ? 1 : 2,
                                                      k.kind == kSquare);
    Str255 first = Str255::FromCString("Control[1]"), second;
    double value = -1, lower = -1, upper = -1;
    EXPECT_EQ(body->GetFieldInfo(k.command, first, second, value, lower, upper), 1) << k.command;
    EXPECT_DOUBLE_EQ(value, k.old) << k.command;
    EXPECT_DOUBLE_EQ(lower, step);
    EXPECT_DOUBLE_EQ(upper, std::max(10 * step, k.edge)) << k.command;
    if (k.kind == kCircle) {
      EXPECT_TRUE(formula(body, "Radu"));
      continue;
    }
    EXPECT_EQ(formula(body, "rctH"), k.heightFormula) << k.command;
    EXPECT_EQ(formula(body, "rctW"), k.widthFormula) << k.command;
  }
  // Other commands are the body's own.
  auto* r = Add<TRectangle>(4, 2);
  Str255 first = Str255::FromCString("Control[2]"), second;
  double value = 0, lower = 0, upper = 0;
  // With any other command the body's own answer comes back: 5203 gives the angle 0.5 and makes
  // the angle a formula.
  r->GetFieldInfo(5203, first, second, value, lower, upper);
  EXPECT_DOUBLE_EQ(value, 0.5);
  EXPECT_TRUE(formula(r, "pM_r"));
}

TEST_F(BodyFields, OnlyTheShapesMakeScriptObjects) {
  CountingScriptFactory factory;
  SetScriptObjectFactory(&factory);
  CountingScriptObject parent;
  auto* r = Add<TRectangle>(4, 2);
  auto* c = Add<TOval>(2, 2);
  auto* plain = Add<TBasicMass>(1, 1);
  // A TBasicMass gets no script object, while rectangles and ovals do. A second request, even with
  // no parent, returns the object already made, so the factory counts two.
  EXPECT_NE(r->GetScriptObject(&parent), nullptr);
  EXPECT_NE(c->GetScriptObject(&parent), nullptr);
  EXPECT_EQ(plain->GetScriptObject(&parent), nullptr);
  EXPECT_EQ(r->GetScriptObject(&parent), r->GetScriptObject(nullptr));
  EXPECT_EQ(factory.made, 2);
  // The factory is a local, so it is taken away before the test ends.
  SetScriptObjectFactory(nullptr);
}

TEST_F(BodyFields, FillPatternIndexesTheTwentyFourEntryTable) {
  auto* r = Add<TRectangle>(4, 2);
  // The pattern number is the index plus 10, and any index past 24 gives the last entry: 1 gives
  // 11, 24 gives 34, and 30 also gives 34.
  for (auto [index, number] : {std::pair{1, 11}, {2, 12}, {24, 34}, {30, 34}}) {
    r->SetPopupProperty(FourCC("fiPa"), static_cast<int16_t>(index));
    EXPECT_EQ(r->GetFillPatternNumber(), number) << index;
  }
}

// The rectangle sits unrotated at (1, 2) and the point at local (0.5, 0.25), so the world fields
// read 1 + 0.5 = 1.5 and 2 + 0.25 = 2.25. Only the local fields 17 and 18 carry formula values,
// and only field 18 has flags 1.
TEST_F(BodyFields, PointFieldsShowLocalAndWorldCoordinates) {
  auto* r = Add<TRectangle>(4, 2);
  r->SetPose({1, 2, 0});
  auto* p = new TPoint;
  p->Initialize();
  p->SetNumber(9);
  world->Connect(p);
  p->SetBody(r);
  p->SetLocalPose({0.5, 0.25, 0});
  struct Case {
    int16_t index;
    const char* code;
    int16_t labelList, flags;
    bool hasFormulaValue;
    double number;
  } cases[] = {{17, "p__x", 3443, 0, true, 0}, {18, "p__y", 3444, 1, true, 0},
               {19, "p_Wx", 3445, 0, false, 1.5}, {20, "p_Wy", 3446, 0, false, 2.25}};
  for (const Case& k : cases) {
    const Field f = FieldOf(p, k.index);
    EXPECT_EQ(f.answer & 0xFFFF, kHandled) << k.code;
    EXPECT_EQ(p->IndexedFieldKind(k.index), StrToFourCC(k.code));
    EXPECT_EQ(f.value != nullptr, k.hasFormulaValue) << k.code;
    EXPECT_EQ(f.isSet, 1) << k.code;
    EXPECT_EQ(f.flags, k.flags) << k.code;
    if (!k.hasFormulaValue) {
      EXPECT_DOUBLE_EQ(f.number, k.number) << k.code;
    }
    EXPECT_EQ(std::string(f.label.Text()), std::string(TMass::FieldLabel(k.labelList).Text()));
  }
  // Setting the world x moves the point in the world.
  TFormulaValue three(3.0);
  // A world x of 3 on a body at x 1 puts the point at local x 2.
  p->SetIndexedField(19, &three);
  EXPECT_DOUBLE_EQ(p->GetLocalPosition().x, 2);
  // With x a formula, the world fields are not available.
  p->XValue()->SetFormulaText(Str255::FromCString("t"));
  // Once x is a formula, the world coordinates can't be worked out as numbers, so neither world
  // field is set.
  EXPECT_EQ(FieldOf(p, 19).isSet, 0);
  EXPECT_EQ(FieldOf(p, 20).isSet, 0);
  // Field controls hand out the coordinates' texts and values.
  Str255 first, second;
  double value = 0, lower = 0, upper = 0;
  EXPECT_EQ(p->GetFieldInfo(5233, first, second, value, lower, upper), 1);
  EXPECT_EQ(std::string(first.Text()), "t");
  EXPECT_DOUBLE_EQ(lower, 0.25);
  EXPECT_EQ(p->GetFieldInfo(5231, first, second, value, lower, upper), 1);
  EXPECT_DOUBLE_EQ(value, 0.25);
  p->SetBody(nullptr);
}

// The test destroys each menu it is given after checking that it exists.
TEST_F(BodyFields, BodiesAndPointsOpenTheirOwnContextMenus) {
  auto* square = Add<TRectangle>(1, 1, true);
  auto* r = Add<TRectangle>(4, 2);
  auto* c = Add<TOval>(2, 2);
  auto* p = new TPoint;
  p->Initialize();
  world->Connect(p);
  for (TDrawLink* object : std::initializer_list<TDrawLink*>{square, r, c, p}) {
    for (platform::HMENU menu : {object->GetInMenu(), object->GetOutMenu()}) {
      EXPECT_NE(menu, nullptr);
      platform::DestroyMenu(menu);
    }
  }
}

}  // namespace
