#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/engine_codes.h"
#include "base/engine_warning.h"
#include "dynamics/force_solver.h"
#include "dynamics/run_statistics.h"

namespace {

using namespace qleng;

// An island system: e equality, f1 one-sided, f2 other-sign and g friction
// variables in that order.
struct island {
  std::vector<std::vector<double>> a;
  std::vector<double> b;
  int32_t e, f1, f2, g;
  std::vector<int32_t> partner = {};       // per one-sided variable, its friction variable
  std::vector<double> coefficient = {};  // per friction variable, static = kinetic
};

struct solved {
  std::vector<double> x;
  int32_t solves;
  warning_record warning;
};

// With start, the forces of an earlier solve: the solver starts from them,
// scaled to what the rows ask when scaled (as it starts impulses).
solved solve(const island& s, bool warn = true, const std::vector<double>* start = nullptr,
             bool scaled = false) {
  const int32_t n = static_cast<int32_t>(s.b.size());
  force_solver solver;
  run_statistics stats;
  solver.statistics = &stats;
  solver.ensure_capacity(n + s.e + 4);
  solver.mode_ends[0] = s.e;
  solver.mode_ends[1] = s.e + s.f1;
  solver.mode_ends[2] = s.e + s.f1 + s.f2;
  solver.mode_ends[3] = n;
  for (int32_t i = 0; i < n; ++i) {
    solver.rhs[i] = s.b[i];
    solver.companion[i] = 1.0;
    solver.friction_partner[i] = -1;
    for (int32_t j = 0; j < n; ++j) solver.coupling[i][j] = s.a[i][j];
  }
  for (size_t k = 0; k < s.partner.size(); ++k) solver.friction_partner[s.e + k] = s.partner[k];
  for (size_t k = 0; k < s.coefficient.size(); ++k) {
    const int32_t phi = solver.mode_ends[2] + static_cast<int32_t>(k);
    solver.static_coefficient[phi] = solver.companion[phi] = s.coefficient[k];
  }
  double largest = 0.0;
  for (double v : s.b) largest = std::max(largest, std::fabs(v));
  solver.largest_rhs = largest * 1e-11;
  solver.force_tolerance = largest * 1e-11;
  post_warning(warning_clear);
  solver.warm_start = start != nullptr;
  solver.scale_start = scaled;
  for (int32_t i = 0; start && i < n; ++i) solver.forces[i] = (*start)[i];
  solver.find_coupling_pattern(n);
  solver.solve_system(n, warn);
  solved out{std::vector<double>(solver.forces, solver.forces + n), stats.solves,
             *post_warning(code_none)};
  post_warning(warning_clear);
  return out;
}

std::vector<std::vector<double>> identity(int32_t n) {
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int32_t i = 0; i < n; ++i) a[i][i] = 1.0;
  return a;
}

// A diagonally dominant matrix with non-positive coupling, as stacked
// contacts give: its linear program and its complementarity problem agree.
std::vector<std::vector<double>> chain(int32_t n) {
  std::vector<std::vector<double>> a = identity(n);
  for (int32_t i = 0; i < n; ++i) {
    a[i][i] = 3.0;
    if (i + 1 < n) a[i][i + 1] = a[i + 1][i] = -1.0;
  }
  return a;
}

void expect_complementary(const island& s, const std::vector<double>& x) {
  const size_t n = s.b.size();
  for (size_t i = 0; i < n; ++i) {
    double w = -s.b[i];
    for (size_t j = 0; j < n; ++j) w += s.a[i][j] * x[j];
    EXPECT_GE(x[i], -1e-9) << i;
    EXPECT_GE(w, -1e-9) << i;
    EXPECT_NEAR(x[i] * w, 0.0, 1e-9) << i;
  }
}

TEST(ForceSolver, EqualitySystemsAndTheirSingularCases) {
  const island plain{{{2, 1}, {1, 3}}, {3, 5}, 2, 0, 0, 0};
  solved s = solve(plain);
  EXPECT_NEAR(s.x[0], 0.8, 1e-12);
  EXPECT_NEAR(s.x[1], 1.4, 1e-12);
  EXPECT_EQ(s.solves, 1);
  EXPECT_EQ(s.warning.code, 0);

  current_warning_switches.redundant = 1;
  const island twice{{{1, 1}, {1, 1}}, {2, 2}, 2, 0, 0, 0};
  s = solve(twice);
  EXPECT_EQ(s.warning.code, code_redundant);
  EXPECT_NEAR(s.x[0] + s.x[1], 2.0, 1e-9);
  EXPECT_EQ(solve(twice, false).warning.code, 0);
  current_warning_switches.redundant = 0;

  const island contradictory{{{1, 1}, {1, 1}}, {2, 3}, 2, 0, 0, 0};
  EXPECT_EQ(solve(contradictory).warning.code, code_inconsistent);
}

TEST(ForceSolver, OneSidedForcesNeverPull) {
  const island pair{identity(2), {1, -1}, 0, 2, 0, 0};
  solved s = solve(pair);
  EXPECT_NEAR(s.x[0], 1.0, 1e-12);
  EXPECT_EQ(s.x[1], 0.0);

  for (double b : {-2.0, 2.0}) {  // the other sign: force <= 0
    const island other{identity(1), {b}, 0, 0, 1, 0};
    EXPECT_NEAR(solve(other).x[0], b < 0 ? b : 0.0, 1e-12) << b;
  }
}

TEST(ForceSolver, SearchAndProgramSolveContactProblems) {
  struct dispatch_case {
    int32_t equalities, one_sided;
    bool search;
  };
  // Seven one-sided variables: the program; five among 25: the program; five
  // among 24: the search (which solves linear systems, the program none).
  for (const dispatch_case c : {dispatch_case{0, 5, true}, dispatch_case{0, 7, false},
                                dispatch_case{20, 5, false}, dispatch_case{19, 5, true}}) {
    SCOPED_TRACE(c.equalities * 100 + c.one_sided);
    const int32_t n = c.equalities + c.one_sided;
    island s{chain(n), std::vector<double>(n), c.equalities, c.one_sided, 0, 0};
    for (int32_t i = 0; i < n; ++i) s.b[i] = (i % 3 == 1) ? -1.0 : 1.0 + 0.1 * i;
    const solved r = solve(s);
    EXPECT_EQ(r.solves > 0, c.search);
    for (int32_t i = 0; i < c.equalities; ++i) {
      double w = -s.b[i];
      for (int32_t j = 0; j < n; ++j) w += s.a[i][j] * r.x[j];
      EXPECT_NEAR(w, 0.0, 1e-9) << i;
    }
    if (c.equalities == 0) expect_complementary(s, r.x);
    for (int32_t i = c.equalities; i < n; ++i) EXPECT_GE(r.x[i], -1e-9) << i;
  }
}

TEST(ForceSolver, FrictionSticksWithinItsBoundAndSlidesAtIt) {
  // A normal force of 1 and friction coefficient 0.5: friction of 0.2 is
  // held; 5 is limited to 0.5 in either direction.
  struct friction_case {
    double wanted, force;
  };
  for (const friction_case c : {friction_case{0.2, 0.2}, friction_case{5, 0.5},
                                friction_case{-5, -0.5}}) {
    SCOPED_TRACE(c.wanted);
    const island s{identity(2), {1, c.wanted}, 0, 1, 0, 1, {1}, {0.5}};
    const solved r = solve(s);
    EXPECT_NEAR(r.x[0], 1.0, 1e-12);
    EXPECT_NEAR(r.x[1], c.force, 1e-12);
  }
  // A normal force that is dropped takes its friction with it.
  const island lifted{identity(2), {-1, 1}, 0, 1, 0, 1, {1}, {0.5}};
  const solved r = solve(lifted);
  EXPECT_EQ(r.x[0], 0.0);
  EXPECT_EQ(r.x[1], 0.0);
}

// A chain of twelve joints ends on a contact whose friction slides: its
// system takes the band form, the sliding row included, and meets the same
// rows as a small one: the joints' equations, the normal force's row, and
// friction at the coefficient times the normal force.
TEST(ForceSolver, ALongChainSlidesOnItsContactInBandForm) {
  const int32_t n = 14;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int32_t i = 0; i < 12; ++i) {
    a[i][i] = 2.0;
    if (i + 1 < 12) a[i][i + 1] = a[i + 1][i] = -0.5;
  }
  a[11][12] = a[12][11] = -0.3;
  a[12][12] = a[13][13] = 1.0;
  // Friction couples to the chain but not to its own normal force: only the
  // sliding row joins the two.
  a[11][13] = a[13][11] = 0.2;
  std::vector<double> b(n, 0.1);
  b[12] = 1.0;
  b[13] = 5.0;
  const island s{a, b, 12, 1, 0, 1, {13}, {0.3}};
  const solved r = solve(s);
  for (int32_t i = 0; i <= 12; ++i) {
    double row = 0.0;
    for (int32_t j = 0; j < n; ++j) row += a[i][j] * r.x[j];
    EXPECT_NEAR(row, b[i], 1e-12) << i;
  }
  EXPECT_GT(r.x[12], 0.0);
  EXPECT_NEAR(r.x[13], 0.3 * r.x[12], 1e-12);
}

// Seven stacked contacts, one of the other sign, with friction on two: the
// sweeps from zero forces solve the complementarity problem, and started
// from an earlier solve's forces, or from forces far from any solution, they
// end at the same forces.
TEST(ForceSolver, SweepsFromEarlierForcesReachTheSameSolution) {
  const int32_t n = 9;
  island s{chain(n), std::vector<double>(n), 0, 6, 1, 2, {7, 7, 8, 8, 8, -1}, {0.5, 0.4}};
  for (int32_t i = 0; i < 7; ++i) s.b[i] = i == 6 ? -1.0 : 1.0 + 0.1 * i;
  s.b[7] = 0.3;
  s.b[8] = -2.0;
  const solved cold = solve(s);
  std::vector<double> w(n);
  for (int32_t i = 0; i < n; ++i) {
    w[i] = -s.b[i];
    for (int32_t j = 0; j < n; ++j) w[i] += s.a[i][j] * cold.x[j];
  }
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_GE(cold.x[i], 0.0) << i;
    EXPECT_GE(w[i], -1e-6) << i;
    EXPECT_NEAR(cold.x[i] * w[i], 0.0, 1e-6) << i;
  }
  EXPECT_NEAR(w[6], 0.0, 1e-6) << "the other-sign contact holds";
  const double normal[2] = {cold.x[0] + cold.x[1], cold.x[2] + cold.x[3] + cold.x[4]};
  for (int32_t k = 0; k < 2; ++k) {
    const double phi = cold.x[7 + k], bound = s.coefficient[k] * normal[k];
    EXPECT_LE(std::fabs(phi), bound + 1e-9) << k;
    if (std::fabs(phi) < bound - 1e-9) {
      EXPECT_NEAR(w[7 + k], 0.0, 1e-6) << k << " sticks";
    }
  }
  const std::vector<double> far(n, 3.0);
  for (const std::vector<double>* start : {&cold.x, &far}) {
    const solved warm = solve(s, true, start);
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(warm.x[i], cold.x[i], 1e-6) << i;
  }
  EXPECT_LE(cold.x[6], 1e-12) << "the other-sign force keeps its sign";
}

// f contacts whose coupling a holds, each asking 1, and one friction variable
// past them (coefficient 0.5, asking 0.1) bound by the first contact.
island contacts_with_friction_at_the_first(std::vector<std::vector<double>>& a, int32_t f) {
  a[f][f] = 1.0;
  std::vector<double> b(f + 1, 1.0);
  b[f] = 0.1;
  std::vector<int32_t> partner(f, -1);
  partner[0] = f;
  return island{a, b, 0, f, 0, 1, partner, {0.5}};
}

// Eight contacts that all couple to each other, unevenly, the first with
// sliding friction: the sweeps' coupling lists fill more than a row of
// their storage each, every contact pushes and meets its row, and friction
// stays at its bound.
TEST(ForceSolver, SweepsOverContactsThatAllCoupleMeetTheirRows) {
  const int32_t f = 8, n = f + 1;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int32_t i = 0; i < f; ++i) {
    for (int32_t j = 0; j < f; ++j) a[i][j] = i == j ? 5.0 : 0.2 + 0.1 * ((i * j) % 5);
  }
  const island s = contacts_with_friction_at_the_first(a, f);
  const std::vector<double> far(n, 2.0);
  for (const std::vector<double>* start : {static_cast<const std::vector<double>*>(nullptr), &far}) {
    const solved r = solve(s, true, start);
    for (int32_t i = 0; i < f; ++i) {
      double row = 0.0;
      for (int32_t j = 0; j < n; ++j) row += a[i][j] * r.x[j];
      EXPECT_GT(r.x[i], 0.0) << i;
      // The sweeps settle to a millionth of the largest force.
      EXPECT_NEAR(row, s.b[i], 1e-5) << i;
    }
    EXPECT_NEAR(r.x[f], 0.5 * r.x[0], 1e-12) << "friction slides at its bound";
  }
}

// Eight contacts, the first with friction, and a second friction variable
// that couples to nothing, bound by the second contact: started from the
// solution without it and a force of its own, the sweeps take that force
// away and keep the others.
TEST(ForceSolver, AFrictionVariableThatCouplesToNothingTakesNoForce) {
  const int32_t f = 8, n = f + 2;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int32_t i = 0; i < f; ++i) {
    for (int32_t j = 0; j < f; ++j) a[i][j] = i == j ? 5.0 : 0.2 + 0.1 * ((i * j) % 5);
  }
  island s = contacts_with_friction_at_the_first(a, f);
  const solved alone = solve(s);
  s.b.push_back(0.4);
  s.g = 2;
  s.partner[1] = f + 1;
  s.coefficient.push_back(0.5);
  std::vector<double> start = alone.x;
  start.push_back(2.0);
  const solved r = solve(s, true, &start);
  EXPECT_EQ(r.x[f + 1], 0.0);
  for (int32_t i = 0; i <= f; ++i) EXPECT_NEAR(r.x[i], alone.x[i], 1e-6) << i;
}

// Stiff stacks of contacts with friction at their foot, solved from zero
// forces: twelve contacts take the sweeps a few rounds to meet their rows
// (0.001, as the rounds ask); sixty are far from settled after the rounds,
// so the linear program gives the sweeps its start and the rows are met
// closely. Either way the forces are the stack's own.
TEST(ForceSolver, StacksTheSweepsSettleSlowlyMeetTheirRows) {
  const struct {
    int32_t f;
    double row_tolerance, force_tolerance;
  } stacks[] = {{12, 1e-3, 0.05}, {60, 1e-6, 1e-4}};
  for (const auto& stack : stacks) {
    const int32_t f = stack.f, n = f + 1;
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    for (int32_t i = 0; i < f; ++i) {
      a[i][i] = 2.0;
      if (i + 1 < f) a[i][i + 1] = a[i + 1][i] = -1.0;
    }
    const island s = contacts_with_friction_at_the_first(a, f);
    const solved r = solve(s);
    for (int32_t i = 0; i < f; ++i) {
      double row = 0.0;
      for (int32_t j = 0; j < n; ++j) row += a[i][j] * r.x[j];
      EXPECT_NEAR(row, s.b[i], stack.row_tolerance) << f << " " << i;
      // The stack's forces, i (f + 1 - i) / 2 for contact i from 1.
      EXPECT_NEAR(r.x[i], (i + 1) * (f - i) / 2.0, stack.force_tolerance) << f << " " << i;
    }
    EXPECT_NEAR(r.x[f], 0.1, 1e-9) << f << " friction sticks well within its bound";
    EXPECT_EQ(r.warning.code, 0) << f;
  }
}

// A stack's forces three times over, as impulses of the step before that
// asked three times as much: scaled to the rows they are the stack's own
// forces, which a hundred sweeps from the unscaled start come nowhere near.
TEST(ForceSolver, AStartScaledToTheRowsReachesTheSolutionItIsAMultipleOf) {
  const int32_t f = 12, n = f + 1;
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int32_t i = 0; i < f; ++i) {
    a[i][i] = 2.0;
    if (i + 1 < f) a[i][i + 1] = a[i + 1][i] = -1.0;
  }
  const island s = contacts_with_friction_at_the_first(a, f);
  std::vector<double> start(n, 0.3);
  for (int32_t i = 0; i < f; ++i) start[i] = 3.0 * (i + 1) * (f - i) / 2.0;
  const solved r = solve(s, true, &start, true);
  for (int32_t i = 0; i < f; ++i) EXPECT_NEAR(r.x[i], (i + 1) * (f - i) / 2.0, 1e-9) << i;
  EXPECT_NEAR(r.x[f], 0.1, 1e-9);
}

}  // namespace
