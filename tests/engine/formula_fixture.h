// Shared set-up of the formula tests: an initialised engine, compilation and
// evaluation of texts, and a small world of bodies, points, constraints and
// meters behind the engine's own callback table.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "formula/compile_formula.h"
#include "formula/formula_system.h"
#include "formula/formula_value.h"
#include "formula/formula_world.h"
#include "formula/run_program.h"
#include "qleng.h"

namespace qleng::testing {

struct compiled {
  int32_t rc = -1;
  int32_t type = 0;
  unit_record units{};
  double constant = 0.0;
  std::vector<std::byte> program;  // empty for a constant
};

// Handles of the test world: bodies 1 to 3 are 101 to 103, the ground body
// 100; points 1 and 2 are 201, 202 and the default point 200; constraint 1 is
// 301, the default constraint 300; meters 1 and 2 are 401, 402, the world
// variables 400 and the default variable list 499.
class test_world : public formula_world, public formula_objects {
public:
  test_world() { objects = this; }
  double t = 0.0;
  int32_t self = 0;
  std::vector<char> inputs;  // packed records
  std::vector<formula_value*> values;

  void add_input(int32_t number, double value) {
    char record[12];
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, &value, 8);
    inputs.insert(inputs.end(), record, record + 12);
  }

  double time() override { return t; }
  int32_t self_body() override { return self; }
  int32_t ground_body() override { return 100; }
  int32_t body(int32_t n) override { return n >= 1 && n <= 3 ? 100 + n : 0; }
  int32_t constraint(int32_t n) override { return n == 1 ? 301 : 0; }
  int32_t default_constraint() override { return 300; }
  int32_t point(int32_t n) override { return n == 1 || n == 2 ? 200 + n : 0; }
  int32_t default_point() override { return 200; }
  int32_t variable_list(int32_t n) override { return n == 1 || n == 2 ? 400 + n : 0; }
  int32_t default_variable_list() override { return 499; }
  int32_t world_variables() override { return 400; }
  int32_t variable_list_kind(int32_t h) override { return h == 400 ? 1 : (h > 400 ? 11 : 0); }
  int32_t variable_count(int32_t h) override { return h == 402 ? 3 : 5; }
  double variable_value(int32_t h, int32_t i) override { return h * 10.0 + i; }
  const void* inputs_table() override { return inputs.empty() ? nullptr : inputs.data(); }
  int32_t formula_value_count() override { return static_cast<int32_t>(values.size()); }
  formula_value* formula_value_at(int32_t i) override { return values[i]; }

  // Body h sits at (h, 2h) turned by h / 100, with mass h / 10.
  void body_state(int32_t h, int32_t which, double out[3]) override {
    out[0] = which == 0 ? h : 0.0;
    out[1] = which == 0 ? 2.0 * h : 0.0;
    out[2] = which == 0 ? h / 100.0 : 0.0;
  }
  double body_parameter(int32_t h, int32_t which) override {
    return which == 0 ? h / 10.0 : which + 0.5;
  }
  int32_t body_vertex_count(int32_t h) override { return h == 101 ? 4 : 0; }
  void body_vertex(int32_t, int32_t i, double out[3]) override {
    out[0] = i;
    out[1] = -i;
    out[2] = 0.0;
  }
  void point_state(int32_t h, int32_t which, double out[3]) override {
    out[0] = h + which;
    out[1] = 0.0;
    out[2] = 0.0;
  }
  // Constraint h has the separation (-3, 4, 0.5).
  void constraint_separation(int32_t, int32_t order, double out[3]) override {
    out[0] = order == 0 ? -3.0 : 0.0;
    out[1] = order == 0 ? 4.0 : 0.0;
    out[2] = order == 0 ? 0.5 : 0.0;
  }
  int32_t constraint_point(int32_t h, int32_t which) override { return h == 301 ? 200 + which : 0; }
};

class formula_test : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(init_engine(), 0); }
  void TearDown() override {
    set_current_formula_world(nullptr);
    free_engine();
  }

  engine_formula_system& system() { return *the_formula_system(); }

  compiled compile(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    compiled c;
    const void* program = nullptr;
    int32_t bytes = 0;
    c.rc = compile_formula(system().keywords(), formula_system::keyword_count, system().symbols(),
                           buffer.data(), &c.type, &c.units, &c.constant, &bytes, &program);
    if (program) {
      const auto* p = static_cast<const std::byte*>(program);
      c.program.assign(p, p + bytes);
    }
    return c;
  }

  // Value, rate and second rate of a scalar text in the current world (the
  // engine's own table); NaN results for a text that does not compile.
  std::array<double, 3> run(const std::string& text, int32_t order = 0) {
    compiled c = compile(text);
    std::array<double, 3> r{-1.0, -1.0, -1.0};
    EXPECT_EQ(c.rc, 0) << text;
    if (c.rc != 0) return r;
    if (c.program.empty()) return {c.constant, 0.0, 0.0};
    run_program(static_cast<int32_t>(c.program.size()), c.program.data(), &engine_callbacks(), 0,
                order, r.data());
    return r;
  }

  double value(const std::string& text) { return run(text)[0]; }
};

}  // namespace qleng::testing
