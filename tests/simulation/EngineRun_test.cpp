// Runs on the real engine through the binding, the frame history, the frame
// loop and the run command, checked against the motions' known results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConstraintFixture.h"
#include "EngineTestSupport.h"
#include "ObjectSets.h"
#include "RunTestSupport.h"
#include "TEngineFrameHistory.h"
#include "TPin.h"
#include "TStopWhen.h"

namespace {

constexpr double kGravity = 9.81;
// The standard gravity of the world template.
constexpr double kTemplateGravity = 9.80665;

// A disc of mass 2 under a constant force of 19.62 on its centre point: free
// fall at g from rest at the origin, frames every 0.1 s.
const char kFreeFall[] = R"(0
0 41  2 24  2.0 0.01 3 0 0.05 0.1 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0
-1
1 1202  2 4  0.1 0  0 0
  1200  2 24  0 0 0  0 0 0  2 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0
-1
10 1500  2 6  1 0 0 0  0 0
-1
21 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 10  1  0 0 1 -19.62  0 0 0 0 0 0 0
-1
)";

// A disc (mass 1, moment 0.001 about its centre) hanging 1 m below a pin at
// the origin, released at rest 0.05 rad from the vertical; gravity as a
// force on its centre; frames every 0.01 s. The optional variable list
// carries a condition formula.
std::string Pendulum(const std::string& condition = "") {
  const double angle = 0.05;
  char pose[96];
  std::snprintf(pose, sizeof pose, "%.17g %.17g %.17g", std::sin(angle), -std::cos(angle), angle - M_PI / 2);
  std::string vars = condition.empty() ? "" : "  1600  2 1  1  \"" + condition + "\"\n";
  return "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
         "1 1202  2 4  0.1 0  0 0\n  1200  2 24  " +
         std::string(pose) +
         "  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n" + vars +
         "-1\n"
         "10 1500  2 6  1 -1 0 0  0 0\n-1\n"
         "11 1500  2 6  0 0 0 0  0 0\n-1\n"
         "12 1500  2 6  1 0 0 0  0 0\n-1\n"
         "20 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 11 10  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n"
         "21 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 12  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
}

// The values of one recorded frame from its last value back.
class LastValues : public DoubleCursor {
public:
  LastValues(TEngineFrameHistory& history, int16_t frame, int16_t count) : fHistory(history) {
    fHistory.SeekFrame(frame);
    fHistory.Skip(static_cast<int16_t>(fHistory.GetFrameSize() - count));
  }
  double Current() const override { return fHistory.CurrentValue(); }
  void Next() override { fHistory.Next(); }

private:
  TEngineFrameHistory& fHistory;
};

// A world on the real engine: frames computed into the history, the stop
// conditions read from each frame shown.
class EngineRunWorld : public FakeRunWorld, public TFrameSource, public TLink, public TStopWorld {
public:
  EngineRunWorld(FakeEnvironment& environment, TEngine& engine) : FakeRunWorld(environment), fEngine(engine) {
    fHistory = new TEngineFrameHistory;
    fHistory->Initialize();
  }
  ~EngineRunWorld() override { delete fHistory; }

  int16_t Load(std::string text) {
    fEngine.ClearWorld();
    return fEngine.ReadWorld(text.data(), static_cast<int32_t>(text.size()));
  }

  int16_t CountRecordedFrames() override { return fHistory->FrameCount(); }
  int16_t NextFrameInDirection() override {
    return ::NextFrameInDirection(current, 1, CountRecordedFrames(), runState != kRunBackward);
  }
  int16_t GetStopFrame() override { return stopFrame < CountRecordedFrames() ? stopFrame : kRunForever; }
  void RunToFrame(int16_t frame, qleng_progress_fn progress) override {
    if (const int16_t error = ComputeFramesTo(fEngine, *fHistory, frame, progress, *this)) Failure(error, 0);
  }
  void GoToFrame(int16_t frame) override {
    fHistory->SetFrame(frame);
    FakeRunWorld::GoToFrame(frame);
    if (!conditions) return;
    LastValues values(*fHistory, frame, static_cast<int16_t>(conditions->CountConditions()));
    conditions->VarListItemChanged(frame, values);
  }
  double GetFrameStep() override { return 0.0; }

  void FillInputs(std::vector<EngineInput>&) override {}
  bool ContinueAfterWarning(int16_t) override { return true; }

  void ClearStopFrame() override { stopFrame = kRunForever; }
  void SetStopFrame(int16_t frame) override {
    stopFrame = std::min({stopFrame, frame, fHistory->LastFrame()});
  }
  void FinishPending() override { FakeRunWorld::FinishPending(); }
  // Going back to the start stops the runs at once; the commands are performed later.
  void PostCommand(int16_t command, int32_t) override {
    if (command == cmdGoToStart) FinishPending();
    posted.push_back(command);
  }
  TCommand* NewSelectionDialogCommand(int16_t, TLink*) override { return nullptr; }

  // Performs the posted commands in order, at most `limit` of them.
  void PerformPosted(int limit) {
    while (!posted.empty() && limit-- > 0) {
      const int16_t command = posted.front();
      posted.erase(posted.begin());
      Perform(command == cmdGoToStart ? NewRun(0, true) : NewRun(kRunForever));
    }
  }

  // One value of a recorded frame.
  double Value(int16_t frame, int16_t index) {
    fHistory->SeekFrame(frame);
    fHistory->Skip(index);
    return fHistory->CurrentValue();
  }

  TEngine& fEngine;
  TEngineFrameHistory* fHistory = nullptr;
  TStopWhen* conditions = nullptr;
  std::vector<int16_t> posted;
};

class EngineRunTest : public EngineTest {
protected:
  FakeEnvironment env;
};

TEST_F(EngineRunTest, FreeFallFollowsHalfGTSquared) {
  EngineRunWorld run(env, *engine);
  ASSERT_EQ(run.Load(kFreeFall), 0);
  run.Perform(run.NewRun(10));
  ASSERT_EQ(run.current, 10);
  ASSERT_EQ(run.CountRecordedFrames(), 11);
  EXPECT_EQ(run.fHistory->GetFrameSize(), 11);  // one body and one point
  EXPECT_EQ(run.Value(0, 1), 0.0);
  for (int16_t k = 1; k <= 10; ++k) {
    const double t = 0.1 * k;
    const double expected = -kGravity * t * t / 2;
    EXPECT_NEAR(run.Value(k, 1), expected, 1e-6 * std::fabs(expected)) << k;
  }
}

// The period from the centre's zero crossings against the physical
// pendulum's 2 pi sqrt(I / (m g L)) with the amplitude's first correction.
TEST_F(EngineRunTest, PendulumSwingsWithItsPeriod) {
  EngineRunWorld run(env, *engine);
  ASSERT_EQ(run.Load(Pendulum()), 0);
  run.Perform(run.NewRun(260));
  ASSERT_EQ(run.current, 260);
  std::vector<double> crossings;
  for (int16_t k = 0; k < 260; ++k) {
    const double x0 = run.Value(k, 0), x1 = run.Value(static_cast<int16_t>(k + 1), 0);
    if ((x0 > 0) != (x1 > 0)) crossings.push_back(0.01 * (k + x0 / (x0 - x1)));
  }
  ASSERT_GE(crossings.size(), 3u);
  const double measured = crossings[2] - crossings[0];
  const double amplitude = 0.05;
  const double expected = 2 * M_PI * std::sqrt(1.001 / kGravity) * (1 + amplitude * amplitude / 16);
  EXPECT_NEAR(measured, expected, 0.005 * expected);
}

class StopConditionRunTest : public EngineRunTest {
protected:
  void Start(int32_t action) {
    ASSERT_EQ(world->Load(Pendulum("time > 1.005")), 0);
    stop.Connected(world.get());
    stop.SetConditionCount(1);
    stop.ConditionAt(1)->fAction = action;
    world->conditions = &stop;
    world->Perform(world->NewRun(kRunForever));
  }
  void SetUp() override {
    EngineRunTest::SetUp();
    world = std::make_unique<EngineRunWorld>(env, *engine);
  }
  void TearDown() override {
    world.reset();
    EngineRunTest::TearDown();
  }
  std::unique_ptr<EngineRunWorld> world;
  TStopWhen stop;
};

TEST_F(StopConditionRunTest, ConditionEndsAnEndlessRunAtItsFrame) {
  Start(kStopRun);
  EXPECT_EQ(world->current, 101);
  EXPECT_EQ(world->CountRecordedFrames(), 102);
  EXPECT_EQ(world->stopFrame, kRunForever);
}

TEST_F(StopConditionRunTest, StopFrameEndsALaterPlayback) {
  Start(kStopAtFrame);
  ASSERT_EQ(world->current, 101);
  EXPECT_EQ(world->stopFrame, 101);
  world->Perform(world->NewRun(0, true));
  ASSERT_EQ(world->current, 0);
  stop.SetConditionCount(0);  // only the stop frame is left to end the playback
  world->Perform(world->NewRun(kRunForever));
  EXPECT_EQ(world->current, 101);
  EXPECT_EQ(world->CountRecordedFrames(), 102);
}

TEST_F(StopConditionRunTest, BackToStartAndRunAgain) {
  Start(kBackToStart);
  EXPECT_EQ(world->posted, std::vector<int16_t>({cmdGoToStart}));
  world->PerformPosted(1);
  EXPECT_EQ(world->current, 0);

  world->posted.clear();
  stop.ConditionAt(1)->fAction = kRunAgain;
  world->Perform(world->NewRun(kRunForever));
  EXPECT_EQ(world->posted, std::vector<int16_t>({cmdGoToStart, cmdRun}));
  const size_t before = world->shown.size();
  world->PerformPosted(2);  // back to 0, then the whole run again up to the condition
  ASSERT_GT(world->shown.size(), before + 100);
  EXPECT_EQ(world->shown[before].frame, 0);
  EXPECT_EQ(world->current, 101);
  EXPECT_EQ(world->CountRecordedFrames(), 102);
}

// The pendulum of the model's own objects: a disc on a pin at the origin in
// a world made from the world template, whose gravity pulls it, written for
// the engine with the engine's settings by the engine data writer and run by
// the run command.
class ModelPendulumRunTest : public EngineTestOn<ConstraintWorld> {
protected:
  static void SetUpTestSuite() {
    EngineTestOn<ConstraintWorld>::SetUpTestSuite();
    RegisterConstraintTestClasses();
  }
  void SetUp() override {
    EngineTestOn<ConstraintWorld>::SetUp();
    ConstraintWorld::world->Disconnect(background);
    delete background;
    LoadTemplate(10, ConstraintWorld::world);
    background = static_cast<TZeroMass*>(ConstraintWorld::world->FindLinkedByNumber(0));
  }
  // The disc hangs `length` below the pin, `angle` from the vertical.
  TOval* BuildPendulum(double length, double angle) {
    const double x = length * std::sin(angle), y = -length * std::cos(angle);
    TOval* disc = Circle(20, x, y, 0.1);
    auto* pin = Join<TPin>(30, {PointOn(background, 31), PointOn(disc, 32, -x, -y)});
    pin->SetAlwaysActive(1);
    return disc;
  }
  // The engine data of the engine's settings and the world's objects, as the
  // world sends them: the groups first (the engine asks them which bodies
  // they hold when it links the bodies), then bodies, points and constraints.
  std::string EngineData() {
    TObjectList objects;
    objects.IObjectList();
    auto group = [](TLink* l) { return !l->IsMass() && !l->IsPoint() && !l->IsConstraint(); };
    for (auto kind : std::initializer_list<std::function<bool(TLink*)>>{
             group, [](TLink* l) { return l->IsMass(); }, [](TLink* l) { return l->IsPoint(); },
             [](TLink* l) { return l->IsConstraint(); }})
      ConstraintWorld::world->EachLinkDo([&](TLink* l) {
        if (kind(l)) objects.InsertLast(l);
      });
    TObjectWriter* writer = WriteObjectsWithList(&objects, 0, engine, kNativeObjects, nullptr);
    Handle handle = writer->TakeHandle();
    writer->Free();
    std::string bytes(*handle, static_cast<size_t>(GetHandleSize(handle)));
    DisposeHandle(handle);
    return bytes;
  }
  FakeEnvironment env;
};

TEST_F(ModelPendulumRunTest, SwingsWithThePhysicalPendulumsPeriod) {
  const double length = 1.0, amplitude = 0.05;
  TOval* disc = BuildPendulum(length, amplitude);
  engine->SetBoolProperty(FourCC("dtA/"), 0);
  engine->SetComputedProperty(FourCC("dt_/"), 0.01);
  EngineRunWorld run(env, *engine);
  ASSERT_EQ(run.Load(EngineData()), 0);
  run.Perform(run.NewRun(300));
  ASSERT_EQ(run.current, 300);
  ASSERT_EQ(run.CountRecordedFrames(), 301);
  EXPECT_NEAR(run.Value(0, 0), length * std::sin(amplitude), 1e-9);

  std::vector<double> crossings;
  for (int16_t k = 0; k < 300; ++k) {
    const double x0 = run.Value(k, 0), x1 = run.Value(static_cast<int16_t>(k + 1), 0);
    if ((x0 > 0) != (x1 > 0)) crossings.push_back(0.01 * (k + x0 / (x0 - x1)));
  }
  ASSERT_GE(crossings.size(), 3u);
  const double m = disc->GetMassValue(), inertia = disc->GetMomentValue() + m * length * length;
  const double expected =
      2 * M_PI * std::sqrt(inertia / (m * kTemplateGravity * length)) * (1 + amplitude * amplitude / 16);
  EXPECT_NEAR(crossings[2] - crossings[0], expected, 0.001 * expected);
}

}  // namespace
