/*
 * Tests the gear link: the exact text of its contact formulas, the objects its template links,
 * which ratios it accepts or refuses, what EditFinished does to its points and automatic ratio,
 * and which of its values become engine variables. The fixture loads the gear template and pins
 * its two points to the centres of two bodies, so each test starts from a gear between two
 * circles. Refusals are read through FailureOf, and each refusal test also checks that the value
 * held before the call is still there afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "ConstraintFixture.h"
#include "ModelDoubles.h"
#include "ObjectSets.h"
#include "TGear.h"

class Gears : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  // A gear from its template between the centres of the two bodies.
  TGear* GearBetween(TMass* a, TMass* b) {
    // Template 2552 is loaded into world and its first target link is taken as the gear. A local
    // pose of (0, 0, 0) puts each point on its body's origin.
    TObjectReader* reader = LoadTemplateObjects(2552, world, nullptr, nullptr);
    auto* gear = static_cast<TGear*>(reader->GetTargetLink(0));
    reader->FinishAndFree(nullptr);
    for (int k = 1; k <= 2; ++k) {
      gear->PointAt(k)->SetBody(k == 1 ? a : b);
      gear->PointAt(k)->SetLocalPose({0, 0, 0});
    }
    return gear;
  }
};

// ContactFormulas fills four texts from the ratio text, the internal flag and the two body
// numbers. The expected strings are compared character for character, so any change to formatting
// breaks the test.
TEST(GearFormulas, TheContactFormulaReadsCharacterForCharacter) {
  std::string texts[4];
  TGear::ContactFormulas("2.000000", false, 1, 2, texts);
  EXPECT_EQ(texts[0],
            "cos(body[1].p.r)*(body[2].p.x-body[1].p.x)/(1.0+1.0/(2.000000))+sin(body[1].p.r)*(body[2].p.y-body[1].p.y)/"
            "(1.0+1.0/(2.000000))");
  EXPECT_EQ(texts[3],
            "-sin(body[2].p.r)*(body[1].p.x-body[2].p.x)/(1.0+(2.000000))+cos(body[2].p.r)*(body[1].p.y-body[2].p.y)/"
            "(1.0+(2.000000))");
  TGear::ContactFormulas("k", true, 3, 4, texts);
  // For an internal pair, the divisor 1 + 1/r becomes 1 - 1/r, shown here with the ratio text k.
  EXPECT_NE(texts[0].find("/(1.0-1.0/(k))"), std::string::npos);
}

TEST_F(Gears, TheTemplateLinksItsFourObjects) {
  TGear* gear = GearBetween(Circle(20, 0, 0, 2), Circle(21, 3, 0, 1));
  ASSERT_NE(gear->GetMesh(), nullptr);
  ASSERT_NE(gear->GetContact(1), nullptr);
  ASSERT_NE(gear->GetContact(2), nullptr);
  EXPECT_EQ(gear->GetMesh()->GetGear(), gear);
  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 1;
  // The template's ratio reads 2 for these two circles, and the property reports itself not
  // enabled.
  EXPECT_DOUBLE_EQ(gear->GetNumberProperty(kGearRatioCode, lo, hi, dimension, enabled)->GetValue(), 2);
  EXPECT_EQ(enabled, 0);
}

// Refused ratios leave the old one in place.
TEST_F(Gears, RatiosThatPutTheContactAtInfinityAreRefused) {
  TGear* gear = GearBetween(Circle(20, 0, 0, 2), Circle(21, 1, 0, 1));
  // With the automatic ratio off, the ratios set below are the ones checked.
  gear->SetBoolProperty(kAutoRatioCode, 0);
  const struct {
    bool internal;
    double ratio;
    int16_t result;
  } cases[] = {{false, 0, kBadInternalGear}, {false, -1, kBadInternalGear}, {false, 3, 1},
               {true, 1.0005, kBadInternalGear}, {true, 0.998, 1}, {true, 0, kBadInternalGear}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.internal << " " << c.ratio);
    gear->SetBoolProperty(kInternalGearCode, c.internal);
    const double before = gear->GetRatio()->GetValue();
    TFormulaValue ratio(c.ratio);
    EXPECT_EQ(FailureOf([&] { gear->SetNumberProperty(kGearRatioCode, &ratio); }), c.result);
    // The ratio changes only when the result is 1; otherwise the value read just before the call
    // stays.
    EXPECT_EQ(gear->GetRatio()->GetValue(), c.result == 1 ? c.ratio : before);
  }
}

// The contact texts are built whole and checked before any point takes them.
TEST_F(Gears, AContactFormulaTooLongIsRefusedAndTheRatioKept) {
  TGear* gear = GearBetween(Circle(20, 0, 0, 2), Circle(21, 3, 0, 1));
  gear->SetBoolProperty(kAutoRatioCode, 0);
  TFormulaValue three(3.0);
  gear->SetNumberProperty(kGearRatioCode, &three);
  const std::string before(gear->GetContact(1)->XValue()->TextPtr(),
                           static_cast<size_t>(gear->GetContact(1)->XValue()->TextLength()));
  // A formula of 100 k characters makes the built contact text too long. The call fails with
  // kBadGearContact, the ratio stays the constant 3, and contact 1's X text is left unchanged.
  TFormulaValue longRatio(Str255::FromCString(std::string(100, 'k').c_str()));
  EXPECT_EQ(FailureOf([&] { gear->SetNumberProperty(kGearRatioCode, &longRatio); }), kBadGearContact);
  EXPECT_FALSE(gear->GetRatio()->IsFormula());
  EXPECT_EQ(gear->GetRatio()->GetValue(), 3.0);
  EXPECT_EQ(std::string(gear->GetContact(1)->XValue()->TextPtr(),
                        static_cast<size_t>(gear->GetContact(1)->XValue()->TextLength())),
            before);
}

// After an edit the points go to their bodies' centres and an automatic
// ratio follows the bodies, unless that puts an internal pair's contact point
// at infinity: then the old ratio stays and the user is warned.
TEST_F(Gears, EditFinishedCentresThePointsAndWarnsOfAContactAtInfinity) {
  RecordingDialogs dialogs;
  TOval* a = Circle(20, 0, 0, 2);
  TOval* b = Circle(21, 3, 0, 1);
  TGear* gear = GearBetween(a, b);
  // Point 2 is moved off centre, and EditFinished puts it back at its body's origin.
  gear->PointAt(2)->SetLocalPose({0.5, 0.25, 0});
  gear->EditFinished();
  EXPECT_EQ(gear->PointAt(2)->GetLocalPosition().x, 0);
  EXPECT_EQ(gear->PointAt(2)->GetLocalPosition().y, 0);
  EXPECT_DOUBLE_EQ(gear->GetRatio()->GetValue(), 2);
  EXPECT_TRUE(dialogs.warnings.empty());

  // Internal now, with b resized to 4 x 4. The automatic ratio for these bodies would put the
  // contact at infinity, so the ratio stays 2 and exactly one warning is recorded.
  gear->SetBoolProperty(kInternalGearCode, 1);
  b->SetSize({4, 4});
  b->ComputeBoundingRadius();
  gear->EditFinished();
  EXPECT_DOUBLE_EQ(gear->GetRatio()->GetValue(), 2);
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_EQ(dialogs.warnings[0],
            "This internal gear system has a computed contact point at infinity. This occurs when the gear ratio "
            "equals 1.000 and the centers of the two bodies do not coincide. Your simulation will not run correctly.");
}

// The engine evaluates the rod value and the ratio while they hold formulas,
// in that order, and the values it reports become their cached values.
TEST_F(Gears, FormulaRodAndRatioAreEngineVariables) {
  TGear* gear = GearBetween(Circle(20, 0, 0, 2), Circle(21, 3, 0, 1));
  // base counts the variables before any formula; the ratio formula adds one and the rod formula
  // another.
  const int32_t base = gear->CountVarList();
  gear->SetBoolProperty(kAutoRatioCode, 0);
  gear->GetRatio()->SetFormulaText(Str255::FromCString("t+1"));
  EXPECT_EQ(gear->CountVarList(), base + 1);
  gear->GetRod()->SetFormulaText(Str255::FromCString("t>1"));
  EXPECT_EQ(gear->CountVarList(), base + 2);
  ItemLogWriter writer;
  // WriteVarList writes the rod before the ratio, so the value reported at index 1 is the ratio's.
  // It becomes the cached value while the ratio stays a formula.
  gear->WriteVarList(writer);
  TFormulaValue reported(4.0);
  gear->VarListItemChanged(1, &reported);
  EXPECT_EQ(gear->GetRatio()->GetValue(), 4.0);
  EXPECT_TRUE(gear->GetRatio()->IsFormula());
}
