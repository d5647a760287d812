// Intersections of two bodies' outlines and the contact entries made from
// them. Walking the outlines, intersections come in pairs that bound one
// overlap region each; a record holds one intersection until its partner is
// found, and a contact maker turns a pair into one contact entry whose data
// describe the region by circles fitted to the two outlines there.
#pragma once

#include <cstdint>

#include "math/engine_vector.h"

namespace qleng {

class body_base;
class curve_segment;
class object_list;
struct body_outline;

// What an outline comparison uses of one body: a circle body's centre (its
// current pose) and radius, any other body's outline, placed where the body
// is now, and its curved flag.
struct outline_body {
  explicit outline_body(body_base* b);

  body_base* body;
  body_outline* outline = nullptr;  // null for a circle body
  bool circle = false;
  bool curved = false;
  vec2 centre{};
  double radius = 0;
};

class outline_crossing {
 public:
  virtual ~outline_crossing() = default;

  // Empty: not set, both indices -1, both parameters 0.
  void reset();
  // Fills an empty record with one intersection of body 1's segment s1 (index
  // index1, at parameter t1) and body 2's segment s2, and the crossing sense
  // there; answers 1, or 0 without a change when the record was already set.
  int16_t set(const vec2& at, int32_t index1, int32_t index2, double t1, double t2,
              body_base* b1, body_base* b2, const curve_segment& s1, const curve_segment& s2);
  // Copies other into this record when it is empty; answers 1, else 0.
  int16_t take(const outline_crossing& other);

  vec2 point{};
  int32_t spare = 0;  // travels with the point, not read
  int32_t index1 = -1;
  int32_t index2 = -1;
  int16_t is_set = 0;
  double parameter1 = 0;
  double parameter2 = 0;
  int16_t sense = 0;
  body_base* body1 = nullptr;
  body_base* body2 = nullptr;
};

// The contact makers. Each makes one entry from the overlap bounded by the
// intersections r1 and r2, appends it and empties both records.
// Two curved outlines, or a curved outline and a circle: kind -12 or -10.
void outline_contact(outline_crossing& r1, outline_crossing& r2, object_list& contacts);
// A curved outline against a straight-edged one: kind -11, -13 or -14.
void outline_polygon_contact(outline_crossing& r1, outline_crossing& r2, object_list& contacts);

}  // namespace qleng
