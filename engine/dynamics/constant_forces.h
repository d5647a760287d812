// The forces with values that stay the same for the whole run (a weight: a
// constant value along the ground's axes, at a free body's centre of mass,
// against the ground), summed per body once while the described constraints'
// setups stand (contacts have no value drives), so that an evaluation adds
// one sum to each such body instead of walking those constraints. Every
// other constraint with value drives is left to apply its results itself.
#pragma once

#include <cstdint>
#include <vector>

#include "base/object_list.h"
#include "math/engine_vector.h"
#include "objects/constraint.h"

namespace qleng {

class body_base;

class constant_forces {
 public:
  // Adds the summed constant forces to their bodies, then has every other
  // constraint of valued (those with value drives) apply its results; the
  // sums are taken anew when a described constraint was set up since the
  // last taking.
  void apply(object_list& valued);
  // Whether apply would add the sums alone: they stand for the described
  // constraints' setups, and every constraint of valued is a constant force.
  bool sums_alone() const {
    return taken_ && taken_setups_ == constraint::described_setups && others_.empty();
  }
  // Calls on(body, sum) for each body's summed constant forces, in the
  // order apply adds them.
  template <class On>
  void for_each_sum(On on) const {
    for (const body_sum& s : sums_) on(*s.body, s.sum);
  }
  // Forgets what was taken (the run state goes).
  void release();

 private:
  struct body_sum {
    body_base* body;
    vec3 sum;
  };
  // Splits valued into the constant forces, summed per body with each
  // constraint's force kept as it would apply it, and the others.
  void take(object_list& valued);
  // Whether the constraint's force on its one body keeps its value, its
  // direction and its point at the centre of mass; its local components
  // (as the drives write them) in local.
  static bool is_constant(constraint& c, vec3& local);

  bool taken_ = false;
  uint64_t taken_setups_ = 0;
  std::vector<body_sum> sums_;
  std::vector<constraint*> others_;
  // Where each body's sum is in sums_ (by the body's list index; -1 for
  // none), kept so that taking anew allocates nothing.
  std::vector<int32_t> sum_of_body_;
};

}  // namespace qleng
