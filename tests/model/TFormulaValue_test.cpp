/*
 * Tests formula values, whose text holds either a constant or a formula. The tests cover the
 * object numbers found in indexed names, renaming and replacing within the text, texts longer than
 * a 255-character string, compiling and evaluating through an installed evaluator, and writing the
 * text to a handle. References collects each number ForEachObjectReference reports, and
 * CountingEvaluator is installed in place of an evaluator so that evaluations can be counted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelDoubles.h"
#include "TFormulaValue.h"
#include "ZNException.h"

namespace {

Str255 S(const char* text) { return Str255::FromCString(text); }

std::vector<int32_t> References(const TFormulaValue& v) {
  std::vector<int32_t> out;
  v.ForEachObjectReference([](int32_t n, void* d) { static_cast<std::vector<int32_t>*>(d)->push_back(n); }, &out);
  return out;
}

TEST(TFormulaValue, ObjectReferencesSkipVertexIndices) {
  // The index after vertex is skipped, so 5 comes only from "Mass [5]", even with a space before
  // the bracket. A constant refers to nothing.
  TFormulaValue v(S("body[2].x + Mass [5].vertex[5].y*point[7].vx"));
  EXPECT_EQ(References(v), (std::vector<int32_t>{2, 5, 7}));
  TFormulaValue onlyVertex(S("body[1].vertex[3].x"));
  EXPECT_TRUE(v.RefersToObject(5));
  EXPECT_FALSE(onlyVertex.RefersToObject(3));
  EXPECT_TRUE(onlyVertex.RefersToObject(1));
  EXPECT_FALSE(TFormulaValue(3.0).RefersToObject(3));
}

TEST(TFormulaValue, RenameRewritesOnlyTheKindWithTheOldNumber) {
  TFormulaValue v(S("body[3].x*2+Body[3].y+point[3].x+body[33].x"));
  v.SetNeedsCompile(false);
  // Only body references numbered exactly 3 are renamed, including "Body[3]", which comes out in
  // lower case. point[3] and body[33] are left alone, and the rename marks the value for
  // compiling.
  v.RenameIndexedReference(3, 7, S("body"));
  EXPECT_EQ(TextOf(v), "body[7].x*2+body[7].y+point[3].x+body[33].x");
  EXPECT_TRUE(v.NeedsCompile());
}

TEST(TFormulaValue, ConstantsAndFormulas) {
  TFormulaValue v;
  v.SetFromText(S("0.5"));
  EXPECT_FALSE(v.IsFormula());
  EXPECT_EQ(v.GetValue(), 0.5);
  EXPECT_TRUE(v.Equals(TFormulaValue(0.5)));
  v.SetFromText(S("t*2"));
  EXPECT_TRUE(v.IsFormula());
  // Two formulas with the same text compare unequal, while constants compare by value. SetConstant
  // then replaces a formula and its cached 4 with 1.5, whose text is "1.5".
  EXPECT_FALSE(v.Equals(TFormulaValue(S("t*2"))));
  v.SetCachedValue(4);
  v.SetConstant(1.5);
  EXPECT_FALSE(v.IsFormula());
  EXPECT_EQ(TextOf(v), "1.5");
  EXPECT_TRUE(v.IsNonZeroConstant());
  EXPECT_TRUE(TFormulaValue(0.0).IsNotPositiveConstant());
  EXPECT_FALSE(TFormulaValue(S("1")).IsNotPositiveConstant());
}

TEST(TFormulaValue, AssignCopiesTextAndLastValue) {
  TFormulaValue source(S("body[1].x"));
  source.SetCachedValue(2.5);
  TFormulaValue target(9.0);
  // Assign copies the text and the cached 2.5 and marks the target for compiling. Assigning a
  // value to itself leaves its text whole.
  target.Assign(source);
  EXPECT_TRUE(target.IsFormula());
  EXPECT_EQ(TextOf(target), "body[1].x");
  EXPECT_EQ(target.GetValue(), 2.5);
  EXPECT_TRUE(target.NeedsCompile());
  target.Assign(target);
  EXPECT_EQ(TextOf(target), "body[1].x");
}

TEST(TFormulaValue, ClearFormulaKeepsTheLastValueAsConstant) {
  TFormulaValue v(S("body[1].x"));
  v.SetCachedValue(3.25);
  // ClearFormula turns the last cached value, 3.25, into the constant.
  v.ClearFormula();
  EXPECT_FALSE(v.IsFormula());
  EXPECT_EQ(v.GetValue(), 3.25);
}

TEST(TFormulaValue, LongTextsKeepEveryCharacter) {
  TFormulaValue v(2.0);
  v.AppendText(S("+1"));
  EXPECT_EQ(TextOf(v), "2+1");
  for (int i = 0; i < 30; ++i) v.AppendText(S("+body[12].x"));
  // "2+1" is 3 characters and each "+body[12].x" is 11, so 333 in all. GetText stops at 255, while
  // TextPtr and TextLength keep everything. The rename also reaches the last reference, past
  // character 255.
  EXPECT_EQ(v.TextLength(), 3 + 30 * 11);
  Str255 t;
  v.GetText(t);
  EXPECT_EQ(t.Length(), 255);
  v.RenameIndexedReference(12, 4, S("body"));
  EXPECT_EQ(std::string(v.TextPtr(), v.TextLength()).substr(v.TextLength() - 10), "+body[4].x");
}

TEST(TFormulaValue, SettingTheSameTextChangesNothing) {
  TFormulaValue v(S("t"));
  v.SetNeedsCompile(false);
  // Setting the same text leaves NeedsCompile false. A different text sets it.
  v.SetFormulaText(S("t"));
  EXPECT_FALSE(v.NeedsCompile());
  v.SetFormulaText(S("t+1"));
  EXPECT_TRUE(v.NeedsCompile());
}

TEST(TFormulaValue, ReplaceInFormula) {
  TFormulaValue v(S("Mass[2].P + 1"));
  // Matching ignores case and spaces, so "Mass[2].P + 1" becomes "mass[2].cofm.p+1". A text with
  // no match gives false.
  EXPECT_TRUE(v.ReplaceInFormula(S("mass[2].p"), S("mass[2].cofm.p")));
  EXPECT_EQ(TextOf(v), "mass[2].cofm.p+1");
  EXPECT_FALSE(v.ReplaceInFormula(S("point"), S("x")));
}

// An evaluator that answers 10 times the number of evaluations.
class CountingEvaluator : public TFormulaEvaluator {
public:
  TFormulaExpression* NewExpression() override { return nullptr; }
  void Parse(TFormulaExpression&, const Str255&, TFormulaContext*, FormulaDimension) override {}
  int16_t Compile(TFormulaValue&, double, FormulaDimension& d) override {
    d = 0;
    return 0;
  }
  int16_t CompileScaled(TFormulaValue& v, double s, FormulaDimension& d) override { return Compile(v, s, d); }
  void Evaluate(TFormulaValue& value, double& result) override {
    // The nth evaluation answers 10n, so the calls give 10 and then 20, and each result is cached
    // in the value.
    result = 10.0 * ++count;
    value.SetCachedValue(result);
  }
  int count = 0;
};

TEST(TFormulaValue, EvaluationGoesThroughTheInstalledEvaluator) {
  TFormulaValue* v = NewFormulaValue();
  v->SetFormulaText(S("t"));
  FormulaDimension dimension = 0;
  // With no evaluator installed, Compile returns kNoFormulaEvaluator and sets the dimension to
  // kNoDimensionGiven.
  EXPECT_EQ(v->Compile(1.0, dimension), kNoFormulaEvaluator);
  EXPECT_EQ(dimension, kNoDimensionGiven);

  CountingEvaluator evaluator;
  SetFormulaEvaluator(&evaluator);
  // With no owner, GetValue gives 0 and the evaluator is not called. The owner is set to the value
  // itself only so that it is not null. The constant is evaluated without the evaluator, so the
  // count stays at 2.
  EXPECT_EQ(v->GetValue(), 0.0);  // no owner: not evaluated
  v->SetOwner(reinterpret_cast<TLink*>(v));
  EXPECT_EQ(v->GetValue(), 10.0);
  double result = 0;
  EXPECT_TRUE(v->EvaluateFor(nullptr, result));
  EXPECT_EQ(result, 20.0);
  TFormulaValue constant(4.0);
  constant.Evaluate(result);
  EXPECT_EQ(result, 4.0);
  EXPECT_EQ(evaluator.count, 2);
  // The evaluator is removed before it goes out of scope.
  SetFormulaEvaluator(nullptr);
  DisposeFormulaValue(v);
}

}  // namespace

TEST(TFormulaValue, WriteTextToHandleReplacesOrAppendsTheWholeText) {
  Handle handle = NewHandle(3);
  std::memcpy(*handle, "old", 3);
  TFormulaValue constant(2.5);
  // With false, the handle's "old" is replaced by the constant's text. With true, the
  // 412-character formula is appended after it, whole, though a string holds only 255. A null
  // handle fails with kNoTextHandle.
  constant.WriteTextToHandle(handle, false);
  EXPECT_EQ(std::string(*handle, static_cast<size_t>(GetHandleSize(handle))), TextOf(constant));
  // A formula longer than a string holds is written whole, after the text.
  const std::string digits(200, '1');
  const std::string formula = "body[1].x + " + digits + digits;
  TFormulaValue value;
  value.SetFormulaText(S("body[1].x + "));
  value.AppendText(S(digits.c_str()));
  value.AppendText(S(digits.c_str()));
  value.WriteTextToHandle(handle, true);
  EXPECT_EQ(std::string(*handle, static_cast<size_t>(GetHandleSize(handle))), TextOf(constant) + formula);
  DisposeHandle(handle);
  EXPECT_EQ(ErrorOfFailure([&] { value.WriteTextToHandle(nullptr, true); }), kNoTextHandle);
}
