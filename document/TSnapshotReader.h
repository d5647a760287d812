// The reader of undo snapshots: every record goes back to the object of the
// same number, numbers stay as read, and a bad snapshot is a silent failure.
// The stream stays its caller's, so the same snapshot can be read again.
#pragma once

#include "TObjectReader.h"

class TSnapshotReader : public TObjectReader {
  ZN_CLASS_ID(TObjectReader, 561)

public:
  ~TSnapshotReader() override;

  // Reads the stream into the target with 64-bit numbers, without writers.
  void ISnapshotReader(TStream* stream, TLink* target);

  void MakeNumbersUnique() override {}
  bool OfferTagTo(TLink* object) override;
  void FailIf(bool condition) override;
  bool IsSnapshotRead() const override { return true; }
};
