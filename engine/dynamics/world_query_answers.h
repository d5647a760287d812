// The answers of a running world to the formula language's world queries:
// counters, step sizes, energies, the centre of mass of the free bodies,
// constraint forces and the contact and collision forces between objects.
#pragma once

#include "formula/formula_world.h"

namespace qleng {

class world;

// Fills out (three values, the unused ones 0). Object numbers that name
// nothing, and contact indices past what exists, give zeros.
void answer_world_query(world& w, world_query_id query, const world_query_args& args,
                        double out[3]);

}  // namespace qleng
