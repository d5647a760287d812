// The world description the engine reads: objects listing the records of the
// pendulum fixture, written by the engine-data writer, run by the engine
// library loaded by name, against the fixture's own text and the pendulum's
// known period.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "RecordObjects.h"
#include "TEngineDataWriter.h"
#include "ZNException.h"
#include "platform/module.h"
#include "qleng.h"

namespace {

struct Engine {
  Engine() : library(platform::LoadLibrary("qleng")) {
    Bind(init, "init_engine");
    Bind(freeEngine, "free_engine");
    Bind(newWorld, "new_world");
    Bind(readWorld, "read_world");
    Bind(runWorld, "run_world");
  }
  ~Engine() { platform::FreeLibrary(library); }
  template <class F>
  void Bind(F& function, const char* name) {
    function = reinterpret_cast<F>(platform::GetProcAddress(library, name));
    ASSERT_NE(function, nullptr) << name;
  }

  // Reads the description and answers the frames of the first frame count runs.
  std::vector<std::vector<double>> Run(std::string description, int frames, double& frameStep) {
    std::vector<std::vector<double>> out;
    EXPECT_EQ(init(), 0);
    void* world = newWorld();
    EXPECT_EQ(readWorld(world, description.data(), static_cast<int32_t>(description.size())), 0);
    const int32_t doubles = 128;
    std::vector<char> history(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames) * doubles * 8, 0);
    for (int n = 0; n < frames; ++n) {
      int32_t status[13];
      if (runWorld(world, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr, status) != 0)
        break;
    }
    int32_t stored = 0, perFrame = 0;
    std::memcpy(&stored, history.data() + QLENG_HISTORY_FRAMES_STORED_AT, 4);
    std::memcpy(&perFrame, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
    std::memcpy(&frameStep, history.data() + QLENG_HISTORY_FRAME_STEP_AT, 8);
    for (int32_t n = 0; n < stored; ++n) {
      const double* frame = reinterpret_cast<const double*>(history.data() + QLENG_HISTORY_HEADER_BYTES) + n * perFrame;
      out.emplace_back(frame, frame + perFrame);
    }
    freeEngine();
    return out;
  }

  platform::HMODULE library;
  int32_t (*init)() = nullptr;
  int32_t (*freeEngine)() = nullptr;
  void* (*newWorld)() = nullptr;
  int32_t (*readWorld)(void*, char*, int32_t) = nullptr;
  int32_t (*runWorld)(void*, void*, void*, int32_t, void*, qleng_progress_fn, int32_t*) = nullptr;
};

std::vector<Item> Constants(std::initializer_list<double> values) {
  std::vector<Item> items;
  for (double v : values) items.push_back(Constant(v));
  return items;
}

std::vector<Item> Concat(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A drive: kind, sub-kind, component, target.
std::vector<Item> Drive(int32_t kind, int32_t sub, int32_t component, double target) {
  return {Short(kind), Short(sub), Short(component), Constant(target)};
}

// The pendulum fixture's objects, record for record.
std::vector<std::unique_ptr<TRecordObject>> PendulumObjects() {
  std::vector<std::unique_ptr<TRecordObject>> objects;
  auto add = [&](int16_t number, std::vector<std::pair<int16_t, std::vector<Item>>> records) {
    objects.push_back(std::make_unique<TRecordObject>(number, std::move(records)));
  };
  add(0, {{41, {Double(2.0), Double(0.001), Short(3), Double(0), Double(0.05), Double(0.01), Double(0), Double(1),
                Double(0), Double(0.05), Double(1), Double(1), Double(0.05), Short(7), Short(0)}},
          {5204, {Short(1)}}});  // an interface record, which the engine never sees
  add(1, {{1202, {Double(0.1), Double(0)}},
          {1200, Concat(Constants({1, 0, 0, 0, 0, 0, 1, 0.001, 0, 0, 0, 0, 0, 0, 0, 0}), {Short(0), Short(0)})}});
  add(10, {{1500, {Short(1), Constant(-1), Constant(0), Constant(0)}}});
  add(11, {{1500, {Short(0), Constant(0), Constant(0), Constant(0)}}});
  add(12, {{1500, {Short(1), Constant(0), Constant(0), Constant(0)}}});
  const std::vector<Item> constraintHead = {Short(0), Constant(0), Constant(1), Short(0), Short(0), Constant(0)};
  add(20, {{1310, Concat(Concat(Concat(constraintHead, {Short(2), Short(11), Short(10), Short(2)}), Drive(1, 0, 0, 0)),
                         Drive(1, 0, 1, 0))}});
  add(21, {{1310, Concat(Concat(constraintHead, {Short(1), Short(12), Short(1)}), Drive(0, 0, 1, -9.81))}});
  return objects;
}

std::string Fixture(const char* name) {
  std::ifstream in(std::string(ENGINE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Describe(const std::vector<std::unique_ptr<TRecordObject>>& objects) {
  auto* writer = new TEngineDataWriter;
  writer->IEngineDataWriter(nullptr);
  std::vector<TLink*> links;
  for (const auto& object : objects) links.push_back(object.get());
  return WriteWith(writer, links);
}

double elliptic_k(double k) {
  double a = 1.0, b = std::sqrt(1.0 - k * k);
  for (int i = 0; i < 40; ++i) {
    const double m = (a + b) / 2;
    b = std::sqrt(a * b);
    a = m;
  }
  return 3.141592653589793 / (2 * a);
}

}  // namespace

TEST(EngineData, PendulumRunsAsItsTextFixtureWithItsPeriod) {
  Engine engine;
  const std::string description = Describe(PendulumObjects());
  EXPECT_EQ(description.find(std::string("\x54\x14", 2)), std::string::npos);  // no record 5204
  double step = 0, textStep = 0;
  const auto frames = engine.Run(description, 300, step);
  const auto textFrames = engine.Run(Fixture("pendulum.txt"), 300, textStep);
  ASSERT_EQ(frames.size(), 300u);
  EXPECT_EQ(frames, textFrames);
  EXPECT_EQ(step, 0.01);

  // Released at rest from the horizontal, it is back there after one period,
  // where the angle rate turns from rising to falling.
  const double g = 9.81, length = 1.0, mass = 1.0;
  const double period = 4 * std::sqrt((0.001 + mass * length * length) / (mass * g * length)) *
                        elliptic_k(std::sin(3.141592653589793 / 4));
  double back = 0;
  for (size_t n = 100; n + 1 < frames.size(); ++n) {
    const double w0 = frames[n][5], w1 = frames[n + 1][5];
    if (w0 > 0 && w1 <= 0) {
      back = step * (static_cast<double>(n) + w0 / (w0 - w1));
      break;
    }
  }
  EXPECT_NEAR(back, period, 1e-3 * period);
}

TEST(EngineData, AShortBeyondTheEnginesRangeStopsTheDescription) {
  auto objects = PendulumObjects();
  (*objects[2]->Find(1500))[0] = Short(40000);
  EXPECT_EQ(ErrorOfFailure([&] { Describe(objects); }), -25213);
}
