// Base of every object read from a world description: the fifteen operations
// through which the reader, the world model, the run and the history buffer
// treat all objects alike, in their fixed slot order.
#pragma once

#include <cstdint>

#include "base/engine_object.h"

namespace qleng {

class token_reader;
class world_model;

class model_object : public engine_object {
 public:
  model_object() = default;
  ~model_object() override = default;

  // Slots 0 to 2 (destroy, lock, unlock) come from engine_object; lock and
  // unlock also cover the attached variable list.
  void lock() override;
  engine_object* unlock() override;
  // Slot 3: the record code the object was made from.
  virtual int32_t type_code() const;
  // Slot 4: 1200 bodies, 1500 points, 1310 constraints, 1701 data tables...
  virtual int32_t family_code() const;
  // Slot 5: the attached variable list (a var_list, code 1600).
  virtual model_object* variable_list();
  // Slot 6: the object's fields; the base reads an optional following
  // variable list (record 1600).
  virtual int32_t read(token_reader& in);
  // Slot 7: 0 makes the reader drop the object.
  virtual int32_t accept();
  // Slot 8: formula values that hold formulas join the model's list.
  virtual void register_formulas(world_model& model);
  // Slot 9: before a run; classes resolve ids and build derived parts.
  virtual void link();
  // Slot 10.
  virtual void unlink();
  // Slot 11: bytes this object adds to a history frame.
  virtual int32_t extra_state_size() const;
  // Slot 12: writes those bytes at the cursor and advances it past them.
  virtual void write_extra_state(double*& cursor);
  // Slot 13: called with the type code whenever the registry hands the object out.
  // Inline: contacts and their parts are reset at every step.
  virtual void reset(int32_t /*code*/) {
    id = 0;
    list_index = 0;
    attached_vars = nullptr;
    attached_vars_handle = nullptr;
    formula_handle = 0;
  }
  // Slot 14: gives sub-objects back to the registry before the object goes back.
  virtual void drop_sub_objects();

  int32_t id = 0;
  int32_t list_index = 0;
  model_object* attached_vars = nullptr;
  engine_object* attached_vars_handle = nullptr;
  // The 32-bit handle running formulas name the object by (0 = none),
  // given by the world model when a run is prepared.
  int32_t formula_handle = 0;
};

// Key function of the engine's sorted lists.
int32_t object_id(const void* object);

// Poses are (x, y, angle).
void pose_compose(double* pose, const double* offset);
void pose_compose_back(double* pose, const double* offset);

// Segments for outline overlap tests: p, q and their midpoint.
struct segment {
  double p[2];
  double q[2];
  double mid[2];
};
void segment_make(segment& s, const double* p, const double* q);
void segment_swap(segment& s);
int32_t segment_orient(segment& s, const double* c);

// An object's formula handle, 0 for none.
inline int32_t handle_of(const model_object* object) { return object ? object->formula_handle : 0; }

}  // namespace qleng
