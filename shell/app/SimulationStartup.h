// The simulation's start-up and exit steps in the program's table, and the
// shell's side of the simulation's hooks.
#pragma once

// The engine binding first and freed late; the unit handler may fail without
// stopping the start-up; the stop conditions' class. Installs the shell's
// side of the stop conditions' start-up, the document's run stopper, the
// run control of the application's rules (both over the run in progress) and
// the run command's environment.
void AddSimulationStartupSteps();
