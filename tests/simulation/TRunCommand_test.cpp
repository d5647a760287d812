#include <gtest/gtest.h>

#include <cmath>

#include "RunTestSupport.h"
#include "TPlaybackPacer.h"

namespace {

// The engine calls its progress callback many times in a row.
void CallProgress(qleng_progress_fn progress, int32_t& stop, double current = 0.5) {
  for (int i = 0; i < 8; ++i) {
    double low = 0, at = current, high = 1;
    progress(&stop, &low, &at, &high);
  }
}

class RunCommandTest : public ::testing::Test {
protected:
  void TearDown() override { TRunCommand::SetOneDocument(true); }

  FakeEnvironment env;
  FakeRunWorld world{env};
};

TEST_F(RunCommandTest, TargetOfTheCurrentFrameOrNoneFinishesWithoutComputing) {
  world.current = 3, world.recorded = 5;
  for (int16_t target : {int16_t{3}, int16_t{-1}, int16_t{-7}}) {
    SCOPED_TRACE(target);
    TRunCommand* run = world.NewRun(target);
    run->DoIt();
    EXPECT_TRUE(run->IsFinished());
    EXPECT_TRUE(run->GetFreeOnCompletion());
    EXPECT_TRUE(env.queue.empty());
    delete run;
  }
  EXPECT_EQ(world.runCalls, 0);
  EXPECT_TRUE(world.shown.empty());
  EXPECT_TRUE(world.runs.empty());
}

TEST_F(RunCommandTest, RunFromAnEmptyHistoryComputesAndShowsEachFrame) {
  TRunCommand* run = world.NewRun(10);
  world.Perform(run);
  ASSERT_EQ(world.shown.size(), 11u);
  for (int16_t k = 0; k <= 10; ++k) EXPECT_EQ(world.shown[static_cast<size_t>(k)].frame, k);
  EXPECT_EQ(world.current, 10);
  EXPECT_EQ(world.recorded, 11);
  EXPECT_EQ(world.runNotices, 1);
  EXPECT_EQ(world.changes, 1);
  EXPECT_EQ(world.unlocks, 1);
  EXPECT_EQ(world.runState, kRunForward);
}

TEST_F(RunCommandTest, SteppingBackStopsAtFrameZeroWithoutComputing) {
  world.current = 4, world.recorded = 8, world.skip = 3;
  world.Perform(world.NewRun(0));
  EXPECT_EQ(world.runCalls, world.shown.size());  // RunToFrame finds every frame recorded
  EXPECT_EQ(world.recorded, 8);
  ASSERT_EQ(world.shown.size(), 2u);
  EXPECT_EQ(world.shown[0].frame, 1);
  EXPECT_EQ(world.shown[1].frame, 0);
  EXPECT_EQ(world.runState, kRunBackward);
}

TEST_F(RunCommandTest, EndlessRunEndsAtAStopOfTheWorld) {
  // A stop condition turning true at frame 6 stops the world's runs.
  world.onFrame = [&](int16_t frame) {
    if (frame == 6) world.FinishPending();
  };
  world.Perform(world.NewRun(kRunForever));
  EXPECT_EQ(world.current, 6);
  EXPECT_EQ(world.recorded, 7);
}

TEST_F(RunCommandTest, PlayingForwardStopsAtTheStopFrame) {
  world.current = 0, world.recorded = 20, world.stopFrame = 12;
  world.Perform(world.NewRun(kRunForever));
  EXPECT_EQ(world.current, 12);
  EXPECT_EQ(world.recorded, 20);
}

TEST_F(RunCommandTest, StoppingAQueuedCommandFreesIt) {
  TRunCommand* run = world.NewRun(10);
  env.Post(run);
  run->Stop();
  EXPECT_TRUE(env.queue.empty());
  EXPECT_TRUE(world.runs.empty());  // its destructor left the world
}

TEST_F(RunCommandTest, StoppingWhileExecutingEndsAfterTheFrameInProgress) {
  TRunCommand* run = world.NewRun(kRunForever);
  world.onRun = [&](int16_t frame, qleng_progress_fn) {
    if (frame == 4) run->Stop();
  };
  world.Perform(run);
  EXPECT_EQ(world.shown.back().frame, 4);
  EXPECT_EQ(world.recorded, 5);
}

TEST_F(RunCommandTest, OneDocumentRunsToTheEndInOneSliceTwoDocumentsYield) {
  world.ticksPerFrame = 7;  // 70 ticks for ten frames
  TRunCommand* single = world.NewRun(10);
  single->DoIt();
  EXPECT_TRUE(single->IsFinished());
  EXPECT_TRUE(env.queue.empty());
  delete single;

  FakeRunWorld other(env);
  TRunCommand::SetOneDocument(false);
  other.ticksPerFrame = 7;
  TRunCommand* shared = other.NewRun(10);
  const int32_t start = env.Ticks();
  shared->DoIt();
  EXPECT_FALSE(shared->IsFinished());
  ASSERT_EQ(env.queue.size(), 1u);  // posted itself again
  EXPECT_LT(other.current, 10);
  EXPECT_LE(other.shown.back().tick - start, 60 + 7);
  env.Drain();
  EXPECT_EQ(other.current, 10);
}

TEST_F(RunCommandTest, PositioningGoesStraightToTheTargetAndKeepsTheWorldLocked) {
  world.current = 2, world.recorded = 30;
  TRunCommand* run = world.NewRun(25, true);
  world.Perform(run);
  ASSERT_EQ(world.shown.size(), 1u);
  EXPECT_EQ(world.shown[0].frame, 25);
  EXPECT_EQ(world.runState, kRunStopped);
  EXPECT_EQ(world.unlocks, 0);
}

TEST_F(RunCommandTest, CancelAndEngineStopEndQuietly) {
  const struct {
    int16_t raised, seen;  // the error of the run, the one that leaves DoIt (-1: none)
  } cases[] = {{kUserCancelled, 0}, {kEngineStopped, -1}, {-43, -43}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raised);
    FakeRunWorld w(env);
    w.onRun = [&](int16_t frame, qleng_progress_fn) {
      if (frame == 2) Failure(c.raised, 0);
    };
    TRunCommand* run = w.NewRun(10);
    int16_t seen = -1;
    try {
      for (int i = 0; i < 100 && !run->IsFinished(); ++i) run->DoIt();
    } catch (ZNException* failure) {
      seen = failure->fError;
      delete failure;
    }
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(w.current, 1);
    EXPECT_EQ(TRunCommand::Current(), nullptr);
    delete run;
  }
}

TEST_F(RunCommandTest, FailuresOfCommandsZeroAndPlayToFrameAreSilenced) {
  for (int16_t command : {int16_t{0}, cmdPlayToFrame}) {
    SCOPED_TRACE(command);
    FakeRunWorld w(env);
    w.onRun = [](int16_t, qleng_progress_fn) { Failure(-43, 0); };
    TRunCommand* run = w.NewRun(5, false, command);
    const int16_t error = ErrorOfFailure([&] { run->DoIt(); });
    EXPECT_EQ(error, 0);
    delete run;
  }
}

TEST_F(RunCommandTest, PlayToFrameStopsWhenAFrameIsShown) {
  world.current = 0, world.recorded = 5;
  TRunCommand* run = world.NewRun(4, false, cmdPlayToFrame);
  run->DoIt();
  EXPECT_TRUE(run->IsFinished());
  EXPECT_TRUE(world.shown.empty());
  delete run;
}

// The engine's progress callback during a long frame: a failure inside is
// kept and raised after the engine returns; the engine is asked to stop once
// the command is finished.
TEST_F(RunCommandTest, FailureInsideTheProgressCallbackIsRaisedAfterTheEngineReturns) {
  env.onPoll = [] { Failure(-43, 77); };
  int32_t stop = 0;
  world.onRun = [&](int16_t, qleng_progress_fn progress) {
    env.Advance(20);
    CallProgress(progress, stop);  // does not throw
    Failure(-1, 0);                          // the engine's own result
  };
  TRunCommand* run = world.NewRun(10);
  int16_t error = 0;
  int32_t message = 0;
  try {
    run->DoIt();
  } catch (ZNException* failure) {
    error = failure->fError, message = failure->fMessage;
    delete failure;
  }
  EXPECT_EQ(error, -43);
  EXPECT_EQ(message, 77);
  EXPECT_EQ(stop, 0);
  delete run;
}

TEST_F(RunCommandTest, ProgressCallbackAsksTheEngineToStop) {
  int32_t stop = 0;
  double low = 0, current = 0, high = 1;
  TRunCommand::EngineProgress(&stop, &low, &current, &high);  // no run command current
  EXPECT_EQ(stop, 1);

  TRunCommand* run = world.NewRun(kRunForever);
  world.onRun = [&](int16_t frame, qleng_progress_fn progress) {
    if (frame != 3) return;
    stop = 0;
    env.Advance(20);
    CallProgress(progress, stop);
    EXPECT_EQ(stop, 0);
    run->Stop();
    env.Advance(20);
    CallProgress(progress, stop);
    EXPECT_EQ(stop, 1);
  };
  world.Perform(run);
  EXPECT_EQ(world.current, 3);
}

// The frame indicator's thumb, recording the phases it is tracked with.
class ThumbDouble : public TThumbTracker, public TFrameIndicator {
public:
  bool Track(int16_t phase, ZN_CPoint) override {
    phases.push_back(phase);
    return true;
  }
  bool WantsDrag() override { return wantsDrag; }
  bool ReportsEnd() override { return false; }
  void RedrawFrame() override {}
  bool IsDragActive() override { return true; }
  void FollowTracker(TThumbTracker*) override { ++follows; }

  bool wantsDrag = false;
  std::vector<int16_t> phases;
  int follows = 0;
};

// While the button is held the run's event polls only move the thumb; the
// release ends the drag and the polls go back to the application.
TEST_F(RunCommandTest, AThumbDragIsTrackedUntilTheButtonIsReleased) {
  ThumbDouble thumb;
  world.indicator = &thumb;
  world.ticksPerFrame = 20;  // every frame polls
  TRunCommand* run = world.NewRun(12);
  int pollsAtPress = -1, pollsAtRelease = -1;
  world.onFrame = [&](int16_t frame) {
    if (frame == 2) run->StartThumbDrag(1, &thumb, ZN_CPoint(5, 5)), pollsAtPress = env.polls;
    if (frame == 6) env.buttonHeld = false, pollsAtRelease = env.polls;
  };
  world.Perform(run);
  EXPECT_EQ(world.current, 12);  // a drag that does not ask for its frame lets the run go on
  ASSERT_GE(thumb.phases.size(), 3u);
  EXPECT_EQ(thumb.phases.front(), TCommand::kTrackPress);
  EXPECT_EQ(thumb.phases.back(), TCommand::kTrackRelease);
  EXPECT_EQ(std::count(thumb.phases.begin(), thumb.phases.end(), TCommand::kTrackRelease), 1);
  EXPECT_GT(std::count(thumb.phases.begin(), thumb.phases.end(), TCommand::kTrackMove), 0);
  EXPECT_EQ(pollsAtRelease, pollsAtPress);  // no event reached the application during the drag
  EXPECT_GT(env.polls, pollsAtRelease);     // after it they do
  EXPECT_EQ(thumb.follows, static_cast<int>(thumb.phases.size()));
}

// A drag that asks for the thumb's frame stops the engine's computation;
// the next frame of the run starts from the history synchronised with it.
TEST_F(RunCommandTest, ADragThatWantsItsFrameStopsTheEngineAndSyncsTheHistory) {
  ThumbDouble thumb;
  thumb.wantsDrag = true;
  world.indicator = &thumb;
  TRunCommand* run = world.NewRun(8);
  int32_t stop = 0;
  world.onRun = [&](int16_t frame, qleng_progress_fn progress) {
    if (frame != 3) return;
    run->StartThumbDrag(1, &thumb, ZN_CPoint(5, 5));
    env.Advance(20);
    CallProgress(progress, stop);
  };
  world.Perform(run);
  EXPECT_EQ(stop, 1);
  EXPECT_EQ(world.syncs, 1);
  EXPECT_EQ(world.current, 8);
}

// The meter appears only after 60 ticks in which no frame was shown, and
// then changes at most every 20 ticks.
TEST_F(RunCommandTest, ProgressMeterWaitsForAQuietMinuteThenUpdatesEveryTwentyTicks) {
  env.step = 0;
  std::vector<int32_t> calls;
  world.onRun = [&](int16_t frame, qleng_progress_fn progress) {
    if (frame != 1) return;
    int32_t stop = 0;
    for (int i = 1; i <= 100; ++i) {
      double low = 0, current = i / 100.0, high = 1;
      env.Advance(1);
      progress(&stop, &low, &current, &high);
    }
  };
  const int32_t start = env.Ticks();
  world.onFrame = [&](int16_t frame) {
    if (frame == 0) calls.push_back(env.now);
  };
  world.Perform(world.NewRun(1));
  ASSERT_FALSE(env.meterUpdates.empty());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_GE(env.meterUpdates.front() - calls.front(), 60);
  for (size_t i = 1; i < env.meterUpdates.size(); ++i)
    EXPECT_GE(env.meterUpdates[i] - env.meterUpdates[i - 1], 20) << i;
  EXPECT_LE(env.meterUpdates.back() - start, 101 + 1);
}

TEST_F(RunCommandTest, EventsArePolledAtMostEveryElevenTicksWithATimer) {
  env.step = 1;
  uintptr_t timer = 0;
  env.onPoll = [&] { timer = env.timers.empty() ? 0 : env.timers.back(); };
  TRunCommand* run = world.NewRun(kRunForever);
  world.onFrame = [&](int16_t frame) {
    if (frame == 200) run->Stop();
  };
  world.Perform(run);
  EXPECT_GT(env.polls, 0);
  EXPECT_EQ(timer, 1031u);
  EXPECT_TRUE(env.timers.empty());  // killed after each poll
  EXPECT_LE(env.polls, env.now / 11 + 1);
}

// Playback at 0.1 s a frame (6 ticks) with frames that cost nothing: each
// frame is shown at or after its due tick, and never more than 6 ticks after
// the previous one.
TEST_F(RunCommandTest, PacerShowsFramesInRealTime) {
  world.current = 0, world.recorded = 40, world.frameStep = 0.05;  // 3 ticks a frame
  world.Perform(world.NewRun(30));
  ASSERT_EQ(world.shown.size(), 30u);
  const int32_t start = world.shown.front().tick;
  for (size_t i = 1; i < world.shown.size(); ++i) {
    const int32_t due = start + static_cast<int32_t>((world.shown[i].frame - 1) * 3.0);
    EXPECT_GE(world.shown[i].tick + 1, due) << i;
    EXPECT_LE(world.shown[i].tick - world.shown[i - 1].tick, 6 + 1) << i;
  }
  // Thirty frames at 3 ticks each take about 90 ticks.
  EXPECT_NEAR(world.shown.back().tick - start, 87, 4);
}

TEST_F(RunCommandTest, PacerDoesNotWaitForAComputationBehindRealTime) {
  TRunCommand* run = world.NewRun(kRunForever);
  world.current = 0;
  TPlaybackPacer pacer;
  pacer.Start(run, 10);
  pacer.WaitForFrame();
  env.Advance(10);  // the frame took longer than the maximum lag
  world.current = 1;
  const int32_t before = env.Ticks();
  pacer.WaitForFrame();
  EXPECT_LE(env.now - before, 1);
  delete run;
}

TEST(NextFrameInDirection, ForwardReachesTheFirstFrameNotRecorded) {
  EXPECT_EQ(NextFrameInDirection(-1, 1, 0, true), 0);
  EXPECT_EQ(NextFrameInDirection(4, 3, 6, true), 6);
  EXPECT_EQ(NextFrameInDirection(2, 3, 6, false), 0);
  EXPECT_EQ(NextFrameInDirection(5, 2, 6, false), 3);
}

}  // namespace
