/*
 * Works out each row of a x and compares it with b by absolute and relative miss together, keeping
 * two thresholds apart.
 */
#include "math/residual_check.h"

#include <cmath>

namespace qleng {

int32_t residual_check(double** a, const double* x, const double* b, int32_t n,
                       int32_t& inconsistent) {
  inconsistent = 0;
  int32_t failed = 0;
  for (int32_t i = 0; i < n; ++i) {
    double y = 0.0;
    for (int32_t j = 0; j < n; ++j) y += a[i][j] * x[j];
    const double miss = std::fabs(y - b[i]);
    // A row whose value is exactly 0 takes relative 1, so only its absolute miss decides.
    const double relative = y == 0.0 ? 1.0 : miss / std::fabs(y);
    if (relative > 0.001 && miss > 0.001) inconsistent = 1;
    if (relative > 1e-10 && miss > 1e-10) failed = 1;
  }
  return failed;
}

}  // namespace qleng
