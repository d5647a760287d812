// A test module registered through the kit's interface: shapes with
// properties and methods, a collection with a default Item, overloads and
// run-time errors raised by the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_runner.h"

namespace {

// Host-side state behind a script Shape; Dispatch reads and writes these fields directly, so
// scripts change the globals below.
struct Shape {
  std::string name;
  double size = 1;
  int kind = 0;  // 0 circle, 1 square
  Shape* partner = nullptr;
};

struct Shapes {
  std::vector<Shape*> items;
};

// Shared by every test and changed by scripts; the fixture's SetUp restores circle and square
// before each test.
Shape circle{"disc", 2, 0}, square{"box", 3, 1};
Shapes world{{&circle, &square}};
std::string lastDescribe;

enum Id : uint16_t {
  kNameGet = 1, kNameSet, kSizeGet, kSizeSet, kGrow, kFail, kDescribe, kSwap, kPartnerGet, kPartnerSet,
  kRadius, kCount, kItem, kFindIndex, kFindName, kTakeCircle, kTakeSquare, kBox,
};

void SetText(ebHTHREAD thread, ebARGS args, int32_t slot, const std::string& text) {
  ebSetString(args, slot, ebCreateStringA(thread, text.c_str()));
}

// The text is copied into a std::string before the unlock.
std::string GetText(ebHTHREAD thread, ebARGS args, int32_t slot) {
  ebHSUB h = ebGetString(args, slot);
  std::string text = ebLockStringA(thread, h);
  ebUnlockStringA(thread, h);
  return text;
}

// Slot 0 takes the return value, slot 1 holds the object the member was called on, and arguments
// start at slot 2. For Shapes members the object is the Shapes, and those cases never use shape.
void Dispatch(ebHTHREAD thread, int32_t id, int32_t count, ebARGS args) {
  auto* shape = static_cast<Shape*>(ebGetObject(args, 1));
  switch (id) {
    case kNameGet: SetText(thread, args, 0, shape->name); break;
    case kNameSet: shape->name = GetText(thread, args, 2); break;
    case kSizeGet: ebSetDouble(args, 0, shape->size); break;
    case kSizeSet: ebGetDoubleEx(args, 2, &shape->size); break;
    case kGrow: {
      double factor;
      ebGetDoubleEx(args, 2, &factor);
      shape->size *= factor;
      ebSetDouble(args, 0, shape->size);
      break;
    }
    // The argument becomes the error number: Fail 950 under On Error Resume Next shows Err.Number
    // 950, while an untrapped Fail 901 ends the script with error 901.
    case kFail: ebRuntimeErrorA(thread, 0, ebGetLong(args, 2), "the shape refused"); break;
    case kDescribe:
      // count exceeds 1 only when the optional argument is given, so Describe() gives "ring:none"
      // and Describe(7) gives "ring:7".
      lastDescribe = count > 1 ? std::to_string(ebGetInt(args, 2)) : "none";
      SetText(thread, args, 0, shape->name + ":" + lastDescribe);
      break;
    case kSwap: {
      std::string text = GetText(thread, args, 2);
      int32_t n = ebGetLong(args, 3);
      // Both by-reference arguments are written back in place: "hey" and 21 return to the script
      // as "hey!" and 42.
      SetText(thread, args, 2, text + "!");
      ebSetLong(args, 3, n * 2);
      break;
    }
    case kPartnerGet: ebSetObject(args, 0, shape->partner); break;
    case kPartnerSet: shape->partner = static_cast<Shape*>(ebGetObject(args, 2)); break;
    case kRadius: ebSetDouble(args, 0, shape->size / 2); break;
    case kCount: ebSetInt(args, 0, int16_t(world.items.size())); break;
    case kItem: {
      int16_t k = ebGetInt(args, 2);
      // The index is 1-based: World(1) is the circle, World(2) the square, and anything outside
      // 1..Count gives Nothing rather than an error.
      ebSetObject(args, 0, k >= 1 && size_t(k) <= world.items.size() ? world.items[size_t(k - 1)] : nullptr);
      break;
    }
    case kFindIndex: SetText(thread, args, 0, "by index"); break;
    case kFindName: SetText(thread, args, 0, "by name"); break;
    case kTakeCircle: SetText(thread, args, 0, "circle"); break;
    case kTakeSquare: SetText(thread, args, 0, "square"); break;
    case kBox: ebSetObject(args, 0, &square); break;
  }
}

// Members attach to the object added most recently. Circle and Square take Shape as their base, so
// Name and Size work on them, and a setter id of ebNO_ID leaves a property without a setter. Find
// and Take are each registered twice under one name, overloaded by argument type.
void RegisterShapes(ebHENGINE engine) {
  ebHPROTO p = ebProtoBeginA();
  ebProtoAddObj(p, "Shape", ebNO_ID, nullptr);
  ebProtoAddObjProp(p, 0, "Name", kNameSet, kNameGet, ebTYPE_STRING, nullptr);
  ebProtoAddObjProp(p, 0, "Size", kSizeSet, kSizeGet, ebTYPE_DOUBLE, nullptr);
  ebProtoAddObjFunc(p, 0, "Grow", kGrow, ebTYPE_DOUBLE, nullptr, 1, 1, ebTYPE_DOUBLE, nullptr);
  ebProtoAddObjCmd(p, 0, "Fail", kFail, 1, 1, ebTYPE_LONG, nullptr);
  ebProtoAddObjFunc(p, 0, "Describe", kDescribe, ebTYPE_STRING, nullptr, 0, 1, ebTYPE_INTEGER, nullptr);
  ebProtoAddObjCmd(p, 0, "Swap", kSwap, 2, 2, ebTYPE_STRING | ebTYPE_BYREF, nullptr, ebTYPE_LONG | ebTYPE_BYREF,
                   nullptr);
  ebProtoAddObjProp(p, 0, "Partner", kPartnerSet, kPartnerGet, ebTYPE_OBJECT, "TestMod.Shape");
  ebProtoAddObj(p, "Circle", ebNO_ID, "Shape");
  ebProtoAddObjProp(p, 0, "Radius", ebNO_ID, kRadius, ebTYPE_DOUBLE, nullptr);
  ebProtoAddObj(p, "Square", ebNO_ID, "Shape");
  ebProtoAddObjEx(p, 1, "Shapes", ebNO_ID, nullptr);
  ebProtoAddObjProp(p, 0, "Count", ebNO_ID, kCount, ebTYPE_INTEGER, nullptr);
  ebProtoAddObjProp(p, 0, "Box", ebNO_ID, kBox, ebTYPE_OBJECT, "Square");
  // Flagged as the default member, so World(1) means World.Item(1).
  ebProtoAddObjFunc(p, ebFLAG_DEFAULT, "Item", kItem, ebTYPE_OBJECT, "TestMod.Circle", 1, 1, ebTYPE_INTEGER, nullptr);
  ebProtoAddObjFunc(p, 0, "Find", kFindIndex, ebTYPE_STRING, nullptr, 1, 1, ebTYPE_INTEGER, nullptr);
  ebProtoAddObjFunc(p, 0, "Find", kFindName, ebTYPE_STRING, nullptr, 1, 1, ebTYPE_STRING, nullptr);
  ebProtoAddObjFunc(p, 0, "Take", kTakeCircle, ebTYPE_STRING, nullptr, 1, 1, ebTYPE_OBJECT, "Circle");
  ebProtoAddObjFunc(p, 0, "Take", kTakeSquare, ebTYPE_STRING, nullptr, 1, 1, ebTYPE_OBJECT, "Square");
  ebProtoAddConst(p, "World", ebTYPE_OBJECT, "TestMod.Shapes", reinterpret_cast<intptr_t>(&world));
  void* table = nullptr;
  // An ASSERT here returns from RegisterShapes only; gtest still fails the test.
  ASSERT_NE(ebProtoEnd(p, &table, nullptr), 0);
  ASSERT_EQ(ebRegisterExtensionsA(engine, "TestMod", table, Dispatch), 0);
  // A second registration under the same name is refused with -1.
  EXPECT_EQ(ebRegisterExtensionsA(engine, "TestMod", table, Dispatch), -1);
  ebFreePtr(table);
}

class KitModule : public ::testing::Test {
 protected:
  // Scripts rename and resize the globals, so they are reset here. Each test's runner is a fresh
  // engine that needs the module registered again.
  void SetUp() override {
    circle = Shape{"disc", 2, 0};
    square = Shape{"box", 3, 1};
    RegisterShapes(runner.engine());
  }
  ScriptRunner runner;
};

TEST_F(KitModule, PropertiesMethodsAndArguments) {
  auto r = runner.run(
      "Sub Main()\n"
      " Dim s As Object, t$, n&\n"
      " Set s = World(1)\n"                       // default Item, declared to answer a Circle
      " Print s.Name; s.Size; s.Radius; TypeName(s)\n"  // Radius: a Circle member; Name: a Shape (base) member
      " s.Name = \"ring\": s.Size = 5\n"
      " Print s.Grow(2); s.Name\n"
      " Print s.Describe(); \" \"; s.Describe(7)\n"     // an optional argument omitted and given
      " t = \"hey\": n = 21\n s.Swap t, n\n Print t; n\n"  // written back by reference
      " Print s.Partner Is Nothing\n"
      " Set s.Partner = World.Item(2)\n Print s.Partner.Name\n"
      " Set s.Partner = Nothing\n Print s.Partner Is Nothing; World(3) Is Nothing\n"
      " With World(2)\n  .Size = .Size + 1\n  Print .Name; .Size\n End With\n"
      "End Sub\n");
  EXPECT_EQ(r.error, 0) << r.report;
  // World(1) is the circle: "disc", size 2, radius 2 / 2 = 1, hence "disc21Circle". After Size =
  // 5, Grow(2) gives 10, and in the With block box's size 3 + 1 prints "box4".
  EXPECT_EQ(r.output, "disc21Circle\n10ring\nring:none ring:7\nhey!42\nTrue\nbox\nTrueTrue\nbox4\n");
  EXPECT_EQ(circle.name, "ring");
  EXPECT_EQ(circle.partner, nullptr);
}

TEST_F(KitModule, ForEachAndOverloads) {
  auto r = runner.run(
      "Sub Main()\n Dim x, total\n For Each x In World\n  total = total + x.Size\n  Print x.Name;\n Next\n"
      " Print total\n Print World.Find(1); \"/\"; World.Find(\"a\"); \"/\"; World.Take(World(1)); \"/\"; World.Take(World.Box)\n"
      "End Sub\n");
  EXPECT_EQ(r.error, 0) << r.report;
  // For Each visits disc (2) then box (3), so total is 5. World(1) picks the Circle overload of
  // Take and World.Box the Square one.
  EXPECT_EQ(r.output, "discbox5\nby index/by name/circle/square\n");
}

TEST_F(KitModule, HostErrorsAreTrappableAndOtherwiseEndTheScript) {
  auto trapped = runner.run(
      "Sub Main()\n On Error Resume Next\n World(1).Fail 950\n Print Err.Number; Err.Description\nEnd Sub\n");
  EXPECT_EQ(trapped.output, "950the shape refused\n");
  EXPECT_EQ(trapped.error, 0);
  auto untrapped = runner.run("Sub Main()\n Print 1\n World(1).Fail 901\n Print 2\nEnd Sub\n");
  EXPECT_EQ(untrapped.output, "1\n");
  EXPECT_EQ(untrapped.error, 901);
  EXPECT_EQ(untrapped.report, "line 3: the shape refused");
}

TEST_F(KitModule, MisusedMembersGiveTheirErrors) {
  struct Misuse {
    const char* statement;
    int32_t error;
  } cases[] = {
      {"World(1).Nonsense", 438},    {"World(1).Grow", 450},        {"World(3).Name = \"x\"", 91},
      {"x = World.Radius", 438},     {"World.Count = 3", 450},      {"Set y = 5", 424},
      {"World(1).Grow \"abc\"", 13},
  };
  // World.Radius fails because Radius was registered only on Circle, and World.Count = 3 fails
  // because Count has no setter. World(3) is Nothing, so assigning its Name fails.
  for (const Misuse& m : cases) {
    SCOPED_TRACE(m.statement);
    auto r = runner.run(std::string("Sub Main()\n Dim x, y\n ") + m.statement + "\nEnd Sub\n");
    EXPECT_EQ(r.error, m.error) << r.report;
  }
}

}  // namespace
