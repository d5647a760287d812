// Undo snapshots, read twice by one reader as undo and redo do.
#include "TSnapshotReader.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadInput<TSnapshotReader>(data, size, 1, 2, [](TSnapshotReader& reader, TStream* stream, TLink* target) {
    reader.ISnapshotReader(stream, target);
  });
}
