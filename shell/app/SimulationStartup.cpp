#include "SimulationStartup.h"

#include "EngineLibrary.h"
#include "StartupTable.h"
#include "TStopWhen.h"
#include "TUnitHandler.h"

void AddSimulationStartupSteps() {
  using namespace startup;
  AddStartupStep(kEngine, "InitEngineLibrary", InitEngineLibrary);
  AddTolerantStartupStep(kUnitHandler, "RegisterUnitHandler", RegisterUnitHandler);
  AddStartupStep(kStopWhen, "RegisterStopWhen", RegisterStopWhen);
  AddExitStep(kFreeUnitHandler, "DisposeUnitHandler", DisposeUnitHandler);
  AddExitStep(kFreeEngine, "FreeEngineLibrary", FreeEngineLibrary);
}
