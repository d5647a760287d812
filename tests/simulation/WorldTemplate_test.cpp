// The world template gives a new world its settings: the world's own
// records, no stop conditions and the engine's integrator.
#include <gtest/gtest.h>

#include <vector>

#include "ConstraintFixture.h"
#include "EngineTestSupport.h"
#include "ObjectSets.h"
#include "TStopWhen.h"
#include "WorldSettingsRecords.h"

namespace {

// A world that reads its own settings records, as the world window does.
class TemplateTargetWorld : public TLink {
public:
  // Only these two records are offered to the world; the template's other tags go to the base
  // class.
  bool HasReadableTag(int16_t tag) const override { return tag == tagUIStuff || tag == tagUIWorldViewRelated; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override {
    // Tags that ReadWorldRecord does not take fall back to TLink's own reading.
    return ReadWorldRecord(tag, settings, reader) ? kHandled : TLink::ReadTag(tag, reader);
  }
  WorldSettings settings;
};

class WorldTemplateTest : public EngineTest {
protected:
  static void SetUpTestSuite() {
    EngineTest::SetUpTestSuite();
    RegisterConstraintTestClasses();
  }
  void SetUp() override {
    EngineTest::SetUp();
    world.Initialize();
    stop.Initialize();
  }
  // Links that the template load added are emptied first, then the world, and only then deleted,
  // so no deleted link is still connected. The engine and stop condition are left to their owners.
  void TearDown() override {
    std::vector<TLink*> made;
    world.EachLinkDo([&](TLink* l) {
      if (l != engine && l != &stop) made.push_back(l);
    });
    for (TLink* l : made)
      while (l->GetSize() > 0) l->Disconnect(l->LinkAt(l->GetSize()));
    while (world.GetSize() > 0) world.Disconnect(world.LinkAt(world.GetSize()));
    for (TLink* l : made) delete l;
    EngineTest::TearDown();
  }
  TemplateTargetWorld world;
  TStopWhen stop;
};

// Every value set here differs from the template, so each check below shows that the load replaced
// it.
TEST_F(WorldTemplateTest, GivesTheDefaultSettingsNoConditionsAndKuttaMerson) {
  world.settings.frameSkip = 4;
  world.settings.background = {0, 0, 0};
  world.settings.contentSize = ZN_CPoint(300, 200);
  world.settings.drawingSpeed = kForceSlow;
  world.Connect(engine);
  world.Connect(&stop);
  engine->SetChoiceProperty(FourCC("Eul/"));
  ASSERT_EQ(engine->Settings().integrator, kEulerIntegrator);
  stop.SetConditionCount(2);

  // ErrorOfFailure gives 0 when the load raises no failure.
  ASSERT_EQ(ErrorOfFailure([&] { LoadTemplate(10, &world); }), 0);

  const WorldSettings fresh;
  EXPECT_EQ(world.settings.frameSkip, fresh.frameSkip);
  // The template's zero colour fields come back as 0xFFFF, a white background.
  EXPECT_EQ(world.settings.background.red, 0xFFFF);
  EXPECT_EQ(world.settings.background.blue, 0xFFFF);
  EXPECT_EQ(world.settings.contentSize.h, -1);
  EXPECT_EQ(world.settings.topLeft.v, -1);
  EXPECT_EQ(world.settings.drawingSpeed, kAutoSpeed);
  EXPECT_EQ(world.settings.doubleBuffered, fresh.doubleBuffered);
  EXPECT_EQ(world.settings.gridSnap, fresh.gridSnap);
  EXPECT_EQ(stop.CountConditions(), 0);
  EXPECT_EQ(engine->Settings().integrator, kKuttaMersonIntegrator);
}

}  // namespace
