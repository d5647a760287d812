// The engine library's exports that the model calls while the user edits
// (outside any run): one table resolved by name from libqleng.so in the
// program directory. A function the library lacks, or a library that is not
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
};

// The table, loading the engine from the program directory on first use.
const EngineFunctionTable& EngineServices();
// Binds the table to a library the engine binding has already loaded; a null
// module leaves every entry missing.
void UseEngineLibrary(platform::HMODULE module);

[[noreturn]] void FailMissingEngineFunction();

// The entry of the table, failing with -108 when the engine lacks it.
template <class F>
F EngineFunction(F EngineFunctionTable::*entry) {
  const F f = EngineServices().*entry;
  if (f == nullptr) FailMissingEngineFunction();
  return f;
}
