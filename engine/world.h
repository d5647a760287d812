// A world: the model read from one world description and its run state.
#pragma once

#include <cstdint>

#include "engine_object.h"
#include "world_model.h"

namespace qleng {

class world : public engine_object {
public:
  world() = default;
  ~world() override;

  // Builds the parts of a new world; the world starts with no run state and a
  // 55000-byte reserve block.
  void construct_model();
  // Releases the run state and every object of the model.
  void clear();
  // Releases the run state that running leaves behind.
  void release_run();
  // Reads a world description into the model (the objects join those read
  // before); a failure passes on with the first code met.
  void read(const char* text, int32_t length);
  world_model& the_model() { return *static_cast<world_model*>(model); }

  int32_t prepared = 0;         // 1 while the run state exists
  int32_t stepper_started = 0;  // 0: the next frame first starts the stepper
  int32_t settings_derived = 0; // 0 until the settings' derived values are computed
  int32_t restore_needed = 0;   // the next frame first restores from the history
  void* reserve_block = nullptr;
  engine_object* model = nullptr;

private:
  // A block held while no run is prepared, so that memory can be given back
  // when a run needs it: half the size when the full size cannot be had, and
  // none when neither can.
  void make_reserve(int32_t bytes);
  void free_reserve();
};

}  // namespace qleng
