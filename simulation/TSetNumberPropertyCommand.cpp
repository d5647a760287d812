/*
 * Sets a number property, as a formula value or a plain double, on the objects of the command's
 * set and, once assembly is requested, solves the world again around the change. BeforeSnapshot
 * makes the solver and, for placement, gathers the objects to move and keep so the snapshots cover
 * them; other codes gather them in ApplyToAll. Gathering clears the assembly mark on the affected
 * world objects, and UnmarkAll restores it on success and failure alike.
 */
#include "TSetNumberPropertyCommand.h"

#include <new>
#include <optional>

#include "Handle.h"
#include "ProgressCallback.h"
#include "TConstraint.h"
#include "TGeometrySolver.h"
#include "TMass.h"
#include "TModelRoot.h"
#include "TObjectSet.h"
#include "TPoint.h"
#include "TPropertyWorld.h"
#include "ZNException.h"

namespace {

constexpr int16_t kUserCancelledAssembly = -25008, kAssemblyImpossible = -25107, kObjectsCannotMove = -25104;
// String list 32609: the action texts of failed edits.
constexpr int16_t kEditActionList = 32609, kMoveTheObject = 3, kMoveTheObjects = 4;

// A point joined to another point: some constraint holds it with more than itself.
bool IsJoinedPoint(TLink* object) {
  // Only points qualify, and only through a linked constraint holding more than one point; a
  // constraint on this point alone does not join it.
  if (!IsMemberOfClass(object, TPoint::kClassId)) return false;
  bool joined = false;
  object->EachLinkDo([&](TLink* linked) {
    if (IsMemberOfClass(linked, TConstraint::kClassId))
      joined = joined || static_cast<TConstraint*>(linked)->PointCount() > 1;
  });
  return joined;
}

bool IsBodyWithPoints(TLink* object) {
  if (!IsMemberOfClass(object, TMass::kClassId)) return false;
  bool hasPoint = false;
  object->EachLinkDo([&](TLink* linked) { hasPoint = hasPoint || IsMemberOfClass(linked, TPoint::kClassId); });
  return hasPoint;
}

}  // namespace

TSetNumberPropertyCommand::~TSetNumberPropertyCommand() {
  FreeSolver();
  delete fValue;
}

void TSetNumberPropertyCommand::FreeSolver() {
  delete fSolver;
  fSolver = nullptr;
}

void TSetNumberPropertyCommand::ISetNumberPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots,
                                                          uint32_t code, TFormulaValue* value) {
  // Cleared first because the failure path calls Free before all of these may have been made.
  fValue = nullptr;
  fSolver = nullptr;
  fAssemble = fIncludeDependents = 0;
  IObjectPropertyCommand(number, target, snapshots, code);
  try {
    fToMove.IObjectList();
    fToKeep.IObjectList();
    fMarked.IObjectList();
    fValue = new (std::nothrow) TFormulaValue;
    FailNIL(fValue);
    if (value) {
      // For any code but placement, a formula is registered with the geometry manager before it is
      // copied into the command's own value.
      if (code != kPlacementCode && fGeometryManager && value->IsFormula()) fGeometryManager->NoteFormula(value);
      fValue->Assign(*value);
    }
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TSetNumberPropertyCommand::RequestAssembly(TLink* object) {
  FailSpaceIsLow();
  fAssemble = 1;
  object->CollectAssemblyObjects(&fToMove, &fToKeep);
}

void TSetNumberPropertyCommand::MarkAffected(int16_t includeSet) {
  // With includeSet the set's own objects are freed too; world objects outside the set are freed
  // only if they are constraints, joined points or bodies with points, and those are listed in
  // fMarked.
  if (includeSet) fObjects->EachLinkDo([&](TLink* object) { object->SetAssemblyMark(0); });
  if (!fTarget) return;
  fTarget->EachLinkDo([&](TLink* object) {
    if (InSet(object)) return;
    if (IsMemberOfClass(object, TConstraint::kClassId) || IsJoinedPoint(object) || IsBodyWithPoints(object)) {
      object->SetAssemblyMark(0);
      fMarked.InsertLast(object);
    }
  });
}

void TSetNumberPropertyCommand::UnmarkAll() {
  if (fTarget) fTarget->EachLinkDo([](TLink* object) { object->SetAssemblyMark(1); });
  fMarked.DeleteAll();
}

void TSetNumberPropertyCommand::CollectAffected(bool includeDependents) {
  TPropertyWorld* world = World();
  if (!world) return;
  // Stored because the second callback captures nothing and reads it through the data pointer,
  // which is this command; the first callback asks whether an object is in the set.
  fIncludeDependents = includeDependents ? 1 : 0;
  world->CollectAffected(
      [](TLink* object, void* data) { return static_cast<TSetNumberPropertyCommand*>(data)->InSet(object); },
      [](TLink*, void* data) { return static_cast<TSetNumberPropertyCommand*>(data)->fIncludeDependents != 0; },
      this, &fToMove, &fToKeep);
}

void TSetNumberPropertyCommand::NoteList(TObjectList& list) {
  list.EachDo([&](TObject* object) { NoteWholeObject(static_cast<TLink*>(object)); });
}

void TSetNumberPropertyCommand::BeforeSnapshot() {
  TObjectPropertyCommand::BeforeSnapshot();
  const bool includeDependents = fCode == kPlacementCode || fNeedsAssembly;
  if (fAssemble) {
    FailSpaceIsLow();
    fSolver = new (std::nothrow) TGeometrySolver;
    FailNIL(fSolver);
    if (WantsSnapshots() && fGeometryManager) fGeometryManager->NoteDependents(fObjects, this);
    // Placement gathers the affected objects before the snapshots are taken, so they are recorded;
    // UnmarkAll runs on both exits so no world object stays freed.
    if (fCode == kPlacementCode) {
      try {
        MarkAffected(1);
        CollectAffected(includeDependents);
      } catch (ZNException*) {
        UnmarkAll();
        throw;
      }
      UnmarkAll();
    }
  }
  // The set, both gathered lists and, when assembly is needed, the moving objects are noted whole
  // so Undo restores them together.
  if (!WantsSnapshots()) return;
  fObjects->EachLinkDo([&](TLink* object) { NoteWholeObject(object); });
  NoteList(fToMove);
  NoteList(fToKeep);
  if (fNeedsAssembly) NoteMovingObjects();
}

void TSetNumberPropertyCommand::ApplyTo(TLink* object) { object->SetNumberProperty(fCode, fValue); }

void TSetNumberPropertyCommand::ApplyToAll() {
  if (!fAssemble) return TPropertyCommand::ApplyToAll();
  fObjects->EachLinkDo([&](TLink* object) {
    object->SetAssemblyMark(0);
    object->SetNumberPropertyForAssembly(fCode, fValue, fSolver);
  });
  std::optional<TProgressRecord> record;
  try {
    if (fGeometryManager) fGeometryManager->PrepareAssembly(fObjects, kAllAssemblyOptions);
    MarkAffected(0);
    // Other codes gather here, after the set has taken its new values.
    if (fCode != kPlacementCode) CollectAffected(fIncludeDependents != 0 || fNeedsAssembly != 0);
    // The record exists only once assembly is about to start, so a failure before this point
    // reaches HandleAssemblyFailure with no record and is raised with its own error.
    record.emplace(0);
    if (TPropertyWorld* world = World())
      world->AssembleWithProgress(&fToMove, &fToKeep, fSolver, ProgressCallback, &*record);
  } catch (ZNException* failure) {
    const int16_t error = failure->fError;
    const int32_t message = failure->fMessage;
    delete failure;
    UnmarkAll();
    FreeSolver();
    HandleAssemblyFailure(error, message, record ? &*record : nullptr);
  }
  // Reached only on success, because HandleAssemblyFailure never returns.
  UnmarkAll();
  FreeSolver();
}

void TSetNumberPropertyCommand::HandleAssemblyFailure(int16_t error, int32_t message, const TProgressRecord* record) {
  if (error == kUserCancelledAssembly) Failure(0, 0);
  if (record) {
    ReportProgressError(*record);
    if (error == kAssemblyImpossible) Failure(0, 0);
    // With two objects in the set the message is item 4 of the edit action list, with one it is
    // item 3.
    if (error == kObjectsCannotMove)
      Failure(error, MessageNumber(kEditActionList, fObjects->GetSize() > 1 ? kMoveTheObjects : kMoveTheObject));
  }
  Failure(error, message);
}

void TSetNumberPropertyCommand::ResetGeometryManagerMode() {
  if (fGeometryManager && fGeometryManager->GetMode() != 0) fGeometryManager->SetMode(0);
}

void TSetNumberPropertyCommand::DoIt() {
  try {
    // On both paths the geometry edit ends and the manager's mode is reset to 0; on failure the
    // solver is freed as well and the exception passes on.
    TObjectPropertyCommand::DoIt();
  } catch (ZNException*) {
    FreeSolver();
    if (TPropertyWorld* world = World()) world->EndGeometryEdit();
    ResetGeometryManagerMode();
    throw;
  }
  ResetGeometryManagerMode();
  if (TPropertyWorld* world = World()) world->EndGeometryEdit();
}

void TSetNumberPropertyCommand::AfterChange() {
  if (TPropertyWorld* world = World()) world->RefreshObjects(1, 1);
}

void TSetNumberPropertyCommand::AfterUndoRedo() {
  if (TPropertyWorld* world = World()) {
    world->RefreshObjects(1, 1);
    world->UpdateMainView();
  }
  ResetGeometryManagerMode();
}

// TSetComputedPropertyCommand

void TSetComputedPropertyCommand::ISetComputedPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots,
                                                              uint32_t code, double value) {
  // No value is passed, so the base makes an empty formula value, which then holds the double as a
  // constant.
  ISetNumberPropertyCommand(number, target, snapshots, code, nullptr);
  fValue->SetConstant(value);
  fComputed = value;
}

void TSetComputedPropertyCommand::ApplyTo(TLink* object) { object->SetComputedProperty(fCode, fComputed); }
