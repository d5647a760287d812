// The root of the geometry solver's plain classes: frames, placements, goals,
// the small matrix and the lists. None is registered or written anywhere.
#pragma once

class TGeomObject {
public:
  TGeomObject() = default;
  TGeomObject(const TGeomObject&) = delete;
  TGeomObject& operator=(const TGeomObject&) = delete;
  virtual ~TGeomObject() = default;
};
