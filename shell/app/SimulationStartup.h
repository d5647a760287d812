// The simulation's start-up and exit steps in the program's table.
#pragma once

// The engine binding first and freed late; the unit handler may fail without
// stopping the start-up; the stop conditions' class.
void AddSimulationStartupSteps();
