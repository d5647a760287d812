/*
 * Tests compile_formula through the formula_test fixture. A parameter table lists texts with the
 * expected return code and, on success, the result type, the units of its first part, and whether
 * the result folds to a constant. Other tests check evaluated values, the length and code-size
 * limits, a symbol table without object types, and the work bound on hostile texts. compile() and
 * value() come from the fixture; two tests call compile_formula directly with the fixture's
 * keywords and symbols.
 */
#include <cmath>
#include <string>

#include "formula/unit_rules.h"
#include "formula_fixture.h"

namespace qleng::testing {
namespace {

// Exponents of mass, length, time, angle, current; 'u' marks unknown.
struct dim {
  // Fields default to zero, so a brace list sets them in order: {0, 1, 0} is a length and {0, 0,
  // -1, 1} is time to the -1 times angle.
  int m = 0, l = 0, t = 0, a = 0, i = 0;
  bool unknown = false;
};
const dim none{};
// Its exponents are never compared; matches asks only is_unknown.
const dim unknown{0, 0, 0, 0, 0, true};

// A known dim matches only when all five exponents are equal; an unknown one matches only when the
// units are unknown.
bool matches(const kmsr& k, const dim& d) {
  if (d.unknown) return is_unknown(k);
  return k.mass == d.m && k.length == d.l && k.time == d.t && k.angle == d.a && k.current == d.i;
}

// type, units and constant are checked only when rc is 0.
struct text_case {
  const char* text;
  int32_t rc;
  int32_t type;
  dim units;
  bool constant;
};

class compile_table : public formula_test, public ::testing::WithParamInterface<text_case> {};

TEST_P(compile_table, gives_type_units_and_form) {
  const text_case& c = GetParam();
  compiled r = compile(c.text);
  ASSERT_EQ(r.rc, c.rc) << c.text;
  if (c.rc != 0) {
    // A failed compile must leave no program.
    EXPECT_TRUE(r.program.empty()) << c.text;
    return;
  }
  EXPECT_EQ(r.type, c.type) << c.text;
  EXPECT_TRUE(matches(r.units.part[0], c.units)) << c.text;
  // constant means the text folds to a value with no program: "-5" and " 2.5 " do, but "2*-5" and
  // "1e-3+2" still compile to code.
  EXPECT_EQ(r.program.empty(), c.constant) << c.text;
}

// Words are matched without regard to case ("BODY", "Constraint", "GroupCofM"). The bare constant
// pi has no units, while pi() and atan2 carry an angle. In this table, 1181 comes with a wrong
// count of arguments and with negating body[1]; 1185 with an empty or blank text and with an empty
// argument; and 1180 with the remaining malformed texts. A single "+" may sign a number but not a
// name, so "2*+5" compiles while "2*+t" fails.
INSTANTIATE_TEST_SUITE_P(
    texts, compile_table,
    ::testing::Values(
        text_case{"-5", 0, type_scalar, none, true},
        text_case{" 2.5 ", 0, type_scalar, none, true},
        text_case{"2*-5", 0, type_scalar, none, false},
        text_case{"1e-3+2", 0, type_scalar, none, false},
        text_case{"body[2].p.x", 0, type_scalar, {0, 1, 0}, false},
        text_case{"BODY[1].P.X", 0, type_scalar, {0, 1, 0}, false},
        text_case{"self.v.r", 0, type_scalar, {0, 0, -1, 1}, false},
        text_case{"constraint[3].dp.x", 0, type_scalar, {0, 1, 0}, false},
        text_case{"constraint[3].length", 0, type_scalar, {0, 1, 0}, false},
        text_case{"output[1].y2", 0, type_scalar, none, false},
        text_case{"output[1]", 0, type_meter, none, false},
        text_case{"output[-1]", 0, type_scalar, {0, 0, 1}, false},
        text_case{"mass[2].cofm.p", 0, type_state, {0, 1, 0}, false},
        text_case{"point[4].body.mass", 0, type_scalar, {1, 0, 0}, false},
        text_case{"body[1].vertex[2]", 0, type_state, {0, 1, 0}, false},
        text_case{"body[1].vertex [ 2 ].y", 0, type_scalar, {0, 1, 0}, false},
        text_case{"sqrt(sqr(point[4].v))", 0, type_scalar, {0, 1, -1}, false},
        text_case{"sqrt(sqr(body[1].v))", 0, type_scalar, {0, 1, -1}, false},
        text_case{"sqrt(kg)", 0, type_scalar, unknown, false},
        text_case{"sqrt(kg)*sqrt(kg)", 0, type_scalar, unknown, false},
        text_case{"kg*m/sec^2", 0, type_scalar, {1, 1, -2}, false},
        text_case{"m^0.5", 0, type_scalar, unknown, false},
        text_case{"m^time", 0, type_scalar, unknown, false},
        text_case{"2^time", 0, type_scalar, none, false},
        text_case{"pow(sec, -1)", 0, type_scalar, {0, 0, -1}, false},
        text_case{"m^-2 * sec^(2)", 0, type_scalar, {0, -2, 2}, false},
        text_case{"m+sec", 0, type_scalar, unknown, false},
        text_case{"m+2*m", 0, type_scalar, {0, 1, 0}, false},
        text_case{"if(time>1,0,-9.81*kg)", 0, type_scalar, none, false},
        text_case{"|body[1].p|", 0, type_scalar, {0, 1, 0}, false},
        text_case{"time", 0, type_scalar, {0, 0, 1}, false},
        text_case{"t", 0, type_scalar, {0, 0, 1}, false},
        text_case{"ground.p", 0, type_state, {0, 1, 0}, false},
        text_case{"pi", 0, type_scalar, none, false},
        text_case{"pi()", 0, type_scalar, {0, 0, 0, 1}, false},
        text_case{"atan2(1, 2)", 0, type_scalar, {0, 0, 0, 1}, false},
        text_case{"vector(1, 2)", 0, type_state, none, false},
        text_case{"vector(1, 2).v2", 0, type_plane, none, false},
        text_case{"body[1].charge", 0, type_scalar, {0, 0, 1, 0, 1}, false},
        text_case{"body[1].kineticfric + body[1].dynamicfric", 0, type_scalar, none, false},
        text_case{"input[2]*2", 0, type_scalar, none, false},
        text_case{"kinetic()", 0, type_scalar, {1, 2, -2}, false},
        text_case{"kinetic(1)", 0, type_scalar, {1, 2, -2}, false},
        text_case{"groupcofm(0).x", 0, type_scalar, {0, 1, 0}, false},
        text_case{"section(self, vector(1,0))", 0, type_scalar, {0, 1, 0}, false},
        text_case{"constraintforce(point[1]).x", 0, type_scalar, none, false},
        text_case{"normalforce(1,2).y", 0, type_scalar, {1, 1, -2}, false},
        text_case{"Constraint[2].dp.x", 0, type_scalar, {0, 1, 0}, false},
        text_case{"GroupCofM(0).x", 0, type_scalar, {0, 1, 0}, false},
        text_case{"table[1]", 0, type_table, none, false},
        text_case{"sin()", 1181, 0, none, false},
        text_case{"sin(1,2)", 1181, 0, none, false},
        text_case{"sin(1,2,3,4,5)", 1181, 0, none, false},
        text_case{"-body[1]", 1181, 0, none, false},
        text_case{"(1+2", 1180, 0, none, false},
        text_case{"()", 1180, 0, none, false},
        text_case{"", 1185, 0, none, false},
        text_case{"   ", 1185, 0, none, false},
        text_case{"sin(1,,2)", 1185, 0, none, false},
        text_case{"|3|", 1180, 0, none, false},
        text_case{"body[1]+1", 1180, 0, none, false},
        text_case{"body[1.5].p", 1180, 0, none, false},
        text_case{"body[99999999999].p", 1180, 0, none, false},
        text_case{"body[1].q", 1180, 0, none, false},
        text_case{"body[1].vertex[x]", 1180, 0, none, false},
        text_case{"vertex[2]", 1180, 0, none, false},
        text_case{"[2]", 1180, 0, none, false},
        text_case{"frobnicate(1)", 1180, 0, none, false},
        text_case{"sqrt(", 1180, 0, none, false},
        text_case{"1)+(2", 1180, 0, none, false},
        text_case{"2*+5", 0, type_scalar, none, false},
        text_case{"1 >= 2 <> 0", 0, type_scalar, none, false},
        text_case{"2*+t", 1180, 0, none, false},
        text_case{"1+*2", 1180, 0, none, false},
        text_case{"sin(1-)", 1180, 0, none, false},
        text_case{"1 > = 2", 1180, 0, none, false},
        text_case{"2*", 1180, 0, none, false},
        // A unit that fails makes every text that holds it fail, with the
        // code the whole text's analysis gives; a word followed by a member
        // or inside "nan(...)" is no such unit.
        text_case{"1+1+1+q+1+1+t", 1180, 0, none, false},
        text_case{"1+2*sin(1,2)+t", 1180, 0, none, false},
        text_case{"-sin(1,2)", 1181, 0, none, false},
        text_case{"t+ground.q+1", 1180, 0, none, false},
        text_case{"1+1.2.3", 1180, 0, none, false},
        text_case{"1+body[x]+1", 1180, 0, none, false},
        text_case{"1+input[q]*2", 1180, 0, none, false},
        text_case{"2e-q+1", 1180, 0, none, false},
        text_case{"1+sin(1,2,3).y+q", 1180, 0, none, false},
        text_case{"2*+q+1", 1180, 0, none, false},
        text_case{"1+a`b+1", 1180, 0, none, false},
        text_case{"1+t.vertex.q+1", 1180, 0, none, false},
        text_case{"1+1+s[p", 1180, 0, none, false},
        text_case{"1+s]p+1", 1180, 0, none, false},
        text_case{"1+|3|+1", 1180, 0, none, false},
        text_case{"1+1qself.vertex[2]+1", 1180, 0, none, false},
        // A comma outside every parenthesis parts nothing; an unbalanced
        // text keeps the code its analysis gives.
        text_case{"1+1+1c,(-1,2,3).y+1+1", 1180, 0, none, false},
        text_case{"vector(1, 2), 3", 1180, 0, none, false},
        text_case{"sin(]1,2,3,4,5)", 1181, 0, none, false},
        text_case{"vector(1, 2)*t.x", 0, type_scalar, {0, 0, 1}, false},
        text_case{"nan(q)+1", 0, type_scalar, none, false}));

TEST_F(formula_test, evaluates_with_left_associative_operators) {
  EXPECT_EQ(value("8-2-1"), 5.0);
  // Power is left-associative as well: (2^3)^2 = 64, not 2^9.
  EXPECT_EQ(value("2^3^2"), 64.0);
  EXPECT_EQ(value("8/4/2"), 1.0);
  EXPECT_EQ(value("1e-3+2"), 2.001);
  EXPECT_EQ(value("2*-5"), -10.0);
  EXPECT_EQ(value("1+2*3"), 7.0);
  EXPECT_EQ(value("(1+2)*3"), 9.0);
  EXPECT_EQ(value("1 < 2 = 1"), 1.0);
  EXPECT_EQ(value("3 >= 3"), 1.0);
  EXPECT_EQ(value("3 <> 3"), 0.0);
  EXPECT_EQ(value("3 != 4"), 1.0);
  EXPECT_EQ(value("2 == 2"), 1.0);
  EXPECT_EQ(value("7 % 4"), 3.0);
  // The remainder takes the dividend's sign, as fmod does.
  EXPECT_EQ(value("-7 % 4"), -3.0);
  // -0 counts as false, so both ifs give 2.
  EXPECT_EQ(value("if(0, 1, 2) + if(-0, 1, 2)"), 4.0);
  // or(0, 2) gives 1, not 2, so the sum is 0 + 1 + 1.
  EXPECT_EQ(value("and(1, 0) + or(0, 2) + not(0)"), 2.0);
  EXPECT_EQ(value("max(2, 3) - min(2, 3)"), 1.0);
  EXPECT_EQ(value("|vector(3, 4)|"), 5.0);
  EXPECT_EQ(value("mag(vector(3, 4).v2)"), 5.0);
  EXPECT_EQ(value("sqr(vector(3, 4))"), 25.0);
  EXPECT_EQ(value("vector(3, 4).y - vector(3, 4).r"), 4.0);
  EXPECT_EQ(value("(vector(1, 2) + vector(3, 4)).y"), 6.0);
  EXPECT_EQ(value("(2 * vector(1, 2)).y + (vector(1, 2) * 3).x"), 7.0);
  EXPECT_EQ(value("(-vector(1, 2)).y"), -2.0);
  EXPECT_DOUBLE_EQ(value("angle(vector(1, 1))"), std::atan2(1.0, 1.0));
  EXPECT_EQ(value("abs(-1e200)"), 1e200);
  EXPECT_EQ(value("  sign( - 3 ) "), -1.0);
}

TEST_F(formula_test, distinguishes_the_constant_pi_from_the_function) {
  // The bare pi is pi rounded to single precision and widened back; pi() is the double-precision
  // value.
  EXPECT_EQ(value("pi"), 3.1415927410125732);
  EXPECT_EQ(value("pi()"), 3.141592653589793);
}

TEST_F(formula_test, divides_by_zero_to_the_undefined_value) {
  // Division by zero, of either sign, gives NaN rather than an infinity.
  EXPECT_TRUE(std::isnan(value("1/0")));
  EXPECT_TRUE(std::isnan(value("1/-0")));
}

TEST_F(formula_test, time_and_t_compile_to_the_same_program) {
  EXPECT_EQ(compile("time").program, compile("t").program);
}

TEST_F(formula_test, rejects_an_overlong_text_without_touching_it) {
  // 2049 characters draws code 1184.
  std::string text(2049, 'A');
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  int32_t type, bytes;
  unit_record units;
  double constant;
  // Preset to a non-null address, so the test can see that the call clears it.
  const void* program = &type;
  EXPECT_EQ(compile_formula(system().keywords(), 5, system().symbols(), buffer.data(), &type,
                            &units, &constant, &bytes, &program),
            1184);
  EXPECT_EQ(program, nullptr);
  // The text is left as it was, not rewritten in place.
  EXPECT_EQ(buffer[0], 'A');
}

TEST_F(formula_test, fails_a_program_too_big_for_the_code_buffer) {
  std::string text = "1";
  while (text.size() < 600) text += "+1";  // each term is 20 bytes of code
  // The loop stops at 601 characters, or 301 ones. The first 401 characters hold 201 ones and fit,
  // while 301 overflow with 1182.
  EXPECT_EQ(compile(text).rc, 1182);
  EXPECT_EQ(compile(text.substr(0, 401)).rc, 0);
}

TEST_F(formula_test, misses_a_keyword_kind_without_its_type) {
  symbol_table words;  // no object types: no accessor for "self"
  char text[] = "self";
  int32_t type, bytes;
  unit_record units;
  double constant;
  const void* program;
  // 1183 comes back when "self" finds no accessor for its kind in the given symbols.
  EXPECT_EQ(compile_formula(system().keywords(), 5, words, text, &type, &units, &constant, &bytes,
                            &program),
            1183);
}

// Texts built to make the rightmost-split search backtrack, and deep nesting,
// end within the work bound.
TEST_F(formula_test, bounds_the_work_on_hostile_texts) {
  // Each text below fails: an unknown word ends the chain, the bars and parentheses never balance,
  // and "*+" before the name t is refused, as "2*+t" is in the table. Only a nonzero code is
  // checked, so the point is that every compile returns.
  std::string chain;
  while (chain.size() < 2040) chain += "1+";
  chain += "x";
  std::string nested(1000, '(');
  nested += "1" + std::string(1000, ')');
  std::string bars;
  while (bars.size() < 2040) bars += "|1+";
  std::string mixed;
  while (mixed.size() < 2040) mixed += "-1<2*";
  mixed += ")";
  std::string signed_name;
  while (signed_name.size() < 1020) signed_name += "1+";
  signed_name += "1*+";
  while (signed_name.size() < 2040) signed_name += "1+";
  signed_name += "t";
  for (const std::string& text : {chain, nested, bars, mixed, signed_name, std::string(2048, '(')}) {
    compiled r = compile(text);
    EXPECT_NE(r.rc, 0) << text.substr(0, 20);
  }
  // A valid chain of 190 ones, 379 characters long, still compiles and sums to 190.
  std::string sum = "1";
  for (int i = 1; i < 190; ++i) sum += "+1";
  EXPECT_EQ(value(sum), 190.0);
}

// Only the first sign of a run can join two operands; the rest negate. A run
// of hundreds compiles within the work bound instead of being refused for it.
TEST_F(formula_test, compiles_long_runs_of_signs) {
  // The first minus subtracts and each of the other signs-1 minuses negates the right-hand 1. With
  // 2 signs this gives 1-(-1) = 2, with 3 it gives 1-1 = 0, and with 300 it gives 2.
  for (int signs : {2, 3, 40, 41, 300}) {
    const std::string text = "1" + std::string(signs, '-') + "1";
    const double odd_negations = (signs - 1) % 2 == 1 ? -1.0 : 1.0;
    EXPECT_EQ(value(text), 1.0 - odd_negations) << signs << " signs";
  }
  // Four negations cancel, so this is 2*3.
  EXPECT_EQ(value("2*----3"), 6.0);
}

}  // namespace
}  // namespace qleng::testing
