// An object linked to a read's target that assembles the geometry of the
// newly read objects once the read is complete (the world's geometry
// manager); the reader asks the first such object among the target's links.
#pragma once

class TObjectSet;

class TReadObjectsAssembler {
public:
  virtual ~TReadObjectsAssembler() = default;
  virtual void AssembleReadObjects(TObjectSet& newObjects) = 0;
};
