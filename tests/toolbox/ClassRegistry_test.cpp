/*
 * Tests the class-id chains declared with ZN_CLASS_ID, the ClassRegistry that maps four-character
 * codes to factories and class ids, the process-wide registration calls, and walks over
 * class-parent tables. The doubles below reproduce a meter's chain of ids down from TObjectList.
 * Registrations are collected until Build orders them into a table sorted by descending code,
 * which ClassIdOf then searches. Registrations made after Build are ignored. The hierarchy tests
 * install hand-built parent tables made by HierarchyOf.
 */
#include "ClassRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ClassHierarchy.h"
#include "TFourCC.h"
#include "TObjectList.h"

namespace {

// A meter's class-id chain, down from the object list.
class TLinkDouble : public TObjectList {
  // Each declaration names the parent class and its own id, so the meter's chain runs 533, 715,
  // 398, 401, 400, 517, 516, 515 and then continues through TObjectList's ids 322, 321, 320 and
  // 257.
  ZN_CLASS_ID(TObjectList, 515)
};
class THandlerLinkDouble : public TLinkDouble {
  ZN_CLASS_ID(TLinkDouble, 516)
};
class TNamedLinkDouble : public THandlerLinkDouble {
  ZN_CLASS_ID(THandlerLinkDouble, 517)
};
class TDrawLinkDouble : public TNamedLinkDouble {
  ZN_CLASS_ID(TNamedLinkDouble, 400)
};
class TSingleStyleLinkDouble : public TDrawLinkDouble {
  ZN_CLASS_ID(TDrawLinkDouble, 401)
};
class TGadgetDouble : public TSingleStyleLinkDouble {
  ZN_CLASS_ID(TSingleStyleLinkDouble, 398)
};
class TInOutputDouble : public TGadgetDouble {
  ZN_CLASS_ID(TGadgetDouble, 715)
};
class TOutputDouble : public TInOutputDouble {
  ZN_CLASS_ID(TInOutputDouble, 533)
};
// Never registered, so no code is found for it.
class TUnregistered : public TObject {
  ZN_CLASS_ID(TObject, 999)
};

TObject* MakeOutput() { return new TOutputDouble; }
TObject* MakeList() { return new TObjectList; }

// The multiplier is odd, so multiplication modulo 2^32 maps distinct i to distinct codes.
uint32_t CodeNumber(int i) { return static_cast<uint32_t>(i) * 2654435761u; }  // spread over the range

}  // namespace

TEST(ClassIdChain, MeterAnswersItsAncestors) {
  TOutputDouble meter;
  for (int16_t id : {533, 715, 398, 401, 400, 517, 516, 515, 322, 321, 320, 257}) {
    EXPECT_TRUE(IsMemberOfClass(&meter, id)) << id;
  }
  EXPECT_FALSE(IsMemberOfClass(&meter, 523));
  EXPECT_FALSE(IsMemberOfClass(nullptr, 257));
  EXPECT_EQ(meter.GetAncestorClassId(0), 533);
  EXPECT_EQ(meter.GetAncestorClassId(3), 401);
  // Step 11 reaches the root 257, and step 12 lies past it and gives 0.
  EXPECT_EQ(meter.GetAncestorClassId(11), 257);
  EXPECT_EQ(meter.GetAncestorClassId(12), 0);
  EXPECT_EQ(meter.GetClassId(), 533);
}

// The second 'oupt' is dropped and a null factory is not counted, so one class remains.
TEST(ClassRegistry, FirstRegistrationOfACodeWins) {
  ClassRegistry registry;
  registry.Register(Str255::FromCString("TOutput").AsStringPtr(), FourCC("oupt"), 533, MakeOutput, 100);
  registry.Register(Str255::FromCString("Other").AsStringPtr(), FourCC("oupt"), 322, MakeList, 8);
  registry.Register(Str255::FromCString("NoFactory").AsStringPtr(), FourCC("none"), 1, nullptr, 8);
  EXPECT_EQ(registry.RegisteredCount(), 1);
  registry.Build();
  // This comes after Build, so 'late' never enters the table.
  registry.Register(Str255::FromCString("Late").AsStringPtr(), FourCC("late"), 5, MakeList, 8);
  ASSERT_EQ(registry.Table().size(), 1u);
  EXPECT_STREQ(registry.Table()[0].name.get(), "TOutput");
  EXPECT_EQ(registry.ClassIdOf(FourCC("oupt")), 533);
  EXPECT_EQ(registry.ClassIdOf(FourCC("late")), -1);
  EXPECT_EQ(registry.ClassIdOf(FourCC("none")), -1);
}

TEST(ClassRegistry, EveryRegisteredCodeIsFoundForAnyCount) {
  for (int count = 0; count <= kMaxRegisteredClasses; ++count) {
    ClassRegistry registry;
    for (int i = 1; i <= count; ++i) {
      registry.Register(Str255::FromCString("C").AsStringPtr(), CodeNumber(i), static_cast<int16_t>(i), MakeList, 8);
    }
    registry.Build();
    int expectedDepth = -1;
    // The depth is the floor of log2(count), or -1 when count is 0. For example, count 5 runs n
    // through 5, 2 and 1, giving 2, and 64 gives 6.
    for (int n = count; n > 0; n /= 2) ++expectedDepth;
    EXPECT_EQ(registry.SearchDepth(), expectedDepth);
    for (size_t i = 1; i < registry.Table().size(); ++i) {
      EXPECT_GT(registry.Table()[i - 1].code, registry.Table()[i].code);  // descending codes
    }
    for (int i = 1; i <= count; ++i) {
      ASSERT_EQ(registry.ClassIdOf(CodeNumber(i)), i) << "count " << count;
      EXPECT_EQ(registry.fFoundCodes[i - 1], registry.fMadeCodes[i - 1]);
    }
    // One code past the registered ones must miss.
    EXPECT_EQ(registry.ClassIdOf(CodeNumber(count + 1)), -1);
  }
  ClassRegistry sixtyFour;
  // Empty names and a shared class id are accepted.
  for (int i = 1; i <= 64; ++i) sixtyFour.Register(Str255().AsStringPtr(), CodeNumber(i), 1, MakeList, 8);
  sixtyFour.Build();
  EXPECT_EQ(sixtyFour.SearchDepth(), 6);
}

TEST(ClassRegistry, RegistryBeyondItsCodeArraysIgnoresFurtherClasses) {
  ClassRegistry registry;
  for (int i = 1; i <= kMaxRegisteredClasses + 5; ++i) {
    registry.Register(Str255().AsStringPtr(), CodeNumber(i), 1, MakeList, 8);
  }
  EXPECT_EQ(registry.RegisteredCount(), kMaxRegisteredClasses);
}

TEST(ClassRegistry, ProcessWideRegistryCreatesByCode) {
  // Goes through the process-wide registry, and the object is released with Free after the checks.
  RegisterClass<TOutputDouble>("TOutput", FourCC("oupt"));
  BuildClassTable();
  TObject* made = NewObjectByFourCC(FourCC("oupt"));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(IsMemberOfClass(made, 533));
  EXPECT_EQ(FourCCOfObject(made), FourCC("oupt"));
  made->Free();
  EXPECT_EQ(NewObjectByFourCC(FourCC("zzzz")), nullptr);
  TUnregistered stray;
  EXPECT_EQ(FourCCOfObject(&stray), 0xFFFFFFFFu);
  EXPECT_EQ(FourCCOfObject(nullptr), 0xFFFFFFFFu);
}

namespace {

// A class-parent table in a handle: pairs of (class, parent).
Handle HierarchyOf(std::initializer_list<int16_t> values, int16_t statedPairs) {
  // The count field holds statedPairs - 1 and is independent of the data length, so a table can
  // claim more pairs than it holds.
  Handle h = NewHandle(static_cast<int32_t>(2 + 2 * values.size()));
  const int16_t n = static_cast<int16_t>(statedPairs - 1);
  std::memcpy(*h, &n, 2);
  std::memcpy(*h + 2, values.begin(), 2 * values.size());
  return h;
}

}  // namespace

TEST(ClassHierarchy, DescentCommonAncestorsAndBadTables) {
  // 600 has parent 0, so it is a second root beside 257. 523 and 533 are siblings under 515.
  InstallClassHierarchy(HierarchyOf({257, 0, 320, 257, 321, 320, 322, 321, 515, 322, 523, 515, 533, 515, 600, 0}, 8));
  EXPECT_TRUE(ClassDescendsFrom(523, 257));
  EXPECT_TRUE(ClassDescendsFrom(523, 322));
  EXPECT_FALSE(ClassDescendsFrom(322, 523));
  EXPECT_TRUE(ClassDescendsFrom(4242, 4242));  // itself, even when missing
  EXPECT_FALSE(ClassDescendsFrom(4242, 257));
  EXPECT_EQ(ParentClassOf(533), 515);
  EXPECT_EQ(ParentClassOf(4242), 0);
  EXPECT_EQ(CommonAncestorClass(523, 533), 515);
  EXPECT_EQ(CommonAncestorClass(523, 600), 0);  // unrelated roots
  EXPECT_EQ(MoreSpecificClass(523, 515), 523);
  EXPECT_EQ(MoreSpecificClass(257, 515), 515);
  TOutputDouble meter;
  EXPECT_FALSE(meter.DescendsFrom(523));

  // A cycle ends the walk; a count beyond the data reads only what is there.
  InstallClassHierarchy(HierarchyOf({10, 11, 11, 10}, 2));
  EXPECT_FALSE(ClassDescendsFrom(10, 257));
  EXPECT_EQ(CommonAncestorClass(257, 10), 0);
  InstallClassHierarchy(HierarchyOf({10, 11, 11, 0}, 30000));
  EXPECT_TRUE(ClassDescendsFrom(10, 11));
  // Once the table is freed, no descent is found.
  FreeClassHierarchy();
  EXPECT_FALSE(ClassDescendsFrom(10, 11));
}
