/*
 * Exercises a thing's property interface, keyed by four-character code. Boolean, text, colour,
 * popup, short and vector (face-bit) properties are set and read back, and each getter returns
 * kHandled or kNotHandled. Most tests share one fixture thing numbered 12. Others build subclasses
 * that override the kind name, menu command or view transform to steer the result. The same object
 * also lists the records behind a property through a callback and maps screen points to local
 * points and poses, so these tests pin down how codes, records and coordinates line up.
 */
#include <gtest/gtest.h>

#include "ModelDoubles.h"
#include "TFourCC.h"
#include "TThing.h"

namespace {

class Properties : public ::testing::Test {
protected:
  // Initialize runs before any setter is called, and SetNumber comes after it.
  void SetUp() override {
    thing = new TThing;
    thing->Initialize();
    thing->SetNumber(12);
  }
  // Teardown only disconnects the thing; nothing is deleted here.
  void TearDown() override { thing->DisconnectAll(); }
  TThing* thing = nullptr;
};

TEST_F(Properties, OnOffFamily) {
  // Each case sets one code and reads another. shoN and hidN read as each other's inverse, so
  // setting shoN to 1 reads hidN as 0, and setting hidN to 0 reads shoN as 1.
  struct Case {
    const char* code;
    int16_t set;
    const char* read;
    int16_t expected;
  } cases[] = {
      {"show", 0, "show", 0}, {"show", 1, "show", 1}, {"shoN", 1, "shoN", 1}, {"shoN", 1, "hidN", 0},
      {"hidN", 1, "shoN", 0}, {"hidN", 0, "shoN", 1}, {"trk_", 1, "trk_", 1}, {"trkL", 1, "trkL", 1},
  };
  for (const Case& c : cases) {
    thing->SetBoolProperty(StrToFourCC(c.code), c.set);
    int16_t value = -1, enabled = 1;
    // Only the low 16 bits of the getter's result are compared with kHandled.
    EXPECT_EQ(thing->GetBoolProperty(StrToFourCC(c.read), value, enabled) & 0xFFFF, kHandled) << c.code;
    EXPECT_EQ(value, c.expected) << c.code << " then " << c.read;
    EXPECT_EQ(enabled, 1);
  }
  int16_t value = 7, enabled = 1;
  // An unknown code returns kNotHandled and leaves the output at its prior value of 7.
  EXPECT_EQ(thing->GetBoolProperty(FourCC("xxxx"), value, enabled), kNotHandled);
  EXPECT_EQ(value, 7);
}

TEST_F(Properties, TextFamily) {
  struct Subclass : TThing {
    // The ID__ text joins this kind name with the thing's number, so Body and 12 give Body[12].
    void GetKindName(Str255& t) const override { t = Str255::FromCString("Body"); }
  };
  auto* body = new Subclass;
  body->Initialize();
  body->SetNumber(12);
  body->SetStringProperty(FourCC("name"), Str255::FromCString("Ball"));
  struct Case {
    const char* code;
    const char* text;
    int32_t handled;
  } cases[] = {{"ID__", "Body[12]", kHandled}, {"name", "Ball", kHandled}, {"zzzz", "", kNotHandled}};
  for (const Case& c : cases) {
    // Starting from "old" shows that an unknown code clears the text to empty rather than leaving
    // it as it was.
    Str255 text = Str255::FromCString("old");
    int16_t enabled = 1;
    EXPECT_EQ(body->GetStringProperty(StrToFourCC(c.code), text, enabled), c.handled) << c.code;
    EXPECT_STREQ(text.Text(), c.text) << c.code;
  }
  body->DisconnectAll();
}

TEST_F(Properties, ColourFamily) {
  // Pure black marks the colour as the default, and any nonzero component, here red 100, clears
  // that flag.
  thing->SetColorProperty(FourCC("colr"), RGBColor{0, 0, 0});
  EXPECT_TRUE(thing->UsesDefaultColor());
  thing->SetColorProperty(FourCC("colr"), RGBColor{100, 0, 0});
  EXPECT_FALSE(thing->UsesDefaultColor());
  thing->SetColorProperty(FourCC("facP"), RGBColor{1, 2, 3});
  struct Case {
    const char* code;
    RGBColor colour;
  } cases[] = {{"colr", {100, 0, 0}}, {"facP", {1, 2, 3}}};
  for (const Case& c : cases) {
    RGBColor colour;
    int16_t enabled = 1;
    EXPECT_EQ(thing->GetColorProperty(StrToFourCC(c.code), colour, enabled), kHandled) << c.code;
    EXPECT_EQ(colour, c.colour) << c.code;
  }
}

TEST_F(Properties, FontPopUpAndSizeFamilies) {
  thing->SetPopupProperty(FourCC("fonT"), 3);
  thing->SetShortProperty(FourCC("sizT"), 14);
  int16_t item = 0, size = 0, enabled = 1;
  EXPECT_EQ(thing->GetPopupProperty(FourCC("fonT"), item, enabled), kHandled);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(thing->GetShortProperty(FourCC("sizT"), size, enabled), kHandled);
  EXPECT_EQ(size, 14);
  // Writing sizT as a popup item also changes the text style size: item 10 reads back as tsSize
  // 10.
  thing->SetPopupProperty(FourCC("sizT"), 10);
  EXPECT_EQ(thing->GetTextStyle().tsSize, 10);
}

TEST_F(Properties, FaceBitsAsVectorKinds) {
  auto face = [&] { return thing->GetTextStyle().tsFace; };
  // shown reads whether a kind is on and checks that the kind is reported as available.
  auto shown = [&](int16_t kind) {
    int16_t available = 0, on = -1;
    EXPECT_EQ(thing->GetVectorProperty(kind, available, on), kHandled);
    EXPECT_EQ(available, 1);
    return on;
  };
  // Face bits accumulate. Bold gives 1, italic adds 2 for 3, and repeating italic leaves 3.
  // Clearing italic returns 1, and 11008 then adds 64 for 65. Plain clears every bit to 0.
  thing->SetVectorProperty(11002, 1);  // bold
  EXPECT_EQ(face(), 1);
  thing->SetVectorProperty(11003, 1);  // italic
  EXPECT_EQ(face(), 3);
  thing->SetVectorProperty(11003, 1);
  EXPECT_EQ(face(), 3);
  EXPECT_EQ(shown(11003), 1);
  EXPECT_EQ(shown(11001), 0);
  thing->SetVectorProperty(11003, 0);
  EXPECT_EQ(face(), 1);
  thing->SetVectorProperty(11008, 1);
  EXPECT_EQ(face(), 65);
  thing->SetVectorProperty(11001, 1);  // plain
  EXPECT_EQ(face(), 0);
  EXPECT_EQ(shown(11001), 1);
  int16_t available = 0, on = 0;
  // Kind 5700 is not handled by this thing.
  EXPECT_EQ(thing->GetVectorProperty(5700, available, on), kNotHandled);
}

TEST_F(Properties, RecordsOfAProperty) {
  std::vector<int16_t> tags;
  // note appends each listed tag to the vector passed as the context pointer; done returns 9 and
  // records nothing.
  auto note = [](int16_t tag, void* d) {
    static_cast<std::vector<int16_t>*>(d)->push_back(tag);
    return int32_t{0};
  };
  auto done = [](void*) { return int32_t{9}; };
  for (const char* code : {"show", "shoN", "colr", "p__x"}) {
    int16_t handled = 0;
    // Every code reports handled as 1, including p__x, which lists no tag.
    thing->ListPropertyTags(StrToFourCC(code), handled, note, done, &tags);
    EXPECT_EQ(handled, 1) << code;
  }
  // show and shoN name record 5003; any other code the whole object; positions none in a plain thing.
  EXPECT_EQ(tags, (std::vector<int16_t>{5003, 5003, -2}));
}

TEST(DrawLink, CommandItemText) {
  struct Body : TThing {
    void GetKindName(Str255& t) const override { t = Str255::FromCString(kind); }
    int16_t GetMenuCommand() const override { return command; }
    const char* kind = "Body";
    int16_t command = 0;
  };
  auto* body = new Body;
  body->Initialize();
  body->SetNumber(4);
  int16_t command = -1;
  Str255 text;
  // With a non-empty kind and command 0, the text takes the ID form Body[4] and the command
  // reported is 0.
  body->GetCommandItemText(command, text);
  EXPECT_STREQ(text.Text(), "Body[4]");
  EXPECT_EQ(command, 0);
  body->kind = "";
  body->command = 11200;  // its name comes from the command names ("Font")
  body->GetCommandItemText(command, text);
  // The command's name comes back indented by two spaces.
  EXPECT_STREQ(text.Text(), "  Font");
  EXPECT_EQ(command, 11200);
  body->DisconnectAll();
}

TEST(Thing, ScreenPointsAndPosesShareOneMapping) {
  struct Viewed : TThing {
    // The view transform is a rotation frame at 10, 20 with angle 0.5, so screen points pass
    // through that frame instead of the identity.
    void GetViewTransform(Transform2D& t) override { t = MakeRotationFrame(Pose2D{10, 20, 0.5}); }
  };
  auto* thing = new Viewed;
  thing->Initialize();
  // For each screen point, the point and pose mappings must give the same x and y, and the pose
  // angle equals the frame's 0.5.
  for (ZN_CPoint p : {ZN_CPoint(0, 0), ZN_CPoint(3, 7), ZN_CPoint(-40, 12)}) {
    Vector2D point;
    Pose2D pose;
    thing->ScreenToLocalPoint(p, point);
    thing->ScreenToLocalPose(p, pose);
    EXPECT_DOUBLE_EQ(pose.x, point.x);
    EXPECT_DOUBLE_EQ(pose.y, point.y);
    EXPECT_DOUBLE_EQ(pose.angle, 0.5);
  }
  // With the identity, the screen's v grows downward: y is its negation.
  auto* plain = new TThing;
  plain->Initialize();
  Vector2D point;
  plain->ScreenToLocalPoint(ZN_CPoint(3, 7), point);
  EXPECT_EQ(point.x, 3);
  EXPECT_EQ(point.y, -7);
  Pose2D self;
  // A thing's pose relative to itself is the zero pose.
  plain->GetPoseRelativeTo(plain, self);
  EXPECT_EQ(self.x, 0);
  EXPECT_EQ(self.angle, 0);
  thing->DisconnectAll();
  plain->DisconnectAll();
}

}  // namespace
