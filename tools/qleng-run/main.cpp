// qleng-run FILE --frames N: reads a world description, runs frames 0 to N - 1
// through the engine's exports and prints them as CSV: frame, t, then x, y,
// angle, vx, vy, omega of every body in description order, then the world's
// variables. Warnings go to standard error with their code and frame; an
// error ends the run with its code and a non-zero exit.
//
// Bodies and points are found in the text form by their record codes, each
// record starting after a line that holds only -1. The binary form runs as
// well, its frames printed as unnamed values.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "qleng.h"

namespace {

struct layout {
  std::vector<int32_t> body_ids;  // in description order
  int32_t points = 0;             // points that take room in a frame
  bool binary = false;
};

bool is_body_code(int32_t code) { return code == 1201 || code == 1202 || code == 1203 || code == 1205; }

std::string without_comments(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 1;
      continue;
    }
    out += text[i];
  }
  return out;
}

layout scan(const std::string& text) {
  layout found;
  if (!text.empty() && (text[0] == 'F' || text[0] == 'P')) {
    found.binary = true;
    return found;
  }
  std::istringstream lines(without_comments(text));
  std::string line;
  bool record_starts = false;
  bool header_seen = false;
  while (std::getline(lines, line)) {
    std::istringstream tokens(line);
    std::string first;
    if (!(tokens >> first)) continue;
    if (first == "-1") {
      record_starts = true;
      continue;
    }
    if (!header_seen) {
      header_seen = true;
      record_starts = true;
      continue;
    }
    if (!record_starts) continue;
    record_starts = false;
    int32_t code = 0;
    if (!(tokens >> code)) continue;
    const int32_t id = std::atoi(first.c_str());
    if (is_body_code(code)) found.body_ids.push_back(id);
    if (code == 1500 || code == 1501) ++found.points;
  }
  return found;
}

int32_t read32(const std::vector<uint8_t>& h, int32_t at) {
  int32_t v;
  std::memcpy(&v, h.data() + at, 4);
  return v;
}

double read_double(const std::vector<uint8_t>& h, size_t at) {
  double v;
  std::memcpy(&v, h.data() + at, 8);
  return v;
}

// A code with its meaning from the engine's code table.
std::string described(int32_t code) {
  const char* meaning = qleng_code_meaning(code);
  return std::to_string(code) + " (" + (meaning ? meaning : "no such code") + ")";
}

struct column {
  std::string name;
  int32_t at;  // index of the value in a frame
};

// Bodies by name (x, y, angle, vx, vy, omega and the id, in description
// order), then the variables; for the binary form every value of a frame,
// unnamed.
std::vector<column> columns_of(const layout& bodies, int32_t doubles) {
  std::vector<column> out;
  if (bodies.binary) {
    for (int32_t k = 0; k < doubles; ++k) out.push_back({"d" + std::to_string(k + 1), k});
    return out;
  }
  // Frames store bodies by ascending id.
  std::vector<int32_t> sorted = bodies.body_ids;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t id : bodies.body_ids) {
    const auto at = static_cast<int32_t>(std::lower_bound(sorted.begin(), sorted.end(), id) - sorted.begin());
    int32_t k = 0;
    for (const char* name : {"x", "y", "angle", "vx", "vy", "omega"})
      out.push_back({name + std::to_string(id), at * QLENG_FRAME_BODY_DOUBLES + k++});
  }
  const int32_t first_variable = QLENG_FRAME_BODY_DOUBLES * static_cast<int32_t>(sorted.size()) +
                                 QLENG_FRAME_POINT_DOUBLES * bodies.points;
  for (int32_t k = first_variable; k < doubles; ++k) out.push_back({"v" + std::to_string(k - first_variable + 1), k});
  return out;
}

void print_frames(const std::vector<uint8_t>& history, long frames, const layout& bodies) {
  const int32_t doubles = read32(history, QLENG_HISTORY_FRAME_DOUBLES_AT);
  const double frame_step = read_double(history, QLENG_HISTORY_FRAME_STEP_AT);
  const std::vector<column> columns = columns_of(bodies, doubles);
  std::printf("frame,t");
  for (const column& c : columns) std::printf(",%s", c.name.c_str());
  std::printf("\n");
  for (long n = 0; n < frames; ++n) {
    const size_t frame = QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(n) * doubles * 8;
    std::printf("%ld,%.17g", n, frame_step * static_cast<double>(n));
    for (const column& c : columns) std::printf(",%.17g", read_double(history, frame + static_cast<size_t>(c.at) * 8));
    std::printf("\n");
  }
}

int usage() {
  std::fprintf(stderr, "usage: qleng-run FILE --frames N\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[2], "--frames") != 0) return usage();
  char* end = nullptr;
  const long frames = std::strtol(argv[3], &end, 10);
  if (*end != '\0' || frames < 0 || frames > 100000000) return usage();

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "qleng-run: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const layout bodies = scan(text);
  if (bodies.binary) {
    // Its records' fields are found only by each object's own reader, so the
    // bodies cannot be picked out of it here.
    std::fprintf(stderr,
                 "qleng-run: %s is in the binary form, whose bodies this tool cannot list: columns d1, d2, ... "
                 "are each frame's values as the engine stores them (%d per body by ascending id, %d per "
                 "point, then the variables)\n",
                 argv[1], QLENG_FRAME_BODY_DOUBLES, QLENG_FRAME_POINT_DOUBLES);
  }

  if (init_engine() != 0) return 1;
  void* world = new_world();
  int32_t code = read_world(world, text.data(), static_cast<int32_t>(text.size()));
  if (code != 0) {
    std::fprintf(stderr, "qleng-run: error %s reading %s\n", described(code).c_str(), argv[1]);
    free_engine();
    return 1;
  }

  std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + 4096, 0);
  for (long n = 0; n < frames; ++n) {
    int32_t status[13];
    for (;;) {
      code = run_world(world, nullptr, history.data(), static_cast<int32_t>(history.size()),
                       nullptr, nullptr, status);
      if (code != QLENG_HISTORY_FULL || history.size() > (1u << 30)) break;
      history.resize(history.size() * 2, 0);
    }
    const bool warning = code >= QLENG_ACCELERATION && code <= QLENG_INCONSISTENT;
    if (code != 0 && !warning) {
      std::fprintf(stderr, "qleng-run: error %s at frame %ld (objects %d, %d)\n",
                   described(code).c_str(), n, status[1], status[2]);
      free_engine();
      return 1;
    }
    if (code != 0) {
      std::fprintf(stderr, "qleng-run: warning %s at frame %ld\n", described(code).c_str(), n);
    }
  }

  print_frames(history, frames, bodies);
  free_engine();
  return 0;
}
