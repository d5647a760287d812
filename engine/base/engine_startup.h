// What init_engine builds: the registry of object pools and the factory, the
// formula system, and the engine's constant matrices and vectors.
#pragma once

#include "base/engine_object.h"

namespace qleng {

engine_object* create_engine_registry();
engine_object* create_engine_formula_system();
void set_engine_constants();

}  // namespace qleng
