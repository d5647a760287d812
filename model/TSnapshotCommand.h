// The undoable command that saves the records of the objects it changes
// before and after the change; the model notes in it the records that an
// edit touches. The documents complete it with its snapshot writers.
#pragma once

#include <cstdint>

#include "TCommand.h"

class TLink;

class TSnapshotCommand : public TCommand {
  ZN_CLASS_ID(TCommand, 559)

public:
  // Notes that the object's record of that tag changed, once per object and tag.
  virtual void NoteTagChanged(TLink* object, int16_t tag) = 0;
  // Runs after the before-snapshot is taken.
  virtual void AfterSnapshot() {}
};
