// The undoable command of the collision menu items: the selected bodies are
// made to collide with each other (1107) or not (1108). The snapshots keep
// the collision group's pair list, so undo and redo restore it.
#pragma once

#include "TSnapshotCommand.h"

class TCollisionGroup;

class TCollisionCommand : public TSnapshotCommand {
public:
  // (command 1107 or 1108, the group, its world). A failure frees the command and is raised again.
  void ICollisionCommand(int16_t command, TCollisionGroup* group, TModelRoot* world);

  void BeforeSnapshot() override;
  void DoChange() override;

private:
  TCollisionGroup* fGroup = nullptr;
};
