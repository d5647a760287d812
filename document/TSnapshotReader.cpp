#include "TSnapshotReader.h"

#include "TLink.h"
#include "ZNException.h"

namespace {
constexpr int16_t kSixtyFourBitNumbers = 1;
}

// The stream is not the reader's: the base must not free it.
TSnapshotReader::~TSnapshotReader() { fStream = nullptr; }

void TSnapshotReader::ISnapshotReader(TStream* stream, TLink* target) {
  IObjectReader(stream, kSixtyFourBitNumbers, target, nullptr, nullptr);
}

bool TSnapshotReader::OfferTagTo(TLink* object) {
  return object->GetNumber() == CurrentObjectNumber() && HandTagTo(object);
}

void TSnapshotReader::FailIf(bool condition) {
  if (condition) Failure(0, 0);
}
