// The object templates of the body and point tools and of the world, read
// from the resource library into a world: each makes its kind of object
// with the values the tools rely on.
#include <gtest/gtest.h>

#include "ModelDoubles.h"
#include "ObjectSets.h"
#include "TAnchor.h"
#include "TDrawWorld.h"
#include "TOval.h"
#include "TRectangle.h"
#include "TZeroMass.h"

namespace {

class Templates : public WorldTest<TDrawWorld> {
protected:
  void AddBackground() {
    background = new TZeroMass;
    background->Initialize();
    background->SetNumber(0);
    world->Connect(background);
  }
  // The template's main object, once the template is read into the world.
  TLink* Load(int16_t number) {
    TObjectReader* reader = LoadTemplateObjects(number, world, nullptr, nullptr);
    EXPECT_NE(reader, nullptr);
    if (!reader) return nullptr;
    TLink* main = reader->GetTargetLink(0);
    reader->FinishAndFree(nullptr);
    return main;
  }
  TZeroMass* background = nullptr;
};

TEST_F(Templates, BodyTemplatesMakeTheToolsBodiesWithMaterialOne) {
  AddBackground();
  struct Case {
    int16_t number;
    int16_t classId;
    bool equalSided;
  } cases[] = {{2500, TOval::kClassId, true}, {2502, TRectangle::kClassId, true}, {2503, TRectangle::kClassId, false}};
  for (const Case& c : cases) {
    auto* body = dynamic_cast<TBasicMass*>(Load(c.number));
    ASSERT_NE(body, nullptr) << c.number;
    EXPECT_TRUE(body->IsMemberClass(c.classId)) << c.number;
    EXPECT_EQ(body->IsEqualSided(), c.equalSided) << c.number;
    EXPECT_EQ(body->GetMenuCommand(), c.number);
    EXPECT_TRUE(body->IsShown());
    EXPECT_EQ(body->GetMomentMode(), 2) << c.number;
    EXPECT_EQ(body->MatchMaterial(), 1) << c.number;
    EXPECT_EQ(body->GetOwner(), world);
    // Not complete until the creation tracker gives it a size.
    EXPECT_FALSE(body->IsComplete());
  }
}

TEST_F(Templates, PointAndAnchorTemplatesSitOnTheBackground) {
  AddBackground();
  struct Case {
    int16_t number;
    bool square, anchor;
  } cases[] = {{2505, false, false}, {2540, true, false}, {2534, false, true}};
  for (const Case& c : cases) {
    auto* point = dynamic_cast<TPoint*>(Load(c.number));
    ASSERT_NE(point, nullptr) << c.number;
    EXPECT_EQ(point->IsSquare(), c.square ? 1 : 0) << c.number;
    EXPECT_EQ(point->GetBody(), background) << c.number;
    EXPECT_EQ(point->GetLocalPosition().x, 0);
    EXPECT_EQ(point->GetMenuCommand(), c.number);
    EXPECT_EQ(point->IsMemberClass(TAnchor::kClassId), c.anchor) << c.number;
    if (c.anchor) {
      EXPECT_EQ(static_cast<TAnchor*>(point)->GetAnchorMode(), 3);
      Str255 name;
      point->GetName(name);
      EXPECT_EQ(name.Text(), std::string("Anchor"));
      // The background takes no anchor mode.
      EXPECT_EQ(background->GetAnchorMode(), 0);
    }
  }
}

TEST_F(Templates, TheWorldTemplateBringsTheBackgroundAsObjectZero) {
  Load(10);
  auto* zero = dynamic_cast<TZeroMass*>(world->FindByNumber(0));
  ASSERT_NE(zero, nullptr);
  Str255 name;
  zero->GetName(name);
  EXPECT_EQ(name.Text(), std::string("Background"));
  EXPECT_EQ(zero->GetShowAxes(), 0);
}

}  // namespace
