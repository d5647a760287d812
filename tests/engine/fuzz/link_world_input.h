// One input of the link_world fuzz target: the bytes read as a world
// description, every object linked and every formula compiled, then the
// bodies moved and the constraints asked for their equations and forces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/world_slots.h"
#include "base/engine_error.h"
#include "dynamics/world.h"
#include "formula/formula_system.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/world_model.h"
#include "qleng.h"

namespace link_world_fuzz {

inline void exercise(qleng::world_model& m) {
  using namespace qleng;
  for (int32_t i = 0; i < m.bodies.count(); ++i) {
    auto* b = m.bodies.at<body_base>(i);
    b->set_state(body_state{{0.5 * i, -0.25 * i, 0.1 * i}, {1, -1, 0.5}});
    b->bounding_box();
    b->add_force(force_applied, {1, 2, 3}, {0.1, 0.2}, 0);
    b->acceleration();
  }
  for (int32_t i = 0; i < m.constraints.count(); ++i) {
    auto* c = m.constraints.at<constraint>(i);
    c->total_separation();
    c->total_separation_rate();
    c->total_separation_acceleration();
    for (int32_t k = 0; k < c->point_count() && k < 4; ++k) {
      c->separation_acceleration(k);
      c->apply_results(k, 0);
      c->apply_results(k, 1);
    }
    c->force();
    c->prepare_drives();
  }
}

// Needs an initialised engine; the world is cleared afterwards.
inline void run_input(void* handle, const uint8_t* data, size_t size) {
  using namespace qleng;
  std::vector<char> text(data, data + size);
  if (read_world(handle, text.data(), static_cast<int32_t>(text.size())) == 0) {
    world_model& m = world_of_handle(handle)->the_model();
    set_current_model(&m);
    guarded(
        [&] {
          m.prepare_run();
          the_formula_system()->bind_model(m);
          exercise(m);
        },
        [] {});
    // the run state goes before the objects it lists
    if (m.prepared) m.unprepare_run();
    set_current_model(nullptr);
  }
  clear_world(handle);
}

}  // namespace link_world_fuzz
