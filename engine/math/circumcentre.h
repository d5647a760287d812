// The circle through three points.
#pragma once

#include "math/engine_vector.h"

namespace qleng {

// Writes the centre of the circle through a, b and e and answers its radius
// (the distance from a). When the points are collinear or nearly so, the
// circle is a straight line: the radius is 1e200 and the centre lies that far
// from a, perpendicular to a to b on the side away from e (on the left of a to b
// when e lies exactly on the line).
double circumcentre(const vec2& a, const vec2& b, const vec2& e, vec2& centre);

}  // namespace qleng
