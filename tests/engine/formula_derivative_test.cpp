/*
 * Checks formula rates against numbers. For each formula in the table, the first and second rates
 * that run gives at order 2 must match central differences of its values, with step 1e-4 at t =
 * 0.4 and t = 1.3. Order 1 must give the same first rate bit for bit. A second test checks that
 * constant parts and time give exact values and rates at each order, and that without a world both
 * time and its rate are 0.
 */
#include <cmath>

#include "formula_fixture.h"

namespace qleng::testing {
namespace {

// Each formula is smooth near the times tested; its rates must match central
// differences of its values.
class derivative_table : public formula_test, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    formula_test::SetUp();
    set_current_formula_world(&world);
  }
  // Sets the world's time and returns the value alone, leaving world.t at the last time asked.
  double at(const char* text, double t) {
    world.t = t;
    return run(text)[0];
  }
  test_world world;
};

TEST_P(derivative_table, rates_match_finite_differences) {
  const char* text = GetParam();
  for (double t0 : {0.4, 1.3}) {
    const double h = 1e-4;
    double f0 = at(text, t0), fp = at(text, t0 + h), fm = at(text, t0 - h);
    // at() left the time at t0 - h, and the rates must be taken at t0.
    world.t = t0;
    std::array<double, 3> r = run(text, 2);
    double d1 = (fp - fm) / (2.0 * h);
    double d2 = (fp - 2.0 * f0 + fm) / (h * h);
    // Tolerances grow with the size of the rates. Rounding in the second difference grows as
    // 1/h^2, hence its looser 2e-4.
    double scale = 1.0 + std::fabs(d1) + std::fabs(d2);
    EXPECT_NEAR(r[0], f0, 1e-12 * (1.0 + std::fabs(f0))) << text << " at " << t0;
    EXPECT_NEAR(r[1], d1, 1e-6 * scale) << text << " at " << t0;
    EXPECT_NEAR(r[2], d2, 2e-4 * scale) << text << " at " << t0;
    std::array<double, 3> r1 = run(text, 1);
    // Order 1 and order 2 must compute the first rate the same way, to the last bit.
    EXPECT_EQ(r1[1], r[1]) << text;
  }
}

// The kinks and jumps of abs, if, min, max, mod, %, floor and the rest all lie more than h away
// from 0.4 and 1.3, so the differences only see smooth pieces.
INSTANTIATE_TEST_SUITE_P(
    builtins, derivative_table,
    ::testing::Values("sin(0.7*t+0.3)", "cos(t*t)", "tan(0.3*t)", "asin(0.2*t)", "acos(0.3*t)",
                      "atan(t*t)", "exp(0.5*t)", "ln(t*t+1)", "log(t+2)", "abs(t-3)",
                      "abs(t*t)", "sqr(sin(t))", "sqrt(t+1)", "pow(t+1, 2.5)", "(t+1)^3",
                      "t*sin(t)", "sin(t)/(t+2)", "(t+1)/sin(t)", "-t*t", "t+sin(t)",
                      "t-cos(t)", "atan2(sin(t), t+2)", "angle(vector(t+2, sin(t)))",
                      "angle(vector(t+2, sin(t)).v2)", "mag(vector(t, sin(t)))",
                      "|vector(t, t*t).v2|", "sqr(vector(t, t*t))", "sqr(vector(t, 1).v2)",
                      "if(t>1, 2*t, t*t)", "if(t<1, sin(t), cos(t))", "min(t*t, 1)",
                      "max(t, 1-t)", "mod(3*t, 2)", "t*t % 0.5", "vector(t*t, sin(t)).y",
                      "(t*vector(t, 1)).x", "(vector(t, 1)*t*t).x",
                      "(t*vector(t, 1).v2).x", "(vector(1, t).v2*t).y",
                      "(vector(t, t*t) + vector(sin(t), 1)).y",
                      "(vector(t, t*t).v2 - vector(sin(t), 1).v2).y", "(-vector(t*t, 1)).x",
                      "(-vector(t*t, 1).v2).x", "vector(t*t, 0).r + vector(1, t).v2.y",
                      "floor(t) + ceil(t) + sign(t) + (t > 1) + not(t) + and(t, 1)",
                      "exp(sin(t))*ln(t+1)", "input[t] + t"));

// Constant parts of a formula, and the time, carry exact values and rates at
// every order: a constant has rates 0, the time the rate 1.
TEST_F(formula_test, constant_parts_and_the_time_have_exact_rates) {
  test_world world;
  set_current_formula_world(&world);
  world.t = 2.0;
  struct known {
    const char* text;
    std::array<double, 3> result;
  };
  const double pi = 3.14159265358979323846;
  // Worked values at t = 2: 2*pi*0.75*t is 3pi with rate 1.5pi, and sqr(-3)*t - 1/4 is 18 - 0.25 =
  // 17.75 with rate 9.
  const known table[] = {
      {"2*pi()*0.75*t", {3.0 * pi, 1.5 * pi, 0.0}},
      {"sqr(-3)*t - 1/4", {17.75, 9.0, 0.0}},
      {"(2 > 1)*t + (2 == 1)", {2.0, 1.0, 0.0}},
      {"t*t", {4.0, 4.0, 2.0}},
      {"if(t > 1, t, 5)", {2.0, 1.0, 0.0}},
  };
  for (const known& k : table)
    for (int32_t order = 0; order <= 2; ++order) {
      std::array<double, 3> r = run(k.text, order);
      // Only the entries up to the order asked are compared.
      for (int32_t i = 0; i <= order; ++i) EXPECT_DOUBLE_EQ(r[i], k.result[i]) << k.text << order;
    }
  set_current_formula_world(nullptr);
  // Without a world time reads 0, and its rate is 0 too, not 1.
  EXPECT_EQ(run("t + 1", 2), (std::array<double, 3>{1.0, 0.0, 0.0}));
}

}  // namespace
}  // namespace qleng::testing
