/*
 * Tests TExpression, which parses formula text into marked-up text, a list of terms with their
 * dimensions, and a unit factor, and rebuilds text for display or for the engine. ParseText makes
 * a new expression with NewExpression, parses it through an optional unit handler and target
 * dimension, and keeps the status; Built wraps BuildText and can also return its answer. In the
 * marked text a backquote leads, and each recognised term is followed by '#' or, beside '/' and
 * '^', wrapped in braces. The tests cover term recognition, unit conversion, the 255-character
 * limit, copying, replacement and arbitrary input.
 */
#include "TExpression.h"

#include <gtest/gtest.h>

#include <string>

#include "UnitTestSupport.h"

namespace {

struct Parsed {
  std::unique_ptr<TExpression> expression{NewExpression()};
  int16_t status = 0;
};

Parsed ParseText(const std::string& text, TUnitHandler* units = nullptr, DimensionCode dimension = kUnknownDimension) {
  Parsed p;
  p.status = p.expression->Parse(Str255::FromCString(text.c_str()), units, dimension);
  return p;
}

std::vector<DimensionCode> TermDimensions(const TExpression& e) {
  std::vector<DimensionCode> dimensions;
  // Terms are numbered from 1 to TermCount inclusive.
  for (int32_t i = 1; i <= e.TermCount(); ++i) dimensions.push_back(e.TermAt(i)->fDimension);
  return dimensions;
}

std::string Built(const TExpression& e, TUnitHandler* units, DimensionCode dimension, int16_t digits, int16_t* answer = nullptr) {
  Str255 text;
  // BuildText's answer is 1 when the display text falls back to the plain typed text, as
  // TooLongTexts shows.
  const int16_t a = e.BuildText(text, units, dimension, digits);
  if (answer != nullptr) *answer = a;
  return text.Text();
}

TEST(TExpression, MarksTermsAndTheirDimensions) {
  using D = std::vector<DimensionCode>;
  struct Case {
    const char* typed;
    const char* marked;
    D dimensions;
  } cases[] = {
      {"body[1].p.x + 2", "`body[1].p.x #+ 2", {kLengthDimension}},
      {"self.mass/body[2].p.y", "`{self.mass}/{body[2].p.y}", {kMassDimension, kLengthDimension}},
      {"2^point[1].v.x", "`2^{point[1].v.x}", {kVelocityDimension}},
      {"mytimer*2", "`mytimer#*2", {kTimeDimension}},
      {"t", "`t#", {kTimeDimension}},
      {"t2+sin(3)", "`t2+sin(3)", {}},
      {"body[1].v.r", "`body[1].v.r#", {kAngularVelocityDimension}},
      {"constraintforce(1,2).r", "`constraintforce(1,2).r#", {kTorqueDimension}},
      {"constraintforce(1,2).x", "`constraintforce(1,2).x#", {kForceDimension}},
      // Only the call is rotational, not the term before it.
      {"body[1].p.x+constraintforce(1,2).r", "`body[1].p.x#+constraintforce(1,2).r#", {kLengthDimension, kTorqueDimension}},
      {"input[1]*output[2].y1", "`input[1]*output[2].y1", {}},
      {"body[1].cofm.p.y", "`body[1].cofm.p.y#", {kLengthDimension}},
      {"point[3].body.a.x", "`point[3].body.a.x#", {kAccelerationDimension}},
      {"body[1].cofm", "`body[1].cofm", {}},
      {"self.moment + self.charge", "`self.moment #+ self.charge#", {kMomentOfInertiaDimension, kChargeDimension}},
      {"kineticenergy", "`kineticenergy#", {kEnergyDimension}},
      {"BODY[1].P.X + 2", "`BODY[1].P.X #+ 2", {kLengthDimension}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const Parsed p = ParseText(c.typed);
    EXPECT_EQ(p.status, 0);
    // The uppercase case shows that terms are recognised regardless of case and keep their typed
    // spelling.
    EXPECT_STREQ(p.expression->fText.Text(), c.marked);
    // An empty list means no term was recognised, as for t2 or input[1], yet the backquote is
    // still added.
    EXPECT_EQ(TermDimensions(*p.expression), c.dimensions);
    EXPECT_EQ(Built(*p.expression, nullptr, kLengthDimension, 0), c.typed) << "rebuilt without units";
    Str255 stripped;
    StripFormulaMarkup(p.expression->fText, stripped);
    EXPECT_STREQ(stripped.Text(), c.typed);
  }
}

TEST(TExpression, TermDimensionRules) {
  // With the flag set, length[1] and constraint[1].dp.r give kAngleDimension, while body[1].width
  // stays a length. Numbers and pi are dimensionless.
  EXPECT_EQ(TermDimension("groupcofm[1.2]", false), kLengthDimension);
  EXPECT_EQ(TermDimension("length[1]", true), kAngleDimension);
  EXPECT_EQ(TermDimension("contactpoint", false), kLengthDimension);
  EXPECT_EQ(TermDimension("body[1].width", true), kLengthDimension);
  EXPECT_EQ(TermDimension("point[1].force.x", false), kForceDimension);
  EXPECT_EQ(TermDimension("constraint[1].dp.r", true), kAngleDimension);
  EXPECT_EQ(TermDimension("constraint[1].dv.x", false), kVelocityDimension);
  EXPECT_EQ(TermDimension("1.5", false), kDimensionless);
  EXPECT_EQ(TermDimension("pi", false), kDimensionless);
}

TEST(TExpression, ConvertsBetweenUnitContexts) {
  auto english = HandlerOnSystem(kEnglishSlugs);
  // "3" typed as a length in feet: the engine gets the number times the foot.
  const Parsed length = ParseText("3", english.get(), kLengthDimension);
  // Typing 3 in feet stores the foot's SI factor, 0.3048, on the expression.
  EXPECT_EQ(length.expression->fFactor, 0.3048);
  // Without units, the engine form wraps the text in its factor, written in exponent form with 10
  // digits after the point.
  EXPECT_EQ(Built(*length.expression, nullptr, kLengthDimension, 10), "3.0480000000e-01*(3)");
  EXPECT_EQ(Built(*length.expression, english.get(), kLengthDimension, 10), "3") << "shown in the units it was typed in";

  // Typed in SI, then shown in english: each term gets its factor, braced
  // terms inside parentheses.
  const Parsed si = ParseText("self.mass/body[2].p.y+body[1].v.x");
  // Each term is multiplied by its own factor to 3 digits, e.g. 14.594 for the mass and 0.305 for
  // the length and velocity. Braced terms are parenthesised so the multiplication binds to them.
  EXPECT_EQ(Built(*si.expression, english.get(), kDimensionless, 3),
            "(self.mass*14.594)/(body[2].p.y*0.305)+body[1].v.x*0.305");

  // Factors within a relative 1e-6 count as unchanged.
  const Parsed typed = ParseText("body[1].p.x*2", english.get(), kLengthDimension);
  // Both factors move by 1e-7, inside the relative 1e-6 tolerance, so the text rebuilds unchanged.
  typed.expression->fFactor *= 1 + 1e-7;
  typed.expression->TermAt(1)->fFactor *= 1 - 1e-7;
  EXPECT_EQ(Built(*typed.expression, english.get(), kLengthDimension, 3), "body[1].p.x*2");
}

TEST(TExpression, TooLongTexts) {
  const Parsed p = ParseText("body[1].p.x");
  // 251 typed characters, two term markers and the backquote make 254.
  std::string typed = "body[1].p.x+body[2].p.x+" + std::string(227, '1');
  ASSERT_EQ(typed.size(), 251u);
  EXPECT_EQ(p.expression->Parse(Str255::FromCString(typed.c_str()), nullptr, kLengthDimension), kExpressionTooLong);
  // A refused parse keeps the old text but leaves no terms.
  EXPECT_STREQ(p.expression->fText.Text(), "`body[1].p.x#") << "the previous text stays";
  EXPECT_EQ(p.expression->TermCount(), 0);
  typed.pop_back();
  // One character fewer gives 250 typed characters plus 3 of markup, 253 in all.
  EXPECT_EQ(p.expression->Parse(Str255::FromCString(typed.c_str()), nullptr, kLengthDimension), 0) << "253 fit";

  // A formula typed in feet whose SI text passes 255 characters: the display
  // form falls back to the plain text, the engine's form keeps every factor.
  auto english = HandlerOnSystem(kEnglishSlugs);
  std::string sum = "body[1].p.x";
  while (sum.size() < 220) sum += "+body[1].p.x";
  const Parsed feet = ParseText(sum, english.get(), kLengthDimension);
  ASSERT_EQ(feet.status, 0);
  int16_t answer = 0;
  // Without units the display form cannot fit the factors, so it returns the plain sum and answers
  // 1.
  EXPECT_EQ(Built(*feet.expression, nullptr, kLengthDimension, 10, &answer), sum);
  EXPECT_EQ(answer, 1);
  const std::string full = feet.expression->BuildFullText(nullptr, kLengthDimension, 10);
  EXPECT_GT(full.size(), 255u);
  // The engine form keeps every factor: the expression's 0.3048 outside, and each term multiplied
  // by 3.2808398950, the inverse of 0.3048.
  EXPECT_EQ(full.find("3.0480000000e-01*(body[1].p.x*3.2808398950e+00+"), 0u);
}

TEST(TExpression, CopiesAndEdits) {
  const Parsed p = ParseText("self.mass/2 + body[1].p.x");
  auto copy = std::unique_ptr<TExpression>(NewExpression());
  copy->CopyFrom(p.expression.get());
  EXPECT_STREQ(copy->fText.Text(), p.expression->fText.Text());
  EXPECT_EQ(TermDimensions(*copy), TermDimensions(*p.expression));
  // The copy brings its term list along, so CountReferences finds the two terms.
  EXPECT_EQ(TExpression::CountReferences(copy->fText), 2);
  copy->fSecondFactor = 3;
  // Copying from null clears the text, factor, dimension and terms, but leaves fSecondFactor as it
  // was.
  copy->CopyFrom(nullptr);
  EXPECT_TRUE(copy->fText.IsEmpty());
  EXPECT_EQ(copy->fFactor, 1);
  EXPECT_EQ(copy->fSecondFactor, 3);
  EXPECT_EQ(copy->fDimension, kUnknownDimension);
  EXPECT_EQ(copy->TermCount(), 0);

  const Parsed q = ParseText("Mass[2].p.x + mass[2].p.y");
  // The match ignores case, so both Mass[2].p and mass[2].p are replaced, and the '#' markers
  // return after the new terms.
  EXPECT_TRUE(q.expression->ReplaceText(Str255::FromCString("mass[2].p"), Str255::FromCString("mass[2].cofm.p")));
  EXPECT_STREQ(q.expression->fText.Text(), "`mass[2].cofm.p.x#+mass[2].cofm.p.y#");
  // Returns false when the search text occurs nowhere.
  EXPECT_FALSE(q.expression->ReplaceText(Str255::FromCString("body[9]"), Str255::FromCString("x")));
}

TEST(TExpression, AnyBytesParseAndRebuild) {
  // Stray markers, unbalanced calls and braces typed by the user.
  for (const char* typed : {"#{}`", "{body[1].p.x", "constraintforce(1,2", "length(,,,)).r", ").r", "}/{#^body.p",
                            "a/{b#}", ".r.r.r"}) {
    SCOPED_TRACE(typed);
    const Parsed p = ParseText(typed);
    Str255 text;
    // No result is checked: each input passes if both builds return without raising.
    p.expression->BuildText(text, nullptr, kLengthDimension, 3);
    p.expression->BuildFullText(nullptr, kLengthDimension, 3);
  }
}

}  // namespace
