/*
 * Tests of formula_value: it starts as the constant zero, holds a text, compiles it against the
 * formula system's keywords and symbols, and evaluates the program against a bound test_world to
 * give a value, a rate and an acceleration. set_value moves a formula by an offset, a failed
 * compile keeps the stored value, and a value reached again during its own evaluation reads its
 * stored value. bind_model compiles the model's values in order and stops at the first one that
 * fails.
 */
#include <cstring>
#include <vector>

#include "base/engine_error.h"
#include "formula_fixture.h"

namespace qleng::testing {
namespace {

class formula_value_test : public formula_test {
protected:
  void SetUp() override {
    formula_test::SetUp();
    // v has to be in world.values before bind_model runs, so that the bound model holds it.
    world.values = {&v};
    system().bind_model(world);
  }
  int32_t compile_value(formula_value& f) {
    // Answers 0 when the text compiles or is a plain constant, otherwise an error code; 1180 is
    // the code these tests expect for a failure.
    return f.compile(system().keywords(), formula_system::keyword_count, system().symbols());
  }
  test_world world;
  formula_value v;
};

TEST_F(formula_value_test, starts_as_the_constant_zero) {
  EXPECT_FALSE(v.is_formula());
  EXPECT_EQ(v.value(), 0.0);
  v.set_constant(4.0);
  double value, rate, accel;
  v.value_rate_accel(&value, &rate, &accel);
  EXPECT_EQ(value, 4.0);
  EXPECT_EQ(rate, 0.0);
}

TEST_F(formula_value_test, keeps_short_texts_inline) {
  // 19 characters plus the NUL take 20 bytes. The second text needs 21 bytes and must still read
  // back whole.
  v.set_text("1234567890123456789");  // 19 characters and the NUL
  EXPECT_STREQ(v.text(), "1234567890123456789");
  formula_value w;
  w.set_text("12345678901234567890");
  EXPECT_STREQ(w.text(), "12345678901234567890");
  EXPECT_TRUE(w.is_formula());
}

TEST_F(formula_value_test, a_constant_text_becomes_a_constant) {
  v.set_text("3.5");
  EXPECT_EQ(compile_value(v), 0);
  EXPECT_FALSE(v.is_formula());
  double value, rate, accel;
  v.value_rate_accel(&value, &rate, &accel);
  EXPECT_EQ(value, 3.5);
  EXPECT_EQ(rate, 0.0);
  EXPECT_EQ(accel, 0.0);
  // Compiling a second time still answers 0 and leaves the constant unchanged.
  EXPECT_EQ(compile_value(v), 0);
  EXPECT_EQ(v.value(), 3.5);
}

TEST_F(formula_value_test, refuses_a_result_that_is_not_scalar) {
  v.set_text("body[1].p");
  // The compile is marked as done even though it failed and left no program. Later calls return 0
  // without trying again.
  EXPECT_EQ(compile_value(v), 1180);
  EXPECT_TRUE(v.compiled());
  EXPECT_EQ(v.program(), nullptr);
  v.set_value(0.0);
  EXPECT_EQ(compile_value(v), 0);  // attempted once only
}

TEST_F(formula_value_test, a_failed_value_keeps_its_stored_value) {
  v.set_constant(6.0);
  v.set_text("sin(");
  EXPECT_EQ(compile_value(v), 1180);
  double value, rate;
  v.value_and_rate(&value, &rate);
  EXPECT_EQ(value, 6.0);
}

TEST_F(formula_value_test, evaluates_with_rates_in_the_bound_world) {
  v.set_text("2*t*t + body[1].mass");
  ASSERT_EQ(compile_value(v), 0);
  world.t = 3.0;
  double value, rate, accel;
  v.value_rate_accel(&value, &rate, &accel);
  // Traced at t = 3: 2*3*3 = 18 plus the body mass 10.1 from test_world. The rate is 4t = 12 and
  // the acceleration is 4, because the mass is constant.
  EXPECT_DOUBLE_EQ(value, 18.0 + 10.1);
  EXPECT_EQ(rate, 12.0);
  EXPECT_EQ(accel, 4.0);
}

TEST_F(formula_value_test, set_value_offsets_a_formula_from_now_on) {
  v.set_text("time");
  ASSERT_EQ(compile_value(v), 0);
  world.t = 1.5;
  // At t = 1.5 the formula gives 1.5, so setting 2.0 stores an offset of 0.5, and t = 3 then gives
  // 3.5. Setting 1.0 at t = 3 stores an offset of -2, so t = 4 gives 2.0.
  v.set_value(2.0);
  EXPECT_EQ(v.value(), 2.0);
  world.t = 3.0;
  EXPECT_EQ(v.value(), 3.5);
  v.set_value(1.0);
  EXPECT_EQ(v.value(), 1.0);
  world.t = 4.0;
  EXPECT_EQ(v.value(), 2.0);
}

// A constant replaces whatever formula the value held: its text, its
// compiled mark and its program, short or long text alike.
TEST_F(formula_value_test, a_constant_replaces_a_formula_whole) {
  // The first text fits inline. The second has 29 characters, so it takes the long-text path.
  for (const char* text : {"t + 1", "t + 1 + 2 + 3 + 4 + 5 + 6 + 7"}) {
    formula_value f;
    f.set_text(text);
    ASSERT_EQ(compile_value(f), 0) << text;
    ASSERT_NE(f.program(), nullptr) << text;
    f.set_constant(4.0);
    EXPECT_FALSE(f.is_formula()) << text;
    EXPECT_FALSE(f.compiled()) << text;
    EXPECT_EQ(f.program(), nullptr) << text;
    EXPECT_STREQ(f.text(), "") << text;
    world.t = 2.0;
    EXPECT_EQ(f.value(), 4.0) << text;
  }
}

// A program copied from elsewhere runs only when it is whole: an unknown
// opcode, or a call of a routine the table does not hold, yields zeros.
TEST_F(formula_value_test, a_copied_program_that_is_not_valid_yields_zeros) {
  v.set_text("t + 1");
  ASSERT_EQ(compile_value(v), 0);
  const std::vector<std::byte> good(static_cast<const std::byte*>(v.program()),
                                    static_cast<const std::byte*>(v.program()) + v.program_length());
  world.t = 2.0;
  EXPECT_EQ(v.value(), 3.0);
  // The first word of the program is overwritten with opcode 7, or the second word with routine
  // number 1048576.
  const int32_t bad_opcode = 7, bad_routine = 1 << 20;
  for (int32_t at : {0, 4}) {
    std::vector<std::byte> bad = good;
    std::memcpy(bad.data() + at, at == 0 ? &bad_opcode : &bad_routine, 4);
    formula_value copy;
    copy.set_text("t + 1");
    copy.copy_program(bad.data(), static_cast<int32_t>(bad.size()));
    // The outputs start at -1, so the zero checks prove that zeros were written rather than left
    // as they were.
    double value = -1.0, rate = -1.0, accel = -1.0;
    copy.value_rate_accel(&value, &rate, &accel);
    EXPECT_EQ(value, 0.0) << at;
    EXPECT_EQ(rate, 0.0) << at;
    EXPECT_EQ(accel, 0.0) << at;
  }
}

// A body whose mass formula reads the formula that reads the mass back.
class loop_world : public test_world {
public:
  formula_value* mass = nullptr;
  int32_t reads = 0;
  double body_parameter(int32_t, int32_t) override {
    ++reads;
    // This reads mass while mass itself is being evaluated.
    return mass->value();
  }
};

TEST_F(formula_test, a_value_reached_again_while_running_uses_its_stored_value) {
  loop_world world;
  formula_value mass;
  world.mass = &mass;
  world.values = {&mass};
  mass.set_text("body[1].mass + 1");
  system().bind_model(world);
  // The next evaluation's inner read gets the stored 1, so it answers 2.
  EXPECT_EQ(mass.value(), 1.0);  // the inner read gives the stored 0
  EXPECT_EQ(mass.value(), 2.0);
  EXPECT_EQ(world.reads, 2);
}

TEST_F(formula_test, binding_compiles_the_model_and_fails_on_a_bad_formula) {
  test_world world;
  formula_value good, bad, later;
  good.set_text("t + 1");
  bad.set_text("nonsense");
  later.set_text("t + 2");
  world.values = {&good, &bad, &later};
  // When binding raises, the second lambda answers the raised code.
  int32_t rc = guarded(
      [&] {
        system().bind_model(world);
        return 0;
      },
      [] { return raise_error(raise_query); });
  EXPECT_EQ(rc, 1180);
  // good comes before bad, so it is compiled. later is never reached because binding stops at bad.
  EXPECT_NE(good.program(), nullptr);
  EXPECT_EQ(later.program(), nullptr);
}

}  // namespace
}  // namespace qleng::testing
