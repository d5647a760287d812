// A world: the model read from one world description and its run state, and
// the driver that turns the model into frames, one per run_world call.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/engine_object.h"
#include "base/handle_list.h"
#include "base/object_list.h"
#include "collision/collision_state.h"
#include "collision/contact_manager.h"
#include "dynamics/constant_forces.h"
#include "dynamics/force_solver.h"
#include "dynamics/history_buffer.h"
#include "dynamics/run_statistics.h"
#include "dynamics/state_storage.h"
#include "dynamics/stepper.h"
#include "math/engine_vector.h"
#include "objects/world_model.h"

namespace qleng {

// Modes of a solve phase.
enum solve_mode : int32_t { solve_forces_mode = 1, solve_impulses_mode = 2 };

class world : public engine_object, public stepper_host, public formula_queries {
public:
  world() = default;
  ~world() override;

  // Builds the parts of a new world; the world starts with no run state and a
  // 55000-byte reserve block.
  void construct_model();
  // Releases the run state and every object of the model.
  void clear();
  // Builds the run state unless it exists; the model becomes current.
  void reset_run();
  // Releases the run state that running leaves behind.
  void release_run();
  // Reads a world description into the model (the objects join those read
  // before); a failure passes on with the first code met.
  void read(const char* text, int32_t length);
  // Prepares a run that continues from the last frame of a history.
  void load_history(void* history);
  // Computes the next frame and appends it to the history.
  void run_next_frame(const void* inputs, void* history, int32_t history_bytes);
  void compute_frame(int32_t n);
  world_model& the_model() { return *static_cast<world_model*>(model); }
  // The formula language's world queries, answered from this world's run.
  void world_query(world_query_id query, const world_query_args& args, double out[3]) override;

  void restore_from_history(void* history, int32_t bytes);
  void check_finite_states();
  // A body whose mass, moment, friction or elasticity formula has a value
  // that is not finite is refused before the run, as the reader refuses such
  // numbers (1001 with the body's id).
  void check_finite_parameters();
  void clear_run_counters();
  void start_frame_statistics();
  // Makes the contacts the attached set and collects the islands into
  // active_list (and group_list), each closed by a null entry.
  object_list& prepare_contact_phase(object_list& contacts);
  void solve_phase(object_list& links, int32_t mode, bool at_start, bool warn);
  // Counts a solve phase in the statistics.
  void count_phase();

  // Contact lookups of the world queries, on the contacts at the step start.
  double contact_count_of(int32_t id);
  vec2 contact_force_on(int32_t id, int32_t k, int32_t kind);
  vec2 contact_force_between(int32_t a, int32_t b, int32_t kind);

  // The stepper's view of the world.
  world_settings& settings() override;
  int32_t body_count() override;
  int32_t body_id(int32_t i) override;
  int32_t motion_mode(int32_t i) override;
  double body_radius(int32_t i) override;
  void load_states(const double* states) override;
  void store_states(double* states) override;
  void store_rates(double* states, double* derivatives) override;
  void merge_contacts() override;
  void set_time(double t) override;
  void solve_forces(object_list& contacts, double t, bool first) override;
  // Takes a step's start or later stage whose world has no formulas and no
  // contacts, whose forces with values are constant, whose bodies were all
  // free and plain with a positive mass and moment at the last force solve,
  // and whose links are the one island of pin joints the joint pass took at
  // that solve. Nothing reads the bodies before the next general evaluation
  // loads them (the frame's end, or a detection that reads the state).
  bool evaluate_from_records(object_list& contacts, double t, const double* states, double* derivatives) override;
  bool evaluation_repeatable() override;
  impact_outcome resolve_impacts(object_list& contacts, bool at_start) override;
  void find_contacts(object_list& contacts) override;
  bool detection_reads_state() override;
  bool impacts_possible(object_list& contacts, bool at_start) override;
  void mark_new_contacts(object_list& previous, object_list& current) override;
  void retire_contacts(object_list& contacts) override;
  void drive_limits(void* entry, double h, double& deviation, double& companion) override;
  double limit_deviation(void* entry) override;
  void attached_ids(void* entry, int32_t& first, int32_t& second) override;
  void engaged_deviations(double h, double& largest, double& companion) override;

  int32_t prepared = 0;         // 1 while the run state exists
  int32_t stepper_started = 0;  // 0: the next frame first starts the stepper
  int32_t settings_derived = 0; // 0 until the settings' derived values are computed
  int32_t restore_needed = 0;   // the next frame first restores from the history
  void* reserve_block = nullptr;
  run_statistics statistics;
  object_list active_list;
  object_list group_list;
  engine_object* model = nullptr;
  history_cursor cursor;
  contact_manager contacts;
  collision_state collisions;
  force_solver solver;
  state_storage storage;
  stepper* the_stepper = nullptr;
  double previous_frame_time = 0.0;
  double frame_time = 0.0;

private:
  // A block held while no run is prepared, so that memory can be given back
  // when a run needs it: half the size when the full size cannot be had, and
  // none when neither can.
  void make_reserve(int32_t bytes);
  void free_reserve();
  void create_stepper();
  void free_stepper();
  // Gives back every part of the run state that exists.
  void undo_run_state();
  void apply_link_results(object_list& links, int32_t mode);
  // Whether a drive of a constraint that takes part in collision phases asks
  // for an impulse: an impulse phase without contacts and without such a
  // drive answers 0 for every impulse.
  bool drives_ask_impulses(bool at_start);
  // Whether some drive that an impulse solve of links would take asks for
  // more than a round-off velocity change: an approaching contact, a rate
  // off its target that the drive restores. Otherwise no impulse moves
  // anything, and every such drive's impulse is 0.
  // The drives asked are the variables of the solver's plans for links.
  bool links_ask_impulses(object_list& links, bool at_start);
  // Every variable's impulse of the plans that links_ask_impulses made is 0.
  void clear_impulses();

  // Per driven constraint (in the stepper's order): whether it has limit
  // drives that switch on and off, and their engagement at the last mark.
  struct engagement {
    int32_t switching;
    int32_t engaged_before;
  };
  handle_list engagements_{sizeof(engagement)};
  // Each entry of current that is not new takes the solved forces and last
  // impulses of its match in previous.
  void take_from_matches(const object_list& previous, object_list& current);
  // The stamps of the two lists at their last matching.
  uint64_t matched_previous_ = 0;
  uint64_t matched_current_ = 0;
  // Whether some driven constraint has switching limit drives.
  bool switching_drives_ = false;
  // The constraints with value drives, the only ones whose forces an
  // evaluation applies before the solve.
  object_list valued_constraints_;
  // Their forces as an evaluation applies them: the constant ones summed
  // per body.
  constant_forces valued_forces_;
  // The drives of the model's constraints that may ask for an impulse (of
  // position and velocity kinds: the others' restitution factor is 0).
  object_list restituting_drives_;
  // drives_ask_impulses' kept answers, between phases and at the start (-1
  // while none is kept).
  int32_t drives_ask_[2] = {-1, -1};
  // Whether active_list and group_list hold the islands of the contact
  // manager's last pass, and their version: a new one whenever the lists
  // are made anew or a link in them changed (the contact manager's version,
  // as last seen).
  bool islands_listed_ = false;
  int64_t links_version_ = 0;
  int64_t listed_links_ = -1;
  body_base& body_at(int32_t i);
  // Whether evaluations may be taken from their state records, with
  // what they read of the bodies (by list index) taken: the constant
  // forces, the accelerations these give, which the joints' right sides
  // read, and the inverses of each body's mass and moment.
  bool take_held_bodies();
  // Whether an evaluation at time t with the contacts entries may solve the
  // last force solve's island of pins as it stands: no formulas, no
  // contacts, the forces with values constant, and past the run's start.
  bool pins_may_stand(const object_list& entries, double t);
  std::vector<vec3> held_constant_;
  std::vector<vec3> held_accelerations_;
  std::vector<std::pair<double, double>> held_inverses_;
  // The acceleration of force on body i.
  vec3 held_acceleration(const vec3& force, size_t i) const;
  // The forces on each body of an evaluation from the records.
  std::vector<vec3> held_forces_;
};

}  // namespace qleng
