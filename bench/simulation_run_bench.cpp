// A run of 1,000 frames through the run command (the binding's table, the
// frame history, the frame loop, slices, pacing and event polls) against the
// same frames from bare run_world calls into one buffer, alternately in one
// run. "overhead" is the run command's time over the bare time, less 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ComputeFramesTo.h"
#include "EngineLibrary.h"
#include "EngineServices.h"
#include "TEngine.h"
#include "TEngineFrameHistory.h"
#include "TEngineWorld.h"
#include "TRunCommand.h"
#include "ZNException.h"

namespace {

// The run covers frames 0 to kFrames, so both loops compute kFrames + 1 frames, and CommandRun
// checks that count.
constexpr int16_t kFrames = 1000;

// A pendulum on a pin, frames every 0.01 s.
std::string Pendulum() {
  // The disc hangs 0.5 rad off the vertical at unit distance from the pin. Printing with 17
  // significant digits lets the text read back as the same doubles.
  char pose[96];
  std::snprintf(pose, sizeof pose, "%.17g %.17g %.17g", std::sin(0.5), -std::cos(0.5), 0.5 - M_PI / 2);
  return "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
         "1 1202  2 4  0.1 0  0 0\n  1200  2 24  " +
         std::string(pose) +
         "  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
         "10 1500  2 6  1 -1 0 0  0 0\n-1\n"
         "11 1500  2 6  0 0 0 0  0 0\n-1\n"
         "12 1500  2 6  1 0 0 0  0 0\n-1\n"
         "20 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 11 10  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n"
         "21 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 12  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
}

// Gives the engine a fixed extent, an empty edit preparation and no selection dialog. It is only
// handed to the engine through SetEngineWorld.
class NoExtent : public TEngineWorld {
public:
  WorldExtent GetWorldExtent() override { return {1.0, 1, 0.0, 1.0, 1.0}; }
  void PrepareModelEdit() override {}
  TCommand* NewSelectionDialogCommand(int16_t, TLink*) override { return nullptr; }
};

// The least world a run command moves: frames computed into the history and shown at once.
class BenchWorld : public TRunWorld, public TFrameSource {
public:
  // Holds references, so the engine and history must stay valid while a run command drives this
  // world.
  BenchWorld(TEngine& engine, TEngineFrameHistory& history) : fEngine(engine), fHistory(history) {}
  int16_t GetCurrentFrame() override { return fCurrent; }
  int16_t CountRecordedFrames() override { return fHistory.FrameCount(); }
  bool HasHistory() override { return true; }
  bool AcceptsRun(TRunCommand*) override { return true; }
  void AddRunCommand(TRunCommand*) override {}
  void RemoveRunCommand(TRunCommand*) override {}
  void FinishPending() override {}
  void SetRunState(int16_t state) override { fState = state; }
  // Steps fCurrent by one within the recorded frames, forward unless the run state is
  // kRunBackward.
  int16_t NextFrameInDirection() override {
    return ::NextFrameInDirection(fCurrent, 1, fHistory.FrameCount(), fState != kRunBackward);
  }
  int16_t GetStopFrame() override { return kRunForever; }
  // Frames go into the history through ComputeFramesTo, with this object as the frame source. A
  // nonzero code is passed to Failure.
  void RunToFrame(int16_t frame, qleng_progress_fn progress) override {
    if (const int16_t error = ComputeFramesTo(fEngine, fHistory, frame, progress, *this)) Failure(error, 0);
  }
  // Moving both the history and fCurrent keeps GetCurrentFrame and NextFrameInDirection on the
  // frame just shown.
  void GoToFrame(int16_t frame) override {
    fHistory.SetFrame(frame);
    fCurrent = frame;
  }
  void MarkDocumentChanged() override {}
  double GetFrameStep() override { return 0.0; }  // no real-time pacing: computing only
  void UnlockEngineWorld() override {}
  bool RestoresFromHistory() override { return false; }
  void RestoreFromHistory() override {}
  void SyncHistoryToFrame() override {}
  void NotifyRunBegins() override {}
  TFrameIndicator* GetFrameIndicator() override { return nullptr; }
  void FillInputs(std::vector<EngineInput>&) override {}
  // Warnings never stop the timed run.
  bool ContinueAfterWarning(int16_t) override { return true; }

private:
  TEngine& fEngine;
  TEngineFrameHistory& fHistory;
  // fCurrent is -1 until the first frame is shown.
  int16_t fCurrent = -1, fState = kRunStopped;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Load(TEngine& engine, std::string text) {
  engine.ClearWorld();
  if (engine.ReadWorld(text.data(), static_cast<int32_t>(text.size())) != 0) std::abort();
}

double BareRun(TEngine& engine) {
  Load(engine, Pendulum());
  // Sized once for every frame of the run at 17 doubles each and zeroed, so the bare loop times no
  // buffer growth.
  std::vector<char> buffer(kHistoryHeaderBytes + static_cast<size_t>(kFrames + 1) * 17 * 8, 0);
  const int32_t kind = 2;
  std::memcpy(buffer.data() + 4, &kind, 4);
  int32_t status[13];
  const auto start = std::chrono::steady_clock::now();
  // The return code is not checked. Only the time of the kFrames + 1 calls counts.
  for (int16_t k = 0; k <= kFrames; ++k) {
    char noInputs[12] = {};
    EngineServices().run_world(engine.GetWorldHandle(), noInputs, buffer.data(),
                               static_cast<int32_t>(buffer.size()), nullptr, nullptr, status);
  }
  return Seconds(std::chrono::steady_clock::now() - start);
}

// Loading and history setup lie outside the timing. The command's creation, its slices and its
// deletion lie inside it.
double CommandRun(TEngine& engine) {
  Load(engine, Pendulum());
  auto* history = new TEngineFrameHistory;
  history->Initialize();
  BenchWorld world(engine, *history);
  const auto start = std::chrono::steady_clock::now();
  auto* run = new TRunCommand;
  run->IRunCommand(1031, nullptr, nullptr, nullptr, &world, kFrames, false, false);
  while (!run->IsFinished()) run->DoIt();
  delete run;
  const double seconds = Seconds(std::chrono::steady_clock::now() - start);
  // A run that stops short aborts the benchmark rather than being reported as fast.
  if (history->FrameCount() != kFrames + 1) std::abort();
  delete history;
  return seconds;
}

void BM_RunCommandAgainstBareRunWorld(benchmark::State& state) {
  // If the engine library fails to load, the benchmark is skipped with the library's error text.
  if (ErrorOfFailure([] { InitEngineLibrary(); }) != 0) {
    state.SkipWithError(EngineLibraryError().c_str());
    return;
  }
  NoExtent extent;
  auto* engine = new TEngine;
  engine->Initialize();
  engine->SetEngineWorld(&extent);
  double bare = 0, command = 0;
  // Each iteration runs bare then command, both reloading the pendulum. Load changes on the
  // machine therefore fall on both alike.
  for (auto _ : state) {
    bare += BareRun(*engine);
    command += CommandRun(*engine);
  }
  delete engine;
  state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
  state.counters["command_ms"] = 1000 * command / static_cast<double>(state.iterations());
  // The ratio of total times less 1: a bare total of 20 ms and a command total of 25 ms give 0.25.
  state.counters["overhead"] = command / bare - 1;
}
// Twenty fixed iterations keep the count of alternating pairs the same from run to run.
BENCHMARK(BM_RunCommandAgainstBareRunWorld)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
