// The reader of the big-endian form: numbers are reversed before they are
// taken; codes are read as they stand. A frame is read in the three-double
// form that the big-endian writer stores.
#pragma once

#include "TObjectReader.h"

class TBigEndianObjectReader : public TObjectReader {
  ZN_CLASS_ID(TObjectReader, 570)

public:
  double ReadDouble() override;
  int32_t ReadLong() override;
  void ReadPoint(ZN_CPoint& point) override;
  void ReadFrame(Transform2D& frame) override;
  void ReadColor(RGBColor& colour) override;
  int16_t ReadRawShort() override;
};
