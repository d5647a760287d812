// Writing and reading back a stream of 10,000 objects with 5 records each, in
// the native and the big-endian byte order. Each run's "vs_goal" counter is
// the records per second as a share of the goal of 500,000 (1 reaches it).
#include <benchmark/benchmark.h>

#include <vector>

#include "Handle.h"
#include "TBigEndianObjectReader.h"
#include "TBigEndianObjectWriter.h"
#include "THandleStream.h"
#include "TLink.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kRecords = 5;
// The vs_goal counter divides the record count by this before the rate is taken, so a value of 1
// means 500,000 records per second.
constexpr double kGoal = 500000;  // records per second
// Record tags run from 100 to 104; subtracting tagFirst gives the case 0 to 4, and tag 104 falls
// to the default case.
constexpr int16_t tagFirst = 100;

// An object's fields, as the records carry them.
struct Fields {
  int32_t id = 0;
  double mass = 0, x = 0, y = 0, angle = 0;
  int32_t flags = 0;
  Str255 name;
};

// The id is written as a short; with 10,000 objects every id fits.
void WriteFields(int16_t tag, const Fields& f, TObjectWriter& writer) {
  switch (tag - tagFirst) {
    case 0: writer.WriteShort(static_cast<int16_t>(f.id)); writer.WriteDouble(f.mass); break;
    case 1: writer.WriteLong(f.flags); writer.WriteDouble(f.angle); break;
    case 2: writer.WriteString(f.name); break;
    case 3: writer.WriteVector(Vector2D{f.x, f.y}); break;
    // Tag 104 writes twice the mass and a constant 7, which ReadFields reads and discards, so this
    // record only adds bytes to the stream.
    default: writer.WriteDouble(f.mass * 2); writer.WriteShort(7); break;
  }
}

// Each case must read the same values, in the same order, that WriteFields wrote for that tag, or
// every later record would be read from the wrong position.
void ReadFields(int16_t tag, Fields& f, TObjectReader& reader) {
  switch (tag - tagFirst) {
    case 0: f.id = reader.ReadShort(); f.mass = reader.ReadDouble(); break;
    case 1: f.flags = reader.ReadLong(); f.angle = reader.ReadDouble(); break;
    case 2: reader.ReadPString(f.name); break;
    case 3: { const Vector2D v = reader.ReadPointPair(); f.x = v.x; f.y = v.y; break; }
    default: reader.ReadDouble(); reader.ReadShort(); break;
  }
}

// Lists tags 100 to 104 for itself, and writes each tag's record from fFields.
class TBenchObject : public TLink {
public:
  void ListTags(TObjectWriter& writer) override {
    for (int16_t i = 0; i < kRecords; ++i) writer.AddTag(this, static_cast<int16_t>(tagFirst + i));
  }
  void WriteTag(int16_t tag, TObjectWriter& writer) override { WriteFields(tag, fFields, writer); }
  Fields fFields;
};

// The target of a read: each object's first record starts a new entry and
// the object's later records fill it.
class TBenchTarget : public TLink {
public:
  // Only the five tags WriteFields produces are accepted.
  bool HasReadableTag(int16_t tag) const override { return tag >= tagFirst && tag < tagFirst + kRecords; }
  // Tag 100 opens a new entry, so an object's records must start with tag 100; a later tag
  // arriving first would call back() on an empty vector.
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override {
    if (tag == tagFirst) fRead.emplace_back();
    ReadFields(tag, fRead.back(), reader);
    return kHandled;
  }
  std::vector<Fields> fRead;
};

std::vector<TBenchObject*> MakeObjects() {
  std::vector<TBenchObject*> objects;
  for (int i = 0; i < kObjects; ++i) {
    auto* object = new TBenchObject;
    object->Initialize();
    // For 10,000 objects the numbers run from 1 to 10,000: i = 0 gives 1, and i = 9999 gives
    // 10,000.
    object->SetNumber(static_cast<int16_t>(i % 30000 + 1));
    // For example, i = 2 gives id 2, mass 3.0, x 0.5, y -1.0, angle 0.002 and flags 2.
    object->fFields = Fields{i, 1.5 * i, i * 0.25, -i * 0.5, 0.001 * i, i, Str255::FromCString("Body")};
    objects.push_back(object);
  }
  return objects;
}

// The writer is released with Free once TakeHandle has taken its output, so the caller owns the
// returned handle and must dispose of it.
template <class Writer>
Handle WriteAll(const std::vector<TBenchObject*>& objects) {
  auto* writer = new Writer;
  writer->IObjectWriter(nullptr);
  writer->WriteHeader();
  for (TBenchObject* object : objects) object->ListTagsFor(*writer, false);
  writer->Finish();
  Handle handle = writer->TakeHandle();
  writer->Free();
  return handle;
}

// Answers the number of entries that tag 100 started, which is the number of objects read back.
template <class Reader>
size_t ReadAll(Handle handle) {
  TBenchTarget target;
  target.Initialize();
  auto* reader = new Reader;
  reader->IObjectReader(NewHandleStream(1, handle), 1, &target, nullptr, nullptr);
  reader->ReadAll(nullptr);
  reader->Free();
  return target.fRead.size();
}

void SetRate(benchmark::State& state) {
  const double records = static_cast<double>(state.iterations()) * kObjects * kRecords;
  state.counters["records_per_s"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
  state.counters["vs_goal"] = benchmark::Counter(records / kGoal, benchmark::Counter::kIsRate);
}

template <class Writer>
void BM_Write(benchmark::State& state) {
  InitHandleTable();
  const std::vector<TBenchObject*> objects = MakeObjects();
  for (auto _ : state) {
    Handle handle = WriteAll<Writer>(objects);
    benchmark::DoNotOptimize(GetHandleSize(handle));
    DisposeHandle(handle);
  }
  for (TBenchObject* object : objects) delete object;
  SetRate(state);
}

template <class Writer, class Reader>
void BM_Read(benchmark::State& state) {
  InitHandleTable();
  std::vector<TBenchObject*> objects = MakeObjects();
  // The stream is written once, outside the timed loop, so only reading is measured; the objects
  // can be deleted at once because the handle holds all their data.
  Handle handle = WriteAll<Writer>(objects);
  for (TBenchObject* object : objects) delete object;
  for (auto _ : state) {
    const size_t read = ReadAll<Reader>(handle);
    // Each pass must rebuild all 10,000 objects.
    if (read != kObjects) state.SkipWithError("objects lost in the read");
  }
  DisposeHandle(handle);
  SetRate(state);
}

}  // namespace

BENCHMARK(BM_Write<TObjectWriter>)->Name("write/native")->Unit(benchmark::kMillisecond);
// Each read benchmark uses the writer of the same byte order.
BENCHMARK(BM_Read<TObjectWriter, TObjectReader>)->Name("read/native")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<TBigEndianObjectWriter>)->Name("write/big_endian")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBigEndianObjectWriter, TBigEndianObjectReader>)->Name("read/big_endian")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
