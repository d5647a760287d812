// The engine's globals: the registry, the formula system and the table of
// world slots behind the world handles, with the objects of the export call in
// progress. Worlds are only named here, so reaching the globals ties no unit
// to the world's definition.
#pragma once

#include <cstdint>

#include "base/engine_object.h"

namespace qleng {

class world;

inline constexpr int32_t world_slot_count = 10;

struct engine_globals {
  engine_object* registry = nullptr;
  engine_object* formula_system = nullptr;
  world* slots[world_slot_count + 1] = {};
  uint16_t held[world_slot_count + 1] = {};
  int32_t held_count = 0;
  engine_object* current_registry = nullptr;
  engine_object* current_formula_system = nullptr;
  world* current_world = nullptr;
};

extern engine_globals engine;

}  // namespace qleng
