// The engine library's exports: one table resolved by name from libqleng.so
// in the program directory, serving the model while the user edits and the
// simulation's engine binding. A function the library lacks, or a library that is not
// there, fails with the memory error -108 when it is first called; nothing is
// ever called through a null pointer.
#pragma once

#include "qleng.h"
#include "platform/windef.h"

struct EngineFunctionTable {
  decltype(&::init_engine) init_engine;
  decltype(&::free_engine) free_engine;
  decltype(&::parse_equation) parse_equation;
  decltype(&::execute_program) execute_program;
  decltype(&::area_cofm) area_cofm;
  decltype(&::gaussjfull) gaussjfull;
  decltype(&::gaussback) gaussback;
  decltype(&::EngineNewSpline) EngineNewSpline;
  decltype(&::EngineDeleteSpline) EngineDeleteSpline;
  decltype(&::EngineSetSplineType) EngineSetSplineType;
  decltype(&::EngineSetSplinePoints) EngineSetSplinePoints;
  decltype(&::EngineCurvPolySetSplinePoints) EngineCurvPolySetSplinePoints;
  decltype(&::EngineSplineNearestPoint) EngineSplineNearestPoint;
  decltype(&::EngineSplineQuickInterpolate) EngineSplineQuickInterpolate;
  decltype(&::EngineSplineInterpolate6) EngineSplineInterpolate;
  decltype(&::EngineSplinePointInside) EngineSplinePointInside;
  decltype(&::EngineSplineExtrapolate) EngineSplineExtrapolate;
  // The world functions through which a document's engine binding reads and runs its world.
  decltype(&::new_world) new_world;
  decltype(&::free_world) free_world;
  decltype(&::clear_world) clear_world;
  decltype(&::unlock_world) unlock_world;
  decltype(&::read_world) read_world;
  decltype(&::run_world) run_world;
  decltype(&::suggest_external_dt) suggest_external_dt;
};

// The table, loading the engine from the program directory on first use.
const EngineFunctionTable& EngineServices();
// Binds the table to a library the engine binding has already loaded; a null
// module leaves every entry missing.
void UseEngineLibrary(platform::HMODULE module);
// Replaces the whole table (a test's double of the engine).
void InstallEngineFunctions(const EngineFunctionTable& table);

[[noreturn]] void FailMissingEngineFunction();

// The entry of the table, failing with -108 when the engine lacks it.
template <class F>
F EngineFunction(F EngineFunctionTable::*entry) {
  const F f = EngineServices().*entry;
  if (f == nullptr) FailMissingEngineFunction();
  return f;
}
