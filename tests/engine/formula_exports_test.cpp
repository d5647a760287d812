// The formula exports as the program uses them, with a callback table that
// records its calls.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "qleng.h"

namespace {

// One callback call as the recording table saw it: which entry, the owner or object it got, the
// number (0 for properties) and the caller's context.
struct call {
  int entry;
  int32_t owner_or_object;
  int32_t number;
  intptr_t context;
};

std::vector<call> calls;
// The handle that lookups of entries 0 to 3 answer. A test sets it to 0 to make the object
// missing, and SetUp restores 7.
int32_t body_handle = 7;

// Entries 0 to 3 write a four-byte handle. Entry 4 writes number * 1.5 as a double, so input[3]
// reads 4.5.
template <int Entry>
void lookup(int32_t owner, int32_t number, intptr_t context, void* result) {
  calls.push_back({Entry, owner, number, context});
  if (Entry <= 3) std::memcpy(result, &body_handle, 4);
  if (Entry == 4) {
    double v = number * 1.5;
    std::memcpy(result, &v, 8);
  }
}

// Writes the vector Entry + 0.25, 2, 3. Entry 13 gets a single double and every other entry gets
// all three.
template <int Entry>
void property(int32_t object, intptr_t context, void* result) {
  calls.push_back({Entry, object, 0, context});
  double v[3] = {Entry + 0.25, 2.0, 3.0};
  std::memcpy(result, v, Entry == 13 ? 8 : 24);
}

// Only lookups 0, 1 and 4 and properties 10 and 13 are set; the rest stay null. The property array
// starts at entry 6, hence the offsets.
qleng_formula_callbacks recording_table() {
  qleng_formula_callbacks t{};
  t.lookup[0] = lookup<0>;
  t.lookup[1] = lookup<1>;
  t.lookup[4] = lookup<4>;
  t.property[13 - 6] = property<13>;
  t.property[10 - 6] = property<10>;
  return t;
}

class formula_exports : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(init_engine(), 0);
    calls.clear();
    body_handle = 7;
  }
  void TearDown() override { free_engine(); }

  struct parsed {
    int32_t rc;
    int32_t type = -1;
    qleng_kmsr units{};
    double constant = -1.0;
    std::vector<unsigned char> program;
  };

  parsed parse(const char* text) {
    // A writable copy, since parse_equation lowercases the text in place.
    std::vector<char> buffer(text, text + std::strlen(text) + 1);
    parsed p;
    int32_t bytes = -1;
    // Preset to a non-null pointer, so a parse that yields no program must visibly clear it and
    // then report zero bytes.
    void* program = &p;
    p.rc = parse_equation(buffer.data(), &p.type, &p.units, &p.constant, &bytes, &program);
    if (program) {
      auto* b = static_cast<unsigned char*>(program);
      p.program.assign(b, b + bytes);
    } else {
      EXPECT_EQ(bytes, 0);
    }
    return p;
  }

  double execute(const parsed& p, intptr_t context = 42) {
    qleng_formula_callbacks table = recording_table();
    double result = -1.0;
    // execute_program must return 0 even for programs it refuses; those show up as a result of 0.
    EXPECT_EQ(execute_program(static_cast<int32_t>(p.program.size()),
                              const_cast<unsigned char*>(p.program.data()), &table, context,
                              &result),
              0);
    return result;
  }
};

TEST_F(formula_exports, parses_a_constant) {
  parsed p = parse("2.5");
  EXPECT_EQ(p.rc, 0);
  EXPECT_EQ(p.constant, 2.5);
  EXPECT_TRUE(p.program.empty());
  // A plain number carries no dimension.
  EXPECT_EQ(p.units.mass | p.units.length | p.units.time | p.units.angle | p.units.current, 0);
}

TEST_F(formula_exports, answers_the_codes_of_bad_texts) {
  EXPECT_EQ(parse("body[1].p").rc, 1181);
  EXPECT_EQ(parse("sqrt(").rc, 1180);
  EXPECT_EQ(parse("").rc, 1185);
  EXPECT_EQ(parse(std::string(3000, '1').c_str()).rc, 1184);
  // A null text gives the same code as an empty one.
  EXPECT_EQ(parse_equation(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1185);
}

TEST_F(formula_exports, reports_the_dimension_of_the_first_component) {
  parsed p = parse("body[1].p.x");
  EXPECT_EQ(p.rc, 0);
  EXPECT_EQ(p.units.length, 1);
  parsed force = parse("kg*m/sec^2");
  EXPECT_EQ(force.rc, 0);
  EXPECT_EQ(force.units.mass, 1);
  EXPECT_EQ(force.units.length, 1);
  EXPECT_EQ(force.units.time, -2);
  parsed root = parse("sqrt(kg)");
  unsigned char unknown[8];
  // sqrt(kg) has no whole power of mass, and the eight unit bytes then each read 0x80.
  std::memset(unknown, 0x80, 8);
  EXPECT_EQ(std::memcmp(&root.units, unknown, 8), 0);
}

TEST_F(formula_exports, lowercases_the_text_in_place) {
  char text[] = "Body[1].P.X";
  int32_t type, bytes;
  qleng_kmsr units;
  double constant;
  void* program;
  EXPECT_EQ(parse_equation(text, &type, &units, &constant, &bytes, &program), 0);
  EXPECT_STREQ(text, "body[1].p.x");
}

TEST_F(formula_exports, runs_accessors_through_the_callers_table) {
  // self looks up entry 0 with number -2 and gets handle 7. Property 13 on that handle gives
  // 13.25, and 13.25 * 2 = 26.5.
  EXPECT_EQ(execute(parse("self.mass * 2")), 26.5);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].entry, 0);
  EXPECT_EQ(calls[0].number, -2);
  EXPECT_EQ(calls[0].context, 42);
  EXPECT_EQ(calls[1].entry, 13);
  EXPECT_EQ(calls[1].owner_or_object, 7);
  calls.clear();
  // input[3.4] rounds to 3 and reads 4.5, body[2].p.y reads the 2.0 of property 10, and
  // constraint[1].dp.x adds 0.
  EXPECT_EQ(execute(parse("input[3.4] + body[2].p.y + constraint[1].dp.x")), 4.5 + 2.0 + 0.0);
  EXPECT_EQ(calls[0].entry, 4);
  EXPECT_EQ(calls[0].number, 3);
}

TEST_F(formula_exports, time_is_zero_outside_a_world) {
  EXPECT_EQ(execute(parse("time*2 + 1")), 1.0);
  EXPECT_EQ(execute(parse("frame() + kinetic() + groupcofm(0).x")), 0.0);
}

TEST_F(formula_exports, a_missing_object_gives_zero) {
  // With handle 0 the body is missing, and the whole formula gives 0, not only that read.
  body_handle = 0;
  EXPECT_EQ(execute(parse("body[3].mass + 1")), 0.0);
  // A table with every entry null gives 0 as well.
  qleng_formula_callbacks empty{};
  parsed p = parse("body[3].mass + 1");
  double result = -1.0;
  EXPECT_EQ(execute_program(static_cast<int32_t>(p.program.size()), p.program.data(), &empty, 0,
                            &result),
            0);
  EXPECT_EQ(result, 0.0);
}

TEST_F(formula_exports, leaves_the_result_for_a_null_program) {
  double result = 9.0;
  // A null program needs no table and leaves the result untouched.
  EXPECT_EQ(execute_program(0, nullptr, nullptr, 0, &result), 0);
  EXPECT_EQ(result, 9.0);
}

TEST_F(formula_exports, refuses_malformed_programs_before_running_them) {
  parsed p = parse("self.mass + 1");
  std::vector<unsigned char> bad_routine = p.program, unknown_opcode = p.program,
                             truncated(p.program.begin(), p.program.end() - 3);
  int32_t huge = 0x7fffffff;
  std::memcpy(bad_routine.data() + 12, &huge, 4);  // the call after the two pushes... of self
  int32_t nine = 9;
  std::memcpy(unknown_opcode.data(), &nine, 4);
  // A call of routine 0 (opcode 2) with nothing pushed before it.
  std::vector<unsigned char> underflow(8, 0);
  int32_t call = 2, routine = 0;
  std::memcpy(underflow.data(), &call, 4);
  std::memcpy(underflow.data() + 4, &routine, 4);
  for (auto* program : {&bad_routine, &unknown_opcode, &truncated}) {
    calls.clear();
    parsed q;
    q.program = *program;
    EXPECT_EQ(execute(q), 0.0);
    // Each of these is refused before it runs, so no callback is made.
    EXPECT_TRUE(calls.empty());
  }
  parsed q;
  q.program = underflow;
  EXPECT_EQ(execute(q), 0.0);
  // Five thousand zero bytes are refused as well.
  q.program.assign(5000, 0);
  EXPECT_EQ(execute(q), 0.0);
}

TEST_F(formula_exports, a_deep_stack_fails_cleanly) {
  // 300 pushed numbers overflow the 2048-byte value stack.
  std::vector<unsigned char> program;
  for (int i = 0; i < 300; ++i) {
    int32_t op = 4;
    double v = 1.0;
    unsigned char b[12];
    std::memcpy(b, &op, 4);
    std::memcpy(b + 4, &v, 8);
    program.insert(program.end(), b, b + 12);
  }
  parsed q;
  q.program = program;
  EXPECT_EQ(execute(q), 0.0);
  // After the overflow the engine still evaluates 1 + 2, so the failure leaves nothing behind.
  EXPECT_EQ(execute(parse("1 + 2")), 3.0);
}

TEST_F(formula_exports, need_an_initialised_engine) {
  free_engine();
  char text[] = "1+1";
  int32_t type, bytes;
  qleng_kmsr units;
  double constant;
  void* program;
  EXPECT_EQ(parse_equation(text, &type, &units, &constant, &bytes, &program), QLENG_NOT_AVAILABLE);
  // Starts the engine again so that TearDown's free_engine has one to free.
  ASSERT_EQ(init_engine(), 0);
}

}  // namespace
