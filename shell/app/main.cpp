// The program kn: the one target that links every subsystem. It fills the
// start-up table with each subsystem's steps, then runs the application.
#include "StartupTable.h"
#include "TPaletteWindow.h"
#include "TSimulatorApp.h"
#include "TZNApp.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  platform::InitApplication(argc, argv);
  AddShellStartupSteps();
  AddStartupStep(startup::kPaletteWindow, "TPaletteWindow::Register", TPaletteWindow::Register);
  AddStartupStep(startup::kAppGlobals, "InitGlobals", TZNApp::InitGlobals);
  TSimulatorApp application;
  application.SetCommandLine(ParseCommandLine(argc, argv));
  if (!application.InitInstance()) {
    application.ExitInstance();
    return 1;
  }
  return application.Run();
}
