// The writer of the world description handed to the engine: the native form
// without full mode and without interface records, with record lengths. The
// engine reads 16-bit values only within -32767 to 32767.
#pragma once

#include "TObjectWriter.h"

class TEngineDataWriter : public TObjectWriter {
  ZN_CLASS_ID(TObjectWriter, 841)

public:
  void IEngineDataWriter(TStream* stream);

  // A value beyond -32767 to 32767 fails with -25213.
  void WriteShort(int32_t value) override;
};
