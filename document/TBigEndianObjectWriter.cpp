/*
 * Stores each number most significant byte first by reversing its native bytes before writing
 * them; points and colours go out as raw shorts and a frame as three doubles.
 */
#include "TBigEndianObjectWriter.h"

#include <cstring>

#include "Numerics.h"
#include "TFourCC.h"

void TBigEndianObjectWriter::WriteDouble(double value) {
  // When Writes25 holds, the double is narrowed to a 4-byte float, so precision beyond single is
  // lost.
  if (Writes25()) {
    float single = static_cast<float>(value);
    ReverseBytes(&single, 4);
    WriteBytes(&single, 4);
  } else {
    ReverseBytes(&value, 8);
    WriteBytes(&value, 8);
  }
}

void TBigEndianObjectWriter::WriteLong(int32_t value) {
  ReverseBytes(&value, 4);
  WriteBytes(&value, 4);
}

void TBigEndianObjectWriter::WritePoint(const ZN_CPoint& point) {
  int16_t fields[2];
  static_assert(sizeof point == sizeof fields);
  std::memcpy(fields, &point, sizeof fields);
  WriteRawShort(fields[0]);
  WriteRawShort(fields[1]);
}

void TBigEndianObjectWriter::WriteFrame(const Transform2D& frame) {
  // x and y are stored divided by the frame's scale; the angle is stored as it is.
  WriteDouble(DivideOrDefault(frame.tx, frame.scale));
  WriteDouble(DivideOrDefault(frame.ty, frame.scale));
  WriteDouble(frame.angle);
}

void TBigEndianObjectWriter::WriteColor(const RGBColor& colour) {
  WriteRawShort(static_cast<int16_t>(colour.red));
  WriteRawShort(static_cast<int16_t>(colour.blue));
  WriteRawShort(static_cast<int16_t>(colour.green));
}

void TBigEndianObjectWriter::WriteRawShort(int16_t value) {
  ReverseBytes(&value, 2);
  WriteBytes(&value, 2);
}
