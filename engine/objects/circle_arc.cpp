/*
 * Represents a circle or an arc as a curve segment whose four control points store a bounding box
 * rather than Bezier points. split_half halves the angle range and computes each half's box by
 * level: the full circle splits into upper and lower halves, a half into quadrants, and anything
 * deeper takes its box from its end points. split_at gives a chord piece between two turn
 * fractions, clone copies the arc fields along with the base points, and circles_overlap tests
 * whether one centre lies inside the larger circle.
 */
#include "objects/circle_arc.h"

#include <algorithm>
#include <cmath>

namespace qleng {

circle_arc::circle_arc() {
  kind = segment_arc;
  new_points();
}

// Delegates to the default constructor for the kind and fresh points; the box is the square of
// side 2r round the centre.
circle_arc::circle_arc(const vec2& centre, double r) : circle_arc() {
  centre_x = centre.x;
  centre_y = centre.y;
  radius = r;
  set_box({centre.x - r, centre.y - r}, {centre.x + r, centre.y + r});
}

void circle_arc::set_box(const vec2& corner, const vec2& opposite) {
  p[0]->x = p[1]->x = corner.x;
  p[0]->y = p[1]->y = corner.y;
  p[2]->x = p[3]->x = opposite.x;
  p[2]->y = p[3]->y = opposite.y;
}

vec2 circle_arc::point_at_angle(double angle) const {
  return {std::cos(angle) * radius + centre_x, std::sin(angle) * radius + centre_y};
}

segment_halves circle_arc::split_half() const {
  auto first = std::make_unique<circle_arc>();
  auto second = std::make_unique<circle_arc>();
  // Example: start pi, end 2 pi gives mid_angle 1.5 pi.
  double mid_angle = (end_angle - start_angle) / 2 + start_angle;
  for (circle_arc* half : {first.get(), second.get()}) {
    half->centre_x = centre_x;
    half->centre_y = centre_y;
    half->radius = radius;
    half->level = level + 1;
  }
  first->start_angle = start_angle;
  first->end_angle = mid_angle;
  second->start_angle = mid_angle;
  second->end_angle = end_angle;
  double r = radius;
  vec2 lo = point(0);
  vec2 hi = point(3);
  double mid_x = (lo.x + hi.x) / 2;
  // A whole circle splits into 0 to pi, whose box is above the centre's y, and pi to 2 pi, below
  // it.
  if (level == 0) {
    first->set_box({centre_x - r, centre_y}, {centre_x + r, centre_y + r});
    second->set_box({centre_x - r, centre_y - r}, {centre_x + r, centre_y});
  } else if (level == 1) {
    // An end angle within 0.001 of pi marks the upper half, whose first quadrant (0 to pi/2) lies
    // right of the centre x, hence the swapped boxes in the else branch.
    if (std::fabs(end_angle - std::numbers::pi) >= 0.001) {
      // The lower half: from the left end round to the right end.
      first->set_box(lo, {mid_x, hi.y});
      second->set_box({mid_x, lo.y}, hi);
    } else {
      first->set_box({mid_x, lo.y}, hi);
      second->set_box(lo, {mid_x, hi.y});
    }
  } else {
    // Within a quadrant the arc is monotone in x and y, so its end points
    // span its box.
    first->set_box(point_at_angle(start_angle), point_at_angle(mid_angle));
    second->set_box(point_at_angle(mid_angle), point_at_angle(end_angle));
  }
  return {std::move(first), std::move(second)};
}

// t_prev and t are fractions of a turn: t = 0.25 gives angle pi/2. P0 to P2 sit at the start, P3
// at the end.
void circle_arc::split_at(double t, curve_segment& piece, double t_prev) {
  constexpr double turn = 2 * std::numbers::pi;
  vec2 from = point_at_angle(turn * t_prev);
  vec2 to = point_at_angle(turn * t);
  piece.new_points();
  for (int i = 0; i < 3; ++i) {
    piece.p[i]->x = from.x;
    piece.p[i]->y = from.y;
  }
  piece.p[3]->x = to.x;
  piece.p[3]->y = to.y;
}

std::unique_ptr<curve_segment> circle_arc::clone() const {
  auto copy = std::make_unique<circle_arc>();
  copy->copy_from(*this);
  copy->start_angle = start_angle;
  copy->end_angle = end_angle;
  copy->centre_x = centre_x;
  copy->centre_y = centre_y;
  copy->level = level;
  copy->radius = radius;
  return copy;
}

// Not a circle-intersection test: centres 3 apart with radii 1 and 5 give 5 > 3, so 1; touching or
// disjoint circles of radii 1 and 1 at distance 2 give 0.
int16_t circles_overlap(const vec2& centre1, double radius1, const vec2& centre2,
                        double radius2) {
  double d = vec2_length({centre2.x - centre1.x, centre2.y - centre1.y});
  return std::max(radius1, radius2) > d ? 1 : 0;
}

}  // namespace qleng
