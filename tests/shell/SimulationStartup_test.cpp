// The shell's side of the simulation's hooks, installed with its start-up
// steps: the stop conditions' start-up and the document's run stopper.
#include <gtest/gtest.h>

#include "ClassRegistry.h"
#include "RunTestSupport.h"
#include "ShellServices.h"
#include "SimulationStartup.h"
#include "StartupTable.h"
#include "TDocumentWorld.h"
#include "TFourCC.h"
#include "TOwlWindow.h"
#include "TShellRunEnvironment.h"
#include "TStopWhen.h"
#include "TZNApp.h"
#include "TZNDoc.h"
#include "platform/message.h"

namespace {

// A world that never asks to be saved.
class UnsavedWorld : public TDocumentWorld {
public:
  TLink* GetRoot() override { return nullptr; }
  bool IsSaveBlocked() const override { return true; }
  int16_t GetPlayOnly() const override { return 0; }
  int16_t SetPlayOnly(int16_t) override { return 0; }
  void SetSaveOption(int16_t) override {}
  void SetWritingInProgress(int16_t) override {}
  void ClearReadingFlag() override {}
  bool HasBackgroundBody() override { return false; }
  void OpenWindow(int16_t) override {}
  void RefreshWindow() override {}
  TCommand* DoMenuCommand(int16_t, bool& handled) override {
    handled = false;
    return nullptr;
  }
  void ListPreferenceTags(TLink*, TObjectWriter&) override {}
};

class SimulationHooks : public ::testing::Test {
protected:
  void SetUp() override {
    ClearStartupTable();
    AddSimulationStartupSteps();
  }
  void TearDown() override {
    ClearStartupTable();
    SetStopWhenStartup(nullptr);
    SetRunStopper(nullptr);
    SetRunControl(nullptr);
    TRunCommand::SetEnvironment(nullptr);
    SetDocumentWorldFactory(nullptr);
    SetPlayerMode(false);
  }
};

TEST_F(SimulationHooks, RegisteringTheStopConditionsClearsThePlayOnlySwitchAndStartsTheWindowModule) {
  SetPlayerMode(true);
  SetVideoRecording(true);
  FreeClassTable();
  RegisterStopWhen();
  FreeClassTable();
  EXPECT_FALSE(PlayerMode());
  EXPECT_FALSE(VideoRecording());
}

TEST_F(SimulationHooks, ClosingADocumentStopsTheRunInProgressAndKeepsTheFrame) {
  SetDocumentWorldFactory([](TZNDoc*) -> TDocumentWorld* { return new UnsavedWorld; });
  auto* document = new TZNDoc;
  document->IZNDoc(FourCC("FzzX"), 0);
  FakeEnvironment environment;
  FakeRunWorld world(environment);
  world.ticksPerFrame = 20;  // every frame polls the events
  bool closed = true;
  bool runSeen = false;
  environment.onPoll = [&] {
    if (world.current < 3 || !closed) return;
    runSeen = RunInProgress();
    closed = document->CanCloseFrame();
  };
  world.Perform(world.NewRun(100));
  EXPECT_TRUE(runSeen);
  EXPECT_FALSE(closed);  // the close stopped the run instead
  EXPECT_LT(world.current, 6);
  EXPECT_FALSE(RunInProgress());
  EXPECT_TRUE(document->CanCloseFrame());  // nothing runs now: the frame closes
  delete document;
}

// A run polls through the program: a thumb drag sees a waiting mouse-up and
// leaves it for the application's poll.
TEST_F(SimulationHooks, RunsPollThroughTheProgram) {
  TRunEnvironment& environment = TRunCommand::Environment();
  EXPECT_NE(dynamic_cast<TShellRunEnvironment*>(&environment), nullptr);
  EXPECT_FALSE(environment.MouseUpWaiting());
  ASSERT_TRUE(platform::PostMessage(nullptr, platform::WM_LBUTTONUP, 0, 0));
  EXPECT_TRUE(environment.MouseUpWaiting());
  EXPECT_TRUE(environment.MouseUpWaiting());
  platform::MSG message{};
  EXPECT_TRUE(platform::PeekMessage(&message, nullptr, platform::WM_LBUTTONUP, platform::WM_LBUTTONUP,
                                    platform::PM_REMOVE));
  EXPECT_FALSE(environment.MouseUpWaiting());
}

}  // namespace
