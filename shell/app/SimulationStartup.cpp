/*
 * Connects the simulation to the shell. Calling AddSimulationStartupSteps installs the
 * stop-condition start-up hooks, the run stopper, the run control and the run environment at once.
 * It also places the engine, unit handler and stop-condition steps in the start-up and exit
 * tables, which run later. All three hook objects are file-level statics, so the pointers handed
 * out stay valid for the program's life.
 */
#include "SimulationStartup.h"

#include "EngineLibrary.h"
#include "ShellServices.h"
#include "StartupTable.h"
#include "TDocumentWorld.h"
#include "TPaletteWindow.h"
#include "TRunCommand.h"
#include "TShellRunEnvironment.h"
#include "TStopWhen.h"
#include "TUnitHandler.h"
#include "TZNApp.h"

namespace {

// Registering the stop conditions resets the play-only switch and starts the window module.
class TShellStopWhenStartup final : public TStopWhenStartup {
public:
  void ClearPlayOnlySwitch() override { SetPlayerMode(false); }
  void StartWindowModule() override { TZNWindow::StartModule(); }
};

// The run in progress as the application's New, Close, Quit and Undo rules see it.
class TRunCommandControl final : public TRunControl {
public:
  // A run counts as in progress exactly while TRunCommand has a current command.
  bool RunInProgress() const override { return TRunCommand::Current() != nullptr; }
  bool RunFinished() const override { return TRunCommand::Current() && TRunCommand::Current()->IsFinished(); }
  void StopRun() override { TRunCommand::StopCurrent(); }
};

TShellStopWhenStartup gStopWhenStartup;
TRunCommandControl gRunControl;
TShellRunEnvironment gRunEnvironment;

}  // namespace

// The exit places free the unit handler (4) before the engine (5). The start-up places bind the
// engine at 1 and register the unit handler at 13 and the stop conditions at 25.
void AddSimulationStartupSteps() {
  using namespace startup;
  SetStopWhenStartup(&gStopWhenStartup);
  SetRunStopper(TRunCommand::StopCurrent);
  SetRunControl(&gRunControl);
  TRunCommand::SetEnvironment(&gRunEnvironment);
  AddStartupStep(kEngine, "InitEngineLibrary", InitEngineLibrary);
  // Tolerant: a ZNException from registering the unit handler is swallowed, and the start-up goes
  // on.
  AddTolerantStartupStep(kUnitHandler, "RegisterUnitHandler", RegisterUnitHandler);
  AddStartupStep(kStopWhen, "RegisterStopWhen", RegisterStopWhen);
  AddExitStep(kFreeUnitHandler, "DisposeUnitHandler", DisposeUnitHandler);
  AddExitStep(kFreeEngine, "FreeEngineLibrary", FreeEngineLibrary);
}
