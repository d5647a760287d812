// The number property command: sets a constant or a formula and, when the
// change moves joined objects, assembles the world again with a progress
// dialog. The objects the assembly moves and keeps are recorded in the
// snapshots too, so Undo restores them with the changed objects.
#pragma once

#include <cstdint>

#include "TFormulaValue.h"
#include "TObjectList.h"
#include "TPropertyCommand.h"

class TGeometrySolver;
struct TProgressRecord;

class TSetNumberPropertyCommand : public TObjectPropertyCommand {
  ZN_CLASS_ID(TObjectPropertyCommand, 354)

public:
  TSetNumberPropertyCommand() = default;
  ~TSetNumberPropertyCommand() override;

  // The value (may be none) is copied. A failure frees the command and is raised again.
  virtual void ISetNumberPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots, uint32_t code,
                                         TFormulaValue* value);
  // Frees the objects of the set (include: with the constraints, joined points
  // and bodies with points of the world) for the next assembly.
  virtual void MarkAffected(int16_t includeSet);
  // Every world object fixed again.
  virtual void UnmarkAll();
  // Error -25008 (cancelled) ends silently; after the assembly began, a
  // failure the progress callback kept is raised, -25107 ends silently and
  // -25104 names the object or objects that could not be moved.
  [[noreturn]] virtual void HandleAssemblyFailure(int16_t error, int32_t message, const TProgressRecord* record);

  void RequestAssembly(TLink* object) override;
  void AfterUndoRedo() override;
  bool GetNeedsAssembly() override { return false; }
  void ApplyTo(TLink* object) override;
  void ApplyToAll() override;
  void BeforeSnapshot() override;
  void AfterChange() override;
  void DoIt() override;

  TFormulaValue* GetValue() const { return fValue; }
  bool Assembles() const { return fAssemble != 0; }
  const TObjectList& ObjectsToMove() const { return fToMove; }
  const TObjectList& ObjectsToKeep() const { return fToKeep; }

protected:
  // The world collects the objects to move and to keep into the two lists.
  void CollectAffected(bool includeDependents);
  void NoteList(TObjectList& list);
  void ResetGeometryManagerMode();
  void FreeSolver();

  TFormulaValue* fValue = nullptr;
  TObjectList fToMove;
  TObjectList fToKeep;
  TObjectList fMarked;
  TGeometrySolver* fSolver = nullptr;
  int16_t fAssemble = 0;
  int16_t fIncludeDependents = 0;
};

// Sets a computed number: the double, also held by the formula value as a constant.
class TSetComputedPropertyCommand : public TSetNumberPropertyCommand {
  ZN_CLASS_ID(TSetNumberPropertyCommand, 358)

public:
  virtual void ISetComputedPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots, uint32_t code,
                                           double value);
  void ApplyTo(TLink* object) override;

private:
  double fComputed = 0;
};

// The coordinates bar's number command.
class TCoordsCommand : public TSetNumberPropertyCommand {
  ZN_CLASS_ID(TSetNumberPropertyCommand, 359)
};
