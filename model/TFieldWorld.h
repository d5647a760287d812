// What the interaction groups, field constraints and vector settings need of
// the world window and the shell: finishing the command in progress, the
// settings windows and dialogs (made as selection-dialog commands), the
// undoable collision command and the refresh of the world's constraints.
// The world window installs an implementation; without one the model acts
// as a world without a view.
#pragma once

#include <cstdint>

class TCollisionGroup;
class TCommand;
class TLink;
class TModelRoot;

class TFieldWorld {
public:
  virtual ~TFieldWorld() = default;
  // Whether the world has a view that a window or dialog can belong to.
  virtual bool HasView(TModelRoot* world) = 0;
  virtual void FinishPendingCommand(TModelRoot* world) = 0;
  // The command that opens the window or dialog of that template number on the object.
  virtual TCommand* NewSelectionDialogCommand(int16_t command, TLink* object) = 0;
  // The undoable command that makes the selected bodies collide (1107) or not (1108).
  virtual TCommand* NewCollisionCommand(int16_t command, TCollisionGroup* group, TModelRoot* world) = 0;
  virtual void RefreshConstraints(TModelRoot* world) = 0;
};

// Installs the implementation (null removes it); the caller keeps ownership.
void SetFieldWorld(TFieldWorld* world);
TFieldWorld* GetFieldWorld();
