/*
 * Keeps one process-wide table of engine functions. UseEngineLibrary fills it by export name from
 * a module, and InstallEngineFunctions replaces it whole. EngineServices loads "qleng" only when
 * neither of these has run. The flag is set even when binding finds nothing, so a missing library
 * is tried only once. After that, each call meets its null entries through EngineFunction.
 */
#include "EngineServices.h"

#include "ZNException.h"
#include "platform/module.h"

namespace {

EngineFunctionTable gTable{};
bool gResolved = false;

template <class F>
void Bind(platform::HMODULE module, F& slot, const char* name) {
  // A null module, or a name the module lacks, leaves the entry null.
  slot = module != nullptr ? reinterpret_cast<F>(platform::GetProcAddress(module, name)) : nullptr;
}

}  // namespace

void UseEngineLibrary(platform::HMODULE module) {
  Bind(module, gTable.init_engine, "init_engine");
  Bind(module, gTable.free_engine, "free_engine");
  Bind(module, gTable.parse_equation, "parse_equation");
  Bind(module, gTable.execute_program, "execute_program");
  Bind(module, gTable.area_cofm, "area_cofm");
  Bind(module, gTable.gaussjfull, "gaussjfull");
  Bind(module, gTable.gaussback, "gaussback");
  Bind(module, gTable.EngineNewSpline, "EngineNewSpline");
  Bind(module, gTable.EngineDeleteSpline, "EngineDeleteSpline");
  Bind(module, gTable.EngineSetSplineType, "EngineSetSplineType");
  Bind(module, gTable.EngineSetSplinePoints, "EngineSetSplinePoints");
  Bind(module, gTable.EngineCurvPolySetSplinePoints, "EngineCurvPolySetSplinePoints");
  Bind(module, gTable.EngineSplineNearestPoint, "EngineSplineNearestPoint");
  Bind(module, gTable.EngineSplineQuickInterpolate, "EngineSplineQuickInterpolate");
  // This entry is bound to the export "EngineSplineInterpolate6", not its member name.
  Bind(module, gTable.EngineSplineInterpolate, "EngineSplineInterpolate6");
  Bind(module, gTable.EngineSplinePointInside, "EngineSplinePointInside");
  Bind(module, gTable.EngineSplineExtrapolate, "EngineSplineExtrapolate");
  Bind(module, gTable.new_world, "new_world");
  Bind(module, gTable.free_world, "free_world");
  Bind(module, gTable.clear_world, "clear_world");
  Bind(module, gTable.unlock_world, "unlock_world");
  Bind(module, gTable.read_world, "read_world");
  Bind(module, gTable.run_world, "run_world");
  Bind(module, gTable.suggest_external_dt, "suggest_external_dt");
  // Marked resolved even if every entry is null, so the load is never retried.
  gResolved = true;
}

void InstallEngineFunctions(const EngineFunctionTable& table) {
  gTable = table;
  gResolved = true;
}

const EngineFunctionTable& EngineServices() {
  if (!gResolved) UseEngineLibrary(platform::LoadLibrary("qleng"));
  return gTable;
}

// -108 is the code every missing entry fails with.
void FailMissingEngineFunction() { Failure(-108, 0); }
