// How decoded programs run: operators on numbers, "if" that evaluates only the
// chosen operand, and the same results at every derivative order.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/engine_error.h"

#include "formula/formula_math.h"
#include "formula_fixture.h"

namespace qleng::testing {
namespace {

class formula_program_test : public formula_test {
protected:
  void SetUp() override {
    formula_test::SetUp();
    set_current_formula_world(&world);
  }
  // Every text read at each order in `kept` (whose states are listed first by
  // `list`) as in the fixture's world, which answers through the table.
  template <class World, class List>
  void expect_reads_as_through_the_table(World& kept, List list);
  test_world world;
};

struct branch_case {
  const char* text;
  double t;
  double value, rate, second_rate;
};

// Each text chooses by t; the expected values are those of the chosen
// operand, with its derivatives. Nested choices sit in every operand, and
// arithmetic follows the choice.
TEST_F(formula_program_test, if_gives_the_chosen_operand_with_its_rates) {
  const branch_case cases[] = {
      {"if(t>1, 2*t+1, t*t-3)", 2.0, 5.0, 2.0, 0.0},
      {"if(t>1, 2*t+1, t*t-3)", 0.5, -2.75, 1.0, 2.0},
      {"if(t>1, 2*t+1, t*t-3)*2+1", 0.5, -4.5, 2.0, 4.0},
      {"3-if(t>1, 2*t+1, t*t-3)/4", 2.0, 1.75, -0.5, 0.0},
      {"if(t>1, if(t>2, t*t*t, t+5), 7-t*t)", 3.0, 27.0, 27.0, 18.0},
      {"if(t>1, if(t>2, t*t*t, t+5), 7-t*t)", 1.5, 6.5, 1.0, 0.0},
      {"if(t>1, 7-t*t, if(t>0, t*t*t, t+5))", 0.5, 0.125, 0.75, 3.0},
      {"if(t>1, 7-t*t, if(t>0, t*t*t, t+5))", -1.0, 4.0, 1.0, 0.0},
      {"if(if(t>1, t-1, 0), t*3+1, 5-t*2)", 2.0, 7.0, 3.0, 0.0},
      {"if(if(t>1, t-1, 0), t*3+1, 5-t*2)", 0.5, 4.0, -2.0, 0.0},
      {"if(t, t*3+1, 5-t*2) + if(t-2, t*t, 1+t)", 2.0, 10.0, 4.0, 0.0},
      {"if(0/0, t*3+1, 5-t*2)", 1.0, 4.0, 3.0, 0.0},  // NaN is not 0
      {"if(t>1, 2, 3)", 2.0, 2.0, 0.0, 0.0},
  };
  for (const branch_case& c : cases) {
    world.t = c.t;
    for (int order = 0; order <= 2; ++order) {
      std::array<double, 3> r = run(c.text, order);
      EXPECT_DOUBLE_EQ(r[0], c.value) << c.text << " at " << c.t << ", order " << order;
      if (order >= 1) {
        EXPECT_DOUBLE_EQ(r[1], c.rate) << c.text << " at " << c.t;
      }
      if (order == 2) {
        EXPECT_DOUBLE_EQ(r[2], c.second_rate) << c.text << " at " << c.t;
      }
    }
  }
}

// An operand that can fail or has an effect is evaluated as before even when
// it is not chosen: a missing object fails the whole formula, and rand moves on.
TEST_F(formula_program_test, if_still_evaluates_operands_with_effects) {
  set_current_formula_world(nullptr);  // lookups find nothing
  EXPECT_EQ(run("if(t<1, t*2+5, body[1].p.x*2+1)", 2)[0], 0.0);
  EXPECT_EQ(run("if(t>1, body[1].p.x*2+1, t*2+5)", 0)[0], 0.0);
  double after = 0.0;
  std::thread([&] {
    EXPECT_EQ(run("if(1, t*2+3, rand()*2+1)")[0], 3.0);
    after = formula_rand();
  }).join();
  EXPECT_DOUBLE_EQ(after, 18467.0 / 32767.0);  // the second number of the sequence
}

// With a derivative stack nearly full (as deep inside nested evaluations) a
// program either has its value or fails cleanly with zeros, at every order; a
// stack the order does not use does not matter.
TEST_F(formula_program_test, a_program_short_of_stack_fails_cleanly) {
  world.t = 2.0;
  compiled c = compile("if(t>1, 2*t+1, t*t-3) + 0.5*t");
  formula_stacks& s = evaluation_stacks;
  const stack_tops saved = s.top;
  for (int k = 0; k < 2; ++k) {
    for (int free = 0; free <= 3; ++free) {
      for (int order = 0; order <= 2; ++order) {
        s.top = s.base;
        s.top.rate[k] = s.end.rate[k] - free;
        std::array<double, 3> r{-1.0, -1.0, -1.0};
        EXPECT_NO_THROW(run_program(static_cast<int32_t>(c.program.size()), c.program.data(),
                                    &engine_callbacks(), 0, order, r.data()));
        if (order <= k) {
          EXPECT_EQ(r[0], 6.0) << k << ", " << free << " free, order " << order;
        } else {
          EXPECT_TRUE(r[0] == 6.0 || (r[0] == 0.0 && r[order] == 0.0)) << k << ", " << free;
        }
      }
    }
  }
  s.top = saved;
  EXPECT_EQ(run("if(t>1, 2*t+1, t*t-3) + 0.5*t", 2)[1], 2.5);
}

// A division by a number gives the quotient's bits at order 0, also where it
// is done as a product by the reciprocal; its rates are those of the division.
TEST_F(formula_program_test, division_by_a_number_keeps_the_quotient) {
  const double tiny = std::ldexp(1.0, -1030);
  const double divisors[] = {2.0, 0.5, -4.0, 3.0, 0.1, std::ldexp(1.0, 1023), tiny, 1e-310};
  for (double t : {1.0, 0.3, 7e-300, -1e300, std::ldexp(1.0, -1074)}) {
    world.t = t;
    for (double d : divisors) {
      char text[96];
      std::snprintf(text, sizeof text, "t/%.17g", d);
      std::array<double, 3> r = run(text, 0);
      EXPECT_EQ(std::bit_cast<uint64_t>(r[0]), std::bit_cast<uint64_t>(t / d)) << text << " at " << t;
      r = run(text, 2);
      EXPECT_EQ(std::bit_cast<uint64_t>(r[0]), std::bit_cast<uint64_t>(t / d)) << text << " at " << t;
      if (std::fabs(d) > 1e-100 && std::fabs(d) < 1e100) {
        EXPECT_DOUBLE_EQ(r[1], 1.0 / d) << text;
      }
    }
  }
  EXPECT_TRUE(std::isnan(run("t/0", 0)[0]));
  EXPECT_TRUE(std::isnan(run("t/0", 2)[0]));
}

// The program run instruction by instruction, every routine called in turn:
// what decoding, folding and branching must not change.
std::array<double, 3> run_each_routine(const std::vector<std::byte>& program, int32_t order) {
  formula_stacks& s = evaluation_stacks;
  const stack_tops saved_top = s.top, saved_floor = s.floor;
  s.floor = s.top;
  evaluation_callbacks = &engine_callbacks();
  evaluation_context = 0;
  std::array<double, 3> r{0.0, 0.0, 0.0};
  guarded(
      [&] {
        for (std::size_t at = 0; at < program.size();) {
          int32_t opcode, operand;
          std::memcpy(&opcode, &program[at], 4);
          std::memcpy(&operand, &program[at + 4], 4);
          if (opcode == op_number) {
            double v;
            std::memcpy(&v, &program[at + 4], 8);
            push_dual(s, order, {v});
            at += 12;
          } else {
            if (opcode == op_handle) push_handle(s, operand);
            else routine_at(operand)(s, order);
            at += 8;
          }
        }
        dual v = pop_dual(s, order);
        r = {v.v, v.d1, v.d2};
      },
      [] {});
  s.top = saved_top;
  s.floor = saved_floor;
  return r;
}

// Random texts of numbers, time, object properties, operators, functions and
// choices, nested.
std::string random_text(uint32_t& seed, int depth) {
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  static const char* const leaves[] = {"t", "2", "0.5", "3", "body[2].p.x", "point[1].v.x",
                                       "body[1].mass", "constraint[1].dp.y"};
  static const char* const operators[] = {"+", "-", "*", ">", "<=", "="};
  static const char* const functions[] = {"sin", "cos", "sqr", "-", "abs", "exp"};
  if (depth == 0 || next(4) == 0) return leaves[next(8)];
  switch (next(5)) {
    case 0:
      return std::string(functions[next(6)]) + "(" + random_text(seed, depth - 1) + ")";
    case 1:
      return "if(" + random_text(seed, depth - 1) + ", " + random_text(seed, depth - 1) + ", " +
             random_text(seed, depth - 1) + ")";
    case 2: return "(" + random_text(seed, depth - 1) + ")/" + std::string(next(2) ? "4" : "3");
    default:
      return "(" + random_text(seed, depth - 1) + operators[next(6)] + random_text(seed, depth - 1) +
             ")";
  }
}

// Every operator between a number and each kind of operand, either side,
// then random texts.
std::vector<std::string> texts_to_compare() {
  std::vector<std::string> texts;
  for (const char* op : {"+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>"}) {
    for (const char* operand : {"t", "body[2].p.x", "body[1].mass", "sin(t)", "(t+2)"}) {
      texts.push_back(std::string("3") + op + operand);
      texts.push_back(std::string(operand) + op + "3");
    }
  }
  // Several reads of one object and of others (an evaluation finds each once).
  for (const char* text : {"body[2].p.x - body[1].p.x * body[2].v.x + body[1].v.x",
                           "if(body[1].p.x > 1, body[2].p.x, t) + point[1].p.x + point[2].p.x",
                           "body[1].p.x + body[1].p.x / body[1].mass + constraint[1].dp.x"})
    texts.push_back(text);
  uint32_t seed = 12345;
  for (int n = 0; n < 400; ++n) texts.push_back(random_text(seed, 5));
  return texts;
}

TEST_F(formula_program_test, decoded_programs_give_what_each_routine_gives) {
  for (const std::string& text : texts_to_compare()) {
    compiled c = compile(text);
    ASSERT_EQ(c.rc, 0) << text;
    if (c.program.empty()) continue;
    for (double t : {0.0, 0.7, 2.5}) {
      world.t = t;
      for (int order = 0; order <= 2; ++order) {
        std::array<double, 3> expected = run_each_routine(c.program, order);
        std::array<double, 3> r = run(text, order);
        // Equal numbers (a zero of either sign: folded numbers have rates +0),
        // or both undefined.
        for (int k = 0; k <= order; ++k)
          EXPECT_TRUE(r[k] == expected[k] || (std::isnan(r[k]) && std::isnan(expected[k])))
              << text << " at " << t << ", order " << order << ", rate " << k << ": " << r[k]
              << " for " << expected[k];
      }
    }
  }
}

// Operands that wait for the rest of the text pile up: a program that keeps
// more of them than the fast order-0 path holds runs on the stacks instead,
// with the same results.
TEST_F(formula_program_test, deeply_waiting_operands_give_the_same_sum) {
  world.t = 0.5;
  for (int terms : {60, 64, 65, 100}) {
    std::string text = "body[1].p.x";
    for (int i = 1; i < terms; ++i) text = "t+(" + text + ")";
    const std::array<double, 3> r = run(text, 0);
    EXPECT_EQ(r[0], 0.5 * (terms - 1) + 101.0) << terms;
    EXPECT_EQ(run(text, 1)[1], terms - 1.0) << terms;
  }
}

// A world that keeps its bodies' states where formulas read them in place,
// the same states test_world answers through body_state. Each answer comes
// from the next of two copies, the second with positions moved by `shift`,
// so that an evaluation shows which answer it read.
class in_place_world : public test_world {
public:
  double shift = 0.0;
  int32_t answers = 0;
  const double* body_states(int32_t number) override {
    const int32_t h = body_by_number(*this, number);
    if (h < 100 || h > 103) return nullptr;
    double* states = copies_[answers++ % 2][h - 100];
    for (int32_t which = 0; which < 3; ++which) body_state(h, which, states + 3 * which);
    if (answers % 2 == 0) states[0] += shift;
    return states;
  }

private:
  double copies_[2][4][9] = {};
};

// A world that lists the states of bodies 1 and 2 (test_world's answers,
// copied) in its directory, as a prepared run lists its bodies, and keeps
// no others in place.
class directory_world : public test_world {
public:
  directory_world() {
    state_directory = directory_;
    state_directory_count = 3;
  }
  void list_states() {
    for (int32_t number = 1; number <= 2; ++number) {
      for (int32_t which = 0; which < 3; ++which)
        body_state(body(number), which, states_[number] + 3 * which);
      directory_[number] = states_[number];
    }
  }

private:
  double states_[3][9] = {};
  const double* directory_[3] = {};
};

template <class World, class List>
void formula_program_test::expect_reads_as_through_the_table(World& kept, List list) {
  for (const std::string& text : texts_to_compare()) {
    if (compile(text).program.empty()) continue;
    for (double t : {0.0, 2.5}) {
      world.t = kept.t = t;
      list();
      for (int order = 0; order <= 2; ++order) {
        set_current_formula_world(&world);
        const std::array<double, 3> expected = run(text, order);
        set_current_formula_world(&kept);
        const std::array<double, 3> r = run(text, order);
        for (int k = 0; k <= order; ++k)
          EXPECT_TRUE(r[k] == expected[k] || (std::isnan(r[k]) && std::isnan(expected[k])))
              << text << " at " << t << ", order " << order << ": " << r[k] << " for " << expected[k];
      }
    }
  }
}

TEST_F(formula_program_test, states_kept_in_place_read_as_through_the_table) {
  in_place_world kept;
  expect_reads_as_through_the_table(kept, [] {});
}

TEST_F(formula_program_test, states_listed_in_the_directory_read_as_through_the_table) {
  directory_world listed;
  expect_reads_as_through_the_table(listed, [&] { listed.list_states(); });
}

// Each evaluation asks the world for the states once per body, so kept steps
// read where the world keeps them now, not where it kept them before.
TEST_F(formula_program_test, each_evaluation_asks_where_states_are_kept) {
  in_place_world kept;
  kept.shift = 1000.0;
  set_current_formula_world(&kept);
  compiled c = compile("body[2].p.x*2 + body[2].p.y + body[3].v.x + body[1].v.x");
  std::vector<program_step> steps(max_program_steps);
  const int32_t count = decode_program(static_cast<int32_t>(c.program.size()), c.program.data(),
                                       steps.data());
  // Body 2 sits at (102, 204); with three bodies read, its answer comes
  // from the other copy at each evaluation.
  const double expected[] = {2 * 102 + 204, 2 * 1102 + 204, 2 * 102 + 204};
  for (double e : expected) {
    double r[3] = {-1.0, -1.0, -1.0};
    run_steps(count, steps.data(), &engine_callbacks(), 0, 0, r);
    EXPECT_EQ(r[0], e);
  }
  EXPECT_EQ(kept.answers, 9);
}

// A table whose position entry is not the engine's reads positions through
// that entry, even where the world keeps them in place; its velocity entry
// is still the engine's.
TEST_F(formula_program_test, a_changed_copy_of_the_engine_table_reads_through_its_entries) {
  in_place_world kept;
  kept.shift = 1000.0;
  set_current_formula_world(&kept);
  qleng_formula_callbacks changed = engine_callbacks();
  changed.property[body_state_first_entry - 6] = [](int32_t, intptr_t, void* out) {
    const double position[3] = {5.0, 6.0, 0.0};
    std::memcpy(out, position, sizeof position);
  };
  const compiled c = compile("body[1].p.y + body[1].v.x");
  double r[3] = {-1.0, -1.0, -1.0};
  run_program(static_cast<int32_t>(c.program.size()), c.program.data(), &changed, 0, 0, r);
  EXPECT_EQ(r[0], 6.0);
}

// A property answered by evaluating a program with another table (here the
// engine's, through the interpreter of every order, as vectors need) gives
// the running program its own table back: its later reads go through it.
const std::vector<std::byte>* nested_program = nullptr;

TEST_F(formula_program_test, nested_evaluation_gives_the_table_back) {
  const compiled inner = compile("mag(body[1].p)");
  ASSERT_FALSE(inner.program.empty());
  nested_program = &inner.program;
  qleng_formula_callbacks outer = engine_callbacks();
  outer.property[13 - 6] = [](int32_t, intptr_t, void* out) {  // mass
    double r[3] = {0.0, 0.0, 0.0};
    run_program(static_cast<int32_t>(nested_program->size()), nested_program->data(),
                &engine_callbacks(), 0, 0, r);
    std::memcpy(out, r, 8);
  };
  outer.property[24 - 6] = [](int32_t, intptr_t, void* out) {  // radius
    const double seven = 7.0;
    std::memcpy(out, &seven, 8);
  };
  const compiled c = compile("body[1].mass + body[1].radius + body[2].radius");
  for (int32_t order = 0; order <= 1; ++order) {
    double r[3] = {-1.0, -1.0, -1.0};
    run_program(static_cast<int32_t>(c.program.size()), c.program.data(), &outer, 0, order, r);
    EXPECT_DOUBLE_EQ(r[0], std::hypot(101.0, 202.0) + 14.0) << order;
  }
  nested_program = nullptr;
}

// The longest program in the shortest instructions (512 pushes of a handle)
// decodes into a step for each, and the closing step after them fits.
TEST_F(formula_program_test, the_longest_program_decodes_with_its_closing_step) {
  std::vector<std::byte> program;
  for (int32_t i = 0; i < code_buffer_bytes / 8; ++i) {
    const int32_t instruction[2] = {op_handle, i};
    const auto* b = reinterpret_cast<const std::byte*>(instruction);
    program.insert(program.end(), b, b + 8);
  }
  std::vector<program_step> steps(max_program_steps);
  ASSERT_EQ(decode_program(static_cast<int32_t>(program.size()), program.data(), steps.data()),
            code_buffer_bytes / 8);
  EXPECT_EQ(steps[code_buffer_bytes / 8].kind, fast_end);
  double r[3];
  EXPECT_NO_THROW(run_program(static_cast<int32_t>(program.size()), program.data(),
                              &engine_callbacks(), 0, 0, r));
}

// Programs given from outside can be any sequence of valid instructions:
// whatever they do on the stacks, a failure never leaves run_program.
TEST_F(formula_program_test, arbitrary_instruction_sequences_never_throw) {
  compiled c = compile(
      "if(t>1, 2*t+1, -sqr(t)/2) + sin(body[1].p.x) - mag(point[1].v) + min(t, 3) * vector(1, 2).y");
  std::vector<int32_t> routines;
  for (std::size_t at = 0; at < c.program.size(); at += 8) {
    int32_t opcode, operand;
    std::memcpy(&opcode, &c.program[at], 4);
    std::memcpy(&operand, &c.program[at + 4], 4);
    if (opcode == op_call) routines.push_back(operand);
    if (opcode == op_number) at += 4;
  }
  // Without a world: routines given stray bytes as handles ask no world.
  set_current_formula_world(nullptr);
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  auto append = [](std::vector<std::byte>& p, const void* bytes, std::size_t n) {
    const auto* b = static_cast<const std::byte*>(bytes);
    p.insert(p.end(), b, b + n);
  };
  for (int n = 0; n < 40000; ++n) {
    std::vector<std::byte> program;
    for (uint32_t i = 0, length = 1 + next(14); i < length; ++i) {
      const uint32_t pick = next(10);
      const int32_t opcode = pick < 4 ? op_number : pick < 5 ? op_handle : op_call;
      append(program, &opcode, 4);
      if (opcode == op_number) {
        const double v = next(5) - 1.0;
        append(program, &v, 8);
      } else {
        const int32_t v =
            opcode == op_handle ? static_cast<int32_t>(next(4)) - 1 : routines[next(routines.size())];
        append(program, &v, 4);
      }
    }
    for (int order = 0; order <= 2; ++order) {
      double r[3];
      EXPECT_NO_THROW(run_program(static_cast<int32_t>(program.size()), program.data(),
                                  &engine_callbacks(), 0, order, r))
          << n << ", order " << order;
    }
  }
}

}  // namespace
}  // namespace qleng::testing
