/*
 * Reads the big-endian form by taking each number's stored bytes and reversing them into native
 * order before use; points and colours are read short by short through ReadRawShort, and a frame
 * is read from three doubles.
 */
#include "TBigEndianObjectReader.h"

#include <cstring>

#include "OldFormat25.h"
#include "TFourCC.h"
#include "TaggedFormat.h"

double TBigEndianObjectReader::ReadDouble() {
  unsigned char bytes[12];
  // ReadNumberBytes answers how many bytes the number took, so only those are reversed before
  // fNumberFormat decides the conversion.
  const int32_t size = ReadNumberBytes(bytes);
  ReverseBytes(bytes, static_cast<int16_t>(size));
  return NumberFromBytes(bytes, fNumberFormat);
}

int32_t TBigEndianObjectReader::ReadLong() {
  int32_t value = 0;
  ReadBytes(4, &value);
  ReverseBytes(&value, 4);
  return value;
}

int16_t TBigEndianObjectReader::ReadRawShort() {
  int16_t value = 0;
  ReadBytes(2, &value);
  ReverseBytes(&value, 2);
  return value;
}

void TBigEndianObjectReader::ReadPoint(ZN_CPoint& point) {
  int16_t fields[2];
  fields[0] = ReadRawShort();
  fields[1] = ReadRawShort();
  std::memcpy(&point, fields, sizeof fields);
}

void TBigEndianObjectReader::ReadFrame(Transform2D& frame) {
  Pose2D pose;
  pose.x = ReadDouble();
  pose.y = ReadDouble();
  pose.angle = ReadDouble();
  frame = TransformFromPose(pose);
}

void TBigEndianObjectReader::ReadColor(RGBColor& colour) {
  // Red, blue, green is the order TBigEndianObjectWriter::WriteColor stores.
  colour.red = static_cast<uint16_t>(ReadRawShort());
  colour.blue = static_cast<uint16_t>(ReadRawShort());
  colour.green = static_cast<uint16_t>(ReadRawShort());
}
