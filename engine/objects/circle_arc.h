// A circle, or part of one, as a curve segment: its four control points hold
// the arc's bounding box (P0 = P1 one corner, P2 = P3 the other), which is all
// the intersection search reads. The search parameter t is the angle 2 pi t.
#pragma once

#include <cstdint>
#include <numbers>

#include "objects/curve_segment.h"

namespace qleng {

class circle_arc : public curve_segment {
public:
  // An arc of no particular place: four fresh points, the whole circle's
  // angles, level 0. Halving sets the rest.
  circle_arc();
  // The whole circle.
  circle_arc(const vec2& centre, double radius);

  // Halves stay exact arcs: the upper and lower half of a circle, then
  // quadrants, then arcs within a quadrant.
  segment_halves split_half() const override;
  // The chord from the circle point at 2 pi t_prev to the one at 2 pi t, on
  // fresh points; the arc itself stays whole.
  void split_at(double t, curve_segment& piece, double t_prev) override;
  std::unique_ptr<curve_segment> clone() const override;

  double start_angle = 0;
  double end_angle = 2 * std::numbers::pi;
  double centre_x = 0;
  double centre_y = 0;
  int32_t level = 0;  // 0 whole circle, 1 half circle, 2 and above within a quadrant
  double radius = 0;

private:
  void set_box(const vec2& corner, const vec2& opposite);
  vec2 point_at_angle(double angle) const;
};

// 1 when the centre of the smaller circle lies strictly inside the larger one.
int16_t circles_overlap(const vec2& centre1, double radius1, const vec2& centre2, double radius2);

}  // namespace qleng
