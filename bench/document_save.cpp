// Saving and opening a document of 200 objects whose world keeps a recorded
// run of 10,000 frames of 40 values, in the big-endian form documents use.
// Each run's "vs_goal" counter is the goal of 50 ms as a share of the time
// one save or open takes (1 or more reaches it).
#include <benchmark/benchmark.h>

#include "BlockHistory.h"
#include "GetResource.h"
#include "ObjectSets.h"
#include "RegisterLinkClasses.h"
#include "TThing.h"
#include "platform/module.h"

namespace {

constexpr int kObjects = 200;
constexpr int16_t kFrames = 10000, kValues = 40;
constexpr double kGoalSeconds = 0.050;

// The handles, the model's classes and the program's factory table.
void PrepareReading() {
  static const bool ready = (InitHandleTable(), RegisterLinkClasses(),
                             SetResourceLibrary1(platform::LoadLibrary("kndll")), true);
  (void)ready;
}

RecordingRoot* NewRoot() {
  auto* root = new RecordingRoot;
  root->Initialize();
  root->SetNumber(0);
  return root;
}

void FreeRoot(RecordingRoot* root) {
  while (root->GetSize() > 0) root->LinkAt(root->GetSize())->DisconnectAll();
  delete root;
}

RecordingRoot* NewRecordedWorld() {
  RecordingRoot* root = NewRoot();
  for (int16_t i = 1; i <= kObjects; ++i) {
    auto* thing = new TThing;
    thing->Initialize();
    thing->SetNumber(i);
    root->Connect(thing);
  }
  root->fHistory.Record(kFrames, kValues, 0);
  return root;
}

Handle SaveDocument(RecordingRoot* root) {
  TObjectWriter* writer = WriteObjectsWithList(root, 1, root, kBigEndianObjects, nullptr);
  Handle saved = writer->TakeHandle();
  writer->Free();
  return saved;
}

void ReportGoal(benchmark::State& state) {
  state.counters["vs_goal"] =
      benchmark::Counter(kGoalSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Save(benchmark::State& state) {
  PrepareReading();
  RecordingRoot* root = NewRecordedWorld();
  for (auto _ : state) DisposeHandle(SaveDocument(root));
  FreeRoot(root);
  ReportGoal(state);
}

void BM_Open(benchmark::State& state) {
  PrepareReading();
  RecordingRoot* source = NewRecordedWorld();
  Handle saved = SaveDocument(source);
  FreeRoot(source);
  for (auto _ : state) {
    RecordingRoot* root = NewRoot();
    ReadObjects(saved, kBigEndianObjects, 2, root, nullptr, nullptr, nullptr)->FinishAndFree(nullptr);
    const bool whole = root->fHistory.FrameCount() == kFrames && root->fHistory.GetFrameSize() == kValues;
    FreeRoot(root);
    if (!whole) {
      state.SkipWithError("frames lost in the read");
      break;
    }
  }
  state.counters["document_bytes"] = static_cast<double>(GetHandleSize(saved));
  DisposeHandle(saved);
  ReportGoal(state);
}

}  // namespace

BENCHMARK(BM_Save)->Name("document_save/save")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Name("document_save/open")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
