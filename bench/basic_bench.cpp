// The BASIC interpreter against Lua 5.4 and Python 3 embedded, on one loop:
//   Dim i As Long, s As Double
//   For i = 1 To 10000000: s = s + i * 0.5: If s > 1E12 Then s = 0: Next
// typed, with Variant variables, and its twins in the two peers; the yield
// callback is installed, so the interpreter checks for a stop as it would
// in the program. The ratios to the peers are printed after the run.
#include <benchmark/benchmark.h>
#include <Python.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include <lua.hpp>

#include "platform/basic/basic_kit.h"

namespace {

const char* const kTyped =
    "Sub Main()\n Dim i As Long, s As Double\n"
    " For i = 1 To 10000000: s = s + i * 0.5: If s > 1E12 Then s = 0: Next\n Print s\nEnd Sub\n";
const char* const kVariant =
    "Sub Main()\n Dim i, s\n"
    " For i = 1 To 10000000: s = s + i * 0.5: If s > 1E12 Then s = 0: Next\n Print s\nEnd Sub\n";
const char* const kLua =
    "local s = 0.0\nfor i = 1, 10000000 do s = s + i * 0.5; if s > 1e12 then s = 0 end end\nreturn s\n";
const char* const kPython =
    "def run():\n s = 0.0\n for i in range(1, 10000001):\n  s = s + i * 0.5\n  if s > 1e12: s = 0\n return s\nresult = run()\n";

std::map<std::string, double> best;  // seconds of the fastest run of each

void Note(const char* name, double seconds) {
  auto it = best.find(name);
  if (it == best.end() || seconds < it->second) best[name] = seconds;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

intptr_t Yield(ebHTHREAD, intptr_t) { return 0; }
void Drop(void*, const char*) {}

void RunBasic(benchmark::State& state, const char* name, const char* text) {
  int32_t error = 0;
  ebHENGINE engine = ebInitA(3, 0, &error, nullptr, nullptr);
  ebSendMessageA(engine, ebMSG_YIELD_CALLBACK, 0, reinterpret_cast<intptr_t>(Yield));
  ebSetOutputSinkA(engine, Drop, nullptr);
  ebSetErrorSinkA(engine, Drop, nullptr);
  ebCOMPILESTRUCT record{};
  record.kind = 1;
  record.text = text;
  record.engine = engine;
  if (ebCompileA(&record) != 0) state.SkipWithError("the script does not compile");
  int16_t err = 0;
  ebHSCRIPT script = ebCreateScript(engine, record.code, &err);
  char entry[178] = "Main";
  for (auto _ : state) {
    ebHTHREAD thread = ebCreateThreadA(script, entry, 4, &err);
    auto start = std::chrono::steady_clock::now();
    if (ebStartThread(thread) != 0) state.SkipWithError("the script failed");
    Note(name, Seconds(start));
    ebDestroyThread(thread);
  }
  ebTerm(engine);
}

void BasicTyped(benchmark::State& state) { RunBasic(state, "basic typed", kTyped); }
void BasicVariant(benchmark::State& state) { RunBasic(state, "basic variant", kVariant); }

void Lua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (luaL_dostring(L, kLua) != 0) state.SkipWithError("lua failed");
    Note("lua", Seconds(start));
    lua_settop(L, 0);
  }
  lua_close(L);
}

void Python(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (PyRun_SimpleString(kPython) != 0) state.SkipWithError("python failed");
    Note("python", Seconds(start));
  }
}

BENCHMARK(BasicTyped)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BasicVariant)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Lua)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Python)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintRatios() {
  auto ratio = [](const char* a, const char* b) {
    if (!best.count(a) || !best.count(b)) return std::string("-");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", best[a] / best[b]);
    return std::string(text);
  };
  std::printf("\nratios (lower is faster; the aims are at most 2 and at most 1):\n");
  std::printf("  basic typed / lua 5.4:      %s\n", ratio("basic typed", "lua").c_str());
  std::printf("  basic variant / python 3:   %s\n", ratio("basic variant", "python").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Py_Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios();
  benchmark::Shutdown();
  Py_Finalize();
  return 0;
}
