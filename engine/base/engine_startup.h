// What init_engine builds: the registry of object pools and the factory, and
// the formula system. (The constant vectors are compile-time constants,
// math/constant_vectors.h.)
#pragma once

#include "base/engine_object.h"

namespace qleng {

engine_object* create_engine_registry();
engine_object* create_engine_formula_system();

}  // namespace qleng
