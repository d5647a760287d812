// The collision shapes of bodies: convex pieces of polygon bodies, the
// rectangle of a rectangle body and the circle of a circular body.
#pragma once

#include <cstdint>

#include "base/stamp_cache.h"
#include "math/engine_vector.h"
#include "objects/model_object.h"

namespace qleng {

class body_base;

// Boxes are four doubles: largest x, smallest x, largest y, smallest y.
enum box_side : int32_t { box_max_x, box_min_x, box_max_y, box_min_y };
// The empty box, which any point enlarges.
void box_clear(double b[4]);
void box_extend(double b[4], const vec2& p);

class shape_holder : public model_object {
 public:
  void reset(int32_t code) override;

  // Slots 15 to 25.
  virtual void compute_box(double out[4]);
  virtual const double* bounding_box();
  virtual void set_owner(body_base* body, int32_t n, const int16_t* indices);
  virtual bool contains(const vec2& p);
  virtual int32_t nearest_edge(const vec2& p);
  virtual int32_t vertex_count();
  virtual int32_t vertex_index(int32_t i);
  virtual bool inner_edge(int32_t i);
  virtual vec2 vertex(int32_t i);
  const vec3& owner_pose();
  double owner_radius();

  // Edge i joins vertex i and vertex i + 1, the last closing to vertex 0.
  void edge(int32_t i, vec2& a, vec2& b);

  body_base* owner = nullptr;
  double cached_box[4]{};
  stamp_cache box_stamp;

 protected:
  // The polygon shapes' box, containment and nearest edge over their vertices.
  void box_of_vertices(double out[4]);
  bool polygon_contains(const vec2& p);
  int32_t polygon_nearest_edge(const vec2& p);
};

class piece_shape : public shape_holder {
 public:
  ~piece_shape() override;

  int32_t type_code() const override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;
  void compute_box(double out[4]) override;
  void set_owner(body_base* body, int32_t n, const int16_t* indices) override;
  bool contains(const vec2& p) override;
  int32_t nearest_edge(const vec2& p) override;
  int32_t vertex_count() override;
  int32_t vertex_index(int32_t i) override;
  bool inner_edge(int32_t i) override;
  vec2 vertex(int32_t i) override;

  // The piece's centroid, moving with the piece.
  vec2 centroid();

  int16_t count = 0;
  int16_t* indices = nullptr;
  double centroid_s = 0, centroid_t = 0;
  bool centroid_set = false;

 private:
  void free_indices();
};

class rect_shape : public shape_holder {
 public:
  int32_t type_code() const override;
  void compute_box(double out[4]) override;
  // The box of the body's own four corners, which the body keeps.
  const double* bounding_box() override;
  void set_owner(body_base* body, int32_t n, const int16_t* indices) override;
  bool contains(const vec2& p) override;
  int32_t nearest_edge(const vec2& p) override;
  int32_t vertex_count() override;
  int32_t vertex_index(int32_t i) override;
  vec2 vertex(int32_t i) override;
};

class circle_shape : public shape_holder {
 public:
  int32_t type_code() const override;
  void compute_box(double out[4]) override;
  const double* bounding_box() override;
  void set_owner(body_base* body, int32_t n, const int16_t* indices) override;
  bool contains(const vec2& p) override;
};

}  // namespace qleng
