// The pendulum's reference period needs the complete elliptic integral of the
// first kind, K(k), computed by the arithmetic-geometric mean.
#pragma once

#include <cmath>

inline double elliptic_k(double k) {
  double a = 1.0, b = std::sqrt(1.0 - k * k);
  for (int i = 0; i < 40; ++i) {
    const double m = (a + b) / 2;
    b = std::sqrt(a * b);
    a = m;
  }
  return 3.141592653589793 / (2 * a);
}
