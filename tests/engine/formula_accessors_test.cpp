/*
 * Evaluates formula texts against a test world to check how accessors resolve objects, fall back
 * when a number names nothing, round and bound their indexes, and report values with rates.
 * formula_world_test runs the base fixture's SetUp first and then installs its test_world as the
 * current formula world. value() gives a formula's value, and run(text, order) gives its value
 * with rates up to that order. Later tests clear the world, or install query_world, to show what
 * reads and queries give without a world or with one that echoes its arguments.
 */
#include <cmath>

#include "formula_fixture.h"

namespace qleng::testing {
namespace {

class formula_world_test : public formula_test {
protected:
  void SetUp() override {
    formula_test::SetUp();
    // The base SetUp must run first; every lookup below reads this fixture's world through this
    // pointer.
    set_current_formula_world(&world);
  }
  test_world world;
};

TEST_F(formula_world_test, looks_objects_up_with_the_engine_fallbacks) {
  EXPECT_EQ(value("body[999].mass"), 10.0);  // the ground body
  EXPECT_EQ(value("body[0].p.x"), 100.0);
  EXPECT_EQ(value("body[2].mass"), 10.2);
  EXPECT_EQ(value("mass[3].p.y"), 206.0);
  EXPECT_EQ(value("self.p.x"), 100.0);  // no self body: the ground body
  // Setting self makes self.p.x read that body instead of the ground fallback.
  world.self = 102;
  EXPECT_EQ(value("self.p.x"), 102.0);
  // other is not set, so it falls back to the ground body as self did before.
  EXPECT_EQ(value("other.p.x"), 100.0);
  EXPECT_EQ(value("ground.p.r"), 1.0);
  EXPECT_EQ(value("point[0].p.x"), 200.0);  // the default point
  EXPECT_EQ(value("point[2].v.x"), 203.0);
  EXPECT_EQ(value("point[7].offset.x"), 203.0);
  EXPECT_EQ(value("constraint[1].p2.p.x"), 202.0);
  EXPECT_EQ(value("constraint[5].p1.p.x"), 200.0);  // no points: the default point
  EXPECT_EQ(value("body[1].moment + body[1].elasticity"), 1.5 + 5.5);
}

TEST_F(formula_world_test, reads_constraint_length_as_a_magnitude) {
  EXPECT_EQ(value("constraint[1].length"), 3.0);
  EXPECT_EQ(value("constraint[1].dp.x"), -3.0);
}

TEST_F(formula_world_test, reads_meter_columns_within_the_list) {
  EXPECT_EQ(value("output[1].y3"), 4013.0);
  EXPECT_EQ(value("output[2].y2"), 4022.0);
  EXPECT_EQ(value("output[2].y3"), 0.0);  // only x, y1, y2
  EXPECT_EQ(value("output[9].x"), 4990.0);  // the default variable list
}

TEST_F(formula_world_test, reads_vertices_numbered_from_one) {
  EXPECT_EQ(value("body[1].vertex[2].x"), 1.0);
  EXPECT_EQ(value("body[1].vertex[4].y"), -3.0);
  EXPECT_EQ(value("body[1].vertex[5].x + body[1].vertex[0].x"), 0.0);
  EXPECT_EQ(value("body[1].xertexes"), 4.0);
}

TEST_F(formula_world_test, reads_controls_by_rounded_number) {
  // Controls are found by number after rounding: input[2.6] rounds to 3 and reads 30.
  world.add_input(2, 20.0);
  world.add_input(3, 30.0);
  // Number 0 closes the list. Any number not found reads this record's value of -1, even one too
  // large for an integer such as 1e300.
  world.add_input(0, -1.0);
  EXPECT_EQ(value("input[2.6]"), 30.0);
  EXPECT_EQ(value("input[7]"), -1.0);  // the closing record's value
  EXPECT_EQ(value("input[1e300]"), -1.0);
}

TEST_F(formula_world_test, dyn_reads_only_inside_the_inputs_table) {
  world.add_input(2, 20.0);
  world.add_input(0, -1.0);
  // 24 bytes: offsets 0, 8 and 16 are inside.
  double at16;
  // dyn(n) reads the eight bytes at offset 8n of the raw table, so dyn(2) must equal the double at
  // offset 16. Offset 24 and beyond, and negative offsets, give 0.
  std::memcpy(&at16, world.inputs.data() + 16, 8);
  EXPECT_EQ(value("dyn(2)"), at16);
  EXPECT_EQ(value("dyn(3)"), 0.0);
  EXPECT_EQ(value("dyn(-1)"), 0.0);
  EXPECT_EQ(value("dyn(1e12)"), 0.0);
}

TEST_F(formula_world_test, time_has_rate_one) {
  world.t = 2.5;
  // run returns the value, the first rate and the second rate: for time at 2.5 these are 2.5, 1
  // and 0, and 3*t*t gives a second rate of 6.
  std::array<double, 3> r = run("time", 2);
  EXPECT_EQ(r[0], 2.5);
  EXPECT_EQ(r[1], 1.0);
  EXPECT_EQ(r[2], 0.0);
  EXPECT_EQ(run("3*t*t", 2)[2], 6.0);
}

TEST_F(formula_world_test, properties_have_zero_rates) {
  // A property read counts as constant in time, so both rates are 0 even at order 2.
  std::array<double, 3> r = run("body[1].p.x", 2);
  EXPECT_EQ(r[0], 101.0);
  EXPECT_EQ(r[1], 0.0);
  EXPECT_EQ(r[2], 0.0);
}

TEST_F(formula_world_test, whole_state_properties_keep_every_component) {
  for (int order : {0, 2}) {
    // At order 0 and at order 2 the whole state must keep every component, p.r included, not only
    // x and y.
    std::array<double, 3> r = run("mag(body[3].p) + body[3].p.r", order);
    EXPECT_DOUBLE_EQ(r[0], 103.0 * std::sqrt(5.0) + 1.03) << order;  // body 3 is handle 103
  }
  EXPECT_EQ(run("mag(point[2].v)", 2)[1], 0.0);
}

TEST_F(formula_world_test, number_constant_has_zero_rates) {
  // Primed with -1 so the test sees that all three entries are written.
  double r[3] = {-1.0, -1.0, -1.0};
  // A twelve-byte program: opcode 4 followed by the eight-byte double it pushes, run at order 2
  // (the fifth argument).
  unsigned char program[12];
  int32_t opcode = 4;
  double v = 2.5;
  std::memcpy(program, &opcode, 4);
  std::memcpy(program + 4, &v, 8);
  run_program(12, program, &engine_callbacks(), 0, 2, r);
  EXPECT_EQ(r[0], 2.5);
  EXPECT_EQ(r[1], 0.0);
  EXPECT_EQ(r[2], 0.0);
}

TEST_F(formula_world_test, a_null_program_leaves_the_result) {
  double r[3] = {7.0, 8.0, 9.0};
  // A null program with a nonzero size still writes nothing into r.
  run_program(12, nullptr, &engine_callbacks(), 0, 2, r);
  EXPECT_EQ(r[0], 7.0);
  EXPECT_EQ(r[2], 9.0);
}

TEST_F(formula_world_test, order_zero_leaves_the_rate_stacks_alone) {
  world.t = 1.0;
  // The rate stack tops are kept so the test can check that order 0 never moves them.
  double* first = evaluation_stacks.top.rate[0];
  double* second = evaluation_stacks.top.rate[1];
  double r[3] = {0.0, 5.0, 6.0};
  compiled c = compile("sin(t) * body[1].p.x + t");
  run_program(static_cast<int32_t>(c.program.size()), c.program.data(), &engine_callbacks(), 0, 0,
              r);
  EXPECT_EQ(r[1], 5.0);
  EXPECT_EQ(r[2], 6.0);
  EXPECT_EQ(evaluation_stacks.top.rate[0], first);
  EXPECT_EQ(evaluation_stacks.top.rate[1], second);
}

// At every order, and whether the read is the first or a later one of the
// object: the stacks are left as they were.
TEST_F(formula_world_test, a_missing_object_gives_zero) {
  set_current_formula_world(nullptr);  // lookups find nothing: the accessor raises
  // The value stack top must come back to this after each run, even when an accessor raises
  // partway through a formula.
  const std::byte* top = evaluation_stacks.top.value;
  for (const char* text : {"1 + body[1].p.x", "t - 2*body[1].v.x", "body[1].p.x + body[1].p.y"}) {
    for (int order = 0; order <= 2; ++order) {
      std::array<double, 3> r = run(text, order);
      for (int k = 0; k <= order; ++k) EXPECT_EQ(r[k], 0.0) << text << " at order " << order;
      EXPECT_EQ(evaluation_stacks.top.value, top) << text << " at order " << order;
    }
  }
}

TEST_F(formula_world_test, queries_without_a_world_give_zero) {
  set_current_formula_world(nullptr);
  // With no world, every query reads 0 and so does time.
  EXPECT_EQ(value("frame() + kinetic() + groupcofm(0).x + length(1, 2)"), 0.0);
  EXPECT_EQ(value("time"), 0.0);
}

TEST_F(formula_world_test, queries_derived_in_the_language) {
  // length(1, 2) gives sqrt(1 + 4) in this world, the same either way round, and 0 for an object
  // with itself.
  EXPECT_DOUBLE_EQ(value("length(1, 2)"), std::sqrt(1.0 + 4.0));
  EXPECT_EQ(value("length(1, 2)"), value("length(2, 1)"));
  EXPECT_EQ(value("length(1, 1)"), 0.0);
  EXPECT_EQ(value("mag(overlap(1, 2))"), 0.0);
}

// A world that answers queries by echoing their identity and arguments.
class query_world : public test_world, public formula_queries {
public:
  // Registers itself as the queries handler, so queries made by formulas reach world_query.
  query_world() { queries = this; }
  // out[0] echoes the query id. out[1] packs the count and the first two numbers as count*100 +
  // number[0]*10 + number[1]. out[2] holds object plus direction[0]. extdt answers 0.5 and the
  // contact force answers 0, so normalforce's choice between them can be checked.
  void world_query(world_query_id query, const world_query_args& args, double out[3]) override {
    out[0] = query;
    out[1] = args.count * 100 + args.number[0] * 10 + args.number[1];
    out[2] = args.object + args.direction[0];
    if (query == query_extdt) out[0] = 0.5;
    if (query == query_contact_force) out[0] = out[1] = 0.0;
  }
};

TEST_F(formula_test, queries_pass_rounded_arguments_to_the_world) {
  query_world world;
  set_current_formula_world(&world);
  EXPECT_EQ(value("frame()"), query_frame);
  // 2.4 and 3.6 round to 2 and 4, so both calls echo the same arguments. The x part shows that
  // contactforcepair asks the normal-force-pair query.
  EXPECT_EQ(value("contactforcepair(2.4, 3.6).y"), value("normalforcepair(2, 4).y"));
  EXPECT_EQ(value("contactforcepair(2.4, 3.6).x"), query_normal_force_pair);
  // Three arguments whose first numbers are 1 and 2 pack to 3*100 + 1*10 + 2 = 312.
  EXPECT_EQ(value("constraintforce(1, 2, 3).y"), 312.0);
  EXPECT_EQ(value("constraintforce(point[1]).r"), 201.0);
  EXPECT_EQ(value("section(body[1], vector(3, 0))"), query_section);
  EXPECT_EQ(value("kinetic(1)"), query_kinetic);
  // normalforce: the longer of the contact force (zero here) and the
  // collision impulse over the frame step.
  EXPECT_EQ(value("normalforce(1, 2).x"), static_cast<double>(query_collision_impulse) / 0.5);
}

}  // namespace
}  // namespace qleng::testing
