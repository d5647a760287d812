// What the property commands ask of the world they change and of the
// world's geometry manager (the link of class code "wGMr"). The world
// window implements both; the commands reach them only through here.
#pragma once

#include <cstdint>

#include "TLink.h"

class TGeometrySolver;
class TObjectList;
class TObjectSet;
class TSnapshotCommand;
struct TProgressRecord;

using AssemblyProgressFunction = int32_t (*)(TProgressRecord* record, double first, double second, double third);

class TPropertyWorld {
public:
  // The world's step after a property change.
  virtual void AfterPropertyChange(int16_t code) = 0;
  // Puts into the two lists the objects an assembly moves and keeps: an
  // object moves when the in-set test accepts it or, when asked, when the
  // include test does.
  virtual void CollectAffected(TLink::LinkTest inSet, TLink::LinkTest include, void* data, TObjectList* toMove,
                               TObjectList* toKeep) = 0;
  // Assembles after an edit, reporting through the progress function; closes
  // the progress dialog when it was shown; fails with -25107 when it cannot.
  virtual void AssembleWithProgress(TObjectList* toMove, TObjectList* toKeep, TGeometrySolver* solver,
                                    AssemblyProgressFunction progress, TProgressRecord* record) = 0;
  virtual void RefreshObjects(int16_t first, int16_t second) = 0;
  virtual void EndGeometryEdit() = 0;
  // Tells the world's main view, when there is one, to update.
  virtual void UpdateMainView() = 0;

protected:
  ~TPropertyWorld() = default;
};

// The geometry manager's change record.
class TGeometryChange;

class TPropertyGeometryManager {
public:
  // Notes in the command's snapshots the objects that depend on the set.
  virtual void NoteDependents(TObjectSet* objects, TSnapshotCommand* command) = 0;
  virtual TGeometryChange* BeginPropertyChange(TObjectSet* objects, TLink* owner) = 0;
  virtual void EndPropertyChange(TGeometryChange* change) = 0;
  virtual void PrepareAssembly(TObjectSet* objects, int16_t options) = 0;
  virtual void NoteFormula(TFormulaValue* value) = 0;
  virtual int16_t GetMode() = 0;
  virtual void SetMode(int16_t mode) = 0;

protected:
  ~TPropertyGeometryManager() = default;
};

// Every option of the manager's assembly preparation.
inline constexpr int16_t kAllAssemblyOptions = -1;
