// The engine's constant vectors. They are compile-time constants, so they hold
// their values from library load on and nothing can change them.
#pragma once

#include <array>

#include "math/box_tests.h"
#include "math/engine_vector.h"

namespace qleng {

inline constexpr vec2 zero_vec2{0.0, 0.0};
inline constexpr vec3 zero_pose{0.0, 0.0, 0.0};

// Copied to clear a record of six doubles.
inline constexpr std::array<double, 6> zero_doubles6{};

// Each extreme lies on the wrong side of every point, so any point enlarges it.
inline constexpr box empty_box{-1e200, 1e200, -1e200, 1e200};

}  // namespace qleng
