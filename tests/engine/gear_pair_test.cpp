#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_file.h"
#include "qleng.h"

namespace {

// Records in the binary form, as the program's engine-data writer lays them
// out: 16-bit integers, doubles, strings with a length word and a pad byte,
// formula fields as a kind word then a constant or a text.
class binary_records {
 public:
  binary_records() : bytes("FzzX") { integer(0); }
  void integer(int16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  void constant(double v) {
    integer(1);
    char raw[8];
    std::memcpy(raw, &v, 8);
    bytes.append(raw, 8);
  }
  void formula(const std::string& text) {
    integer(0);
    integer(static_cast<int16_t>(text.size()));
    bytes += text;
    if (text.size() % 2 == 1) bytes += '\0';
  }
  // An object's id and type code, then its record's length word (not read).
  void begin(int16_t id, int16_t code) {
    integer(id);
    integer(code);
    integer(0);
    integer(0);
  }
  void end() { integer(-1); }

  std::string bytes;
};

std::string body_field(int32_t n, const char* field) { return "body[" + std::to_string(n) + "]." + field; }

// The program's offset formulas of a gear point on body i meshing with body
// j: the pitch point, on the line of centres at the ratio of the radii,
// turned into body i's frame. `share` is the divisor of the centre distance.
void gear_point_offsets(int32_t i, int32_t j, const std::string& share, std::string& x, std::string& y) {
  auto along = [&](const char* axis) {
    return "(" + body_field(j, axis) + "-" + body_field(i, axis) + ")/(" + share + ")";
  };
  const std::string c = "cos(" + body_field(i, "p.r") + ")", s = "sin(" + body_field(i, "p.r") + ")";
  x = c + "*" + along("p.x") + "+" + s + "*" + along("p.y");
  y = "-" + s + "*" + along("p.x") + "+" + c + "*" + along("p.y");
}

// The meshing constraint 40 and then its gear points 30 (on disc 1) and 31
// (on disc 2), ratio 2, as the program writes a gear pair: the constraint
// comes first, so it links before its points do.
std::string gear_records() {
  binary_records out;
  out.begin(40, 1310);
  out.integer(-1);                 // no reference: along the line of centres
  out.constant(0);                 // the frame's angle offset
  out.constant(1);                 // active
  out.integer(0);                  // the program's kind word
  out.integer(-1);                 // no group
  out.constant(0);                 // elasticity
  for (int16_t v : {2, 30, 31}) out.integer(v);
  out.integer(1);                  // one drive: position, equal, across the line
  for (int16_t v : {1, 0, 1}) out.integer(v);
  out.constant(0);
  out.end();
  const std::pair<int16_t, const char*> points[] = {{1, "1.0+1.0/(2.000000)"}, {2, "1.0+(2.000000)"}};
  for (const auto& [body, share] : points) {
    std::string x, y;
    gear_point_offsets(body, 3 - body, share, x, y);
    out.begin(static_cast<int16_t>(29 + body), 1502);
    out.integer(body);
    out.formula(x);
    out.formula(y);
    out.constant(0);
    out.end();
  }
  return out.bytes;
}

struct gear_state {
  double angle1, rate1, angle2, rate2;
};

// Frames of the gear pair, 0.1 s apart.
std::vector<gear_state> gear_frames(int32_t frames) {
  EXPECT_EQ(init_engine(), 0);
  void* w = new_world();
  std::string text = fixture("gear_pair.txt");
  EXPECT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), 0);
  std::string gears = gear_records();
  EXPECT_EQ(read_world(w, gears.data(), static_cast<int32_t>(gears.size())), 0);
  std::vector<uint8_t> h(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames) * 64 * 8);
  std::vector<gear_state> out;
  for (int32_t n = 0; n < frames; ++n) {
    int32_t status[13];
    EXPECT_EQ(run_world(w, nullptr, h.data(), static_cast<int32_t>(h.size()), nullptr, nullptr, status), 0) << n;
    int32_t doubles;
    std::memcpy(&doubles, h.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
    double v[16];
    std::memcpy(v, h.data() + QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(n) * doubles * 8, sizeof v);
    out.push_back({v[2], v[5], v[10], v[13]});
  }
  free_engine();
  return out;
}

// Disc 1 (moment 0.02, r 0.2) turns at 2 rad/s as the mesh with disc 2
// (moment 0.005, r 0.1) takes hold: the tangential impulse at the pitch point
// leaves w1 = I1 w0 / (I1 + I2 R^2) = 1 and w2 = -R w1 = -2. From then on the
// pair turns in the ratio and, without friction, keeps its energy.
TEST(GearPair, TheMeshTurnsTheSecondDiscInTheRatioAndKeepsTheEnergy) {
  const double ratio = 2.0, moment1 = 0.02, moment2 = 0.005;
  const std::vector<gear_state> frames = gear_frames(51);
  const gear_state& first = frames[1];
  EXPECT_NEAR(first.rate1, moment1 * 2.0 / (moment1 + moment2 * ratio * ratio), 1e-9);
  const double energy = (moment1 * first.rate1 * first.rate1 + moment2 * first.rate2 * first.rate2) / 2;
  for (size_t n = 1; n < frames.size(); ++n) {
    const gear_state& s = frames[n];
    EXPECT_NEAR(s.rate2, -ratio * s.rate1, 1e-9) << n;
    EXPECT_NEAR(s.angle2 - first.angle2, -ratio * (s.angle1 - first.angle1), 1e-7) << n;
    EXPECT_NEAR((moment1 * s.rate1 * s.rate1 + moment2 * s.rate2 * s.rate2) / 2, energy, 1e-9 * energy) << n;
  }
}

}  // namespace
