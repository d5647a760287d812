// The property commands on model objects: each sets its value on every
// object of its set, and Undo and Redo restore through the snapshots; the
// number command assembles joined objects through the world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "ConstraintFixture.h"
#include "FirstGeometryFormula.h"
#include "TGeometrySolver.h"
#include "TPin.h"
#include "TPropertyCommand.h"
#include "TPropertyWorld.h"
#include "TSetNumberPropertyCommand.h"

namespace {

// Property codes made from four characters: body x position, mass and thickness.
constexpr uint32_t kBodyX = FourCC("pM_x"), kBodyMass = FourCC("m___"), kBodyThickness = FourCC("thik");

// A world whose assembly keeps each follower at its offset from the leader.
class PropertyTestWorld : public GridWorld, public TPropertyWorld {
public:
  void AfterPropertyChange(int16_t) override { ++afterChanges; }
  // Masses in the set go to toMove. The follower also goes there when include accepts it. Every
  // other mass goes to toKeep, and links that are not masses are skipped.
  void CollectAffected(TLink::LinkTest inSet, TLink::LinkTest include, void* data, TObjectList* toMove,
                       TObjectList* toKeep) override {
    EachLinkDo([&](TLink* object) {
      if (!object->IsMass()) return;
      const bool follows = object == follower && include(object, data);
      (inSet(object, data) || follows ? toMove : toKeep)->InsertLast(object);
    });
  }
  // Raises assemblyError before moving anything. It notes whether the solver has a frame for the
  // leader's number, then puts the follower at the leader's x plus offset, on the same y, with
  // angle 0.
  void AssembleWithProgress(TObjectList* toMove, TObjectList*, TGeometrySolver* solver, AssemblyProgressFunction,
                            TProgressRecord*) override {
    ++assemblies;
    EXPECT_NE(solver, nullptr);
    if (assemblyError) Failure(assemblyError, 0);
    leaderHeld = leader && solver->FindFrame(leader->GetNumber()) != nullptr;
    // Only a follower handed over to move is repositioned.
    if (!leader || !follower || !toMove->Contains(follower)) return;
    Vector2D at;
    leader->GetPosition(at);
    follower->SetPose({at.x + offset, at.y, 0});
  }
  void DoCommandProperty(uint32_t) override { ++pushes; }
  void RefreshObjects(int16_t, int16_t) override { ++refreshes; }
  void EndGeometryEdit() override { ++editsEnded; }
  void UpdateMainView() override {}

  TThing* leader = nullptr;
  TThing* follower = nullptr;
  double offset = 0;
  int16_t assemblyError = 0;
  // Set in each assembly from the solver's frames.
  bool leaderHeld = false;  // the solver holds the leader at its new position
  int afterChanges = 0, assemblies = 0, pushes = 0, refreshes = 0, editsEnded = 0;
};

// A disc whose position asks for an assembly that moves it, as a body on a
// joint does.
class JoinedDisc : public TOval {
public:
  // After the normal lookup, the x position and placement codes call assemblyFunction on the disc,
  // so a change to them is marked as needing an assembly.
  void ResolveFormulaName(uint32_t code, int16_t& found, TagFunction tagFunction, LinkFunction assemblyFunction,
                          void* tagData, void* assemblyData) override {
    TOval::ResolveFormulaName(code, found, tagFunction, assemblyFunction, tagData, assemblyData);
    if (code == kBodyX || code == kPlacementCode) assemblyFunction(this, assemblyData);
  }
  void CollectAssemblyObjects(TObjectList* toMove, TObjectList*) override { toMove->InsertLast(this); }
};

// An object that counts its push-button calls.
class PushCounter : public TLink {
public:
  void DoCommandProperty(uint32_t) override { ++pushes; }
  int pushes = 0;
};

double X(TThing* thing) {
  Vector2D at;
  thing->GetPosition(at);
  return at.x;
}

// The cast to TNamedLink holds only for named objects such as the circles these tests pass.
std::string NameOf(TLink* object) {
  Str255 name;
  static_cast<TNamedLink*>(object)->GetName(name);
  return name.Text();
}

// A property value as text, read back from an object.
using PropertyReader = std::function<std::string(TLink*)>;

// Reads a 16-bit property through one of the link's getters (on/off, pop-up item).
PropertyReader ShortPropertyReader(int32_t (TLink::*get)(uint32_t, int16_t&, int16_t&), uint32_t code) {
  return [get, code](TLink* object) {
    int16_t value = 0, enabled = 0;
    (object->*get)(code, value, enabled);
    return std::to_string(value);
  };
}

// A command made for two objects, and how its property reads back.
struct PropertyCase {
  const char* name;
  std::function<TCommand*(TLink*, TLink*)> make;
  PropertyReader read;
};

class PropertyCommandTest : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  // The world is kept both as the fixture's world and as the double, so tests can read the
  // double's counters. The background body gets number 0.
  void SetUp() override {
    ModelTest::SetUp();
    TConstraint::MakeSharedValues();
    world = propertyWorld = new PropertyTestWorld;
    world->Initialize();
    background = Make<TZeroMass>(0);
  }
  // With no values it uses the object-command initializer, otherwise the value initializer with
  // those values. Each object is then added. The caller deletes the command.
  template <class Command, class... Values>
  Command* NewCommand(uint32_t code, std::initializer_list<TLink*> objects, Values... values) {
    auto* command = new Command;
    if constexpr (sizeof...(Values) == 0)
      command->IObjectPropertyCommand(1, world, 1, code);
    else
      command->IValuePropertyCommand(1, world, 1, code, values...);
    for (TLink* object : objects) command->AddObject(object);
    return command;
  }
  TSetNumberPropertyCommand* NumberCommand(uint32_t code, double value, std::initializer_list<TLink*> objects) {
    auto* command = new TSetNumberPropertyCommand;
    TFormulaValue constant(value);
    command->ISetNumberPropertyCommand(1, world, 1, code, &constant);
    for (TLink* object : objects) command->AddObject(object);
    return command;
  }
  // The command of a class that sets the code to the value on both objects.
  template <class Command, class Value>
  PropertyCase SetterCase(const char* name, uint32_t code, Value value, PropertyReader read) {
    // Code and value are copied into the lambda, so it can be called after SetterCase returns.
    auto make = [this, code, value](TLink* a, TLink* b) -> TCommand* {
      return NewCommand<Command>(code, {a, b}, value);
    };
    return {name, make, std::move(read)};
  }
  PropertyTestWorld* propertyWorld = nullptr;
};

// Each kind of value reaches every object; Undo gives back the old values
// of all of them and Redo the new ones.
TEST_F(PropertyCommandTest, EachClassSetsEveryObjectAndUndoRedoRestore) {
  const RGBColor red{0xFFFF, 0, 0};
  const std::vector<PropertyCase> cases = {
      SetterCase<TSetColorPropertyCommand>("colour", kColourCode, red, [](TLink* o) {
        return std::to_string(static_cast<TThing*>(o)->GetColor().red);
      }),
      SetterCase<TSetBoolPropertyCommand>("on/off", kTrackingCode, int16_t{1},
                                          ShortPropertyReader(&TLink::GetBoolProperty, kTrackingCode)),
      SetterCase<TSetStringPropertyCommand>("text", kNameCode, Str255::FromCString("Wheel"), NameOf),
      SetterCase<TSetPopupPropertyCommand>("pop-up", kBodyThickness, int16_t{3},
                                           ShortPropertyReader(&TLink::GetPopupProperty, kBodyThickness)),
      {"number", [this](TLink* a, TLink* b) { return NumberCommand(kBodyMass, 7.5, {a, b}); },
       [](TLink* o) { return std::to_string(static_cast<TMass*>(o)->GetMassValue()); }},
  };
  // Each case takes two new numbers (20/21, 22/23, and so on), so no two circles share a number.
  int16_t number = 20;
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOval* a = Circle(number++, 0, 0);
    TOval* b = Circle(number++, 2, 0);
    const std::string before = c.read(a);
    // Both objects start equal, so one changed object and one unchanged object would show up.
    ASSERT_EQ(c.read(b), before);
    TCommand* command = c.make(a, b);
    command->DoIt();
    const std::string after = c.read(a);
    EXPECT_NE(after, before);
    EXPECT_EQ(c.read(b), after);
    command->UndoIt();
    EXPECT_EQ(c.read(a), before);
    EXPECT_EQ(c.read(b), before);
    command->RedoIt();
    EXPECT_EQ(c.read(a), after);
    EXPECT_EQ(c.read(b), after);
    delete command;
  }
  // Across DoIt, UndoIt and RedoIt of each case, the world hears exactly one AfterPropertyChange.
  EXPECT_EQ(propertyWorld->afterChanges, static_cast<int>(cases.size()));  // once per change
}

TEST_F(PropertyCommandTest, TargetPushButtonActsOnceOnTheTarget) {
  PushCounter first, second, third;
  for (PushCounter* o : {&first, &second, &third}) o->Initialize();
  // The target command calls the world's DoCommandProperty once and calls no object's.
  auto* command = NewCommand<TTargetPushButtonCommand>(FourCC("rset"), {&first, &second, &third});
  command->DoIt();
  EXPECT_EQ(propertyWorld->pushes, 1);
  EXPECT_EQ(first.pushes + second.pushes + third.pushes, 0);
  delete command;

  // TDoPropertyCommand calls each object it holds once: 1 + 1 = 2.
  auto* each = NewCommand<TDoPropertyCommand>(FourCC("rset"), {&first, &second});
  each->DoIt();
  EXPECT_EQ(first.pushes + second.pushes, 2);
  delete each;
}

TEST_F(PropertyCommandTest, NeedsAssemblyForPositionsOnly) {
  TOval* disc = Circle(20, 0, 0);
  auto* command = NewCommand<TSetBoolPropertyCommand>(kTrackingCode, {disc}, int16_t{1});
  const struct {
    uint32_t code;
    bool needs;
  } cases[] = {{kPlacementCode, false}, {17, true}, {21, true}, {22, false}, {kBodyX, true}, {kColourCode, false}};
  for (const auto& c : cases) EXPECT_EQ(command->NeedsAssembly(c.code), c.needs) << c.code;
  delete command;
}

class JoinedBodyTest : public PropertyCommandTest {
protected:
  void SetUp() override {
    PropertyCommandTest::SetUp();
    // Leader at 0 and follower at 1.5 with offset 1.5 match the world's assembly rule, so the
    // start is already assembled.
    leader = Make<JoinedDisc>(20);
    leader->SetSize({1, 1});
    leader->SetPose({0, 0, 0});
    follower = Circle(21, 1.5, 0);
    propertyWorld->leader = leader;
    propertyWorld->follower = follower;
    propertyWorld->offset = 1.5;
  }
  JoinedDisc* leader = nullptr;
  TOval* follower = nullptr;
};

// Setting the position of a body joined to another moves both; Undo puts both back.
TEST_F(JoinedBodyTest, PositionOfAJoinedBodyMovesBothAndUndoRestoresBoth) {
  // x = 2 moves the leader, and one assembly moves the follower to 2 + 1.5 = 3.5. Undo returns 0
  // and 1.5, and Redo returns 3.5.
  TSetNumberPropertyCommand* command = NumberCommand(kBodyX, 2.0, {leader});
  command->DoIt();
  EXPECT_TRUE(command->Assembles());
  EXPECT_EQ(propertyWorld->assemblies, 1);
  EXPECT_TRUE(propertyWorld->leaderHeld);
  EXPECT_DOUBLE_EQ(X(leader), 2.0);
  EXPECT_DOUBLE_EQ(X(follower), 3.5);
  EXPECT_EQ(propertyWorld->editsEnded, 1);
  command->UndoIt();
  EXPECT_DOUBLE_EQ(X(leader), 0.0);
  EXPECT_DOUBLE_EQ(X(follower), 1.5);
  command->RedoIt();
  EXPECT_DOUBLE_EQ(X(follower), 3.5);
  delete command;
}

// The objects a placement change moves are collected before the snapshot,
// so Undo puts them back too.
TEST_F(JoinedBodyTest, PlacementChangeRecordsTheObjectsItMoves) {
  // With offset 2.5 a placement change moves the follower from 1.5 to 2.5. It is in ObjectsToMove,
  // so Undo restores 1.5.
  propertyWorld->offset = 2.5;
  TSetNumberPropertyCommand* command = NumberCommand(kPlacementCode, 0.0, {leader});
  command->DoIt();
  EXPECT_TRUE(command->ObjectsToMove().Contains(follower));
  EXPECT_DOUBLE_EQ(X(follower), 2.5);
  command->UndoIt();
  EXPECT_DOUBLE_EQ(X(follower), 1.5);
  delete command;
}

// How a failed assembly ends: cancelled and impossible silently, an
// immovable object with the text that names it, anything else as it is;
// the objects are left as they were.
TEST_F(JoinedBodyTest, FailedAssembliesEndAsTheirErrorsSay) {
  const struct {
    int16_t error;
    bool twoObjects;
    int16_t raised;
    int32_t message;
  } cases[] = {
      {-25008, false, 0, 0},
      {-25107, false, 0, 0},
      {-25104, false, -25104, MessageNumber(32609, 3)},
      {-25104, true, -25104, MessageNumber(32609, 4)},
      {-108, false, -108, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    propertyWorld->assemblyError = c.error;
    TSetNumberPropertyCommand* command =
        c.twoObjects ? NumberCommand(kBodyX, 2.0, {leader, follower}) : NumberCommand(kBodyX, 2.0, {leader});
    // 1 and −1 make a missing throw fail every row.
    int16_t raised = 1;
    int32_t message = -1;
    try {
      command->DoIt();
    } catch (ZNException* failure) {
      raised = failure->fError;
      message = failure->fMessage;
      delete failure;
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(message, c.message);
    // The error comes before the follower moves, and the objects end where they began.
    EXPECT_DOUBLE_EQ(X(leader), 0.0);
    EXPECT_DOUBLE_EQ(X(follower), 1.5);
    delete command;
  }
}

// The world's geometry manager, recording what the commands ask of it.
class GeometryManagerDouble : public TLink, public TPropertyGeometryManager {
  // Class id 990 under TLink. SetUpTestSuite registers it, so Make can build one.
  ZN_CLASS_ID(TLink, 990)

public:
  void NoteDependents(TObjectSet*, TSnapshotCommand*) override { calls.push_back("dependents"); }
  // Returns the address of its own field as the change token. EndPropertyChange checks it gets
  // that same token back.
  TGeometryChange* BeginPropertyChange(TObjectSet*, TLink*) override {
    calls.push_back("begin");
    return reinterpret_cast<TGeometryChange*>(&changeRecord);
  }
  void EndPropertyChange(TGeometryChange* change) override {
    EXPECT_EQ(change, reinterpret_cast<TGeometryChange*>(&changeRecord));
    calls.push_back("end");
  }
  // Checks that a property change asks for all assembly options.
  void PrepareAssembly(TObjectSet*, int16_t options) override {
    EXPECT_EQ(options, kAllAssemblyOptions);
    calls.push_back("prepare");
  }
  void NoteFormula(TFormulaValue*) override { calls.push_back("formula"); }
  int16_t GetMode() override { return mode; }
  void SetMode(int16_t value) override { mode = value; }

  std::vector<std::string> calls;
  int16_t mode = 0;
  int changeRecord = 0;
};

TObject* NewGeometryManagerDouble() { return new GeometryManagerDouble; }

class GeometryManagerTest : public JoinedBodyTest {
protected:
  // Rebuilds the class table with the body and constraint classes plus this double under
  // kGeometryManagerCode, then builds it.
  static void SetUpTestSuite() {
    FreeClassTable();
    RegisterBodyClasses();
    RegisterConstraintClasses();
    RegisterObjectClass(Str255::FromCString("GeometryManagerDouble").AsStringPtr(), kGeometryManagerCode,
                        GeometryManagerDouble::kClassId, NewGeometryManagerDouble,
                        static_cast<int32_t>(sizeof(GeometryManagerDouble)));
    BuildClassTable();
  }
  void SetUp() override {
    JoinedBodyTest::SetUp();
    // Made as number 90 in the model, where the commands' calls reach it, as the recorded calls
    // show.
    manager = Make<GeometryManagerDouble>(90);
  }
  GeometryManagerDouble* manager = nullptr;
};

// A position change brackets the change with the manager, prepares the
// assembly and leaves the manager's mode at 0.
TEST_F(GeometryManagerTest, PositionChangeGoesThroughTheManager) {
  // A start mode of 2 shows that the command leaves the manager in mode 0.
  manager->mode = 2;
  TSetNumberPropertyCommand* command = NumberCommand(kBodyX, 2.0, {leader});
  command->DoIt();
  // Dependents are noted twice, then the change is bracketed by begin and end, with prepare
  // between them.
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"dependents", "dependents", "begin", "prepare", "end"}));
  EXPECT_EQ(manager->mode, 0);
  EXPECT_DOUBLE_EQ(X(follower), 3.5);
  delete command;

  auto* formula = new TSetNumberPropertyCommand;
  TFormulaValue typed(Str255::FromCString("2*1"));
  ASSERT_TRUE(typed.IsFormula());
  formula->ISetNumberPropertyCommand(1, world, 1, kBodyX, &typed);
  // A typed formula is passed to the manager during initialization, and the command keeps it as a
  // formula.
  EXPECT_EQ(manager->calls.back(), "formula");
  EXPECT_TRUE(formula->GetValue()->IsFormula());
  delete formula;
}

// A body other than the background comes first, then a point, then a constraint.
TEST_F(PropertyCommandTest, FirstGeometryFormulaPrefersBodiesThenPointsThenConstraints) {
  TOval* disc = Circle(20, 1, 2);
  TPoint* point = PointOn(disc, 21);
  auto* pin = Join<TPin>(30, {PointOn(background, 31), point});
  TMass* backgroundBody = background;
  TFormulaValue *discX = nullptr, *y = nullptr, *r = nullptr;
  disc->GetPositionFormulas(discX, y, r);
  const struct {
    std::vector<TLink*> group;
    TLink* object;
    TFormulaValue* formula;
  } cases[] = {
      {{pin, point, backgroundBody, disc}, disc, discX},
      {{pin, backgroundBody, point}, point, point->XValue()},
      {{backgroundBody, pin}, pin, pin->GetBaseAngleValue()},
      {{backgroundBody}, nullptr, nullptr},
      {{}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TObjectList group;
    group.IObjectList();
    for (TLink* object : c.group) group.InsertLast(object);
    // Starting at discX and 0 shows that the formula and the code are written in every case, null
    // included.
    TFormulaValue* formula = discX;
    uint32_t code = 0;
    EXPECT_EQ(FirstGeometryFormula(&group, formula, code), c.object);
    EXPECT_EQ(formula, c.formula);
    EXPECT_EQ(code, kPlacementCode);
  }
}

TEST(PropertyCommandClasses, ClassIds) {
  EXPECT_EQ(TPropertyCommand::kClassId, 348);
  EXPECT_EQ(TObjectPropertyCommand::kClassId, 349);
  EXPECT_EQ(TDoPropertyCommand::kClassId, 350);
  EXPECT_EQ(TSetBoolPropertyCommand::kClassId, 352);
  EXPECT_EQ(TSetChoicePropertyCommand::kClassId, 353);
  EXPECT_EQ(TSetNumberPropertyCommand::kClassId, 354);
  EXPECT_EQ(TSetStringPropertyCommand::kClassId, 355);
  EXPECT_EQ(TSetColorPropertyCommand::kClassId, 356);
  EXPECT_EQ(TSetShortPropertyCommand::kClassId, 357);
  EXPECT_EQ(TSetComputedPropertyCommand::kClassId, 358);
  EXPECT_EQ(TCoordsCommand::kClassId, 359);
  EXPECT_EQ(TSetPopupPropertyCommand::kClassId, 360);
  EXPECT_EQ(TNullPropertyCommand::kClassId, 362);
  TTargetPushButtonCommand push;
  // A target push-button command is a member of class 349, a long command of 360 and a coords
  // command of 354.
  EXPECT_TRUE(push.IsMemberClass(349));
  TSetLongPropertyCommand setLong;
  EXPECT_TRUE(setLong.IsMemberClass(360));
  TCoordsCommand coords;
  EXPECT_TRUE(coords.IsMemberClass(354));
}

}  // namespace
