// Bodies and points: mass, density and moment, the material table, records,
// hot points, hit tests, resizing, the connected-body walks, anchors and the
// DXF entities, against the formulas and rules they follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "DXFText.h"
#include "GeomSolver.h"
#include "ModelDoubles.h"
#include "TAnchor.h"
#include "TCOMPoint.h"
#include "TConstraint.h"
#include "TDXFWriter.h"
#include "TDrawWorld.h"
#include "TOval.h"
#include "TRectangle.h"
#include "TSnapshotNotes.h"
#include "TZeroMass.h"

namespace {

// Initializes the object before giving it its number. The caller owns the result until it is
// connected to a world or freed.
template <class T>
T* Make(int16_t number) {
  auto* object = new T;
  object->Initialize();
  object->SetNumber(number);
  return object;
}

// ComputeBoundingRadius comes after SetSize so the radius is taken from the new size.
TRectangle* MakeRectangle(double w, double h, int16_t number = 1) {
  auto* r = Make<TRectangle>(number);
  r->SetSize({w, h});
  r->ComputeBoundingRadius();
  return r;
}

// The size is the diameter on both axes, so radius 0.5 gives a 1 by 1 oval.
TOval* MakeCircle(double radius, int16_t number = 1) {
  auto* c = Make<TOval>(number);
  c->SetSize({2 * radius, 2 * radius});
  c->ComputeBoundingRadius();
  return c;
}

// Unlinks the object from everything it is linked to and deletes it.
void Free(TLink* object) {
  while (object->GetSize() > 0) object->Disconnect(object->LinkAt(object->GetSize()));
  // The loop above always disconnects the last link (1-based), so GetSize shrinks and the lower
  // indices stay valid. Delete runs only once no link is left.
  delete object;
}

// Each test gets a new world with a background TZeroMass numbered 0 connected before anything
// else.
class Bodies : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    world = new TDrawWorld;
    world->Initialize();
    background = Make<TZeroMass>(0);
    world->Connect(background);
  }
  // Links are copied out first because Free disconnects them, which would change the world's list
  // while EachLinkDo walks it.
  void TearDown() override {
    std::vector<TLink*> objects;
    world->EachLinkDo([&](TLink* l) { objects.push_back(l); });
    for (TLink* l : objects) Free(l);
    delete world;
    ModelTest::TearDown();
  }
  template <class T>
  T* Add(T* object) {
    world->Connect(object);
    return object;
  }
  TDrawWorld* world = nullptr;
  TZeroMass* background = nullptr;
};

// Words of one material number: sign, exponent, three mantissa bytes, high bytes set to show they are ignored.
struct MaterialCase {
  uint16_t words[5];
  // The decoded result, compared exactly.
  double value;
};

}  // namespace

TEST(MaterialNumbers, DecodeBitExact) {
  // Values are compared with EXPECT_EQ, not a tolerance, so decoding must be bit exact. The cases
  // cover the sign, the ignored high bytes, the weight of each mantissa byte and the all-zero
  // value.
  const MaterialCase cases[] = {
      {{0x0000, 0x007F, 0, 0, 0}, 1.0},
      {{0xFF01, 0xFF7F, 0, 0, 0}, -1.0},                          // high bytes ignored, sign 1
      {{0, 0x80, 0x40, 0, 0}, 3.0},                                // 2 x (1 + 1/2)
      {{0, 0x7F, 0x80, 0, 0}, 1.0},                                // bit 7 of m1 is ignored
      {{0, 0x7F, 0, 0x80, 0}, 1.0 + std::ldexp(1.0, -8)},
      {{0, 0x7F, 0, 0, 0x01}, 1.0 + std::ldexp(1.0, -23)},
      {{1, 0, 0, 0, 0}, 0.0},                                      // all zero whatever the sign
      {{0, 0x55, 0, 0, 0}, 1.7976931348623157e308},
      {{0, 0x55, 1, 2, 3}, 0.0},
      {{0, 0x55, 1, 0, 3}, std::ldexp(1.0 + std::ldexp(1.0, -7) + 3 * std::ldexp(1.0, -23), 0x55 - 127)},
  };
  for (const MaterialCase& c : cases) EXPECT_EQ(DecodeMaterialNumber(c.words), c.value);
}

// Material 1 has density 1, so a 2 by 3 rectangle weighs 6. MatchMaterial reports 1 while the
// body's values still match the resource.
TEST_F(Bodies, MaterialOneGivesTheDefaultsAndTheMassFollowsTheArea) {
  TMaterial m{};
  ASSERT_TRUE(LoadMaterialResource(1, m));
  EXPECT_EQ(m.density, 1.0);
  auto* r = Add(MakeRectangle(2, 3));
  r->LoadMaterial(1);
  EXPECT_EQ(r->GetDensity(), 1.0);
  EXPECT_DOUBLE_EQ(r->GetMassValue(), 6.0);
  EXPECT_EQ(r->GetStaticFrictionFormula()->GetValue(), m.staticFriction);
  EXPECT_EQ(r->MatchMaterial(), 1);
  // Any value set by the user leaves the material.
  TFormulaValue elastic(0.9);
  r->SetNumberProperty(FourCC("elas"), &elastic);
  EXPECT_EQ(r->MatchMaterial(), 0);
}

// A 4 by 2 rectangle with density 1 weighs 8, and its plate moment m(w²+h²)/12 = 8·20/12 ≈ 13.33.
// Modes 2, 3 and 4 give 1, 2 and 0.8 times that. For the circle of radius 0.5 the same modes give
// m r²/2, m r² and 0.4 m r².
TEST_F(Bodies, MomentInEveryModeFollowsTheShape) {
  auto* r = Add(MakeRectangle(4, 2));
  r->LoadMaterial(1);
  const double m = r->GetMassValue();
  ASSERT_DOUBLE_EQ(m, 8.0);
  const double plate = m * (16 + 4) / 12;
  const std::pair<int32_t, double> rectangle[] = {{2, plate}, {3, 2 * plate}, {4, 0.8 * plate}};
  for (auto [mode, moment] : rectangle) {
    r->SetMomentMode(mode);
    EXPECT_DOUBLE_EQ(r->GetMomentValue(), moment) << mode;
  }
  auto* c = Add(MakeCircle(0.5, 2));
  c->LoadMaterial(1);
  const double mc = c->GetMassValue();
  EXPECT_DOUBLE_EQ(mc, std::numbers::pi * 0.25);
  const std::pair<int32_t, double> circle[] = {{2, mc * 0.25 / 2}, {3, mc * 0.25}, {4, 0.4 * mc * 0.25}};
  for (auto [mode, moment] : circle) {
    c->SetMomentMode(mode);
    EXPECT_DOUBLE_EQ(c->GetMomentValue(), moment) << mode;
  }
  // A given moment stays as it is.
  c->SetMomentMode(1);
  // In mode 1 the constant is returned as it is, with no shape formula applied.
  c->SetMomentConstant(7);
  EXPECT_EQ(c->GetMomentValue(), 7);
}

// Widening a 1 by 1 body whose density comes from the material to width 2 doubles its mass and
// keeps density 1. With mass set to 5, the same widening keeps mass 5 and halves density to 5/2 =
// 2.5.
TEST_F(Bodies, EnlargingKeepsAGivenMassOrAGivenDensity) {
  auto* byDensity = Add(MakeRectangle(1, 1));
  byDensity->LoadMaterial(1);
  EXPECT_EQ(byDensity->GetMassValue(), 1.0);
  byDensity->SetComputedProperty(FourCC("rctW"), 2);
  EXPECT_EQ(byDensity->GetMassValue(), 2.0);
  EXPECT_EQ(byDensity->GetDensity(), 1.0);

  auto* byMass = Add(MakeRectangle(1, 1, 2));
  TFormulaValue five(5.0);
  byMass->SetNumberProperty(FourCC("m___"), &five);
  EXPECT_TRUE(byMass->MassGiven());
  byMass->SetComputedProperty(FourCC("rctW"), 2);
  EXPECT_EQ(byMass->GetMassValue(), 5.0);
  EXPECT_EQ(byMass->GetDensity(), 2.5);
}

// The constant 3 is set while mode 2 still computes the moment. A formula mass then switches the
// moment to mode 1, and the old constant 3 stays as the given value.
TEST_F(Bodies, AFormulaMassMakesTheMomentGivenAndLeavesItsValue) {
  auto* r = Add(MakeRectangle(4, 2));
  r->LoadMaterial(1);
  r->SetMomentConstant(3);
  r->SetMomentMode(2);
  TFormulaValue formula(Str255::FromCString("2 * 3"));
  r->SetNumberProperty(FourCC("m___"), &formula);
  EXPECT_EQ(r->GetMomentMode(), 1);
  EXPECT_EQ(r->GetMomentFormula()->GetValue(), 3);
}

// Setting a centre-of-mass offset switches the moment to mode 1 and clears automatic placement.
// Choosing comA restores automatic placement and resets the offset to zero.
TEST_F(Bodies, CentreOfMassOffsetMakesTheMomentGivenAndAutomaticResetsIt) {
  auto* r = Add(MakeRectangle(4, 2));
  r->SetComputedProperty(FourCC("comX"), 0.3);
  EXPECT_EQ(r->GetMomentMode(), 1);
  EXPECT_FALSE(r->CentreOfMassAutomatic());
  r->SetChoiceProperty(FourCC("comA"));
  EXPECT_TRUE(r->CentreOfMassAutomatic());
  EXPECT_EQ(r->GetCentreOfMassOffset().x, 0);
}

// For a positive value v the suggested range is v/100 to v (5 gives 0.05 to 5). A negative value
// gives the mirror image (-5 to -0.05), and zero falls back to -1 to 1. In every case lower stays
// at or below upper.
TEST_F(Bodies, RangeSuggestionsAreOrderedForNegativeAndZeroValues) {
  auto* r = Add(MakeRectangle(1, 1));
  const std::pair<double, std::pair<double, double>> cases[] = {
      {5, {0.05, 5}}, {-5, {-5, -0.05}}, {0, {-1, 1}}};
  for (auto [charge, range] : cases) {
    r->GetChargeFormula()->SetConstant(charge);
    Str255 text = Str255::FromCString("q"), none;
    double value = 0, lower = 0, upper = 0;
    EXPECT_EQ(r->GetFieldInfo(5216, text, none, value, lower, upper), 1);
    EXPECT_EQ(value, charge);
    EXPECT_DOUBLE_EQ(lower, range.first) << charge;
    EXPECT_DOUBLE_EQ(upper, range.second) << charge;
    EXPECT_LE(lower, upper);
  }
}

TEST_F(Bodies, EngineRecordCarriesSixteenValuesTheEngineWordAndTheAnchorMode) {
  auto* r = Add(MakeRectangle(2, 1));
  r->SetAnchorMode(3);
  ItemLogWriter writer;
  // Sixteen (flag, number) pairs fill items 0 to 31, so item 13 is the number of the seventh pair,
  // the engine word is item 32 and the anchor mode is item 33.
  r->ListTagsFor(writer, false);
  const auto items = writer.Record(tagEngBody);
  // Sixteen formula values (flag and number each), then two integers.
  ASSERT_EQ(items.size(), 16u * 2 + 2);
  EXPECT_EQ(items[13].number, 2.0);  // the mass: area 2 x density 1, computed on writing
  EXPECT_EQ(items[32].integer, 0);
  EXPECT_EQ(items[33].integer, 3);

  auto* copy = Add(MakeRectangle(1, 1, 2));
  ItemLogReader reader(items);
  // Record returns the items without their 'T' item, so one is put in front before reading into
  // another body.
  std::vector<LogItem> tagged{LogItem{tagEngBody, 'T', tagEngBody}};
  tagged.insert(tagged.end(), items.begin(), items.end());
  ItemLogReader(tagged).ReadInto(copy);
  EXPECT_EQ(copy->GetAnchorMode(), 3);
  EXPECT_EQ(copy->GetMassValue(), 2.0);
}

TEST_F(Bodies, InterfaceRecordReadsTheTemplateValuesAndClampsBadOnes) {
  auto* r = Add(MakeRectangle(1, 1));
  // Layout: the 'T' item, two 1s, the fill pattern, a colour item, then 0, 0, 1, the material and
  // the moment mode.
  auto record = [](int32_t pattern, int32_t material, int32_t mode) {
    std::vector<LogItem> items{LogItem{tagUIMass, 'T', tagUIMass}, LogItem{tagUIMass, 'S', 1},
                               LogItem{tagUIMass, 'S', 1},         LogItem{tagUIMass, 'S', pattern}};
    LogItem colour{tagUIMass, 'R'};
    colour.colour = {49344, 49344, 49344};
    items.push_back(colour);
    for (int32_t v : {0, 0, 1, material, mode}) items.push_back(LogItem{tagUIMass, 'S', v});
    return items;
  };
  // After this read the trkO property is expected to read 1.
  ItemLogReader(record(1, 1, 2)).ReadInto(r);
  EXPECT_EQ(r->GetFillPattern(), 1);
  EXPECT_EQ(r->GetMaterial(), 1);
  EXPECT_EQ(r->GetMomentMode(), 2);
  int16_t value = 0, enabled = 0;
  r->GetBoolProperty(FourCC("trkO"), value, enabled);
  EXPECT_EQ(value, 1);
  const struct {
    int32_t pattern, material, mode, wantPattern;
    bool massGiven;
    int32_t wantMode;
  } cases[] = {{0, 1, 0, 1, false, 1}, {30, 0, 3, 24, true, 3}};
  for (const auto& c : cases) {
    auto* body = Add(MakeRectangle(1, 1, 3));
    ItemLogReader(record(c.pattern, c.material, c.mode)).ReadInto(body);
    EXPECT_EQ(body->GetFillPattern(), c.wantPattern);
    EXPECT_EQ(body->MassGiven(), c.massGiven);
    EXPECT_EQ(body->GetMomentMode(), c.wantMode);
  }
}

TEST_F(Bodies, PositionRecordWritesCurrentValuesOnlyForFormulas) {
  auto* r = Add(MakeRectangle(1, 1));
  ItemLogWriter constant;
  // With constant coordinates each of x, y and angle writes a flag and a number, six items.
  r->WriteTag(tagUIPosition, constant);
  EXPECT_EQ(constant.items.size(), 6u);  // three (flag, number) pairs
  TFormulaValue *x = nullptr, *y = nullptr, *a = nullptr;
  r->GetPositionFormulas(x, y, a);
  x->SetFormulaText(Str255::FromCString("1 + 1"));
  x->SetCachedValue(2);
  // A formula x adds its text after its flag, making seven items: the text at index 1 and the
  // cached value 2 at index 2. Reading back restores both the formula and its value.
  ItemLogWriter formula;
  r->WriteTag(tagUIPosition, formula);
  ASSERT_EQ(formula.items.size(), 7u);
  EXPECT_EQ(formula.items[1].text, "1 + 1");
  EXPECT_EQ(formula.items[2].number, 2);
  std::vector<LogItem> tagged{LogItem{tagUIPosition, 'T', tagUIPosition}};
  tagged.insert(tagged.end(), formula.items.begin(), formula.items.end());
  auto* copy = Add(MakeRectangle(1, 1, 2));
  ItemLogReader(tagged).ReadInto(copy);
  copy->GetPositionFormulas(x, y, a);
  EXPECT_TRUE(x->IsFormula());
  EXPECT_EQ(x->GetValue(), 2);
}

TEST_F(Bodies, EngineDataHoldsNoInterfaceRecordsAndAPlainBodyNoShape) {
  // With interfaceTags false, every tag written must be a nonzero engine tag below
  // kFirstInterfaceTag. The rectangle, circle and point each write their shape record exactly
  // once, so the plain mass and the background add none of these.
  ItemLogWriter engine;
  engine.interfaceTags = false;
  auto* r = Add(MakeRectangle(1, 1));
  auto* c = Add(MakeCircle(1, 2));
  auto* p = Add(Make<TPoint>(3));
  p->SetBody(r);
  auto* plain = Add(Make<TBasicMass>(4));
  for (TLink* object : std::initializer_list<TLink*>{r, c, p, plain, background}) object->ListTagsFor(engine, false);
  for (int16_t tag : engine.tags) {
    EXPECT_LT(tag, kFirstInterfaceTag);
    EXPECT_NE(tag, 0);
  }
  EXPECT_EQ(std::count(engine.tags.begin(), engine.tags.end(), tagEngRect), 1);
  EXPECT_EQ(std::count(engine.tags.begin(), engine.tags.end(), tagEngCircle), 1);
  EXPECT_EQ(std::count(engine.tags.begin(), engine.tags.end(), tagEngPoint), 1);
}

TEST_F(Bodies, SquareFlagSurvivesARoundTripAndAPlainPointWritesZero) {
  // The lock-point record is a single integer, 1 for a square point and 0 otherwise. After
  // reading, the copy's menu command also follows the flag.
  for (bool square : {false, true}) {
    auto* p = Add(Make<TPoint>(5));
    p->SetSquare(square);
    ItemLogWriter writer;
    p->ListTagsFor(writer, false);
    const auto items = writer.Record(tagUILockPoint);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].integer, square ? 1 : 0);
    auto* copy = Add(Make<TPoint>(6));
    std::vector<LogItem> tagged{LogItem{tagUILockPoint, 'T', tagUILockPoint}, items[0]};
    ItemLogReader(tagged).ReadInto(copy);
    EXPECT_EQ(copy->IsSquare(), square ? 1 : 0);
    EXPECT_EQ(copy->GetMenuCommand(), square ? 2540 : 2505);
  }
}

// The stored count of -5 is kept as read and is not used to skip any items.
TEST_F(Bodies, ANegativeVariableCountSkipsNoItems) {
  auto* r = Add(MakeRectangle(1, 1));
  std::vector<LogItem> record{LogItem{tagUIVectorThing, 'T', tagUIVectorThing}};
  for (int32_t v : {0, 0, 0, 0, -5, 0}) record.push_back(LogItem{tagUIVectorThing, 'S', v});
  ItemLogReader(record).ReadInto(r);
  // Two constant formula items: flag, number.
  std::vector<LogItem> list{LogItem{0, 'S', 1}, LogItem{0, 'D'}, LogItem{0, 'S', 1}, LogItem{0, 'D'}};
  ItemLogReader items(list);
  // The base takes both items: nothing is skipped and nothing is read past the list.
  EXPECT_EQ(FailureOf([&] { r->ReadVarList(2, items); }), 1);
  EXPECT_EQ(r->StoredVariableCount(), -5);
}

// For the 4 by 2 rectangle the cases are the four corners, the four edge midpoints, (±1, 0) and
// the centre. Each probe is offset by (0.05, -0.05), about 0.071 away, inside the 0.1 tolerance.
// The local result is the exact hot point, not the probe.
TEST_F(Bodies, RectangleHotPointsAndHandles) {
  auto* r = Add(MakeRectangle(4, 2));
  const struct {
    Vector2D at;
    int16_t code;
  } cases[] = {{{-2, 1}, 2}, {{2, 1}, 3}, {{-2, -1}, 4}, {{2, -1}, 5}, {{0, 1}, 6},   {{0, -1}, 7},
               {{-2, 0}, 8}, {{2, 0}, 9}, {{-1, 0}, 12}, {{1, 0}, 13}, {{0, 0}, 1}};
  for (const auto& c : cases) {
    Vector2D world, local;
    int16_t code = 0;
    ASSERT_TRUE(r->HitBodyHotPoint(0.1, {c.at.x + 0.05, c.at.y - 0.05}, world, local, code));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(local.x, c.at.x);
    EXPECT_EQ(local.y, c.at.y);
  }
  Vector2D w, l;
  int16_t code = 0;
  EXPECT_FALSE(r->HitBodyHotPoint(0.1, {0, 0.5}, w, l, code));
  auto* square = Add(MakeRectangle(2, 2, 2));
  square->SetEqualSided();
  EXPECT_FALSE(square->HitBodyHotPoint(0.1, {0.5, 0}, w, l, code));  // no end circles on a square
  // Vertices are numbered 1 to 4. Indices 0 and 5 fail and leave v untouched, and vertex 3 is the
  // bottom-left corner (-2, -1).
  Vector2D v;
  EXPECT_FALSE(r->GetVertex(0, v));
  EXPECT_FALSE(r->GetVertex(5, v));
  EXPECT_EQ(v.x, 0);
  EXPECT_TRUE(r->GetVertex(3, v));
  EXPECT_EQ(v.x, -2);
  EXPECT_EQ(v.y, -1);
}

TEST_F(Bodies, CircleContainsPointsWithinHalfAPercentOfItsSquaredRadius) {
  // With radius 2 the squared radius is 4. A point at squared distance 1.005·4 counts as inside;
  // one at 1.006·4 does not.
  auto* c = Add(MakeCircle(2));
  EXPECT_TRUE(c->ContainsLocalPoint({std::sqrt(1.005 * 4), 0}));
  EXPECT_FALSE(c->ContainsLocalPoint({std::sqrt(1.006 * 4), 0}));
  // A rectangle's bounds are grown by half a percent of its smaller side.
  auto* r = Add(MakeRectangle(10, 10, 2));
  EXPECT_TRUE(r->ContainsLocalPoint({5.05, 0}));
  EXPECT_FALSE(r->ContainsLocalPoint({5.06, 0}));
}

TEST_F(Bodies, LeaderLineOfACentredPointEndsOnTheRim) {
  auto* c = Add(MakeCircle(2));
  // A probe at the centre gives no direction, yet the result must still be finite and exactly on
  // the rim. A probe straight above gives the top of the rim at (0, 2).
  const Vector2D rim = c->RimPointToward({0, 0});
  EXPECT_TRUE(std::isfinite(rim.x) && std::isfinite(rim.y));
  EXPECT_DOUBLE_EQ(std::hypot(rim.x, rim.y), 2.0);
  const Vector2D toward = c->RimPointToward({0, 1});
  EXPECT_DOUBLE_EQ(toward.y, 2.0);
}

// With both sides negative the height error wins. A negative width alone gives kBadWidth, and a
// circle of radius 0 gives kBadRadius.
TEST_F(Bodies, RectangleValidationReportsTheHeightFirst) {
  auto* r = Add(MakeRectangle(-1, -1));
  EXPECT_EQ(FailureOf([&] { r->FinishOutline(); }), kBadHeight);
  auto* wide = Add(MakeRectangle(-1, 1, 2));
  EXPECT_EQ(FailureOf([&] { wide->FinishOutline(); }), kBadWidth);
  auto* c = Add(MakeCircle(0, 3));
  EXPECT_EQ(FailureOf([&] { c->FinishOutline(); }), kBadRadius);
}

TEST_F(Bodies, DraggingASquareKeepsTheFixedCorner) {
  auto* square = Add(MakeRectangle(0, 0));
  square->SetEqualSided();
  // The drag spans 3 by 1 and the square comes out 1 by 1, the smaller extent here. The corner at
  // (0,0) stays fixed, so the centre lands at (0.5, -0.5).
  square->ResizeFromDrag({0, 0}, {3, -1}, gIdentityTransform, gIdentityTransform, false);
  const Vector2D size = square->GetSize();
  EXPECT_EQ(size.x, 1);
  EXPECT_EQ(size.y, 1);
  Vector2D centre;
  square->GetPosition(centre);
  EXPECT_EQ(centre.x, 0.5);
  EXPECT_EQ(centre.y, -0.5);
}

TEST_F(Bodies, ResizingATurnedRectangleByACornerKeepsTheOppositeCornerAndThePoints) {
  auto* r = Add(MakeRectangle(4, 2));
  r->SetPose({1, 2, std::numbers::pi / 6});
  auto* p = Add(Make<TPoint>(5));
  p->SetBody(r);
  p->SetLocalPose({0.5, 0.25, 0});
  Vector2D before;
  p->GetPosition(before);
  // The anchor frame: at the bottom-right corner, along the body's axes.
  Transform2D frame;
  r->GetFrame(frame);
  Vector2D corner{2, -1};
  r->LocalToWorldPoint(corner);
  Transform2D fromAnchor = frame;
  fromAnchor.tx = corner.x, fromAnchor.ty = corner.y;
  const Transform2D toAnchor = fromAnchor.Inverse();
  // In the anchor frame, (-5, 2) gives width 5 and height 2. After the resize the new bottom-right
  // corner, local (2.5, -1), must still sit on the old corner in world coordinates.
  Vector2D dragged{-5, 2};  // the new top-left corner in the anchor frame
  dragged = ApplyTransformToVector(fromAnchor, dragged);
  r->ResizeFromDrag(corner, dragged, toAnchor, fromAnchor, false);
  EXPECT_NEAR(r->GetWidth(), 5, 1e-12);
  EXPECT_NEAR(r->GetHeight(), 2, 1e-12);
  Vector2D after{2.5, -1};
  r->LocalToWorldPoint(after);
  EXPECT_NEAR(after.x, corner.x, 1e-12);
  EXPECT_NEAR(after.y, corner.y, 1e-12);
  // The point keeps its local pose on the body through the resize.
  EXPECT_EQ(p->GetLocalPosition().x, 0.5);
  EXPECT_EQ(p->GetLocalPosition().y, 0.25);
}

// With the body turned a quarter turn, the same world offset of about 0.071 hits and 0.2 misses,
// so the tolerance is measured in world units.
TEST_F(Bodies, PointHotPointToleranceIsTheSameOnATurnedBody) {
  auto* r = Add(MakeRectangle(4, 2));
  r->SetPose({0, 0, std::numbers::pi / 2});
  auto* p = Add(Make<TPoint>(5));
  p->SetBody(r);
  p->SetLocalPose({1, 0, 0});
  Vector2D world;
  p->GetPosition(world);
  Vector2D local, out;
  int16_t kind = 0;
  EXPECT_TRUE(p->HitPointHotPoint(0.1, {world.x + 0.05, world.y - 0.05}, local, out, kind));
  EXPECT_EQ(kind, 1);
  EXPECT_FALSE(p->HitPointHotPoint(0.1, {world.x + 0.2, world.y}, local, out, kind));
}

TEST_F(Bodies, AFrameShowsItsPoseAndKeepsTheFormulaText) {
  auto* r = Add(MakeRectangle(1, 1));
  TFormulaValue *x = nullptr, *y = nullptr, *a = nullptr;
  r->GetPositionFormulas(x, y, a);
  x->SetFormulaText(Str255::FromCString("time"));
  // SetState takes the pose, the velocity and the angle's cosine and sine. x stays a formula while
  // the pose shows the new values.
  r->SetState({3, 4, 0.5}, {1, 2, 3}, {std::cos(0.5), std::sin(0.5)});
  EXPECT_TRUE(x->IsFormula());
  Pose2D pose;
  r->GetPose(pose);
  EXPECT_EQ(pose.x, 3);
  EXPECT_EQ(pose.angle, 0.5);
  EXPECT_EQ(r->GetVelocityPose().angle, 3);
}

namespace {

// A joint between two points.
class Joint : public TConstraint {};

}  // namespace

TEST_F(Bodies, ConnectedBodyWalkFollowsALongChainWithoutRecursion) {
  // 10000 bodies in a chain would make a recursive walk 10000 calls deep, and the walk must still
  // reach the last body. These bodies and joints are never added to the world, so the test frees
  // them itself, the joints first because each was inserted at the front of owned.
  constexpr int kBodies = 10000;
  std::vector<TRectangle*> bodies;
  std::vector<TLink*> owned;
  for (int i = 0; i < kBodies; ++i) bodies.push_back(MakeRectangle(1, 1, static_cast<int16_t>(i + 1)));
  for (int i = 0; i + 1 < kBodies; ++i) {
    auto* a = Make<TPoint>(0);
    auto* b = Make<TPoint>(0);
    a->SetBody(bodies[i]);
    b->SetBody(bodies[i + 1]);
    auto* joint = Make<Joint>(0);
    joint->AttachPoint(a);
    joint->AttachPoint(b);
    a->AddConstraint(joint);
    b->AddConstraint(joint);
    owned.insert(owned.begin(), joint);
    owned.insert(owned.end(), {a, b});
  }
  TMass* last = bodies.back();
  TMass* found = bodies.front()->FindConnectedBody(
      [](TMass* body, int16_t&, void* d) { return body == static_cast<TMass*>(d); }, last);
  EXPECT_EQ(found, last);
  for (TLink* l : owned) Free(l);
  for (TRectangle* b : bodies) Free(b);
}

TEST_F(Bodies, JoiningABodyToItsOwnDescendantIsRefused) {
  auto* a = Add(MakeRectangle(1, 1, 1));
  auto* b = Add(MakeRectangle(1, 1, 2));
  b->SetJoinParent(a);
  EXPECT_EQ(b->GetJoinParent(), a);
  // a is already b's parent, so making b a's parent would form a loop and leaves a without a
  // parent.
  a->SetJoinParent(b);
  EXPECT_EQ(a->GetJoinParent(), nullptr);
  // The background hands the join to the other body.
  background->SetJoinParent(a);
  EXPECT_EQ(a->GetJoinParent(), background);
}

TEST_F(Bodies, AnchorRules) {
  // An anchor dropped on a free body removes nothing. A second anchor on a body removes both it
  // and the old one and clears the body's anchor mode. An anchor on the background removes just
  // itself.
  const struct {
    const char* name;
    int anchorsBefore;  // anchors already on the body; -1: dropped on the background
    size_t removed;
  } cases[] = {{"free body", 0, 0}, {"second anchor", 1, 2}, {"background", -1, 1}};
  for (const auto& c : cases) {
    auto* body = Add(MakeRectangle(1, 1, 7));
    std::vector<TAnchor*> anchors;
    for (int i = 0; i < std::max(c.anchorsBefore, 0); ++i) {
      auto* old = Add(Make<TAnchor>(20));
      old->SetAnchorMode(3);
      old->SetBody(body);
      anchors.push_back(old);
    }
    auto* dropped = Add(Make<TAnchor>(21));
    dropped->SetAnchorMode(3);
    dropped->SetBody(c.anchorsBefore < 0 ? static_cast<TMass*>(background) : body);
    if (c.anchorsBefore >= 0) {
      EXPECT_EQ(body->GetAnchorMode(), 3) << c.name;
    }
    TObjectList* remove = NewEmptyObjectList();
    dropped->CollectDroppedAnchors(remove);
    EXPECT_EQ(static_cast<size_t>(remove->GetSize()), c.removed) << c.name;
    // The collected list is numbered from 1; each anchor in it is detached before the list is
    // freed.
    for (int32_t i = 1; i <= remove->GetSize(); ++i) static_cast<TAnchor*>(remove->At(i))->DetachFromBody();
    if (c.removed > 1) {
      EXPECT_EQ(body->GetAnchorMode(), 0) << c.name;
    }
    remove->Free();
  }
  // The background never takes an anchor mode.
  EXPECT_EQ(background->GetAnchorMode(), 0);
}

TEST_F(Bodies, CentreOfMassPointWritesTheGroupFormulasOnlyWhileShown) {
  // The point is on the background. Its engine record is seven items whether shown or not, with
  // the integer 0 first. While shown, items 2 and 4 hold the group centre-of-mass formulas; while
  // hidden, item 2 is the number 0.
  auto* com = Add(Make<TCOMPoint>(9));
  com->SetBody(background);
  for (bool shown : {false, true}) {
    com->SetShown(shown);
    ItemLogWriter writer;
    com->WriteTag(tagEngPoint, writer);
    ASSERT_EQ(writer.items.size(), 7u);
    EXPECT_EQ(writer.items[0].integer, 0);
    if (shown) {
      EXPECT_EQ(writer.items[2].text, "GroupCofM(0).x");
      EXPECT_EQ(writer.items[4].text, "GroupCofM(0).y");
    } else {
      EXPECT_EQ(writer.items[2].number, 0);
    }
  }
  EXPECT_FALSE(com->HasFrameValues());
  // Changing variable-list item 5 gives the point frame values, and a frame change for 5 clears
  // them.
  com->VarListItemChanged(5, nullptr);
  EXPECT_TRUE(com->HasFrameValues());
  com->FrameChanged(0, 0, 5);
  EXPECT_FALSE(com->HasFrameValues());
}

TEST_F(Bodies, BackgroundWritesOnlyItsAxesSetting) {
  ItemLogWriter writer;
  // The background writes only its tagUIZeroMass record. Toggling the axes twice brings the
  // setting back to 0.
  background->ListTagsFor(writer, false);
  EXPECT_EQ(writer.tags, (std::vector<int16_t>{tagUIZeroMass}));
  int16_t handled = 0;
  background->DoMenuCommand(kToggleAxesCommand, handled);
  background->DoMenuCommand(kToggleAxesCommand, handled);
  EXPECT_EQ(background->GetShowAxes(), 0);
}


TEST_F(Bodies, DXFEntitiesMatchTheirGoldenText) {
  auto* r = Add(MakeRectangle(4, 2));
  r->SetPose({1, 1, std::numbers::pi / 6});
  auto* c = Add(MakeCircle(1.5, 2));
  c->SetPose({-2, 3, 0});
  auto* p = Add(Make<TPoint>(3));
  p->SetBody(r);
  p->SetLocalPose({1, 0, 0});
  // Each object, the turned rectangle, the moved circle and a point on the rectangle, must accept
  // the DXF export command. Its entity pass written as text must equal its golden file.
  for (auto [object, name] : {std::pair<TLink*, const char*>{r, "rectangle.dxf"}, {c, "circle.dxf"}, {p, "point.dxf"}}) {
    EXPECT_TRUE(object->CanDoObjectCommand(kDXFExportA));
    auto* writer = new TextDXFWriter;
    object->DoObjectCommand(writer, kDXFEntityPass);
    EXPECT_EQ(writer->text, Golden(name)) << name;
    delete writer;
  }
}

TEST_F(Bodies, OnlyFormulaCoordinatesGiveTheSolverAGoal) {
  // An x given by the formula "3" makes the solver hold a frame for body 4, while the constant 3
  // on body 5 gives none, though both values are equal.
  auto* byFormula = Add(MakeRectangle(1, 1, 4));
  auto* byConstant = Add(MakeRectangle(1, 1, 5));
  TFormulaValue *x = nullptr, *y = nullptr, *a = nullptr;
  byFormula->GetPositionFormulas(x, y, a);
  x->SetFormulaText(Str255::FromCString("3"));
  x->SetCachedValue(3);
  byConstant->GetPositionFormulas(x, y, a);
  x->SetConstant(3);
  TGeometrySolver* solver = nullptr;
  ASSERT_EQ(GeomSolverNew(&solver), 0);
  byFormula->AddToGeometrySolver(solver);
  byConstant->AddToGeometrySolver(solver);
  EXPECT_NE(solver->FindFrame(4), nullptr);
  EXPECT_EQ(solver->FindFrame(5), nullptr);
  GeomSolverDispose(solver);
}

TEST_F(Bodies, BadShapeAndPointRecordsAreFormatErrors) {
  auto* r = Add(MakeRectangle(1, 1));
  // NaN and infinite widths must both fail with -25002 and leave the width at its old 1.
  for (double bad : {std::nan(""), HUGE_VAL}) {
    std::vector<LogItem> record{LogItem{tagEngRect, 'T', tagEngRect}, LogItem{tagEngRect, 'D'},
                                LogItem{tagEngRect, 'D'}};
    record[1].number = bad;
    record[2].number = 1;
    EXPECT_EQ(FailureOf([&] { ItemLogReader(record).ReadInto(r); }), -25002);
    EXPECT_EQ(r->GetWidth(), 1);  // the size stays as it was
  }
  // A point whose body is missing, in a world without a background body.
  auto* p = Make<TPoint>(8);
  std::vector<LogItem> point{LogItem{tagEngPoint, 'T', tagEngPoint}, LogItem{tagEngPoint, 'S', 99}};
  for (int i = 0; i < 3; ++i) point.insert(point.end(), {LogItem{tagEngPoint, 'S', 1}, LogItem{tagEngPoint, 'D'}});
  ItemLogReader reader(point);
  reader.ReadInto(p);
  EXPECT_EQ(FailureOf([&] { reader.ResolveReferences(); }), -25002);
  // With the background there, the point goes onto it.
  reader.world = world;
  reader.ReadInto(p);
  reader.ResolveReferences();
  EXPECT_EQ(p->GetBody(), background);
  Free(p);
}

namespace {

TEST_F(Bodies, AMovedPointLinksTheChangedObjectWithItsBodyAndABodyIsReferencedThroughItsPoints) {
  // Moving the point (p_Wx) links the changed object to the point's body, while another property
  // code (colr) leaves it unlinked.
  auto* r = Add(MakeRectangle(4, 2, 3));
  auto* p = Add(Make<TPoint>(4));
  p->SetBody(r);
  auto* meter = Add(FormulaLink::Make(5));
  EXPECT_FALSE(meter->IsLinkedTo(r));
  p->PropertyChanged(FourCC("p_Wx"), meter);
  EXPECT_TRUE(meter->IsLinkedTo(r));
  // Another code changes nothing.
  auto* other = Add(FormulaLink::Make(6));
  p->PropertyChanged(FourCC("colr"), other);
  EXPECT_FALSE(other->IsLinkedTo(r));
  // The body counts as referenced while a point of it is not linked to the object.
  EXPECT_FALSE(r->IsUnreferenced(other));
}

}  // namespace

namespace {

// A point's frame carries its local pose on its body into the world, and
// the inverse frame brings world points back, also for a turned point.
TEST_F(Bodies, APointsFrameAndItsInverseUndoEachOther) {
  auto* r = Add(MakeRectangle(4, 2, 3));
  r->SetPose({1, 2, std::numbers::pi / 3});
  auto* p = Add(Make<TPoint>(4));
  p->SetBody(r);
  p->SetLocalPose({0.5, -0.25, std::numbers::pi / 4});
  Transform2D frame, inverse;
  p->GetFrame(frame);
  p->GetFrameB(inverse);
  // The frame maps the local origin onto the point's world position. Applying the frame and then
  // its inverse returns each test vector within 1e-12.
  const Vector2D origin = ApplyTransformToVector(frame, {0, 0});
  Vector2D world;
  p->GetPosition(world);
  EXPECT_NEAR(origin.x, world.x, 1e-12);
  EXPECT_NEAR(origin.y, world.y, 1e-12);
  for (Vector2D v : {Vector2D{0, 0}, Vector2D{3, -1}, Vector2D{-2, 5}}) {
    const Vector2D back = ApplyTransformToVector(inverse, ApplyTransformToVector(frame, v));
    EXPECT_NEAR(back.x, v.x, 1e-12);
    EXPECT_NEAR(back.y, v.y, 1e-12);
  }
  Pose2D relative;
  // Measured against its own body, the relative pose equals the local pose set above. FindThis
  // returns the body, the first link found that is a mass.
  p->GetPoseRelativeTo(r, relative);
  EXPECT_EQ(relative.x, 0.5);
  EXPECT_EQ(relative.angle, std::numbers::pi / 4);
  EXPECT_EQ(p->FindThis([](TLink* l, void*) { return l->IsMass(); }, nullptr), r);
}

}  // namespace

namespace {

TEST_F(Bodies, PointMarksFollowTheirBodysMarkAndTheirOwnMove) {
  auto* r = Add(MakeRectangle(4, 2, 3));
  auto* p = Add(Make<TPoint>(4));
  p->SetBody(r);
  // Each case gives the point's moving, on and keep flags and the body's mark B before the call,
  // then the point's expected marks A and B. For example, moving with a free body marks the point
  // both A and B, but when the body is already marked B the point gets only A.
  struct Case {
    bool moving, on, keep, bodyMarkedB;
    bool markA, markB;
  } cases[] = {
      {false, false, true, false, true, false},  // a body's own marking
      {true, false, true, false, true, true},    // moving with a free body
      {true, false, true, true, true, false},    // the body moves it already
      {false, true, true, true, true, true},     // on by itself
      {true, true, false, false, false, false},  // clearing
      {true, true, false, true, true, false},    // clearing while the body is marked B
  };
  for (const Case& c : cases) {
    r->ClearMarks();
    r->SetMarkB(c.bodyMarkedB);
    p->ClearMarks();
    p->SetMarks(c.moving, c.on, c.keep);
    EXPECT_EQ(p->TestMarkA(), c.markA) << c.moving << c.on << c.keep << c.bodyMarkedB;
    EXPECT_EQ(p->TestMarkB(), c.markB) << c.moving << c.on << c.keep << c.bodyMarkedB;
    // After every case the body is expected to test marked A, though its marks were cleared before
    // the call.
    EXPECT_TRUE(r->TestMarkA());
  }
}

}  // namespace

namespace {

// Records what a change notes for undo.
class NoteLog : public TSnapshotNotes {
public:
  // Stores each (object, tag) pair in call order so a test can check exactly what was noted.
  void NoteTagChanged(TLink* object, int16_t tag) override { notes.emplace_back(object, tag); }
  std::vector<std::pair<TLink*, int16_t>> notes;
};

// A change coming from the point's own body, with a snapshot given, notes the point's engine
// record exactly once.
TEST_F(Bodies, AChangeOfItsBodyTakesThePointsEngineRecordIntoTheSnapshot) {
  auto* r = Add(MakeRectangle(4, 2, 3));
  auto* p = Add(Make<TPoint>(4));
  p->SetBody(r);
  auto* other = Add(FormulaLink::Make(5));
  NoteLog log;
  p->NotifyLinked(r, nullptr, other, &log);
  ASSERT_EQ(log.notes.size(), 1u);
  EXPECT_EQ(log.notes[0].first, p);
  EXPECT_EQ(log.notes[0].second, tagEngPoint);
  // Without a snapshot command, or from another source, nothing is noted.
  log.notes.clear();
  p->NotifyLinked(r, nullptr, other, nullptr);
  p->NotifyLinked(other, nullptr, other, &log);
  EXPECT_TRUE(log.notes.empty());
}

}  // namespace

namespace {

// A gadget that is a model object of its own.
class LinkedGadget : public TLink, public TGadget {
public:
  // The attach flag is stored so the test can see what the body passed. The hit tests always
  // succeed and the rectangle is fixed at (0, 0, 10, 20).
  void AttachToBody(TMass*, bool on) override { attached = on; }
  bool ContainsPoint(ZN_CPoint) override { return true; }
  bool IntersectsRect(const ZN_CRect&) override { return true; }
  void DrawHandles(const ZN_CRect&) override {}
  void DrawFrame(const ZN_CRect&) override {}
  ZN_CRect GetRect() const override { return {0, 0, 10, 20}; }
  void MoveTo(ZN_CPoint) override {}
  // Returns itself, so the body links to the gadget as a model object.
  TLink* GetGadgetLink() override { return this; }
  bool attached = false;
};

// After the gadget disconnects from everything, the body must drop it. A point far outside the
// body then misses, showing the gadget's always-true hit test is no longer consulted.
TEST_F(Bodies, ABodyLetsGoOfAnAttachedGadgetThatIsDeleted) {
  auto* r = Add(MakeRectangle(4, 2, 3));
  auto* gadget = Add(Make<LinkedGadget>(6));
  r->SetAttachedGadget(gadget, true);
  EXPECT_TRUE(gadget->attached);
  EXPECT_EQ(r->GetAttachedGadget(), gadget);
  EXPECT_TRUE(r->IsLinkedTo(gadget));
  gadget->DisconnectAll();
  EXPECT_EQ(r->GetAttachedGadget(), nullptr);
  // Drawing and hit tests go back to the body's own.
  EXPECT_FALSE(r->ContainsPoint(ZN_CPoint(30000, 30000)));
}

}  // namespace
