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
#include "TStopWhen.h"
#include "TZNApp.h"
#include "TZNDoc.h"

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

}  // namespace
