/*
 * Builds the pendulum fixture as record objects, and also clears it for reading back. Computes the
 * expected period and finds the first return in the engine's frames. PendulumParts gives each
 * part's records by tag. DescribeObjects turns any list of parts into the engine's description
 * through the engine data writer. EngineRunner binds the library's entry points by name, reads a
 * description into a new world, runs it frame by frame into one history buffer, and copies the
 * stored frames out of that buffer.
 */
#include "PendulumParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TEngineDataWriter.h"
#include "tests/engine/elliptic_k.h"

// The tag is marked taken as soon as this part has a record for it. HasReadableTag then refuses
// the tag for the rest of the read, so the next part listing the same tag gets the next record.
int32_t TPendulumPart::ReadTag(int16_t tag, TObjectReader& reader) {
  if (Find(tag) != nullptr) fTaken.insert(tag);
  return TRecordObject::ReadTag(tag, reader);
}

namespace {

// Wraps each value as a formula-constant item, keeping their order.
std::vector<Item> PendulumConstants(std::initializer_list<double> values) {
  std::vector<Item> items;
  for (double v : values) items.push_back(Constant(v));
  return items;
}

// Appends b to the copy of a. Used to splice the item lists of records.
std::vector<Item> PendulumItems(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A drive: kind, sub-kind, component, target.
std::vector<Item> PendulumDrive(int32_t kind, int32_t sub, int32_t component, double target) {
  return {Short(kind), Short(sub), Short(component), Constant(target)};
}

}  // namespace

std::vector<std::unique_ptr<TPendulumPart>> PendulumParts() {
  std::vector<std::unique_ptr<TPendulumPart>> objects;
  auto add = [&](int16_t number, std::vector<std::pair<int16_t, std::vector<Item>>> records) {
    objects.push_back(std::make_unique<TPendulumPart>(number, std::move(records)));
  };
  add(0, {{41, {Double(2.0), Double(0.001), Short(3), Double(0), Double(0.05), Double(0.01), Double(0), Double(1),
                Double(0), Double(0.05), Double(1), Double(1), Double(0.05), Short(7), Short(0)}},
          {5204, {Short(1)}}});  // an interface record, which the engine never sees
  add(1, {{1202, {Double(0.1), Double(0)}},
          {1200, PendulumItems(PendulumConstants({1, 0, 0, 0, 0, 0, 1, 0.001, 0, 0, 0, 0, 0, 0, 0, 0}),
                               {Short(0), Short(0)})}});
  add(10, {{1500, {Short(1), Constant(-1), Constant(0), Constant(0)}}});
  add(11, {{1500, {Short(0), Constant(0), Constant(0), Constant(0)}}});
  add(12, {{1500, {Short(1), Constant(0), Constant(0), Constant(0)}}});
  // Leading items shared by both constraints. Each constraint appends its own shorts and drives.
  const std::vector<Item> constraintHead = {Short(0), Constant(0), Constant(1), Short(0), Short(0), Constant(0)};
  // Constraint 20 carries two kind-1 drives, on components 0 and 1 with target 0. Constraint 21
  // drives component 1 to -9.81.
  add(20, {{1310, PendulumItems(PendulumItems(PendulumItems(constraintHead, {Short(2), Short(11), Short(10), Short(2)}),
                                              PendulumDrive(1, 0, 0, 0)),
                                PendulumDrive(1, 0, 1, 0))}});
  add(21, {{1310, PendulumItems(PendulumItems(constraintHead, {Short(1), Short(12), Short(1)}),
                                PendulumDrive(0, 0, 1, -9.81))}});
  return objects;
}

std::vector<std::unique_ptr<TPendulumPart>> ClearedPendulumParts() {
  auto parts = PendulumParts();
  // Each item is rebuilt from its kind alone, with zero integer and number and empty text. A read
  // must then fill every value from the saved bytes.
  for (auto& part : parts)
    for (auto& [tag, items] : part->fRecords)
      for (Item& item : items) item = Item{item.kind};
  return parts;
}

double PendulumPeriod() {
  // Period formula: 4·sqrt((I + m·L²)/(m·g·L))·K(sin 45°). With these values the square root is
  // sqrt(1.001/9.81) ≈ 0.3194.
  const double g = 9.81, length = 1.0, mass = 1.0, inertia = 0.001;
  return 4 * std::sqrt((inertia + mass * length * length) / (mass * g * length)) *
         elliptic_k(std::sin(3.141592653589793 / 4));
}

double FirstReturnTime(const std::vector<std::vector<double>>& frames, double step) {
  // Skips the first 100 frames, then looks for column 5 turning from positive to zero or below
  // between frames n and n+1. It interpolates linearly: with w0 = 0.2 and w1 = -0.2 at n = 150,
  // the answer is step·150.5. It answers 0 when there is no crossing.
  for (size_t n = 100; n + 1 < frames.size(); ++n) {
    const double w0 = frames[n][5], w1 = frames[n + 1][5];
    if (w0 > 0 && w1 <= 0) return step * (static_cast<double>(n) + w0 / (w0 - w1));
  }
  return 0;
}

std::string DescribeObjects(const std::vector<TLink*>& objects) {
  auto* writer = new TEngineDataWriter;
  writer->IEngineDataWriter(nullptr);
  return WriteWith(writer, objects);
}

// The library is loaded in the initializer, before the constructor body binds its entry points
// from it.
EngineRunner::EngineRunner() : fLibrary(platform::LoadLibrary("qleng")) {
  Bind(fInit, "init_engine");
  Bind(fFree, "free_engine");
  Bind(fNewWorld, "new_world");
  Bind(fReadWorld, "read_world");
  Bind(fRunWorld, "run_world");
}

EngineRunner::~EngineRunner() { platform::FreeLibrary(fLibrary); }

// Bind returns void because gtest ASSERT macros can only be used in functions that return void.
template <class F>
void EngineRunner::Bind(F& function, const char* name) {
  function = reinterpret_cast<F>(platform::GetProcAddress(fLibrary, name));
  ASSERT_NE(function, nullptr) << name;
}

std::vector<std::vector<double>> EngineRunner::Run(std::string description, int frames, double& frameStep) {
  std::vector<std::vector<double>> out;
  EXPECT_EQ(fInit(), 0);
  void* world = fNewWorld();
  EXPECT_EQ(fReadWorld(world, description.data(), static_cast<int32_t>(description.size())), 0);
  const int32_t doubles = 128;
  // Room for the header plus 128 doubles of 8 bytes per frame. For 1000 frames that is the header
  // plus 1,024,000 bytes.
  std::vector<char> history(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames) * doubles * 8, 0);
  for (int n = 0; n < frames; ++n) {
    int32_t status[13];
    // The loop stops at the first nonzero result. The status words are filled by the call and not
    // read here.
    if (fRunWorld(world, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr, status) != 0)
      break;
  }
  // The header fields are copied out with memcpy at fixed offsets. The stored frames follow the
  // header, perFrame doubles each.
  int32_t stored = 0, perFrame = 0;
  std::memcpy(&stored, history.data() + QLENG_HISTORY_FRAMES_STORED_AT, 4);
  std::memcpy(&perFrame, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
  std::memcpy(&frameStep, history.data() + QLENG_HISTORY_FRAME_STEP_AT, 8);
  for (int32_t n = 0; n < stored; ++n) {
    const double* frame = reinterpret_cast<const double*>(history.data() + QLENG_HISTORY_HEADER_BYTES) + n * perFrame;
    out.emplace_back(frame, frame + perFrame);
  }
  // The engine is freed only after every frame has been copied into out.
  fFree();
  return out;
}
