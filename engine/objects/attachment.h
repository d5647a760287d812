// The frame in which a constraint measures the relative motion of its points.
#pragma once

#include <cstdint>

#include "formula/formula_value.h"
#include "math/engine_vector.h"

namespace qleng {

class body_base;

// References: -1 along the line between the points, 0 the ground's frame, a
// body id that body's frame; -6 and -7 a spline or gear point is involved.
enum attachment_reference : int32_t { reference_line = -1, reference_spline = -6, reference_gear = -7 };

// Cache modes of the frame's direction.
enum attachment_cache : int32_t { cache_undecided = -1, cache_recomputed = 0, cache_constant = 1 };

struct attachment {
  int32_t reference = reference_line;
  body_base* body = nullptr;
  formula_value angle_offset;
  vec2 direction{1, 0};
  int32_t cache_mode = cache_undecided;
};

// Cosine and sine of the angle offset plus the reference body's angle,
// exactly (1, 0) when that sum is 0. A frame on the ground with a constant
// offset is computed once and kept: that answer is inline, a copy of the
// kept direction.
vec2 attachment_rotation_now(attachment& a);
inline vec2 attachment_rotation(attachment& a) {
  return a.cache_mode == cache_constant ? a.direction : attachment_rotation_now(a);
}

}  // namespace qleng
