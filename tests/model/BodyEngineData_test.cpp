// A world of bodies and points written as engine data: the engine library
// accepts it, and a body under a constant downward force of its weight falls
// with the acceleration g.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "ModelDoubles.h"
#include "TEngineDataWriter.h"
#include "TPoint.h"
#include "TRectangle.h"
#include "TZeroMass.h"
#include "platform/module.h"
#include "qleng.h"

namespace {

// A link that writes one engine record through a function.
class RecordLink : public TLink {
public:
  RecordLink(int16_t tag, std::function<void(TObjectWriter&)> write) : fTag(tag), fWrite(std::move(write)) {}
  void ListTags(TObjectWriter& writer) override { writer.AddTag(this, fTag); }
  void WriteTag(int16_t tag, TObjectWriter& writer) override {
    if (tag == fTag) fWrite(writer);
  }

private:
  int16_t fTag;
  std::function<void(TObjectWriter&)> fWrite;
};

std::string Describe(const std::vector<TLink*>& objects) {
  auto* writer = new TEngineDataWriter;
  writer->IEngineDataWriter(nullptr);
  writer->WriteHeader();
  for (TLink* object : objects) object->ListTagsFor(*writer, false);
  writer->Finish();
  Handle handle = writer->TakeHandle();
  writer->Free();
  std::string bytes(*handle, static_cast<size_t>(GetHandleSize(handle)));
  DisposeHandle(handle);
  return bytes;
}

template <class F>
void Bind(platform::HMODULE library, F& function, const char* name) {
  function = reinterpret_cast<F>(platform::GetProcAddress(library, name));
  ASSERT_NE(function, nullptr) << name;
}

}  // namespace

TEST(BodyEngineData, AWeightedBodyFallsWithTheAccelerationOfGravity) {
  const double g = 9.81;
  // The world settings the engine reads: time step and accuracy as the pendulum fixture has them.
  RecordLink settings(41, [](TObjectWriter& w) {
    for (double v : {2.0, 0.001}) w.WriteDouble(v);
    w.WriteShort(3);
    for (double v : {0.0, 0.05, 0.01, 0.0, 1.0, 0.0, 0.05, 1.0, 1.0, 0.05}) w.WriteDouble(v);
    w.WriteShort(7);
    w.WriteShort(0);
  });
  auto* body = new TRectangle;
  body->Initialize();
  body->SetNumber(1);
  body->SetSize({1, 1});
  body->ComputeBoundingRadius();
  body->LoadMaterial(1);  // density 1 on 1 x 1: mass 1
  ASSERT_EQ(body->GetMassValue(), 1.0);
  auto* point = new TPoint;
  point->Initialize();
  point->SetNumber(12);
  point->SetBody(body);
  // A constant force of m g downward at the point, as a one-point constraint with a drive.
  RecordLink weight(1310, [g](TObjectWriter& w) {
    w.WriteShort(0);
    w.WriteFormulaConstant(0);
    w.WriteFormulaConstant(1);
    w.WriteShort(0);
    w.WriteShort(0);
    w.WriteFormulaConstant(0);
    w.WriteShort(1);
    w.WriteShort(12);
    w.WriteShort(1);
    w.WriteShort(0);
    w.WriteShort(0);
    w.WriteShort(1);
    w.WriteFormulaConstant(-g);
  });
  settings.SetNumber(0);
  weight.SetNumber(21);
  const std::string description = Describe({&settings, body, point, &weight});
  EXPECT_EQ(description.find(std::string("\x8D\x13", 2)), std::string::npos);  // no record 5005

  platform::HMODULE library = platform::LoadLibrary("qleng");
  ASSERT_NE(library, nullptr);
  int32_t (*init)() = nullptr;
  int32_t (*freeEngine)() = nullptr;
  void* (*newWorld)() = nullptr;
  int32_t (*readWorld)(void*, char*, int32_t) = nullptr;
  int32_t (*runWorld)(void*, void*, void*, int32_t, void*, qleng_progress_fn, int32_t*) = nullptr;
  Bind(library, init, "init_engine");
  Bind(library, freeEngine, "free_engine");
  Bind(library, newWorld, "new_world");
  Bind(library, readWorld, "read_world");
  Bind(library, runWorld, "run_world");
  ASSERT_EQ(init(), 0);
  void* world = newWorld();
  std::string text = description;
  ASSERT_EQ(readWorld(world, text.data(), static_cast<int32_t>(text.size())), 0);
  const int frames = 100;
  std::vector<char> history(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames) * 128 * 8, 0);
  for (int n = 0; n < frames; ++n) {
    int32_t status[13];
    ASSERT_EQ(runWorld(world, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr, status), 0);
  }
  int32_t stored = 0, perFrame = 0;
  double step = 0;
  std::memcpy(&stored, history.data() + QLENG_HISTORY_FRAMES_STORED_AT, 4);
  std::memcpy(&perFrame, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
  std::memcpy(&step, history.data() + QLENG_HISTORY_FRAME_STEP_AT, 8);
  freeEngine();
  platform::FreeLibrary(library);
  ASSERT_EQ(stored, frames);
  // The frames are doubles after the header, not necessarily aligned: copied out.
  std::vector<double> first(static_cast<size_t>(perFrame)), last(first.size());
  const char* frameData = history.data() + QLENG_HISTORY_HEADER_BYTES;
  std::memcpy(first.data(), frameData, first.size() * sizeof(double));
  std::memcpy(last.data(), frameData + static_cast<size_t>(frames - 1) * first.size() * sizeof(double),
              last.size() * sizeof(double));
  // Between the first frame and the last: v = v0 - g t and y = y0 + v0 t - g t^2 / 2.
  const double t = step * (frames - 1), v0 = first[4];
  EXPECT_GT(t, 0);
  EXPECT_NEAR(last[4] - v0, -g * t, 1e-6 * g * t);
  EXPECT_NEAR(last[1] - first[1], v0 * t - 0.5 * g * t * t, 1e-6 * g * t * t);
  EXPECT_NEAR(last[0], first[0], 1e-12);  // no sideways motion
  point->SetBody(nullptr);
  delete point;
  delete body;
}
