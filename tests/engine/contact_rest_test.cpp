#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine_world_fixture.h"

namespace qleng {
namespace {

// A world of boxes of mass 1 on a fixed floor whose top is at y = 0, Kutta-Merson
// at a fixed step of 0.01 with a frame at every step, gravity 9.81 at each box's
// centre, every body in one collision group.
struct box_at {
  double x, y, side;
};

std::string boxes_on_floor(const std::vector<box_at>& boxes, double friction) {
  std::string t = "0\n0 41  2 24  0 0.01 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
                  "1 1203  2 4  40 1  0 0\n  1200  2 24  0 -0.5 0  0 0 0  1 1  0 0  0.6 0.6 0 0  0 0 0  1  0 0 0\n-1\n";
  char line[400];
  std::string members;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const box_at& b = boxes[i];
    const int id = static_cast<int>(i) + 2;
    std::snprintf(line, sizeof line,
                  "%d 1203  2 4  %.17g %.17g  0 0\n  1200  2 24  %.17g %.17g 0  0 0 0  1 %.17g  0 0  "
                  "%g %g 0 0  0 0 0  0  0 0 0\n-1\n%d 1500  2 6  %d 0 0 0  0 0\n-1\n%d 1310  2 0  0 0 0 1 0 0 0 0  "
                  "0 0 0 0  1 %d  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n",
                  id, b.side, b.side, b.x, b.y, b.side * b.side / 6, friction, friction, 1000 + id, id,
                  2000 + id, 1000 + id);
    t += line;
    members += " " + std::to_string(id);
  }
  return t + "9000 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  " + std::to_string(boxes.size() + 1) +
         " 1" + members + "\n-1\n";
}

class ContactRest : public engine_world {
 protected:
  // Runs the world for frames frames; answers the largest distance any box
  // moves between frame settle and the last frame.
  double largest_drift(size_t count, int32_t frames, int32_t settle) {
    std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + 64, 0);
    std::vector<double> settled, last;
    for (int32_t f = 0; f <= frames; ++f) {
      int32_t status[13];
      int32_t code;
      while ((code = run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()),
                               nullptr, nullptr, status)) == QLENG_HISTORY_FULL) {
        history.resize(history.size() * 2, 0);
      }
      EXPECT_EQ(code, 0) << "frame " << f;
      if (code != 0) return 1e9;
      if (f != settle && f != frames) continue;
      int32_t doubles;
      std::memcpy(&doubles, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
      std::vector<double> frame(static_cast<size_t>(doubles));
      std::memcpy(frame.data(), history.data() + QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(f) * doubles * 8,
                  frame.size() * sizeof(double));
      (f == settle ? settled : last) = frame;
    }
    double drift = 0;
    for (size_t i = 1; i <= count; ++i) {
      drift = std::max(drift, std::hypot(last[i * 8] - settled[i * 8], last[i * 8 + 1] - settled[i * 8 + 1]));
    }
    return drift;
  }
};

TEST_F(ContactRest, StackOfTenBoxesRests) {
  std::vector<box_at> boxes;
  for (int k = 0; k < 10; ++k) boxes.push_back({0, 0.2 + k * 0.401, 0.4});
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.5)), 0);
  EXPECT_LT(largest_drift(boxes.size(), 1000, 100), 1e-3);
}

TEST_F(ContactRest, PyramidOfTwentyBoxesRests) {
  std::vector<box_at> boxes;
  for (int row = 0; row < 5; ++row) {
    for (int k = 0; k < 6 - row; ++k) boxes.push_back({(k - (5 - row) / 2.0) * 1.1, 0.5 + row * 1.001, 1.0});
  }
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.6)), 0);
  EXPECT_LT(largest_drift(boxes.size(), 1000, 100), 1e-3);
}

}  // namespace
}  // namespace qleng
