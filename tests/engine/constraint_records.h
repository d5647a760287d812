// World descriptions for constraint and drive tests, built record by record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qleng {

// Two circular bodies (ids 1 and 2: mass 1, moment 0.5, radius 0.5, at x = 0
// and x = 2), a point at the centre of each (11, 12), one on the ground (13)
// and one more on body 2 (14).
inline std::string two_bodies() {
  const char* body_block = "  1200  2 24  %g 0 0  0 0 0  1 0.5  0 0  %g %g 0.5 0  0 0 0  0  0 0 0\n-1\n";
  std::string text = "0\n";
  char buffer[200];
  const double rows[2][3] = {{0, 0.2, 0.4}, {2, 0.6, 0.3}};
  for (int i = 0; i < 2; ++i) {
    text += std::to_string(i + 1) + " 1202  2 4  1 0  0 0\n";
    std::snprintf(buffer, sizeof buffer, body_block, rows[i][0], rows[i][1], rows[i][2]);
    text += buffer;
  }
  text += "11 1500  2 6  1 0 0 0  0 0\n-1\n12 1500  2 6  2 0 0 0  0 0\n-1\n";
  text += "13 1500  2 6  0 0 0 0  0 0\n-1\n14 1500  2 6  2 0.5 0 0  0 0\n-1\n";
  return text;
}

struct drive_spec {
  int32_t kind, sub_kind, component;
  std::string target = "0";
};

// A constraint record 1310 with the given reference, points and drives.
inline std::string constraint_record(int32_t id, int32_t reference, const std::vector<int32_t>& points,
                                     const std::vector<drive_spec>& drives, int32_t group = 0) {
  std::string r = std::to_string(id) + " 1310  2 9  " + std::to_string(reference) + " 0  0 1  0 " +
                  std::to_string(group) + " 0  0  0 0 0 0\n  " + std::to_string(points.size());
  for (int32_t p : points) r += " " + std::to_string(p);
  r += "\n  " + std::to_string(drives.size());
  for (const drive_spec& d : drives)
    r += "  " + std::to_string(d.kind) + " " + std::to_string(d.sub_kind) + " " +
         std::to_string(d.component) + " " + d.target + " 0 0 0 0 0 0 0";
  return r + "\n-1\n";
}

}  // namespace qleng
