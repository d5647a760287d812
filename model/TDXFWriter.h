// The DXF text writer that objects write their entities through in the
// export's entity pass.
#pragma once

#include <cstdint>

#include "PString.h"
#include "TFormulaValue.h"
#include "TObject.h"

// Entity kinds: their DXF names.
inline constexpr int16_t kDXFCircle = 0, kDXFPoint = 1, kDXFPolyline = 2, kDXFText = 5, kDXFVertex = 6,
                         kDXFLine = 7;
// The export commands and the pass in which objects write their entities.
inline constexpr int16_t kDXFExportA = 1711, kDXFExportB = 1712, kExportOther = 1719, kDXFEntityPass = 4;

class TDXFWriter : public TObject {
public:
  // Group 0 with the kind's entity name, then group 8 with the layer ("LAYER_1" when empty).
  virtual void BeginEntity(int16_t kind, const Str255& layer) = 0;
  virtual void WriteIntGroup(int16_t group, int32_t value) = 0;
  virtual void WriteRealGroup(int16_t group, double value, FormulaDimension dimension) = 0;
  virtual void WritePoint(double x, double y, double z, FormulaDimension dimension) = 0;
  virtual void EndSequence() = 0;
};
