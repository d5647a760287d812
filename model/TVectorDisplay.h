// What bodies and points need of the vector displays and of the document's
// vector settings: a display draws and computes one vector of its owner and
// lends the engine variables it needs to the owner's variable list; the
// vector handler knows the world's field constraints. The displays are made
// by a factory that the vector subsystem installs at start-up.
#pragma once

#include <cstdint>

#include "TDrawWorld.h"
#include "Vector2D.h"
#include "ZN_CRect.h"

class TFormulaValue;
class TGlobalVectorHandler;
class TObjectWriter;
class TVectorThing;

// Class ids of the display kinds.
inline constexpr int16_t kVelocityDisplay = 688, kForceDisplay = 692, kPairForceDisplay = 693,
                         kContactDisplay = 694;

class TVectorDisplay {
public:
  virtual ~TVectorDisplay() = default;
  virtual void Update() = 0;
  virtual void VectorsChanged() = 0;
  virtual void RebuildFormulas() = 0;
  virtual int32_t CountVariables() = 0;
  // Writes the display's variable-list items; answers how many.
  virtual int32_t WriteVariables(TObjectWriter& writer) = 0;
  virtual void VarListItemChanged(int32_t item, TFormulaValue* source) = 0;
  virtual void Draw(ZN_CPoint anchor, const Vector2D& origin) = 0;
  virtual Vector2D GetValue() = 0;
};

using VectorDisplayFactory = TVectorDisplay* (*)(int16_t kind, int16_t index, TVectorThing* owner,
                                                 TGlobalVectorHandler* handler);
void SetVectorDisplayFactory(VectorDisplayFactory factory);
VectorDisplayFactory GetVectorDisplayFactory();
