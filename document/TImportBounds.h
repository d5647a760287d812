// The bounding box of everything an import converted (y upward).
#pragma once

#include <cstdint>

struct TImportBounds {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  int16_t set = 0;

  void Clear() { *this = TImportBounds{}; }
  void Include(const double& h, const double& v);
};
