/*
 * Marks the group's engine tag as changed before the snapshot, then applies the command number to
 * the group's selected bodies as the change.
 */
#include "TCollisionCommand.h"

#include "TFieldGroup.h"

void TCollisionCommand::ICollisionCommand(int16_t command, TCollisionGroup* group, TModelRoot* world) {
  fGroup = group;
  ISnapshotCommand(command, nullptr, world, 1);
}

void TCollisionCommand::BeforeSnapshot() { NoteTagChanged(fGroup, tagEngGroup); }

void TCollisionCommand::DoChange() { fGroup->ApplyToSelectedBodies(fCommandNumber); }
