// The reader of undo snapshots: every record goes to the object of its own
// number, numbers stay as read, objects deleted since are made again from
// the 'FACT' table, and a delete mark makes its object go away. The reader
// stays with its command and reads the same stream at every undo or redo.
#pragma once

#include "TObjectReader.h"

class TSnapshotReader : public TObjectReader {
  ZN_CLASS_ID(TObjectReader, 561)

public:
  // Reads the stream (kept by the caller) into the target, 64-bit numbers.
  void ISnapshotReader(TStream* stream, TLink* target);

  void MakeNumbersUnique() override {}
  bool HandTagTo(TLink* object) override;
  bool OfferTagTo(TLink* object) override;
  void FailIf(bool condition) override;
  bool IsSnapshotRead() const override { return true; }
};
