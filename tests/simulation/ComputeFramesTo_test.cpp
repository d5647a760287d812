/*
 * Drives ComputeFramesTo with a scripted run_world put into the engine's function table, so each
 * return code's effect on the loop, the history and the frame source can be checked; the last test
 * uses the real engine instead. The script lives in globals that Script resets before each call to
 * ComputeFramesTo.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ComputeFramesTo.h"
#include "EngineTestSupport.h"
#include "TEngineFrameHistory.h"
#include "TRunWorld.h"

namespace {

// A scripted run_world: answers the codes in turn (then 0), counting a frame
// for every 0, and notes the inputs it was given.
std::vector<int32_t> gCodes;
std::vector<EngineInput> gInputs;
int gCalls = 0;

// Inputs arrive as 12-byte records, a 4-byte id then an 8-byte value, ended by the first id below
// 1; a code of 0 adds one to the int32 at byte 36 of the history, counting the frame as computed.
int32_t ScriptedRun(void*, void* inputs, void* history, int32_t, void*, qleng_progress_fn, int32_t*) {
  const int32_t code = gCalls < static_cast<int>(gCodes.size()) ? gCodes[static_cast<size_t>(gCalls)] : 0;
  ++gCalls;
  // Cleared on each call, so only the last call's inputs are kept.
  gInputs.clear();
  for (const char* at = static_cast<const char*>(inputs);; at += 12) {
    EngineInput input{};
    std::memcpy(&input.id, at, 4);
    if (input.id < 1) break;
    std::memcpy(&input.value, at + 4, 8);
    gInputs.push_back(input);
  }
  if (code == 0) {
    int32_t frames;
    std::memcpy(&frames, static_cast<char*>(history) + 36, 4);
    ++frames;
    std::memcpy(static_cast<char*>(history) + 36, &frames, 4);
  }
  return code;
}

class Source : public TFrameSource {
public:
  // Two inputs, so a test can check that the second record's id 7 and value -2.0 arrive intact.
  void FillInputs(std::vector<EngineInput>& inputs) override { inputs = {{3, 1.5}, {7, -2.0}}; }
  bool ContinueAfterWarning(int16_t error) override {
    warnings.push_back(error);
    return goOn;
  }
  bool goOn = true;
  std::vector<int16_t> warnings;
};

class ComputeFramesTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    history = new TEngineFrameHistory;
    history->Initialize();
  }
  void TearDown() override {
    delete history;
    EngineTest::TearDown();
  }
  // Starts from the saved table so only run_world differs, and rewinds the script so each
  // ComputeFramesTo sees its codes from the first.
  void Script(std::vector<int32_t> codes) {
    EngineFunctionTable table = scope.Saved();
    table.run_world = ScriptedRun;
    InstallEngineFunctions(table);
    gCodes = std::move(codes), gCalls = 0;
  }
  EngineTableScope scope;
  TEngineFrameHistory* history = nullptr;
  Source source;
};

TEST_F(ComputeFramesTest, TargetsBeyondTheFrameRangeAreRefused) {
  Script({});
  // 32766 is refused before the engine is called at all.
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 32766, nullptr, source), kFrameOutOfRange);
  EXPECT_EQ(gCalls, 0);
}

TEST_F(ComputeFramesTest, FullHistoryGrowsAndTheSameFrameIsComputedAgain) {
  // 1201 makes the history grow by one step and the same frame be asked for again, hence three
  // calls for two frames.
  Script({0, 1201, 0});
  const int32_t before = history->Capacity();
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 1, nullptr, source), 0);
  EXPECT_EQ(gCalls, 3);
  EXPECT_EQ(history->FrameCount(), 2);
  EXPECT_EQ(history->Capacity(), before + history->GrowthStep());
  ASSERT_EQ(gInputs.size(), 2u);
  EXPECT_EQ(gInputs[1].id, 7);
  EXPECT_EQ(gInputs[1].value, -2.0);
}

TEST_F(ComputeFramesTest, WarningsAskTheWorldAndTheEngineStopEndsTheLoop) {
  // A warning code reaches the source as code - 29999, here 2150 - 29999 = -27849; with goOn true
  // the loop goes on to the next 0.
  Script({2150, 0});
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 0, nullptr, source), 0);
  EXPECT_EQ(source.warnings, std::vector<int16_t>({2150 - 29999}));
  source.goOn = false;
  Script({2150});
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 3, nullptr, source), kUserCancelled);
  Script({2101});
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 3, nullptr, source), kEngineStopped);
  // 2101 and 1202 end the loop without asking the source, so only the two 2150 warnings are
  // recorded.
  Script({1202});
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 3, nullptr, source), -108);
  EXPECT_EQ(source.warnings.size(), 2u);
}

// 600 frames of a pendulum outgrow the history's first block on the real engine.
TEST_F(ComputeFramesTest, LongRunOnTheEngineGrowsTheHistory) {
  std::string text =
      "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
      "1 1202  2 4  0.1 0  0 0\n  1200  2 24  1 0 0  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "10 1500  2 6  1 -1 0 0  0 0\n-1\n11 1500  2 6  0 0 0 0  0 0\n-1\n12 1500  2 6  1 0 0 0  0 0\n-1\n"
      "20 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 11 10  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n"
      "21 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 12  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
  ASSERT_EQ(engine->ReadWorld(text.data(), static_cast<int32_t>(text.size())), 0);
  const int32_t before = history->Capacity();
  // 600 frames after frame 0 give 601 recorded frames.
  EXPECT_EQ(ComputeFramesTo(*engine, *history, 600, nullptr, source), 0);
  EXPECT_EQ(history->FrameCount(), 601);
  EXPECT_GT(history->Capacity(), before);
  EXPECT_EQ(history->GetFrameSize(), 17);
  // The pin holds the disc's centre 1 m from the origin at the last frame.
  history->SeekFrame(600);
  const double x = history->NextValue(), y = history->CurrentValue();
  EXPECT_NEAR(x * x + y * y, 1.0, 1e-4);
}

}  // namespace
