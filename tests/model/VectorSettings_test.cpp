// The world's vector settings: their properties, record 5250 and the world
// template's values, the field constraints they remember, and the drawing
// of vectors into a memory bitmap.
#include <gtest/gtest.h>

#include "ConstraintFixture.h"
#include "Fonts.h"
#include "GrafPort.h"
#include "ObjectSets.h"
#include "QDDraw.h"
#include "TFieldCnstr.h"
#include "TFieldWorld.h"
#include "TGlobalVectorHandler.h"
#include "TRectangle.h"
#include "TVectorDisplay.h"
#include "VectorDrawing.h"
#include "platform/gdi.h"

namespace {

// The dialogs the handler opens, recorded.
class DialogRecorder : public TFieldWorld {
public:
  // Every root is reported as having a view. Each selection dialog's command number is kept in
  // order in dialogs, and each constraint refresh is counted in refreshes, so tests can see what
  // the handler asked the field world for.
  bool HasView(TModelRoot*) override { return true; }
  void FinishPendingCommand(TModelRoot*) override {}
  TCommand* NewSelectionDialogCommand(int16_t command, TLink*) override {
    dialogs.push_back(command);
    return nullptr;
  }
  TCommand* NewCollisionCommand(int16_t, TCollisionGroup*, TModelRoot*) override { return nullptr; }
  void RefreshConstraints(TModelRoot*) override { ++refreshes; }
  std::vector<int16_t> dialogs;
  int32_t refreshes = 0;
};

// The caller owns the handler and deletes it. After Initialize the getters read the defaults the
// next test checks: velocity scale 0.2 and force scale 0.13.
TGlobalVectorHandler* NewHandler() {
  auto* handler = new TGlobalVectorHandler;
  handler->Initialize();
  return handler;
}

}  // namespace

TEST(VectorSettings, ScalesAreClampedBySetScalesOnly) {
  TGlobalVectorHandler* handler = NewHandler();
  EXPECT_EQ(handler->GetVelocityScale(), 0.2);
  EXPECT_EQ(handler->GetForceScale(), 0.13);
  // SetScales clamps each scale to 0 through 1: -0.5 becomes 0, 0.4 is kept and 3 becomes 1.
  handler->SetScales(-0.5, 0.4, 3);
  EXPECT_EQ(handler->GetVelocityScale(), 0);
  EXPECT_EQ(handler->GetAccelerationScale(), 0.4);
  EXPECT_EQ(handler->GetForceScale(), 1);
  // Setting the force scale through the computed property skips that clamp, so 3 stays 3.
  handler->SetComputedProperty(FourCC("frc "), 3);
  EXPECT_EQ(handler->GetForceScale(), 3);
  Vector2D out;
  handler->UnscaleVector(0, {1, 2}, out);
  EXPECT_EQ(out.x, 1);  // a zero scale leaves the vector as it is
  // Kind 5 reads the force scale, now 3, so (6, 3) divides to (2, 1). Kind 0 reads the velocity
  // scale, clamped to 0 above.
  handler->UnscaleVector(5, {6, 3}, out);
  EXPECT_EQ(out.x, 2);
  EXPECT_EQ(out.y, 1);
  delete handler;
}

// The last part shown of x, y and the resultant cannot be switched off.
TEST(VectorSettings, OnePartAlwaysStaysDrawn) {
  TGlobalVectorHandler* handler = NewHandler();
  // The second output says whether the part's switch can be changed. It starts at 1, so the 0 for
  // vdCm must come from the getter.
  const auto enabled = [&](uint32_t code) {
    int16_t value = 0, on = 1;
    handler->GetBoolProperty(code, value, on);
    return on;
  };
  // By default the resultant is the only part drawn, so its switch is locked. Turning x on unlocks
  // it.
  EXPECT_EQ(enabled(FourCC("vdCm")), 0);
  EXPECT_EQ(enabled(FourCC("vdCx")), 1);
  EXPECT_EQ(enabled(FourCC("vdCy")), 1);
  handler->SetBoolProperty(FourCC("vdCx"), 1);
  EXPECT_EQ(enabled(FourCC("vdCm")), 1);
  delete handler;
}

TEST(VectorSettings, PlacementByVectorIndex) {
  TGlobalVectorHandler* handler = NewHandler();
  handler->SetChoiceProperty(FourCC("d2  "));
  handler->SetChoiceProperty(FourCC("d4  "));
  // Each row gives a vector index and the combine and tail flags expected after choosing d2 and
  // d4. Only indices 0 and 1 get the tail, and only 9 and 10 are not combined.
  const struct {
    int16_t index, combine, tail;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {6, 1, 0}, {8, 1, 0}, {9, 0, 0}, {10, 0, 0}, {12, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Both outputs start at -1, so a flag the call fails to write shows up as a mismatch.
    int16_t combine = -1, tail = -1;
    handler->GetKindPlacement(c.index, combine, tail);
    EXPECT_EQ(combine, c.combine);
    EXPECT_EQ(tail, c.tail);
  }
  delete handler;
}

// Thirteen values go out and come back; a stored pen size 0 comes back as 2.
TEST(VectorSettings, Record5250KeepsItsValues) {
  TGlobalVectorHandler* handler = NewHandler();
  // Each setting gets a value that differs from the default, so the round trip compares real
  // values and not the defaults of both handlers.
  handler->SetComponentFlags(1, 0, 1, 0);
  handler->SetChoiceProperty(FourCC("d2  "));
  handler->SetColorProperty(FourCC("Clra"), RGBColor{1, 2, 3});
  handler->SetComputedProperty(FourCC("vly "), 0.5);
  handler->SetPopupProperty(FourCC("vd  "), 3);
  ItemLogWriter writer;
  handler->ListTags(writer);
  ASSERT_EQ(writer.Record(tagUIVectorGlobalData).size(), 13u);
  ItemLogWriter preferences;  // the preferences document keeps the record too
  handler->ListPreferenceTags(preferences);
  EXPECT_EQ(preferences.Record(tagUIVectorGlobalData).size(), 13u);
  TGlobalVectorHandler* copy = NewHandler();
  // A fresh handler reads the items back. Listing it again and comparing item by item proves that
  // every one of the 13 values survives.
  ItemLogReader reader(writer.items);
  reader.ReadInto(copy);
  ItemLogWriter again;
  copy->ListTags(again);
  const auto a = writer.Record(tagUIVectorGlobalData), b = again.Record(tagUIVectorGlobalData);
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].integer, b[i].integer);
    EXPECT_EQ(a[i].number, b[i].number);
    EXPECT_EQ(a[i].colour.green, b[i].colour.green);
  }
  // The pen size set to 3 above is written as an 'S' item holding 3. Setting it to 0 checks that
  // reading a zero size gives 2.
  std::vector<LogItem> zeroPen = writer.items;
  for (LogItem& item : zeroPen)
    if (item.kind == 'S' && item.integer == 3) item.integer = 0;
  ItemLogReader zero(zeroPen);
  zero.ReadInto(copy);
  EXPECT_EQ(copy->GetPenSize(), 2);
  delete handler;
  delete copy;
}

// A world from template 10: its vector settings and field constraints.
class VectorWorld : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  void SetUp() override {
    // Shared constraint values are made before template 10 is loaded. In that template, object 0
    // is the background and object 9988 is the vector handler.
    ModelTest::SetUp();
    TConstraint::MakeSharedValues();
    world = new GridWorld;
    world->Initialize();
    LoadTemplate(10, world);
    background = static_cast<TZeroMass*>(world->FindLinkedByNumber(0));
    handler = static_cast<TGlobalVectorHandler*>(world->FindLinkedByNumber(9988));
    // The handler's dialogs and refreshes go to the recorder from here on. TearDown clears this
    // before the recorder member is destroyed, so nothing keeps a pointer to it.
    SetFieldWorld(&dialogs);
  }
  void TearDown() override {
    SetFieldWorld(nullptr);
    ConstraintWorld::TearDown();
  }
  TGlobalVectorHandler* handler = nullptr;
  DialogRecorder dialogs;
};

TEST_F(VectorWorld, TheTemplatesSettingsAreTheWorlds) {
  // Confirms the class before relying on the static_cast made in SetUp.
  ASSERT_TRUE(IsMemberOfClass(handler, TGlobalVectorHandler::kClassId));
  EXPECT_EQ(world->GetWorldVectorHandler(), handler);
  int16_t x, y, r, n;
  handler->GetComponentFlags(x, y, r, n);
  // The template draws neither component, only the resultant, with the fourth flag on.
  EXPECT_EQ((std::vector<int16_t>{x, y, r, n}), (std::vector<int16_t>{0, 0, 1, 1}));
  RGBColor colour;
  double scale = 0;
  // Each kind has its own colour and scale. Kind 0's scale matches the default velocity scale of
  // 0.2.
  handler->GetKindStyle(0, colour, scale);
  EXPECT_EQ(colour.blue, 54272);
  EXPECT_EQ(scale, 0.2);
  handler->GetKindStyle(1, colour, scale);
  EXPECT_EQ(colour.green, 47031);
  handler->GetKindStyle(7, colour, scale);
  EXPECT_EQ(colour.red, 56683);
  EXPECT_EQ(colour.blue, 1698);
  EXPECT_EQ(handler->GetPenSize(), 2);
  int16_t combine = 0, tail = 0;
  handler->GetKindPlacement(9, combine, tail);
  EXPECT_EQ(combine, 0);
  EXPECT_EQ(tail, 1);
  int16_t kind = 0, number = 0;
  // Field index 3 holds constraint 10002 in its linear form. Index 6 reports the same number,
  // while index 2 has no field and reports 0.
  ASSERT_TRUE(handler->GetFieldConstraint(3, kind, number));
  EXPECT_EQ(number, 10002);
  EXPECT_EQ(kind, TGravCnstr::kLinear);
  EXPECT_EQ(handler->GetFieldNumber(6), 10002);
  EXPECT_TRUE(handler->IsFieldOn(3));
  EXPECT_FALSE(handler->IsFieldOn(7));
  EXPECT_EQ(handler->GetFieldNumber(2), 0);
}

// A removed field constraint is forgotten: asking for its vector afterwards
// reaches no freed object (run under the address sanitizer).
TEST_F(VectorWorld, ARemovedGravityConstraintIsForgotten) {
  int16_t kind = 0, number = 0;
  ASSERT_TRUE(handler->GetFieldConstraint(3, kind, number));
  TLink* gravity = world->FindLinkedByNumber(10002);
  while (gravity->GetSize() > 0) gravity->Disconnect(gravity->LinkAt(gravity->GetSize()));
  delete gravity;
  // Each query after the delete must answer from the handler's own state, without touching the
  // freed constraint.
  EXPECT_EQ(handler->GetFieldNumber(3), 0);
  EXPECT_FALSE(handler->IsFieldOn(3));
  EXPECT_FALSE(handler->GetFieldConstraint(3, kind, number));
  EXPECT_TRUE(handler->IsFieldMissing());
}

TEST_F(VectorWorld, TheDialogsOpenOnTheirCommands) {
  int16_t handled = 0;
  handler->DoMenuCommand(kVectorDisplayDialog, handled);
  handler->DoMenuCommand(kVectorScalesDialog, handled);
  EXPECT_EQ(dialogs.dialogs, (std::vector<int16_t>{kVectorDisplayDialog, kVectorScalesDialog}));
  // Only the change to vdCn is counted, so refreshes made by the dialog commands above do not
  // matter.
  const int32_t before = dialogs.refreshes;
  handler->SetBoolProperty(FourCC("vdCn"), 0);
  EXPECT_EQ(dialogs.refreshes, before + 1);
}

// Drawing into a memory bitmap through the current port.
class VectorDrawingTest : public ::testing::Test {
protected:
  static constexpr int kSize = 120;
  static constexpr platform::COLORREF kBlack = platform::RGB(0, 0, 0);
  void SetUp() override {
    // The bitmap must be compatible with the screen, so that GetPixel returns comparable colours.
    // It is cleared to white so that only drawn pixels are black.
    platform::HDC screen = platform::GetDC(nullptr);
    dc = platform::CreateCompatibleDC(screen);
    bitmap = platform::CreateCompatibleBitmap(screen, kSize, kSize);
    platform::ReleaseDC(nullptr, screen);
    old = platform::SelectObject(dc, bitmap);
    platform::PatBlt(dc, 0, 0, kSize, kSize, platform::WHITENESS);
    // SetPort and SetCurrentDC send the port's drawing calls into this memory context. PenNormal
    // resets any pen left by an earlier test.
    SetPort(&port);
    SetCurrentDC(dc);
    PenNormal();
    handler = NewHandler();
  }
  void TearDown() override {
    delete handler;
    SetCurrentDC(nullptr);
    SetPort(nullptr);
    // The stock pen replaces whatever pen drawing left selected, and that pen is deleted.
    platform::DeleteObject(platform::SelectObject(dc, platform::GetStockObject(platform::BLACK_PEN)));
    // The original bitmap goes back in first, because GDI cannot delete a bitmap while it is
    // selected into a context.
    platform::SelectObject(dc, old);
    platform::DeleteObject(platform::ToGdiObject(bitmap));
    platform::DeleteDC(dc);
  }
  // Counts pixels of one colour in the half-open box from left to right and from top to bottom.
  int Count(platform::COLORREF colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int y = top; y < bottom; ++y) n += platform::GetPixel(dc, x, y) == colour;
    return n;
  }
  bool Black(int h, int v) const { return platform::GetPixel(dc, h, v) == kBlack; }
  // Reads pixels column by column. The result is only compared with another call to this function.
  std::vector<platform::COLORREF> Pixels() const {
    std::vector<platform::COLORREF> all;
    for (int x = 0; x < kSize; ++x)
      for (int y = 0; y < kSize; ++y) all.push_back(platform::GetPixel(dc, x, y));
    return all;
  }
  platform::HDC dc = nullptr;
  platform::HBITMAP bitmap = nullptr, old = nullptr;
  GrafPort port;
  TGlobalVectorHandler* handler = nullptr;
};

TEST_F(VectorDrawingTest, ResultantBarbsLeanBackFromTheTip) {
  const struct {
    ZN_CPoint from, to;
    int16_t a, b;
  } cases[] = {{{100, 100}, {200, 100}, -4, -4}, {{100, 100}, {101, 200}, 4, -4}, {{100, 100}, {200, 200}, 0, -6}};
  for (const auto& c : cases) {
    int16_t a = 0, b = 0;
    ComputeArrowBarbs(c.from, c.to, a, b);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
  // Drawn: the line and both barbs of a vector pointing right.
  handler->SetComponentFlags(0, 0, 1, 0);
  handler->DrawVector(ZN_CPoint(10, 50), ZN_CPoint(60, 50), Str255(), false);
  // The point (35, 50) is halfway along the line from 10 to 60 on row 50.
  EXPECT_TRUE(Black(35, 50));
  EXPECT_TRUE(Black(57, 47));  // the barb (-4, -4) from the tip
  EXPECT_TRUE(Black(57, 53));  // and (-4, 4)
}

TEST_F(VectorDrawingTest, PartsHaveBarbsOnTheirOwnAxes) {
  handler->SetComponentFlags(1, 1, 0, 0);
  // The x part runs from (20, 80) to (70, 80) and the y part from (20, 80) to (20, 30). The
  // checked points are their midpoints and points on the barbs at tips (70, 80) and (20, 30).
  handler->DrawVector(ZN_CPoint(20, 80), ZN_CPoint(70, 30), Str255(), false);
  EXPECT_TRUE(Black(45, 80));  // the x part along the start's row
  EXPECT_TRUE(Black(67, 77));  // its barbs (-4, -4) and (-4, 4)
  EXPECT_TRUE(Black(67, 83));
  EXPECT_TRUE(Black(20, 55));  // the y part, pointing up: barbs (-4, 4) and (4, 4)
  EXPECT_TRUE(Black(17, 33));
  EXPECT_TRUE(Black(23, 33));
  EXPECT_FALSE(Black(45, 55));  // no resultant
}

// Shorter than 6 pixels both ways: nothing, or a body's 4-pixel dot.
TEST_F(VectorDrawingTest, AShortVectorLeavesAtMostADot) {
  // A move of 5 pixels each way is under the 6-pixel limit. Without a body nothing is drawn, not
  // even the label "v".
  handler->DrawVector(ZN_CPoint(50, 50), ZN_CPoint(55, 45), Str255::FromCString("v"), false);
  EXPECT_EQ(Count(kBlack, 0, 0, kSize, kSize), 0);
  handler->DrawVector(ZN_CPoint(50, 50), ZN_CPoint(55, 45), Str255::FromCString("v"), true);
  // With a body, more than half of the 16 pixels around (50, 50) are set. Columns outside 47 to 52
  // stay white, so the label is not drawn either.
  EXPECT_GT(Count(kBlack, 48, 48, 52, 52), 8);
  EXPECT_EQ(Count(kBlack, 0, 0, 47, kSize) + Count(kBlack, 53, 0, kSize, kSize), 0);
}

// A pen of 3 pixels is centred on the line: every point moves 1 pixel left and up.
TEST_F(VectorDrawingTest, AThickPenIsCentredOnTheLine) {
  handler->SetComponentFlags(0, 0, 1, 0);
  handler->SetPopupProperty(FourCC("vd  "), 3);
  // SetUpVectorPen stores the port's earlier pen here. It is restored at the end so that later
  // drawing in this port does not use the 3-pixel pen.
  PenState saved;
  handler->SetUpVectorPen(saved);
  handler->DrawVector(ZN_CPoint(10, 50), ZN_CPoint(60, 50), Str255(), false);
  // The port's pen is centred on its path: the band of the line moved up to v = 49 is 48 to 50.
  EXPECT_TRUE(Black(30, 48));
  EXPECT_TRUE(Black(30, 50));
  EXPECT_FALSE(Black(30, 51));
  EXPECT_FALSE(Black(30, 47));
  SetPenState(saved);
}

TEST_F(VectorDrawingTest, TheResultantsLabelSitsRightOfAndAboveTheTip) {
  MakeLabelScratch();
  handler->DrawVector(ZN_CPoint(10, 90), ZN_CPoint(60, 60), Str255::FromCString("W"), false);
  // The tip is at (60, 60). The label's pixels fall in columns 63 to 89 and rows 40 to 56, and the
  // rows from 58 down stay white.
  EXPECT_GT(Count(kBlack, 63, 40, 90, 57), 3);
  EXPECT_EQ(Count(kBlack, 63, 58, 90, 70), 0);
}

TEST_F(VectorDrawingTest, ALabelDrawnTwiceByInversionLeavesTheImage) {
  MakeLabelScratch();
  // The left 40 columns are made black, so the label at h 30 crosses both black and white ground.
  // Inversion has to undo itself on both.
  platform::PatBlt(dc, 0, 0, 40, kSize, platform::BLACKNESS);
  const auto before = Pixels();
  gInvertVectorLabels = 1;
  DrawVectorLabel(Str255::FromCString("Fg"), 30, 50);
  EXPECT_NE(Pixels(), before);
  DrawVectorLabel(Str255::FromCString("Fg"), 30, 50);
  // The flag is global, so it is cleared before the check so that later tests draw labels
  // normally.
  gInvertVectorLabels = 0;
  EXPECT_EQ(Pixels(), before);
}

// Each tip's square reaches 5 pixels each way.
TEST(VectorHits, TipsAreHitWithinFivePixels) {
  TGlobalVectorHandler* handler = NewHandler();
  const ZN_CPoint from(100, 100), to(150, 60);
  const struct {
    int16_t h, v;
    bool hit;
  } cases[] = {{145, 60, true}, {155, 65, true}, {144, 60, false}, {156, 60, false}, {150, 66, false}};
  for (const auto& c : cases) {
    // Combines h and v into one number so that a failing case can be identified.
    SCOPED_TRACE(c.h * 1000 + c.v);
    int16_t part = 0;
    EXPECT_EQ(handler->HitTestVector(ZN_CPoint(c.h, c.v), from, to, part), c.hit);
    if (c.hit) {
      EXPECT_EQ(part, kResultantPart);
    }
  }
  // With x drawn, the x part's tip lies at the tip's h and the start's v, (150, 100). A hit there
  // reports kXPart.
  handler->SetComponentFlags(1, 0, 1, 1);
  int16_t part = 0;
  EXPECT_TRUE(handler->HitTestVector(ZN_CPoint(150, 100), from, to, part));
  EXPECT_EQ(part, kXPart);
  delete handler;
}

// Contact forces summed into one arrow take the first five contacts only.
TEST_F(VectorDrawingTest, CombinedContactForcesSumTheFirstFiveContacts) {
  auto* body = new TRectangle;
  body->Initialize();
  body->SetNumber(5);
  body->SetPose({0, 0, 0});
  handler->SetComputedProperty(FourCC("frc "), 1);
  handler->SetComponentFlags(0, 0, 1, 0);
  TVectorDisplay* display = NewVectorDisplayOfKind(kContactDisplay, 9, body, handler);
  ASSERT_EQ(display->CountValues(), 21);
  // Value 0 is the contact count, 7 here. Values 2k-1 and 2k are contact k's x and y, leaving room
  // for ten contacts among the 21. Only five pairs are set, each (4, 0).
  display->TakeFrameValue(0, 7);
  for (int32_t pair = 1; pair <= 5; ++pair) {
    display->TakeFrameValue(2 * pair - 1, 4);
    display->TakeFrameValue(2 * pair, 0);
  }
  // From (10, 60) on the screen: five contacts of 4 reach h = 30, seven would reach 38.
  display->Draw(ZN_CPoint(10, 60), {10, -60});
  EXPECT_TRUE(Black(25, 60));
  EXPECT_TRUE(Black(29, 60));
  EXPECT_FALSE(Black(33, 60));
  delete display;
  delete body;
}

// A document written and read back keeps the vector settings and the fields.
TEST_F(VectorWorld, ADocumentRoundTripKeepsTheSettingsAndTheFields) {
  // Every vector setting and two field constraints are changed from their template values, so the
  // comparisons after reading cannot pass on defaults.
  handler->SetComponentFlags(1, 1, 0, 0);
  handler->SetChoiceProperty(FourCC("d1  "));
  handler->SetChoiceProperty(FourCC("d4  "));
  handler->SetColorProperty(FourCC("Clrv"), RGBColor{100, 200, 300});
  handler->SetScales(0.5, 0.25, 0.75);
  handler->SetPopupProperty(FourCC("vd  "), 4);
  auto* custom = static_cast<TCustomCnstr*>(world->FindLinkedByNumber(10008));
  custom->SetPopupProperty(FourCC(" Smp"), 4);
  static_cast<TAirCnstr*>(world->FindLinkedByNumber(10006))->SetChoiceProperty(FourCC("airV"));
  TObjectWriter* writer = WriteObjectsWithList(world, 1, nullptr, kBigEndianObjects, nullptr);
  Handle document = writer->TakeHandle();
  // After TakeHandle the test owns the document handle. It is disposed of only once it has been
  // read into the copy.
  writer->Free();
  auto* copy = new GridWorld;
  copy->Initialize();
  ReadObjects(document, kBigEndianObjects, 2, copy, nullptr, nullptr, nullptr)->FinishAndFree(nullptr);
  DisposeHandle(document);

  // The read objects are checked with dynamic_cast, because a wrong class from the reader would
  // make a static_cast meaningless.
  auto* read = dynamic_cast<TGlobalVectorHandler*>(copy->FindLinkedByNumber(9988));
  ASSERT_NE(read, nullptr);
  ItemLogWriter before, after;
  handler->ListTags(before);
  read->ListTags(after);
  const auto a = before.Record(tagUIVectorGlobalData), b = after.Record(tagUIVectorGlobalData);
  ASSERT_EQ(a.size(), 13u);
  ASSERT_EQ(b.size(), 13u);
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].integer, b[i].integer);
    EXPECT_EQ(a[i].number, b[i].number);
    EXPECT_EQ(a[i].colour.red, b[i].colour.red);
    EXPECT_EQ(a[i].colour.green, b[i].colour.green);
    EXPECT_EQ(a[i].colour.blue, b[i].colour.blue);
  }
  auto* readCustom = dynamic_cast<TCustomCnstr*>(copy->FindLinkedByNumber(10008));
  ASSERT_NE(readCustom, nullptr);
  EXPECT_EQ(readCustom->GetKind(), TCustomCnstr::kPairs);
  EXPECT_EQ(TextOf(*readCustom->ForceX()), TextOf(*custom->ForceX()));
  // The linked object must be the copy's own object 10009, not the original world's.
  EXPECT_EQ(readCustom->GetLinkedObject(), copy->FindLinkedByNumber(10009));
  auto* readAir = dynamic_cast<TAirCnstr*>(copy->FindLinkedByNumber(10006));
  ASSERT_NE(readAir, nullptr);
  EXPECT_EQ(readAir->GetKind(), TAirCnstr::kSpeed);
  EXPECT_EQ(TextOf(*readAir->GetDirection()), "angle(self.v)");
  auto* readGravity = dynamic_cast<TGravCnstr*>(copy->FindLinkedByNumber(10002));
  ASSERT_NE(readGravity, nullptr);
  EXPECT_EQ(readGravity->GetLinearConstant(), 9.80665);

  // Objects are collected first, because disconnecting while EachLinkDo walks the world would
  // change what it walks. Every object is unlinked before any is deleted.
  std::vector<TLink*> objects;
  copy->EachLinkDo([&](TLink* l) { objects.push_back(l); });
  for (TLink* l : objects)
    while (l->GetSize() > 0) l->Disconnect(l->LinkAt(l->GetSize()));
  for (TLink* l : objects) delete l;
  delete copy;
}
