// The interactions of a world: template 10's groups and fields, the force
// laws they hand the engine, the collision commands and samples, and the
// engine moving bodies under them as the physics says.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ConstraintFixture.h"
#include "EngineWorld.h"
#include "Menus.h"
#include "ObjectSets.h"
#include "TCollisionCommand.h"
#include "TConstraintGoal.h"
#include "TFieldCnstr.h"
#include "TFieldGroup.h"
#include "TFieldWorld.h"
#include "TRectangle.h"

namespace {

// The world window's side of the collision command and the field windows, recorded.
class RecordingFieldWorld : public TFieldWorld {
public:
  bool HasView(TModelRoot*) override { return true; }
  void FinishPendingCommand(TModelRoot*) override { ++finished; }
  TCommand* NewSelectionDialogCommand(int16_t command, TLink* object) override {
    dialogs.push_back({command, object});
    return nullptr;
  }
  TCommand* NewCollisionCommand(int16_t command, TCollisionGroup* group, TModelRoot* world) override {
    auto* c = new TCollisionCommand;
    c->ICollisionCommand(command, group, world);
    return c;
  }
  void RefreshConstraints(TModelRoot*) override { ++refreshes; }
  int32_t finished = 0, refreshes = 0;
  std::vector<std::pair<int16_t, TLink*>> dialogs;
};

// The frame step of the engine world's settings.
constexpr double kFrameStep = 0.01;

std::string NumberText(double value) {
  Str255 text;
  TFormulaValue::FormatConstantText(value, text);
  return text.Text();
}

}  // namespace

// A world made from template 10: its background body and its interactions.
class Fields : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  void SetUp() override {
    ModelTest::SetUp();
    TConstraint::MakeSharedValues();
    world = new GridWorld;
    world->Initialize();
    LoadTemplate(10, world);
    background = static_cast<TZeroMass*>(world->FindLinkedByNumber(0));
    SetFieldWorld(&services);
  }
  void TearDown() override {
    SetFieldWorld(nullptr);
    ConstraintWorld::TearDown();
  }
  template <class T>
  T* Object(int16_t number) {
    TLink* object = world->FindLinkedByNumber(number);
    EXPECT_TRUE(IsMemberOfClass(object, T::kClassId)) << number;
    return static_cast<T*>(object);
  }
  // A free 1 x 1 block at the position with the velocity.
  TRectangle* Block(int16_t number, double x, double y, double vx = 0, double vy = 0) {
    auto* r = Make<TRectangle>(number);
    r->SetSize({1, 1});
    r->ComputeBoundingRadius();
    r->LoadMaterial(1);
    r->SetPose({x, y, 0});
    TFormulaValue *fx, *fy, *fr;
    r->GetVelocityFormulas(fx, fy, fr);
    fx->SetConstant(vx);
    fy->SetConstant(vy);
    return r;
  }
  // The force-law items the constraint hands the engine, as (kind word, text).
  std::vector<std::pair<int, std::string>> Items(TFieldCnstr* field) {
    field->GoalsChanged();
    ItemLogWriter writer;
    field->WriteTag(tagEngConstraint, writer);
    std::vector<std::pair<int, std::string>> items;
    for (int32_t i = 1; i <= field->GoalItemCount(); ++i)
      items.push_back({field->GoalAt(i)->fThird, TextOf(*field->GoalAt(i))});
    return items;
  }
  // The states of the bodies (by ascending number) over the frames.
  std::vector<std::vector<BodyState>> Run(int frames, int bodies) {
    std::vector<TLink*> masses, points, rest;
    world->EachLinkDo([&](TLink* l) { (l->IsMass() ? masses : l->IsPoint() ? points : rest).push_back(l); });
    // The groups go first: the engine asks them which bodies collide when it links the bodies.
    rest.insert(rest.end(), masses.begin(), masses.end());
    rest.insert(rest.end(), points.begin(), points.end());
    EXPECT_EQ(engine.Run(rest, frames), 0);
    std::vector<std::vector<BodyState>> states(static_cast<size_t>(bodies));
    for (int b = 0; b < bodies; ++b)
      for (int i = 0; i < engine.stored; ++i) states[static_cast<size_t>(b)].push_back(engine.State(i, b));
    return states;
  }
  void Select(std::initializer_list<TDrawLink*> objects) {
    for (TDrawLink* o : objects) o->SetSelected(1, 0);
  }
  TGravCnstr* Gravity() { return Object<TGravCnstr>(10002); }
  TElectCnstr* Electrostatics() { return Object<TElectCnstr>(10004); }
  TAirCnstr* Air() { return Object<TAirCnstr>(10006); }
  TCustomCnstr* Custom() { return Object<TCustomCnstr>(10008); }
  TCollisionGroup* Collisions() { return Object<TCollisionGroup>(10013); }

  RecordingFieldWorld services;
  EngineWorld engine;
};

TEST_F(Fields, TheWorldTemplateHoldsOneOfEachWithItsValues) {
  TGravCnstr* gravity = Gravity();
  EXPECT_EQ(gravity->GetKind(), TGravCnstr::kLinear);
  EXPECT_EQ(gravity->GetLinearConstant(), 9.80665);
  EXPECT_EQ(gravity->GetPlanetaryConstant(), 6.672041e-11);
  EXPECT_EQ(gravity->GetLinkedObject(), Object<TGravGroup>(10003));
  EXPECT_EQ(Object<TGravGroup>(10003)->GetMode(), kGroupSingle);
  EXPECT_FALSE(Object<TGravGroup>(10003)->IsInclusive());
  EXPECT_FALSE(Electrostatics()->IsFieldOn());
  EXPECT_EQ(Electrostatics()->GetConstant(), 8.99e9);
  EXPECT_EQ(Electrostatics()->GetLinkedObject(), Object<TElectGroup>(10005));
  EXPECT_EQ(Object<TElectGroup>(10005)->GetMode(), kGroupAllPairs);
  EXPECT_EQ(Air()->GetKind(), TAirCnstr::kNone);
  EXPECT_EQ(TextOf(*Air()->GetDirection()), "angle(self.v)");
  EXPECT_EQ(Air()->GetLinkedObject(), Object<TAirGroup>(10007));
  EXPECT_EQ(Custom()->GetKind(), TCustomCnstr::kNone);
  EXPECT_EQ(Custom()->GetItemCount(), 0);
  EXPECT_EQ(Custom()->GetLinkedObject(), Object<TCustomGroup>(10009));
  EXPECT_EQ(Collisions()->GetMode(), kGroupListedPairs);
  EXPECT_EQ(Collisions()->GetWorld(), world);
  int16_t item = 0, enabled = 0;
  Custom()->GetPopupProperty(FourCC(" Smp"), item, enabled);
  EXPECT_EQ(item, TCustomCnstr::kNoSample);
}

// The texts of the force laws, string for string.
TEST_F(Fields, TheForceLawsReachTheEngineAsFormulaText) {
  const std::string g = NumberText(9.80665), G = NumberText(6.672041e-11);
  using ItemList = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(Items(Gravity()), (ItemList{{1, "- self.mass * (" + g + ")"}}));
  Gravity()->SetChoiceProperty(FourCC("plan"));
  EXPECT_EQ(Items(Gravity()), (ItemList{{0, "-self.mass*(" + G + ")/sqr(self.p-other.p)*other.mass"}}));
  Gravity()->SetChoiceProperty(FourCC("none"));
  EXPECT_TRUE(Items(Gravity()).empty());

  Air()->SetChoiceProperty(FourCC("airV"));
  EXPECT_EQ(Items(Air()), (ItemList{{0, "-|self.v|*section(self,self.v)*(" + NumberText(5) + ")"}}));
  Air()->SetChoiceProperty(FourCC("air2"));
  EXPECT_EQ(Items(Air()), (ItemList{{0, "-sqr(self.v)*section(self,self.v)*(" + NumberText(5) + ")"}}));

  EXPECT_TRUE(Items(Electrostatics()).empty());
  Electrostatics()->SetChoiceProperty(FourCC("elon"));
  EXPECT_EQ(Items(Electrostatics()),
            (ItemList{{0, "self.charge * (" + NumberText(8.99e9) + ")/sqr(self.p-other.p) * other.charge"}}));

  // A custom field with a torque only sends one item, of kind 2.
  Custom()->SetChoiceProperty(FourCC("cuRF"));
  TFormulaValue torque(Str255::FromCString("-self.omega"));
  Custom()->SetNumberProperty(FourCC("smT "), &torque);
  EXPECT_EQ(Items(Custom()), (ItemList{{2, "-self.omega"}}));
}

TEST_F(Fields, KindSwitchesSetTheGroupsMembership) {
  auto* group = Object<TGravGroup>(10003);
  TRectangle* body = Block(20, 0, 0);
  group->RemoveMember(body);
  ASSERT_EQ(group->GetMembers()->GetSize(), 1);
  Gravity()->SetChoiceProperty(FourCC("plan"));
  EXPECT_EQ(group->GetMembers()->GetSize(), 0);
  EXPECT_EQ(group->GetMode(), kGroupAllPairs);
  EXPECT_EQ(Gravity()->GetGroundObject(), nullptr);
  Gravity()->SetGravityKind(TGravCnstr::kLinear);
  EXPECT_EQ(group->GetMode(), kGroupSingle);
  EXPECT_EQ(Gravity()->GetGroundObject(), background);

  // Switching the custom field off clears its formulas; back to pairs they stay empty.
  Custom()->SetChoiceProperty(FourCC("cuRP"));
  TFormulaValue fx(Str255::FromCString("1"));
  Custom()->SetNumberProperty(FourCC("smFx"), &fx);
  Custom()->SetChoiceProperty(FourCC("cuRN"));
  Custom()->SetChoiceProperty(FourCC("cuRP"));
  EXPECT_EQ(Custom()->GetItemCount(), 0);
  EXPECT_EQ(Object<TCustomGroup>(10009)->GetMode(), kGroupAllPairs);
}

TEST_F(Fields, SamplesFillTheCustomFieldWhileTheyStillMatch) {
  TCustomCnstr* custom = Custom();
  custom->SetPopupProperty(FourCC(" Smp"), 2);
  EXPECT_EQ(custom->GetKind(), TCustomCnstr::kField);
  EXPECT_EQ(TextOf(*custom->ForceX()), "-10*self.p.x");
  int16_t item = 0, enabled = 0;
  custom->GetPopupProperty(FourCC(" Smp"), item, enabled);
  EXPECT_EQ(item, 2);
  TFormulaValue edited(Str255::FromCString("-11*self.p.x"));
  custom->SetNumberProperty(FourCC("smFx"), &edited);
  custom->GetPopupProperty(FourCC(" Smp"), item, enabled);
  EXPECT_EQ(item, TCustomCnstr::kNoSample);
  EXPECT_NE(FailureOf([&] { custom->SetPopupProperty(FourCC(" Smp"), 99); }), 1);
}

// A sample's texts are bounded by their fields and the record by its size.
TEST_F(Fields, SampleRecordsAreReadWithinTheirBounds) {
  std::vector<unsigned char> record(2 + 3 * 71, 'x');
  record[0] = 2, record[1] = 0;
  record[2 + 71 + 3] = 0;
  CustomFieldSample sample;
  ASSERT_TRUE(ParseCustomFieldSample(record.data(), static_cast<int32_t>(record.size()), sample));
  EXPECT_EQ(sample.kind, 2);
  EXPECT_EQ(sample.texts[0], std::string(71, 'x'));
  EXPECT_EQ(sample.texts[1], "xxx");
  EXPECT_EQ(sample.texts[2].size(), 71u);
  EXPECT_FALSE(ParseCustomFieldSample(record.data(), static_cast<int32_t>(record.size()) - 1, sample));
  EXPECT_FALSE(ParseCustomFieldSample(nullptr, 0, sample));
}

TEST_F(Fields, RecordsKeepTheirValuesAndRefuseUnknownKinds) {
  Gravity()->SetComputedProperty(FourCC("grLi"), 1.62);
  Air()->SetChoiceProperty(FourCC("air2"));
  Custom()->SetPopupProperty(FourCC(" Smp"), 3);
  for (TFieldCnstr* field : std::initializer_list<TFieldCnstr*>{Gravity(), Air(), Electrostatics(), Custom()}) {
    ItemLogWriter writer;
    field->WriteTag(field->GetUITag(), writer);
    ItemLogWriter before;
    field->WriteTag(field->GetUITag(), before);
    ItemLogReader reader(writer.items);
    reader.ReadInto(field);
    ItemLogWriter after;
    field->WriteTag(field->GetUITag(), after);
    ASSERT_EQ(after.items.size(), before.items.size()) << field->GetUITag();
  }
  EXPECT_EQ(Gravity()->GetLinearConstant(), 1.62);
  EXPECT_EQ(Air()->GetKind(), TAirCnstr::kSquaredSpeed);
  EXPECT_EQ(TextOf(*Custom()->ForceX()), "2");
  // A kind beyond the field's kinds is the reader's format failure.
  ItemLogReader bad({{tagUIGravCnstr, 'T', tagUIGravCnstr}, {0, 'S', 7}, {0, 'D'}, {0, 'D'}});
  EXPECT_EQ(FailureOf([&] { bad.ReadInto(Gravity()); }), -25002);
  EXPECT_EQ(Gravity()->GetKind(), TGravCnstr::kLinear);
}

TEST_F(Fields, TheFieldWindowsOpenOnTheirCommands) {
  int16_t handled = 0;
  Gravity()->DoMenuCommand(kGravityWindow, handled);
  Custom()->DoMenuCommand(kCustomWindow, handled);
  ASSERT_EQ(services.dialogs.size(), 2u);
  EXPECT_EQ(services.dialogs[0], (std::pair<int16_t, TLink*>{kGravityWindow, Gravity()}));
  EXPECT_EQ(services.dialogs[1].second, Custom());
  Str255 id;
  Gravity()->GetIDText(id);
  EXPECT_EQ(std::string(id.Text()), "  (10002)");
}

// Only bodies pair up: a selected point adds nothing to the pair list.
TEST_F(Fields, CollisionCommandsPairTheSelectedBodiesOnly) {
  TRectangle* a = Block(20, 0, 0);
  TRectangle* b = Block(21, 3, 0);
  TPoint* p = PointOn(a, 22);
  Select({a, b, p});
  int16_t handled = 0;
  TCommand* command = Collisions()->DoMenuCommand(kNoCollideCommand, handled);
  ASSERT_NE(command, nullptr);
  command->DoIt();
  EXPECT_EQ(Collisions()->GetMembers()->GetSize(), 1);
  EXPECT_FALSE(Collisions()->PairInGroup(a, b));
  command->UndoIt();
  EXPECT_TRUE(Collisions()->PairInGroup(a, b));
  command->RedoIt();
  EXPECT_FALSE(Collisions()->PairInGroup(a, b));
  command->Free();
  EXPECT_EQ(services.finished, 1);
}

TEST_F(Fields, CollisionMenuItemsShowTheSelectedPairs) {
  TRectangle* a = Block(20, 0, 0);
  TRectangle* b = Block(21, 3, 0);
  TRectangle* c = Block(22, 6, 0);
  Select({a});
  Collisions()->SetupMenus();
  EXPECT_FALSE(IsCommandEnabled(kCollideCommand));
  EXPECT_FALSE(IsCommandEnabled(kNoCollideCommand));
  Select({b, c});
  Collisions()->RemovePair(a, b);
  Collisions()->RemovePair(a, c);
  Collisions()->SetupMenus();
  EXPECT_TRUE(IsCommandEnabled(kCollideCommand));
  EXPECT_TRUE(IsCommandEnabled(kNoCollideCommand));
}

// Physics.

// y = -g t^2 / 2 for a body dropped under the template's gravity.
TEST_F(Fields, ADroppedBodyFallsAtG) {
  Block(20, 0, 0);
  const auto states = Run(40, 1)[0];
  ASSERT_EQ(states.size(), 40u);
  for (size_t i = 1; i < states.size(); ++i) {
    const double t = engine.step * static_cast<double>(i);
    EXPECT_NEAR(states[i].y, -9.80665 * t * t / 2, 1e-3 * 9.80665 * t * t / 2) << i;
    EXPECT_NEAR(states[i].x, 0, 1e-9);
  }
}

// A projectile lands at v^2 sin(2a) / g.
TEST_F(Fields, AProjectileLandsAtItsRange) {
  const double v = 10, a = std::numbers::pi / 6;
  Block(20, 0, 0, v * std::cos(a), v * std::sin(a));
  const auto states = Run(200, 1)[0];
  double range = 0;
  for (size_t i = 1; i < states.size() && range == 0; ++i)
    if (states[i - 1].y > 0 && states[i].y <= 0)
      range = states[i - 1].x + (states[i].x - states[i - 1].x) * states[i - 1].y / (states[i - 1].y - states[i].y);
  EXPECT_NEAR(range, v * v * std::sin(2 * a) / 9.80665, 2e-3 * range);
}

// Quadratic drag c v^2 A against gravity: the fall settles at sqrt(m g / (c A)).
TEST_F(Fields, QuadraticAirDragReachesTheTerminalSpeed) {
  TRectangle* body = Block(20, 0, 0);
  Air()->SetChoiceProperty(FourCC("air2"));
  const double terminal = std::sqrt(body->GetMassValue() * 9.80665 / (5.0 * 1.0));
  const auto states = Run(150, 1)[0];
  ASSERT_FALSE(states.empty());
  EXPECT_NEAR(-states.back().vy, terminal, 2e-3 * terminal) << "after " << engine.step * 149 << " s";
}

// Two bodies on a circular orbit under planetary gravity keep the period 2 pi sqrt(r^3 / (G (M + m))).
TEST_F(Fields, ACircularOrbitKeepsItsPeriod) {
  Gravity()->SetChoiceProperty(FourCC("plan"));
  Gravity()->SetComputedProperty(FourCC("grPl"), 1.0);
  Collisions()->RemovePair(nullptr, nullptr);
  const double r = 2;
  TRectangle* a = Block(20, 0, 0);
  const double m = a->GetMassValue(), omega = std::sqrt(2 * m / (r * r * r));
  TFormulaValue *vx, *vy, *vr;
  a->GetVelocityFormulas(vx, vy, vr);
  vy->SetConstant(-omega * r / 2);
  Block(21, r, 0, 0, omega * r / 2);
  const double period = 2 * std::numbers::pi / omega;
  const int frames = static_cast<int>(1.2 * period / kFrameStep) + 2;
  const auto states = Run(frames, 2);
  // The time the line between them points along +x again, after turning once.
  double turned = 0, previous = 0, when = 0;
  for (size_t i = 1; i < states[0].size() && when == 0; ++i) {
    const double angle = std::atan2(states[1][i].y - states[0][i].y, states[1][i].x - states[0][i].x);
    double step = angle - previous;
    if (step < -std::numbers::pi) step += 2 * std::numbers::pi;
    if (turned + step >= 2 * std::numbers::pi)
      when = engine.step * (static_cast<double>(i - 1) + (2 * std::numbers::pi - turned) / step);
    turned += step;
    previous = angle;
    EXPECT_NEAR(std::hypot(states[1][i].x - states[0][i].x, states[1][i].y - states[0][i].y), r, 1e-2 * r);
  }
  EXPECT_NEAR(when, period, 5e-3 * period) << engine.step;
}

// Two like charges repel at k q1 q2 / r^2: each starts with a = F / m.
TEST_F(Fields, LikeChargesRepelByCoulombsLaw) {
  Gravity()->SetGravityKind(TGravCnstr::kNone);
  Electrostatics()->SetChoiceProperty(FourCC("elon"));
  TRectangle* a = Block(20, 0, 0);
  TRectangle* b = Block(21, 2, 0);
  const double q = 1e-4;
  a->GetChargeFormula()->SetConstant(q);
  b->GetChargeFormula()->SetConstant(q);
  const double m = a->GetMassValue(), accel = 8.99e9 * q * q / (2 * 2) / m;
  const auto states = Run(3, 2);
  const double t = engine.step;
  EXPECT_NEAR(states[1][1].x - 2, accel * t * t / 2, 1e-2 * accel * t * t / 2);
  EXPECT_NEAR(states[0][1].x, -accel * t * t / 2, 1e-2 * accel * t * t / 2);
}

// The sample "spring to the origin" (K = 10) swings a body with the period 2 pi sqrt(m / K).
TEST_F(Fields, TheSpringSampleOscillatesWithItsPeriod) {
  Gravity()->SetGravityKind(TGravCnstr::kNone);
  Custom()->SetPopupProperty(FourCC(" Smp"), 2);
  TRectangle* body = Block(20, 1, 0);
  const double period = 2 * std::numbers::pi * std::sqrt(body->GetMassValue() / 10);
  const auto states = Run(static_cast<int>(1.5 * period / kFrameStep) + 2, 1)[0];
  std::vector<double> turns;
  for (size_t i = 1; i < states.size(); ++i)
    if ((states[i - 1].vx < 0) != (states[i].vx < 0))
      turns.push_back(engine.step * (static_cast<double>(i - 1) + states[i - 1].vx / (states[i - 1].vx - states[i].vx)));
  ASSERT_GE(turns.size(), 3u);
  EXPECT_NEAR(turns[2] - turns[0], period, 5e-3 * period);
}

// Bodies collide only in the group's pairs: a falling block passes through
// one it may not collide with and stops on one it may.
TEST_F(Fields, BodiesCollideOnlyInTheGroupsPairs) {
  // The two lower blocks are out of the gravity field.
  TRectangle* floor = Block(20, 0, -1.2);
  TRectangle* ghost = Block(21, 5, -1.2);
  for (TRectangle* lower : {floor, ghost}) Object<TGravGroup>(10003)->RemoveMember(lower);
  TRectangle* falling = Block(22, 0, 0);
  TRectangle* passing = Block(23, 5, 0);
  Collisions()->AddPair(floor, falling);
  Collisions()->RemovePair(ghost, passing);
  const auto states = Run(40, 4);
  ASSERT_EQ(states[0].size(), 40u);
  EXPECT_GT(states[2].back().y - states[0].back().y, 0.99);
  EXPECT_LT(states[3].back().y - states[1].back().y, 0.7);
  EXPECT_NEAR(states[3].back().y, -9.80665 * 0.39 * 0.39 / 2, 1e-2);
}

// The vector formulas of a body are the engine's own language: a world whose
// body shows its acceleration, gravity, contact and friction vectors runs.
TEST_F(Fields, TheEngineEvaluatesTheVectorFormulas) {
  TRectangle* body = Block(20, 0, 0);
  for (int16_t code : {kAccelerationVector, kGravityVector, kContactVector, kFrictionVector})
    body->SetVectorProperty(code, 1);
  ASSERT_GT(body->CountVectorVariables(), 40);
  const auto states = Run(5, 1)[0];
  EXPECT_EQ(states.size(), 5u);
}
