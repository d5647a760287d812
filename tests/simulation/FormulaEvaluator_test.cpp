// Formula values evaluated by the real engine library, with the model's
// answers given by a double.
#include "FormulaEvaluator.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "EngineServices.h"
#include "FormulaCallbackTable.h"
#include "TExpression.h"
#include "TModelRoot.h"
#include "UnitTestSupport.h"
#include "ZNException.h"

namespace {

// Counts as a mass and a thing, so self and body[n] in formulas resolve to it.
struct FakeBody : TLink {
  bool IsMass() const override { return true; }
  bool IsThing() const override { return true; }
};
// Counts as a constraint, so constraint[1] finds it.
struct TestConstraint : TLink {
  bool IsConstraint() const override { return true; }
};

// Bodies answer from their own mass formula and fixed positions.
class Answers : public FormulaObjectAnswers {
public:
  // Fixed answers: self.cofm.p.x = 1.5 + 0.25 = 1.75 and y = 2 − 0.5 = 1.5, so the query adds the
  // position and the centre offset.
  FormulaVector InitialPosition(TLink*) override { return {1.5, 2, 0.5}; }
  FormulaVector CentreOfMass(TLink*) override { return {0.25, -0.5, 0}; }
  // A body with a formula in masses evaluates it, which lets two masses refer to each other. Any
  // other body answers 3.
  double MassValue(TLink* body) override {
    auto found = masses.find(body);
    if (found == masses.end()) return 3;
    double value = 0;
    found->second->Evaluate(value);
    return value;
  }
  bool IsDrawing(TLink*) override { return drawing; }

  std::map<TLink*, TFormulaValue*> masses;
  bool drawing = false;
};

// Counts each compile and then hands it on to the real evaluator, so tests can check when
// recompiling happens.
class CountingEvaluator : public FormulaEvaluator {
public:
  int16_t Compile(TFormulaValue& value, double scale, FormulaDimension& dimension) override {
    ++compiles;
    return FormulaEvaluator::Compile(value, scale, dimension);
  }
  int compiles = 0;
};

class FormulaEvaluatorTest : public ::testing::Test {
protected:
  // The suite fails at once unless the engine starts with status 0.
  static void SetUpTestSuite() { ASSERT_EQ(EngineFunction(&EngineFunctionTable::init_engine)(), 0); }
  static void TearDownTestSuite() { EngineFunction(&EngineFunctionTable::free_engine)(); }

  void SetUp() override {
    InstallFormulaEvaluator();
    SetFormulaEvaluator(&evaluator);
    // The previous answers are kept so that TearDown can put them back.
    previous = SetFormulaObjectAnswers(&answers);
    // Only the root's links are needed, not its frame history.
    root.THandlerLink::Initialize();
    for (TLink* object : {static_cast<TLink*>(&body1), static_cast<TLink*>(&body2), static_cast<TLink*>(&constraint1)})
      object->Initialize();
    for (TLink* object : {static_cast<TLink*>(&body1), static_cast<TLink*>(&body2), static_cast<TLink*>(&constraint1)})
      root.Connect(object);
    // The bodies are numbered 1 and 2, and the constraint is also 1. The constraint is a different
    // kind, so constraint[1] and body[1] do not clash.
    body1.SetNumber(1);
    body2.SetNumber(2);
    constraint1.SetNumber(1);
  }
  // Undoes SetUp in reverse order and clears the evaluator pointer, which points at this fixture's
  // member.
  void TearDown() override {
    for (TLink* object : {static_cast<TLink*>(&body1), static_cast<TLink*>(&body2), static_cast<TLink*>(&constraint1)})
      root.Disconnect(object);
    SetFormulaObjectAnswers(previous);
    SetFormulaEvaluator(nullptr);
  }

  double Evaluated(const char* text, TLink* owner) {
    TFormulaValue value;
    value.SetFormulaText(Str255::FromCString(text));
    value.SetOwner(owner);
    double result = 0;
    value.Evaluate(result);
    return result;
  }

  CountingEvaluator evaluator;
  Answers answers;
  FormulaObjectAnswers* previous = nullptr;
  TModelRoot root;
  FakeBody body1, body2;
  TestConstraint constraint1;
};

// Gives the error code of a failure raised inside body. The header's checks treat 0 as no failure.
int16_t FailureOf(const std::function<void()>& body) { return ErrorOfFailure(body); }

TEST_F(FormulaEvaluatorTest, ConstantsAndFormulas) {
  TFormulaValue product;
  product.SetFormulaText(Str255::FromCString("2*3"));
  double result = 0;
  product.Evaluate(result);
  EXPECT_EQ(result, 6);
  EXPECT_TRUE(product.IsFormula());
  EXPECT_GT(product.ProgramLength(), 0);

  TFormulaValue number;
  number.SetFormulaText(Str255::FromCString("1.5"));
  number.Evaluate(result);
  EXPECT_FALSE(number.IsFormula());
  EXPECT_EQ(number.GetValue(), 1.5);
  Str255 text;
  number.GetText(text);
  EXPECT_EQ(std::stod(text.Text()), 1.5);

  // A number typed as a length in feet stays a formula: the engine gets the
  // number times the foot.
  auto english = HandlerOnSystem(kEnglishSlugs);
  TFormulaValue feet;
  feet.SetFormulaTextFor(Str255::FromCString("3"), english.get(), kLengthDimension);
  feet.Evaluate(result);
  EXPECT_TRUE(feet.IsFormula());
  // 3 ft × 0.3048 m = 0.9144 m.
  EXPECT_NEAR(result, 0.9144, 1e-15);
}

TEST_F(FormulaEvaluatorTest, ModelQueries) {
  EXPECT_EQ(Evaluated("self.mass", &body1), 3);
  EXPECT_EQ(Evaluated("body[2].mass*2", &body1), 6);
  // No body has number 99, so its mass reads as 0.
  EXPECT_EQ(Evaluated("body[99].mass", &body1), 0);
  EXPECT_EQ(Evaluated("self.cofm.p.x", &body1), 1.75);
  EXPECT_EQ(Evaluated("self.cofm.p.y", &body1), 1.5);
  EXPECT_EQ(Evaluated("constraint[1].active", &body1), 1);
  EXPECT_EQ(Evaluated("self.mass", nullptr), 0) << "without an owner every object is none";
}

// mass1 reads body 2's mass, and that formula reads body 1's mass, so evaluation loops. The loop
// raises −25124, clears both evaluating flags and keeps the cached 7.
TEST_F(FormulaEvaluatorTest, CircularFormulas) {
  TFormulaValue mass1, mass2;
  mass1.SetFormulaText(Str255::FromCString("body[2].mass+1"));
  mass2.SetFormulaText(Str255::FromCString("body[1].mass+1"));
  mass1.SetOwner(&body1);
  mass2.SetOwner(&body2);
  answers.masses = {{&body1, &mass1}, {&body2, &mass2}};
  mass1.SetCachedValue(7);
  double result = 0;
  try {
    mass1.Evaluate(result);
    ADD_FAILURE() << "no failure";
  } catch (ZNException* failure) {
    EXPECT_EQ(failure->fError, -25124);
    EXPECT_EQ(failure->fMessage, MessageNumber(32609, 20));
    delete failure;
  }
  EXPECT_FALSE(mass1.IsEvaluating());
  EXPECT_FALSE(mass2.IsEvaluating());
  EXPECT_EQ(mass1.GetValue(), 7);

  // While the world is drawn the loop ends on the cached value.
  answers.drawing = true;
  // While drawing, mass2 uses mass1's cached 7: mass2 = 7 + 1 = 8 and mass1 = 8 + 1 = 9.
  mass1.Evaluate(result);
  EXPECT_EQ(result, 9);
}

TEST_F(FormulaEvaluatorTest, CompilesOnceAndRecompilesAfterEdits) {
  TFormulaValue value;
  value.SetFormulaText(Str255::FromCString("self.mass*2"));
  value.SetOwner(&body1);
  value.SetEvaluateOnRead(true);
  // Evaluate-on-read evaluates on each GetValue (3 × 2 = 6), but the program compiles only once
  // for 1000 reads.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(value.GetValue(), 6);
  EXPECT_EQ(evaluator.compiles, 1);
  // New text forces a second compile: 3 × 3 = 9.
  value.SetFormulaTextFor(Str255::FromCString("self.mass*3"), nullptr, kUnknownDimension);
  EXPECT_EQ(value.GetValue(), 9);
  EXPECT_EQ(evaluator.compiles, 2);
}

// "2*" does not compile. Evaluate raises an error below −28000 and marks the value for
// recompiling. A read keeps the cached 4 and records the same error. A direct Compile returns that
// error and leaves the dimension unknown.
TEST_F(FormulaEvaluatorTest, FailuresRaiseOnEvaluateAndAreNotedOnRead) {
  TFormulaValue bad;
  bad.SetFormulaText(Str255::FromCString("2*"));
  bad.SetOwner(&body1);
  bad.SetEvaluateOnRead(true);
  bad.SetCachedValue(4);
  double result = 0;
  const int16_t error = FailureOf([&] { bad.Evaluate(result); });
  EXPECT_LT(error, -28000);
  EXPECT_TRUE(bad.NeedsCompile());
  EXPECT_EQ(bad.GetValue(), 4) << "the display road keeps the last value";
  EXPECT_EQ(bad.LastError(), error);
  FormulaDimension dimension = 0;
  EXPECT_EQ(bad.Compile(1, dimension), error);
  EXPECT_EQ(dimension, kUnknownDimension);
}

TEST_F(FormulaEvaluatorTest, TextsLongerThanAStringCompileWhole) {
  // A spring law of 18 terms, 324 characters, typed in SI.
  std::string law;
  // Each term is −(1.5 − 0.5) × 2 = −2, so 18 terms give −36. The 324 characters go in as pieces
  // of 200 and 124.
  for (int i = 0; i < 18; ++i) law += "+-(self.p.x-0.5)*2";
  ASSERT_GT(law.size(), 300u);
  TFormulaValue spring;
  spring.AppendText(Str255::FromCString(law.substr(0, 200).c_str()));
  spring.AppendText(Str255::FromCString(law.substr(200).c_str()));
  ASSERT_EQ(spring.TextLength(), static_cast<int32_t>(law.size() + 1)) << "after the constant's text 0";
  spring.SetOwner(&body1);
  double result = 0;
  spring.Evaluate(result);
  EXPECT_EQ(result, -36);

  // Typed in feet, with a converted text beyond 255 characters.
  auto english = HandlerOnSystem(kEnglishSlugs);
  std::string sum = "self.p.x";
  int terms = 1;
  // Appends terms until the text reaches 220 characters, and terms ends equal to the count of
  // self.p.x.
  for (; sum.size() < 220; ++terms) sum += "+self.p.x";
  TFormulaValue feet;
  feet.SetFormulaTextFor(Str255::FromCString(sum.c_str()), english.get(), kLengthDimension);
  feet.SetOwner(&body1);
  feet.Evaluate(result);
  // The engine's text carries the factors with 10 digits.
  EXPECT_NEAR(result / (1.5 * terms), 1, 1e-10);
}

TEST_F(FormulaEvaluatorTest, AppendedUnitFactorsKeepEveryDigit) {
  auto units = HandlerOnSystem(kEnglishSlugs);
  units->SelectUnitByName(kDistanceQuantity, Str255::FromCString("inches"));
  // The dimension code is used as given: pounds per inch in the selected English units.
  constexpr DimensionCode kStiffness = 0x10E00000;
  TFormulaValue poundsPerInch, total;
  poundsPerInch.SetFormulaTextFor(Str255::FromCString("2"), units.get(), kStiffness);
  total.SetFormulaText(Str255::FromCString("0+"));
  total.AppendFormula(poundsPerInch);
  double result = 0;
  total.Evaluate(result);
  // 2 lbf/in = 2 × 4.4482216152605 / 0.0254 ≈ 350.2537 N/m. The appended factor must match it to
  // 1e-15.
  EXPECT_NEAR(result / (2 * 4.4482216152605 / 0.0254), 1, 1e-15);
}

}  // namespace
