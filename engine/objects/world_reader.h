// The reader of a whole world description: header, then record after record
// into engine objects made by the registry.
#pragma once

#include <cstdint>

#include "base/handle_list.h"
#include "objects/token_reader.h"

namespace qleng {

struct world_settings;

class world_reader {
 public:
  // objects: the list the objects read go to; settings: where record 41 goes.
  world_reader(token_reader& in, handle_list& objects, world_settings& settings);

  void read_world_header();
  // 0 at the end of the description, 1 otherwise.
  int32_t read_world_record();

 private:
  token_reader& in_;
  handle_list& objects_;
  world_settings& settings_;
};

// Reads the description into objects (emptied first) and settings; on a
// failure every object read goes back to the registry and the failure passes
// on with the first code met.
void read_world_text(const char* text, int32_t length, handle_list& objects, world_settings& settings);

}  // namespace qleng
