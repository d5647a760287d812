// The big-endian form of the tagged object format (documents and binary
// templates): every number is stored most significant byte first; codes keep
// their character order. A frame is stored as x and y divided by its scale
// and its angle.
#pragma once

#include "TObjectWriter.h"

class TBigEndianObjectWriter : public TObjectWriter {
  ZN_CLASS_ID(TObjectWriter, 571)

public:
  void WriteDouble(double value) override;
  void WriteLong(int32_t value) override;
  void WritePoint(const ZN_CPoint& point) override;
  void WriteFrame(const Transform2D& frame) override;
  void WriteColor(const RGBColor& colour) override;
  void WriteRawShort(int16_t value) override;
};
