// The kinematics of a point fixed at a local position on a free body (its
// own rigid group, its reference at its centre of mass, moved by no
// formula): pose, lever arm from the centre, velocity and acceleration from
// the body's frame and state alone. A point and a solver pass over pinned
// bodies both take them from here, in registers.
#pragma once

#include "math/engine_vector.h"

namespace qleng {

// The difference of two poses (or of their rates), component by component.
inline vec3 pose_difference(const vec3& p, const vec3& q) { return {p.x - q.x, p.y - q.y, p.angle - q.angle}; }

// Pose, lever arm and velocity of the point at local on the body of frame f,
// centre pose centre and velocity v. The outputs are the caller's locals,
// each built from the ones before as they stand.
[[gnu::always_inline]] inline void fixed_point_levels(const frame& f, const vec3& centre, const vec3& v,
                                                      const vec3& local, vec3& pose, vec3& offset, vec3& velocity) {
  vec2 p;
  frame_apply(p, f, vec2{local.x, local.y});
  pose = {p.x, p.y, f.angle + local.angle};
  offset = {pose.x - centre.x, pose.y - centre.y, pose.angle - centre.angle};
  velocity = {v.x - v.angle * offset.y, v.y + v.angle * offset.x, v.angle};
}

// The acceleration of a point at lever arm offset on a body turning at w
// with acceleration a.
[[gnu::always_inline]] inline vec3 fixed_point_acceleration(const vec3& offset, double w, const vec3& a) {
  const double w2 = w * w;
  return {a.x - w2 * offset.x - a.angle * offset.y, a.y - w2 * offset.y + a.angle * offset.x, a.angle};
}

}  // namespace qleng
