// Polygon, circular and rectangle bodies: their records, vertices, pieces
// and boxes.
#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "math/convex_decomposition.h"
#include "math/point_in_polygon.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/body_outline.h"
#include "objects/data_table.h"
#include "objects/engine_registry.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

model_object* make_body() { return new body(); }
model_object* make_circle_body() { return new circle_body(); }
model_object* make_rect_body() { return new rect_body(); }
// The curved type code gets the same maker as the polygon code, so both become a body, and that
// body's type_code answers the polygon code.
object_maker_registration body_maker{object_type::polygon_body, &make_body, described_code};
object_maker_registration curved_body_maker{object_type::curved_body, &make_body, described_code};
object_maker_registration circle_body_maker{object_type::circle_body, &make_circle_body,
                                            described_code};
object_maker_registration rect_body_maker{object_type::rect_body, &make_rect_body, described_code};

// The block of a body's sub-record 1200, which must follow its own block.
int32_t read_body_block(body_base& b, token_reader& in) {
  // The body's own record must come next in the stream; if it does not, the reader records
  // code_missing_part and 0 is answered without reading the base block.
  if (!in.seek_record(object_type::body)) {
    in.record_error(code_missing_part);
    return 0;
  }
  // Qualified with body_base, so the base reader runs rather than the derived read that called
  // here.
  return b.body_base::read(in);
}

// Largest minus smallest cross product of the unit direction with the points.
template <class Vertex>
double extent_across(const vec2& direction, int32_t n, Vertex&& vertex) {
  // Works on a normalised copy, so a zero direction measures as (1, 0). With direction (0, 2), u
  // is (0, 1) and each cross product is -x, so points with x of -1 and 3 give 1 and -3, an extent
  // of 4.
  vec2 u = direction;
  vec2_normalize(u);
  double hi = -1e200, lo = 1e200;
  for (int32_t i = 0; i < n; ++i) {
    double c = vec2_cross(u, vertex(i));
    hi = max_double(hi, c);
    lo = min_double(lo, c);
  }
  // With no points, hi and lo keep their sentinels, so 0 is answered instead.
  return n > 0 ? std::fabs(hi - lo) : 0;
}

// Receives the convex pieces of a polygon body's decomposition.
struct piece_collector {
  body* owner;
  bool failed = false;
};

// Called by convex_decomposition once for each convex piece, with its vertex entries. It answers 0
// on success, and 1 after a failure, which make_pieces then raises as code_pass_on.
int32_t collect_piece(void* context, int32_t count, const int16_t* entries) {
  auto* c = static_cast<piece_collector*>(context);
  model_object* piece = nullptr;
  try {
    piece = new_engine_object(object_type::piece_shape);
    static_cast<piece_shape*>(piece)->set_owner(c->owner, count, entries);
    c->owner->pieces.append(piece);
    return 0;
  } catch (const engine_failure&) {
    // The piece is null if its creation threw; otherwise it is released here, because the body's
    // list does not hold it.
    if (piece) release_engine_object(piece);
    c->failed = true;
    return 1;
  }
}

}  // namespace

// Polygon body.

body::body() = default;
body::~body() {
  // without a registry at this point: the pieces go with the body
  while (pieces.count() > 0) static_cast<model_object*>(pieces.pop())->destroy(true);
  // The pieces are already gone, so release_geometry only frees the vertex blocks and the outline.
  release_geometry();
}

int32_t body::type_code() const { return object_type::polygon_body; }

// The field order must match the stream: the curved flag, an integer that is read and dropped, the
// vertex table id, two skipped tokens, then the body record.
int32_t body::read(token_reader& in) {
  in.read_field_head();
  curved = static_cast<int16_t>(in.read_integer());
  in.read_integer();
  in.read_field_head();
  vertex_table_id = in.read_integer();
  in.skip_token();
  in.skip_token();
  return read_body_block(*this, in);
}

void body::link() {
  // Releasing first keeps a relink from stacking new vertex blocks on old ones.
  release_geometry();
  auto* table = static_cast<data_table*>(
      current_model()->find_object(object_type::data_table, vertex_table_id));
  if (!table) raise_error(code_object_missing, id);
  int32_t columns = table->columns, rows = table->rows;
  // A table with fewer than two columns or no rows leaves zero vertices, so make_pieces and
  // make_outline then do nothing. Only the first two columns are used, as x and y. With 3 columns,
  // row i reads copied[3i] and copied[3i + 1].
  if (columns >= 2 && rows > 0) {
    auto* copied = static_cast<double*>(alloc_elements(rows, columns * sizeof(double), columns * 8));
    int32_t n = table->distinct_rows(copied);
    local_vertices = static_cast<vec2*>(alloc_elements(n, sizeof(vec2), 16));
    world_vertices = static_cast<vec2*>(alloc_elements(n, sizeof(vec2), 16));
    for (int32_t i = 0; i < n; ++i) local_vertices[i] = {copied[i * columns], copied[i * columns + 1]};
    free_block(copied);
    vertices = n;
  }
  make_pieces();
  make_outline(local_vertices, vertices);
  body_base::link();
}

void body::make_pieces() {
  // Fewer than three vertices make no polygon, so the body gets no pieces.
  if (vertices < 3) return;
  piece_collector collector{this};
  int32_t result = convex_decomposition(local_vertices, vertices, reversed, &collector, &collect_piece);
  if (collector.failed) raise_error(code_pass_on);
  // A decomposition that reports a non-simple polygon only warns; whatever pieces were collected
  // are kept.
  if (result != 0) post_warning(code_not_simple);
}

void body::make_outline(vec2* vertices, int32_t n) {
  if (n < 3) return;
  world_model* model = current_model();
  // The outline is curved according to the type code and the curved flag, and separately by the
  // model's curved_outline setting.
  outline = build_body_outline(vertices, n, has_curved_outline(type_code(), curved) != 0,
                               model->curved_outline != 0, model->settings);
}

void body::unlink() {
  release_geometry();
  body_base::unlink();
}

void body::release_geometry() {
  free_block(world_vertices);
  free_block(local_vertices);
  world_vertices = local_vertices = nullptr;
  vertices = 0;
  while (pieces.count() > 0) release_engine_object(static_cast<model_object*>(pieces.pop()));
  outline.reset();
  // Invalidating the stamp makes the next refresh place the world vertices again.
  vertex_stamp_.invalidate();
}

void body::reset(int32_t code) {
  release_geometry();
  reversed = 0;
  curved = 0;
  vertex_table_id = 0;
  body_base::reset(code);
}

void body::drop_sub_objects() {
  release_geometry();
  body_base::drop_sub_objects();
}

void body::compute_box(double out[4]) {
  // The world vertices are refreshed first, so the box follows the body's current position.
  refresh_world_vertices();
  const vec2* placed = world_block();
  box_clear(out);
  for (int32_t i = 0, n = polygon_vertex_count(); i < n; ++i) box_extend(out, placed[i]);
}

// A curved body counts as one piece, whatever the decomposition produced.
int32_t body::piece_count() { return curved ? 1 : pieces.count(); }

shape_holder* body::piece(int32_t i) {
  if (i < 0 || i >= pieces.count()) return nullptr;
  return pieces.at<shape_holder>(i);
}

int32_t body::vertex_count() { return vertices; }

vec3 body::local_vertex(int32_t i) {
  if (i < 0 || i >= polygon_vertex_count()) return {0, 0, 0};
  vec2 v = local_vertex_xy(i);
  return {v.x, v.y, 0};
}

double body::compute_radius() {
  double r = 0;
  for (int32_t i = 0; i < polygon_vertex_count(); ++i) r = max_double(r, vec2_length(local_vertex_xy(i)));
  // This is the farthest vertex from the local origin. A vertex at (3, 4) gives 5, and 6 when the
  // body is curved.
  return curved ? r * 1.2 : r;
}

double body::extent(const vec2& direction) {
  return extent_across(direction, polygon_vertex_count(), [this](int32_t i) { return world_vertex(i); });
}

int32_t body::polygon_vertex_count() { return vertices; }
vec2 body::local_vertex_xy(int32_t i) { return local_vertices[i]; }
vec2 body::world_vertex_at(int32_t i) { return world_vertices[i]; }
vec2* body::world_block() { return world_vertices; }

void body::place_world_vertices() {
  // Stamped before placing, so a refresh at the same position stamp skips the work.
  vertex_stamp_.mark(position_stamp);
  const ::qleng::frame& f = reference_frame();
  vec2* out = world_block();
  for (int32_t i = 0; i < polygon_vertex_count(); ++i) frame_apply(out[i], f, local_vertex_xy(i));
  // The curved outline follows the frame only while the model uses curved outlines.
  if (outline && current_model()->curved_outline) {
    outline->place_vertices(f);
    outline->place_segments(f);
    outline->set_frame(f);
  }
}

bool body::contains(const vec2& p) {
  refresh_world_vertices();
  return point_in_polygon(p, polygon_vertex_count(), [this](int32_t i) { return world_vertex_at(i); }) != 0;
}

// Circular body.

circle_body::circle_body() = default;
circle_body::~circle_body() = default;

int32_t circle_body::type_code() const { return object_type::circle_body; }

// The first value of the pair is the diameter. The second is stored in unused_second.
int32_t circle_body::read(token_reader& in) {
  in.read_field_head();
  double pair[2];
  in.read_point(pair);
  diameter = pair[0];
  unused_second = pair[1];
  in.skip_token();
  in.skip_token();
  return read_body_block(*this, in);
}

void circle_body::link() {
  // A circle's shape takes no vertex entries.
  shape.set_owner(this, 0, nullptr);
  body_base::link();
}

void circle_body::reset(int32_t code) {
  shape.reset(object_type::circle_shape);
  diameter = unused_second = 0;
  body_base::reset(code);
}

// A circle has no vertex list, so the base class's box is used.
void circle_body::compute_box(double out[4]) { body_base::compute_box(out); }
int32_t circle_body::piece_count() { return 1; }
shape_holder* circle_body::piece(int32_t) { return &shape; }
double circle_body::compute_radius() { return diameter / 2; }
double circle_body::extent(const vec2&) { return 2 * radius; }

// Rectangle body.

rect_body::rect_body() = default;
rect_body::~rect_body() = default;

int32_t rect_body::type_code() const { return object_type::rect_body; }

// Corners are half the read size each way, in counterclockwise order when y points up. A 4 by 2
// size gives (2, 1), (-2, 1), (-2, -1) and (2, -1).
int32_t rect_body::read(token_reader& in) {
  in.read_field_head();
  double size[2];
  in.read_point(size);
  in.skip_token();
  in.skip_token();
  half_w = size[0] / 2;
  half_h = size[1] / 2;
  local_corners[0] = {half_w, half_h};
  local_corners[1] = {-half_w, half_h};
  local_corners[2] = {-half_w, -half_h};
  local_corners[3] = {half_w, -half_h};
  return read_body_block(*this, in);
}

void rect_body::link() {
  // Any polygon geometry is cleared. body::link is not called, so no vertex table is looked up;
  // the outline comes from the four corners instead.
  release_geometry();
  shape.set_owner(this, 0, nullptr);
  make_outline(local_corners, 4);
  body_base::link();
}

void rect_body::reset(int32_t code) {
  shape.reset(object_type::rect_shape);
  half_w = half_h = 0;
  for (int i = 0; i < 4; ++i) local_corners[i] = world_corners[i] = vec2{0, 0};
  // body::reset releases the polygon geometry and clears the reversed, curved and table fields
  // before the base reset.
  body::reset(code);
}

void rect_body::compute_box(double out[4]) { body::compute_box(out); }
int32_t rect_body::piece_count() { return 1; }
shape_holder* rect_body::piece(int32_t) { return &shape; }
int32_t rect_body::vertex_count() { return 4; }
vec3 rect_body::local_vertex(int32_t i) { return body::local_vertex(i); }

// This is the farthest corner from the centre. A 4 by 2 rectangle gives √5.
double rect_body::compute_radius() {
  double r = 0;
  for (const vec2& c : local_corners) r = max_double(r, vec2_length(c));
  return r;
}

double rect_body::extent(const vec2& direction) { return body::extent(direction); }
double rect_body::half_width() { return half_w; }
double rect_body::half_height() { return half_h; }
// Always four, even though release_geometry left body's vertex count at zero.
int32_t rect_body::polygon_vertex_count() { return 4; }
vec2 rect_body::local_vertex_xy(int32_t i) { return local_corners[i]; }
vec2 rect_body::world_vertex_at(int32_t i) { return world_corners[i]; }
vec2* rect_body::world_block() { return world_corners; }

}  // namespace qleng
