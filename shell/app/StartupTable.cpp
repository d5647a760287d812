/*
 * Keeps two ordered tables of named steps, one for start-up and one for exit. RegisterAllClasses
 * and FreeGlobals run them in place order, and a log records each step's name. The shell's own
 * steps set up the global defaults, toolbox tables, class hierarchy and table, the global object
 * list and the shared drawing resources, and release them again at exit. The screen rectangle,
 * global object list and memory DC live in file-level variables that these steps fill and empty.
 */
#include "StartupTable.h"

#include <vector>

#include "ClassHierarchy.h"
#include "ClassRegistry.h"
#include "Fonts.h"
#include "GrafPort.h"
#include "Handle.h"
#include "Menus.h"
#include "QDDraw.h"
#include "TObjectList.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

struct Step {
  int16_t place;
  std::string name;
  StartupFunction run;
  bool tolerant;
};

// Function-local statics are built on first use, so steps can be added without depending on the
// order in which other files' globals are initialised.
std::vector<Step>& StartSteps() {
  static std::vector<Step> steps;
  return steps;
}
std::vector<Step>& ExitSteps() {
  static std::vector<Step> steps;
  return steps;
}
std::string& Log() {
  static std::string log;
  return log;
}

ScreenRectangle gScreenRectangle{};
TObjectList* gGlobalObjects = nullptr;
platform::HDC gMemoryDC = nullptr;

// Insertion keeps the table sorted and stable. With places 1, 2, 2, 5, a new place-2 step goes
// after both 2s and before the 5.
void Add(std::vector<Step>& steps, int16_t place, const char* name, StartupFunction run, bool tolerant) {
  // After every step of this place or an earlier one.
  auto at = steps.begin();
  while (at != steps.end() && at->place <= place) ++at;
  steps.insert(at, Step{place, name, run, tolerant});
}

// The name is logged before the step runs, so after a failure the log's last line names the
// failing step. A failure in a non-tolerant step leaves RunSteps, and the remaining steps do not
// run. A tolerant step catches only ZNException pointers and deletes them; any other exception
// still propagates.
void RunSteps(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    Log() += step.name + "\n";
    if (!step.tolerant) {
      step.run();
      continue;
    }
    try {
      step.run();
    } catch (ZNException* failure) {
      delete failure;
    }
  }
}

void MakeGlobalObjectList() {
  gGlobalObjects = NewEmptyObjectList();
}

// The list pointer takes whatever FreeObjectList returns.
void FreeGlobalObjectList() { gGlobalObjects = FreeObjectList(gGlobalObjects); }

// Passing a null DC to CreateCompatibleDC makes a memory DC compatible with the screen. The
// pointer is reset so that a second call does nothing.
void DeleteMemoryDC() {
  if (gMemoryDC) platform::DeleteDC(gMemoryDC);
  gMemoryDC = nullptr;
}

void InitToolboxTables() {
  InitFontCache();
  InitHandleTable();
  InitMarkBitmaps();
}

void FreeToolboxTables() {
  FreeFontCache();
  FreeHandleTable();
  FreePatternBrushes();
}

}  // namespace

void AddStartupStep(int16_t place, const char* name, StartupFunction step) {
  Add(StartSteps(), place, name, step, false);
}
void AddTolerantStartupStep(int16_t place, const char* name, StartupFunction step) {
  Add(StartSteps(), place, name, step, true);
}
void AddExitStep(int16_t place, const char* name, StartupFunction step) { Add(ExitSteps(), place, name, step, false); }

void ClearStartupTable() {
  StartSteps().clear();
  ExitSteps().clear();
  Log().clear();
}

const std::string& StartupLog() { return Log(); }

void RegisterAllClasses() { RunSteps(StartSteps()); }
void FreeGlobals() { RunSteps(ExitSteps()); }

// A desktop of 1920 by 1080 gives right 1930, bottom 1117, left 643 and top 372. Each value is cut
// to 16 bits.
ScreenRectangle ComputeScreenRectangle(int32_t desktopRight, int32_t desktopBottom) {
  ScreenRectangle r;
  r.right = static_cast<int16_t>(desktopRight + 10);
  r.bottom = static_cast<int16_t>(desktopBottom + 37);
  r.left = static_cast<int16_t>(r.right / 3);
  r.top = static_cast<int16_t>(r.bottom / 3);
  return r;
}

const ScreenRectangle& GetScreenRectangle() { return gScreenRectangle; }
TObjectList* GetGlobalObjectList() { return gGlobalObjects; }

// Clears the current DC and window before anything draws.
void SetGlobalDefaults() {
  SetCurrentDC(nullptr);
  SetCurrentWindow(nullptr);
  gMemoryDC = platform::CreateCompatibleDC(nullptr);
  gScreenRectangle = ComputeScreenRectangle(platform::GetSystemMetrics(platform::SM_CXSCREEN),
                                            platform::GetSystemMetrics(platform::SM_CYSCREEN));
  SetPrinting(false);
}

// Places decide the order. In the start-up table, the global object list (29) comes after the
// class hierarchy (20) and before the class table (30). In the exit table, the memory DC goes
// last, at place 10.
void AddShellStartupSteps() {
  using namespace startup;
  AddStartupStep(kGlobalDefaults, "SetGlobalDefaults", SetGlobalDefaults);
  AddStartupStep(kToolboxTables, "InitToolboxTables", InitToolboxTables);
  AddStartupStep(kClassHierarchy, "LoadClassHierarchy", LoadClassHierarchy);
  AddStartupStep(kGlobalObjects, "GlobalObjectList", MakeGlobalObjectList);
  AddStartupStep(kClassTable, "BuildClassTable", BuildClassTable);
  AddStartupStep(kPatternBrushes, "LoadPatternBrushes", LoadPatternBrushes);
  AddStartupStep(kDrawingIcons, "LoadDrawingIcons", LoadDrawingIcons);
  // The objects of the global list may still use the tables: the list goes first.
  AddExitStep(kFreeGlobalObjects, "FreeGlobalObjectList", FreeGlobalObjectList);
  AddExitStep(kFreeHierarchy, "FreeClassHierarchy", FreeClassHierarchy);
  AddExitStep(kFreeClassTable, "FreeClassTable", FreeClassTable);
  AddExitStep(kFreeToolboxTables, "FreeToolboxTables", FreeToolboxTables);
  AddExitStep(kFreeMemoryDC, "DeleteMemoryDC", DeleteMemoryDC);
}
