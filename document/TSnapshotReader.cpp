#include "TSnapshotReader.h"

#include "TLink.h"
#include "ZNException.h"

void TSnapshotReader::ISnapshotReader(TStream* stream, TLink* target) {
  fOwnsStream = false;
  IObjectReader(stream, 1, target, nullptr, nullptr);
}

bool TSnapshotReader::OfferTagTo(TLink* object) {
  return object->GetNumber() == fCurrentObjectNumber && HandTagTo(object);
}

bool TSnapshotReader::HandTagTo(TLink* object) {
  if (fCurrentTag != tagDeleteMark) return TObjectReader::HandTagTo(object);
  // The object reading a delete mark goes away: the reader lets go of it
  // first. The target itself cannot be deleted by the stream read into it.
  FailIf(object == fTarget);
  ForgetObject(object);
  object->ReadTag(fCurrentTag, *this);
  return true;
}

void TSnapshotReader::FailIf(bool condition) {
  if (condition) Failure(0, 0);
}
