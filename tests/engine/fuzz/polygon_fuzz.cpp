// Polygons from world descriptions are outside input: area, centre and moment
// and the convex decomposition must answer for any points, never crash or hang.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "math/convex_decomposition.h"
#include "qleng.h"

namespace {

struct check {
  int32_t n;
};

int32_t check_piece(void* context, int32_t count, const int16_t* entries) {
  const int32_t n = static_cast<check*>(context)->n;
  if (count < 3 || count > n) std::abort();
  int32_t previous = -1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t v = entries[i] < 0 ? -entries[i] - 1 : entries[i];
    if (v <= previous || v >= n) std::abort();
    previous = v;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Small integers put points on each other's lines; raw doubles reach the
  // extremes (infinities, not-a-number, denormals).
  const bool lattice = data[0] & 1;
  ++data;
  --size;
  std::vector<double> xy;
  if (lattice) {
    for (size_t i = 0; i + 1 < size && xy.size() < 400; i += 2) {
      xy.push_back(static_cast<int8_t>(data[i]) % 8);
      xy.push_back(static_cast<int8_t>(data[i + 1]) % 8);
    }
  } else {
    for (size_t i = 0; i + 16 <= size && xy.size() < 400; i += 16) {
      double v[2];
      std::memcpy(v, data + i, sizeof v);
      xy.push_back(v[0]);
      xy.push_back(v[1]);
    }
  }
  const int32_t n = static_cast<int32_t>(xy.size() / 2);

  double area = 0, moment = 0, centre[2] = {0, 0};
  const int32_t result = area_cofm(xy.data(), n, &area, &moment, centre);
  if (result != 0 && result != 2010) std::abort();
  bool finite = true;
  for (double v : xy) finite = finite && std::fabs(v) < 1e100;
  if (result == 0 && finite && (!(area > 0.0) || !(moment >= 0.0))) std::abort();

  std::vector<qleng::vec2> points(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) points[i] = {xy[2 * i], xy[2 * i + 1]};
  check c{n};
  int32_t reversed = 0;
  const int32_t pieces =
      qleng::convex_decomposition(points.data(), n, reversed, &c, check_piece);
  if (pieces != 0 && pieces != 10) std::abort();
  return 0;
}
