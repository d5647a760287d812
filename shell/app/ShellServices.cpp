/*
 * Holds the installed document factory, run control and tracker-view finder in file-level
 * pointers. Every getter answers null, or false, until its setter has been called.
 */
#include "ShellServices.h"

namespace {
TDocumentFactory* gDocumentFactory = nullptr;
TRunControl* gRunControl = nullptr;
WorldTrackerViewFinder gTrackerViewFinder = nullptr;
}  // namespace

void SetDocumentFactory(TDocumentFactory* factory) { gDocumentFactory = factory; }
TDocumentFactory* GetDocumentFactory() { return gDocumentFactory; }
void SetRunControl(TRunControl* run) { gRunControl = run; }
TRunControl* GetRunControl() { return gRunControl; }
// With no run control installed, no run counts as in progress, and StopRunInProgress does nothing.
bool RunInProgress() { return gRunControl && gRunControl->RunInProgress(); }
void StopRunInProgress() {
  if (RunInProgress()) gRunControl->StopRun();
}
void SetWorldTrackerViewFinder(WorldTrackerViewFinder finder) { gTrackerViewFinder = finder; }
// Without a finder, every world answers null.
TTrackerView* WorldTrackerView(TModelRoot* world) { return gTrackerViewFinder ? gTrackerViewFinder(world) : nullptr; }
