// The kinematics of a point fixed at a local position on a free body (its
// own rigid group, its reference at its centre of mass, moved by no
// formula): pose, lever arm from the centre, velocity and acceleration from
// the body's frame and state alone. A point and a solver pass over pinned
// bodies both take them from here, in registers.
#pragma once

#include "math/engine_vector.h"

namespace qleng {

struct fixed_point_motion {
  vec3 pose, offset, velocity;
};

// Pose, lever arm and velocity of the point at local on the body of frame f,
// centre pose centre and velocity v.
[[gnu::always_inline]] inline fixed_point_motion fixed_point_levels(const frame& f, const vec3& centre,
                                                                    const vec3& v, const vec3& local) {
  vec2 p;
  frame_apply(p, f, vec2{local.x, local.y});
  const vec3 pose{p.x, p.y, f.angle + local.angle};
  const vec3 offset{pose.x - centre.x, pose.y - centre.y, pose.angle - centre.angle};
  return {pose, offset, {v.x - v.angle * offset.y, v.y + v.angle * offset.x, v.angle}};
}

// The acceleration of a point at lever arm offset on a body turning at w
// with acceleration a.
[[gnu::always_inline]] inline vec3 fixed_point_acceleration(const vec3& offset, double w, const vec3& a) {
  const double w2 = w * w;
  return {a.x - w2 * offset.x - a.angle * offset.y, a.y - w2 * offset.y + a.angle * offset.x, a.angle};
}

}  // namespace qleng
