/*
 * Manages the single process-wide engine module. InitEngineLibrary loads it, points the services
 * table at it, checks its exports, calls init_engine and registers the engine class;
 * FreeEngineLibrary undoes this. The module handle and the last failure text are file-level state
 * shared by both, and every failure after loading unloads the module before raising.
 */
#include "EngineLibrary.h"

#include "ClassRegistry.h"
#include "EngineServices.h"
#include "EngineToAppError.h"
#include "TEngine.h"
#include "TFourCC.h"
#include "ZNException.h"
#include "platform/module.h"

namespace {

struct RequiredExport {
  const char* name;
  bool bound;
};

}  // namespace

const char* MissingEngineExport(const EngineFunctionTable& t) {
  const RequiredExport required[] = {
      {"init_engine", t.init_engine != nullptr},   {"free_engine", t.free_engine != nullptr},
      {"new_world", t.new_world != nullptr},       {"free_world", t.free_world != nullptr},
      {"clear_world", t.clear_world != nullptr},   {"unlock_world", t.unlock_world != nullptr},
      {"read_world", t.read_world != nullptr},     {"run_world", t.run_world != nullptr},
      {"suggest_external_dt", t.suggest_external_dt != nullptr},
  };
  // Reports the first unbound export in the listed order, so the message names a single function.
  for (const RequiredExport& e : required)
    if (!e.bound) return e.name;
  return nullptr;
}

namespace {

platform::HMODULE gEngineModule = nullptr;
std::string gEngineLibraryError;

void Unload() {
  // The services table is cleared before the module goes, so no entry is left pointing into freed
  // code.
  UseEngineLibrary(nullptr);
  platform::FreeLibrary(gEngineModule);
  gEngineModule = nullptr;
}

[[noreturn]] void FailStartUp(int16_t error, std::string why) {
  gEngineLibraryError = std::move(why);
  Unload();
  Failure(error, 0);
}

}  // namespace

void InitEngineLibrary() {
  // A second call while the module is loaded does nothing.
  if (gEngineModule) return;
  gEngineLibraryError.clear();
  gEngineModule = platform::LoadLibrary("qleng.dll");
  if (!gEngineModule) {
    gEngineLibraryError = "the engine library qleng could not be loaded: " + platform::LastErrorText();
    Failure(kEngineLibraryMissing, 0);
  }
  UseEngineLibrary(gEngineModule);
  // The exports are checked before init_engine is called through the table.
  if (const char* missing = MissingEngineExport(EngineServices()))
    FailStartUp(kEngineFunctionMissing, std::string("the engine library lacks the function ") + missing);
  if (const int16_t error = EngineToAppError(EngineServices().init_engine()))
    FailStartUp(error, "the engine could not be initialised");
  // The class is registered only after the engine has initialised.
  RegisterObjectClass(Str255::FromCString("TEngine").AsStringPtr(), FourCC("engi"), TEngine::kClassId, NewEngine,
                      static_cast<int32_t>(sizeof(TEngine)));
}

void FreeEngineLibrary() {
  if (!gEngineModule) return;
  // free_engine runs while its module is still loaded.
  EngineServices().free_engine();
  Unload();
}

const std::string& EngineLibraryError() { return gEngineLibraryError; }
