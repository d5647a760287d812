// The stepper: advances the bodies of one world in integration steps through
// a ring of six state slots, by semi-implicit Euler (fixed step or step
// doubling) or Kutta-Merson, choosing steps that land on every frame time and,
// with a variable step, accepting or rejecting each step by its error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/object_list.h"
#include "base/type_codes.h"
#include "dynamics/state_storage.h"
#include "objects/model_object.h"

namespace qleng {

struct world_settings;

// A velocity change (m/s, an angle rate's times the body's radius) that is
// round-off, as the force solver's impulse sweeps see it.
inline constexpr double round_off_velocity = 1e-15;

// What a collision phase did: it found nothing to resolve, it found links
// whose impulses are all 0 (nothing moved), or it applied impulses.
enum impact_outcome : int32_t { impacts_none = 0, impacts_zero = 1, impacts_resolved = 2 };

// What the stepper asks of the world it steps: the bodies of the body list
// (body i's record is record i of every slot), and the phases of a step that
// solve forces and find and resolve contacts. The states move between the
// slots and the bodies in one pass over all bodies.
class stepper_host {
 public:
  virtual ~stepper_host() = default;

  virtual world_settings& settings() = 0;

  virtual int32_t body_count() = 0;
  virtual int32_t body_id(int32_t i) = 0;
  virtual int32_t motion_mode(int32_t i) = 0; // of its root: 0 free, 1 pose, 2 velocity given
  virtual double body_radius(int32_t i) = 0;
  // Every body takes its state record (state_record doubles each).
  virtual void load_states(const double* states) = 0;
  // Every body's centre state into its state record.
  virtual void store_states(double* states) = 0;
  // Every body's acceleration into its derivative record; a body moved by
  // position formulas also leaves its state, one moved by velocity formulas
  // its velocity, in its state record.
  virtual void store_rates(double* states, double* derivatives) = 0;
  virtual void merge_contacts() = 0;

  // The world variables follow time t.
  virtual void set_time(double t) = 0;
  // With the bodies in the state to evaluate: applies constraint and contact
  // forces, leaving every body's acceleration.
  virtual void solve_forces(object_list& contacts, double t, bool first) = 0;
  // At a step's start or a later stage of it (the feedback held), with the
  // time and the feedback's setting set: the evaluation of the state records
  // states into the derivative records derivatives straight, without
  // loading the bodies, which keep what they hold; false, with nothing
  // written, when the evaluation takes the general path. By default it
  // does. Asked only while from_records_possible: the host's last force
  // solve left a world it may take so, and no start of the stepper came
  // after it.
  virtual bool evaluate_from_records(object_list& contacts, double t, const double* states, double* derivatives);
  bool from_records_possible = false;
  // Whether the last solve_forces may stand for a later one of the same
  // state at the same time and step: no formula could read what changes
  // between the two, and the solve met no singular system whose warning
  // the later one would post.
  virtual bool evaluation_repeatable() = 0;
  // With the bodies in the state before an impact: resolves the contacts by
  // impulses, leaving every body's velocity change as its acceleration
  // (impacts_resolved only).
  virtual impact_outcome resolve_impacts(object_list& contacts, bool at_start) = 0;
  // Appends the contacts of the bodies' current state.
  virtual void find_contacts(object_list& contacts) = 0;
  // Whether finding contacts and measuring the deviations that follow read
  // the bodies' state: some bodies may touch, or a driven constraint's limit
  // drives switch. By default they do.
  virtual bool detection_reads_state();
  // Whether a collision phase over contacts may resolve anything: there are
  // contacts, or a drive asks for an impulse. By default it may.
  virtual bool impacts_possible(object_list& contacts, bool at_start);
  // Marks the entries of current that are not in previous as new, and updates
  // the engagement of the driven constraints' switching drives.
  virtual void mark_new_contacts(object_list& previous, object_list& current) = 0;
  // The largest deviation of a contact entry's limit drives over step h and
  // the value that comes with it, and the ids of its two attached objects.
  virtual void drive_limits(void* entry, double h, double& deviation, double& companion) = 0;
  // The deviation drive_limits gives, without the companion (a rate).
  virtual double limit_deviation(void* entry) = 0;
  virtual void attached_ids(void* entry, int32_t& first, int32_t& second) = 0;
  // Folds in the deviations of driven constraints that have just engaged a
  // limit drive.
  virtual void engaged_deviations(double h, double& largest, double& companion) = 0;
  // Takes the entries of a contact list the step is done with and empties
  // it; by default they go back to the registry.
  virtual void retire_contacts(object_list& contacts);
};

// Returns every entry of a contact list to the registry and empties it.
void release_contact_list(object_list& list);

class stepper : public model_object {
 public:
  static constexpr int32_t code = object_type::stepper;

  ~stepper() override;

  int32_t type_code() const override;
  int32_t family_code() const override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  // Takes its slots from storage and its bodies and phases from host.
  void bind(stepper_host& host, state_storage& storage);

  void start(double t0);
  // One pass of the frame loop towards frame_time (assemble: the evaluation
  // of the start state at frame 0).
  void step_to(double previous_frame_time, double frame_time, bool assemble);

  // The step towards target from time (the next step after it, and whether
  // it lands on target), as choose_step takes it.
  struct step_plan {
    double step;
    double next;
    bool lands;
  };
  step_plan plan_step(double target) const;
  bool choose_step(double target);
  // The fixed integration step, cut into parts while bodies turn fast.
  double fixed_step_size() const;
  void take_step(int32_t& slot);
  bool accept_step();
  // With a fixed step: answers whether the step went deep into a contact and
  // is to be taken again, shorter, up to the impact.
  bool impact_inside_step();
  void keep_deviation(double largest, double companion);
  void check_limits(int32_t slot, bool first);
  // The slot that holds the state a step starts from with its accelerations.
  int32_t start_rates_slot(int32_t s) const;

  void evaluate(int32_t from, int32_t to, object_list& contacts, double t, bool first);
  // The evaluation that starts a step from slot from: the rates that the
  // frame's last evaluation left in that slot when they still hold, else a
  // new evaluation.
  void evaluate_start(int32_t from, int32_t to, object_list& contacts, double t);
  impact_outcome collision_phase(int32_t from, int32_t to, object_list& contacts);
  // The evaluation of the current slot at a frame's time t, which the next
  // frame's first step may start from.
  void evaluate_frame_end(object_list& contacts, double t, bool first);

  void load_slot(int32_t i);
  // Counts an evaluation: the stamp that names the bodies' loaded state.
  void next_evaluation();
  void store_slot(int32_t i);
  void store_accelerations(int32_t i);
  // Answers the largest velocity change (an angle rate's times the radius),
  // not a number when a change is not.
  double apply_impulses(int32_t i, double duration);
  void detect_contacts(int32_t i, object_list& list, double t);
  // With the bodies in the state that detect_contacts left them in.
  void measure_errors(double h, object_list* previous, object_list& list,
                      double& largest, double& companion);
  void estimate_error(int32_t a, int32_t b, double largest, double companion);

  double* state_of(int32_t slot, int32_t body) const;
  double* derivative_of(int32_t slot, int32_t body) const;
  // The doubles of a slot's state records and of its derivative records.
  std::ptrdiff_t state_doubles() const;
  std::ptrdiff_t derivative_doubles() const;

  double** states = nullptr;
  double** derivatives = nullptr;
  object_list driven_constraints;
  // The contacts of the step's start and those found at its end.
  object_list& start_contacts() { return contact_lists_[start_list_]; }
  object_list& current_contacts() { return contact_lists_[1 - start_list_]; }
  object_list midpoint_contacts;
  double time = 0.0;
  double step = 0.0;
  double next_step = 1e200;
  int32_t current = 0;
  double tolerance_copy = 0.0;
  double step_error = 0.0;
  double deviation = 0.0;
  double deviation_companion = 0.0;
  double deviation_threshold = 0.0;
  int32_t violated_at_start = 0;
  int32_t violated_this_frame = 0;
  // The slot whose derivative row holds the rates of its own state at
  // rates_time with the current step rates_step; -1 when none does.
  int32_t rates_slot = -1;
  double rates_time = 0.0;
  double rates_step = 0.0;

 private:
  void euler_step(int32_t from, int32_t to, object_list& contacts, double h, double t, bool first);
  void euler_update(int32_t from, int32_t to, double h);
  void fixed_step(int32_t& slot);
  void doubling_step(int32_t& slot);
  void merson_step(int32_t& slot);
  // The evaluation of a Kutta-Merson stage after the first, of the state in
  // slot into its rates, from start_contacts: the constraints' stabilising
  // feedback stays that of the step's start.
  void evaluate_stage(int32_t slot, double t);
  // The evaluation of slot from's state into slot to's rates; held: at a
  // later stage of a step. A step's start and a later stage (from_records)
  // may be taken by the host from the state records straight.
  void solve_at(int32_t from, int32_t to, object_list& contacts, double t, bool first, bool held,
                bool from_records);
  // Slot to = slot y + the weighted sum of the slots' derivatives.
  template <int32_t Count>
  void combine(int32_t to, int32_t y, const int32_t (&slots)[Count], const double (&weights)[Count]);
  void copy_slot(int32_t from, int32_t to);
  bool first_order() const;
  world_settings& settings() const { return *settings_; }

  stepper_host* host_ = nullptr;
  // The host's settings, which stay where they are while it is bound.
  world_settings* settings_ = nullptr;
  // The lists of start_contacts and current_contacts.
  object_list contact_lists_[2];
  int32_t start_list_ = 0;
};

inline int32_t slot_after(int32_t s, int32_t k) { return (s + k) % slot_count; }

}  // namespace qleng
