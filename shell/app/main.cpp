// The program kn: the one target that links every subsystem. It fills the
// start-up table with each subsystem's steps, then runs the application.
#include "RegisterBodyClasses.h"
#include "RegisterConstraintClasses.h"
#include "RegisterFieldClasses.h"
#include "RegisterLinkClasses.h"
#include "RegisterModelTrackers.h"
#include "ShellServices.h"
#include "SimulationStartup.h"
#include "StartupTable.h"
#include "TGlobalVectorHandler.h"
#include "TCurvedSlot.h"
#include "TLine.h"
#include "TPaletteWindow.h"
#include "TSimulatorApp.h"
#include "TTable.h"
#include "TZNApp.h"
#include "platform/application.h"

namespace {

// The model's class registrations, in their places before the class table is built.
void AddModelStartupSteps() {
  using namespace startup;
  AddStartupStep(kLinks, "RegisterLinkClasses", RegisterLinkClasses);
  AddStartupStep(kBodies, "RegisterBodyClasses", RegisterBodyClasses);
  AddStartupStep(kBodies, "TTable::Register", TTable::Register);
  AddStartupStep(kBodies, "RegisterConstraintClasses", RegisterConstraintClasses);
  AddStartupStep(kBodies, "RegisterSlotClass", RegisterSlotClass);
  AddStartupStep(kBodies, "RegisterCurvedSlotClasses", RegisterCurvedSlotClasses);
  AddStartupStep(kBodies, "RegisterSpringClasses", RegisterSpringClasses);
  AddStartupStep(kBodies, "RegisterGearClasses", RegisterGearClasses);
  AddStartupStep(kBodies, "RegisterPistonClasses", RegisterPistonClasses);
  AddStartupStep(kBodies, "RegisterRopeClasses", RegisterRopeClasses);
  AddStartupStep(kBodies, "RegisterForceClasses", RegisterForceClasses);
  AddStartupStep(kBodies, "RegisterFieldClasses", RegisterFieldClasses);
  AddStartupStep(kBodies, "RegisterVectorClasses", RegisterVectorClasses);
  AddExitStep(kFreeModelModules, "FreeVectorGlobals", FreeVectorGlobals);
  AddStartupStep(kWorldClasses, "RegisterLineClasses", RegisterLineClasses);
}

// The factories of the bodies' and points' trackers, which find their view through the world window.
void RegisterTrackers() { RegisterModelTrackers(WorldTrackerView); }

}  // namespace

int main(int argc, char** argv) {
  platform::InitApplication(argc, argv);
  AddShellStartupSteps();
  AddStartupStep(startup::kPaletteWindow, "TPaletteWindow::Register", TPaletteWindow::Register);
  AddModelStartupSteps();
  AddSimulationStartupSteps();
  AddStartupStep(startup::kTrackers, "RegisterModelTrackers", RegisterTrackers);
  AddStartupStep(startup::kAppGlobals, "InitGlobals", TZNApp::InitGlobals);
  TSimulatorApp application;
  application.SetCommandLine(ParseCommandLine(argc, argv));
  if (!application.InitInstance()) {
    application.ExitInstance();
    return 1;
  }
  return application.Run();
}
