// A point pair: two attachment points (and sometimes a third) whose relative
// motion a constraint or contact prescribes. It answers separations,
// directions, equation residuals at three levels, lever arms and the contact
// point, and hands a solved force back to the two bodies. Everything is
// computed once per body state (the engine's state epoch; the acceleration
// levels once per force epoch) while the pair's points are steady.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_warning.h"
#include "base/stamp_cache.h"
#include "math/engine_vector.h"
#include "objects/attachment.h"
#include "objects/model_object.h"
#include "objects/pair_residual.h"
#include "objects/point.h"

namespace qleng {

class body_base;

class point_pair : public model_object {
 public:
  point_pair();
  ~point_pair() override;

  int32_t type_code() const override;
  int32_t family_code() const override;
  void reset(int32_t code) override;

  void attach_points(point* a, point* b, attachment* link);
  void attach(body_base* a, body_base* b, attachment* link);
  void attach_with(point* a, point* b, point* third, int32_t mode);
  void attach_with_value(point* a, point* b, point* third, double value, int32_t mode);

  const vec3& separation();
  // The direction (and what the mode derives with it), kept for the state
  // epoch; a curve's follows the tracked point, searched on every request.
  const vec2& state() {
    return mode != pair_spline && direction_cache.current(epochs.state) ? u : refresh_state();
  }
  vec2 direction(int32_t which) {
    state();
    return which == 0 ? u : vec2{-u.x, -u.y};
  }
  double distance();
  const vec3& curve_point();
  double curvature();
  // The residual of one level, current. Inline: measuring a step's errors
  // asks every contact's.
  const vec3& residual() { return residual_of(0); }
  const vec3& residual_rate() { return residual_of(1); }
  const vec3& residual_acceleration() { return residual_of(2); }
  // The residuals of levels 0 to top together, each current: what a
  // constraint's right-hand sides read at once.
  const vec3* residuals(int32_t top) {
    if (!idle() && !levels_kept(top)) refresh_residuals(top);
    return res;
  }
  // The local components in world terms (turned by the direction). Inline,
  // with values kept in registers: every solved force goes through it.
  vec3 transform_terms(const vec3& local) {
    state();
    return turned_by(u, local);
  }
  static vec3 turned_by(const vec2& u, const vec3& local) {
    if (u.x == 1) return local;
    return {u.x * local.x - u.y * local.y, u.y * local.x + u.x * local.y, local.angle};
  }
  vec2 contact_point();
  const vec3& lever_arm(int32_t which);
  // Each side's direction (x, y) and the lever arm's cross product with it,
  // for the first component or the second (the direction a quarter turn
  // on): six doubles, kept with the direction. Inline where they are kept
  // (a contact's pose placed them): an assembly takes them for every slot.
  void coupling_terms(bool second, double* out) {
    if (mode == pair_spline || !kept(terms_cache, 0)) place_current_terms();
    std::memcpy(out, terms[second ? 1 : 0], sizeof terms[0]);
  }
  // Hands the force of local components (x, y, angle), as the drives wrote
  // them, to the two bodies.
  void apply(int32_t mode, const double local[3]);
  // Whether a force of local components moves anything (warning of one
  // beyond any kinematics).
  static bool force_to_apply(const double local[3]) {
    const double x = local[0], y = local[1], angle = local[2];
    if (std::fabs(x) > 1e200 || std::fabs(y) > 1e200 || std::fabs(angle) > 1e200) post_warning(code_pair_kinematics);
    // Some component is not 0 (a NaN is not): some bit past the signs is set.
    const uint64_t bits = std::bit_cast<uint64_t>(x) | std::bit_cast<uint64_t>(y) | std::bit_cast<uint64_t>(angle);
    return (bits << 1) != 0;
  }
  // Whether the lever arms are those of this state (the solver's assembly
  // took them), so that a force takes them as they stand.
  bool levers_current() const { return !idle() && kept(lever_cache, 0); }

  body_base* body_a() const { return a ? a->body : nullptr; }
  body_base* body_b() const { return b ? b->body : nullptr; }

  // What every evaluation reads first and together: the points, the mode,
  // the caches' epochs and the values they keep.
  point* a = nullptr;
  point* b = nullptr;
  point* third = nullptr;
  int32_t mode = 0;
  attachment* link = nullptr;
  epoch_cache direction_cache, lever_cache, terms_cache, sep_cache, res_cache[3];
  vec2 u{1, 0};
  double length = 0;
  vec3 sep{};
  vec3 res[3]{};
  vec3 lever[2]{};
  vec2 contact_at{};  // a contact's point, kept with the lever arms
  double terms[2][6]{};
  vec3 track{};
  double kappa = 0;
  double value = 0;

 private:
  void invalidate();
  // The epoch a value of one level (0 pose, 1 velocity, 2 acceleration)
  // follows.
  static uint64_t epoch_of(int32_t level) { return level == 2 ? epochs.force : epochs.state; }
  // False while a point recomputes on every request: then nothing is kept.
  // Found once per state epoch: a point's steadiness changes only when it
  // is linked, which starts a new epoch, or placed on another body, after
  // which the pair is attached again (which finds it anew).
  bool steady() const {
    if (steady_epoch_ != epochs.state) {
      steady_ = !a->refreshes() && !b->refreshes() && !(third && third->refreshes());
      steady_epoch_ = epochs.state;
    }
    return steady_;
  }
  mutable uint64_t steady_epoch_ = 0;
  mutable bool steady_ = false;
  // A value just computed is kept for its level's epoch while the points
  // are steady; kept answers whether the cached one is current.
  void keep(epoch_cache& cache, int32_t level) const { keep(cache, level, steady()); }
  // The same with the steadiness found already (for several values at once).
  static void keep(epoch_cache& cache, int32_t level, bool steady_points) {
    if (steady_points)
      cache.mark(epoch_of(level));
    else
      cache.invalidate();
  }
  static bool kept(const epoch_cache& cache, int32_t level) { return cache.current(epoch_of(level)); }
  const vec2& refresh_state();
  // The edge modes' direction, from the edge's two ends.
  vec2 edge_direction();
  pair_motion motion(int32_t level);
  // The level-0 residual of mode -6 follows the tracked curve point, which
  // is searched again on every request.
  bool residual_kept(int32_t level) const {
    return (level > 0 || mode != pair_spline) && kept(res_cache[level], level);
  }
  const vec3& residual_of(int32_t level) {
    if (!idle() && !residual_kept(level)) refresh_residuals(level);
    return res[level];
  }
  // Whether the residuals of levels 0 to top are all kept. Every refresh
  // keeps the levels from 0 to its top at once (or none), and every new state
  // advances the force epoch too: a top level kept holds those below it
  // kept. Mode -6 keeps no level 0.
  bool levels_kept(int32_t top) const { return mode != pair_spline && kept(res_cache[top], top); }
  // The residuals of levels 0 to top from one gathering of the pair's motion
  // at level top (which holds everything the lower levels read).
  void refresh_residuals(int32_t top);
  // refresh_residuals of a pin (a pair of the frame mode): at a constant
  // direction between two points fixed on free bodies, whose levels come
  // straight from the bodies' frames and states; false, with the residuals
  // left to the general path, for any other pair.
  bool refresh_pin_residuals(int32_t top);
  // refresh_residuals of a contact of steady points (contact_mode: a point
  // or a disc against an edge, a disc against a disc), straight from the
  // points' levels without the general pair motion and its mode dispatch,
  // the values of the pose placed with them once per state; false, with the
  // residuals left to the general path, otherwise. Inline in
  // refresh_residuals, which every contact's request of a new state reaches.
  template <int32_t contact_mode>
  bool refresh_contact_residuals(int32_t top);
  // The contact's values of the pose: direction, separation, lever arms and
  // coupling terms, from the points' current levels. It and the two below
  // are inline in the pair's file: a contact places its pose at every state.
  template <int32_t contact_mode>
  void place_contact_pose();
  // A contact's lever arms from its point at, kept with that point.
  void place_levers_at(const vec2& at);
  // The coupling terms of both components from the direction dir and the
  // lever arms as they stand.
  void place_terms(const vec2& dir);
  // The terms of this state, from its direction and lever arms, kept.
  void place_current_terms();
  void mode_from_link();
  // Modes -8 and -9 compute nothing and keep their last values. Inline:
  // every request of a kept value asks it.
  bool idle() const { return mode == pair_idle_8 || mode == pair_idle_9; }
};

}  // namespace qleng
