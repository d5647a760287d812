// The start-up order of the program's modules: an ordered table of steps by
// place (1 the engine binding ... 33 the drawing icons) that RegisterAllClasses
// runs, and the places of the exit steps that FreeGlobals runs. The shell adds
// its own steps (AddShellStartupSteps); the program adds each subsystem's steps
// at their places, so that a step runs after every module it needs.
#pragma once

#include <cstdint>
#include <string>

// Places of the start-up steps.
namespace startup {
inline constexpr int16_t kEngine = 1, kGlobalDefaults = 2, kToolboxTables = 3, kPaletteWindow = 4,
                         kFileDocument = 5, kTransforms = 6, kFormulaFields = 7, kDialogItems = 9, kJoiner = 10,
                         kSliderButtons = 11, kLinks = 12, kUnitHandler = 13, kModelClasses = 14,
                         kCommandBases = 15, kBodies = 17, kConstraintBases = 18, kInstruments = 19,
                         kClassHierarchy = 20, kWorldClasses = 21, kTrackers = 22, kGroups = 23, kViews = 24,
                         kStopWhen = 25, kAppGlobals = 26, kExport = 27, kVideo = 28, kGlobalObjects = 29,
                         kClassTable = 30, kPatternBrushes = 31, kMenuTexts = 32, kDrawingIcons = 33;
// Places of the exit steps.
inline constexpr int16_t kFreeGlobalObjects = 0, kFreeHierarchy = 1, kFreeWorldModules = 2, kFreeModelModules = 3,
                         kFreeUnitHandler = 4, kFreeEngine = 5, kFreeClassTable = 6, kFreeFontNames = 7,
                         kFreeToolboxTables = 8, kFreeMemoryDC = 10;
}  // namespace startup

using StartupFunction = void (*)();

// Steps at one place run in the order they were added.
void AddStartupStep(int16_t place, const char* name, StartupFunction step);
void AddExitStep(int16_t place, const char* name, StartupFunction step);
// A step whose class-library failures are swallowed (the unit handler's).
void AddTolerantStartupStep(int16_t place, const char* name, StartupFunction step);
void ClearStartupTable();
// The names of the steps in the order they ran (start-up, then exit).
const std::string& StartupLog();

void RegisterAllClasses();
void FreeGlobals();
// The shell's own steps: global defaults, the toolbox tables, the class
// hierarchy and table, the application's globals, the global object list and
// the shared resources; and their releases.
void AddShellStartupSteps();

void SetGlobalDefaults();
// The screen rectangle new windows are sized from: a third of the desktop
// (plus the frame) in from its top-left.
struct ScreenRectangle {
  int16_t top, left, bottom, right;
};
ScreenRectangle ComputeScreenRectangle(int32_t desktopRight, int32_t desktopBottom);
const ScreenRectangle& GetScreenRectangle();
class TObjectList;
TObjectList* GetGlobalObjectList();
