#include "TObjectReader.h"

Vector2D TObjectReader::ReadPointPair() {
  Vector2D v;
  v.x = ReadDouble();
  v.y = ReadDouble();
  return v;
}

Pose2D TObjectReader::ReadPointTriple() {
  Pose2D p;
  p.x = ReadDouble();
  p.y = ReadDouble();
  p.angle = ReadDouble();
  return p;
}

int32_t TObjectReader::ReadCount() {
  const int32_t count = ReadShort();
  FailIf(count < 0 || !CanHoldItems(count));
  return count;
}
