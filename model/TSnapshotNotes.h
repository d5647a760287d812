// What the model tells the undoable command that is changing it: the records
// that an edit touches, noted so that the command saves them before and after
// the change. The documents' snapshot command implements it.
#pragma once

#include <cstdint>

#include "TCommand.h"

class TLink;

class TSnapshotNotes : public TCommand {
public:
  // Notes that the object's record of that tag changed, once per object and tag.
  virtual void NoteTagChanged(TLink* object, int16_t tag) = 0;
  // Runs after the before-snapshot is taken.
  virtual void AfterSnapshot() {}
};
