// Evaluations per second of typical formulas: compiled and decoded by the
// engine (as a formula value keeps them) and run at derivative order 0, against the same expressions as native C++ and
// through muparser. Then the time the compiler takes to reject malformed texts
// of nearly the longest length against the time it takes to compile a valid
// text of the same length. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <muParser.h>

#include "formula/compile_formula.h"
#include "formula/formula_system.h"
#include "formula/formula_world.h"
#include "formula/run_program.h"
#include "qleng.h"

namespace {

// Allocations counted while a benchmark loop runs.
long allocations = 0;
bool counting = false;

// The replacements of the global allocation functions go through these, kept
// out of line so that the compiler pairs them with each other only.
[[gnu::noinline]] void* take_block(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void give_block(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t n) { return take_block(n); }
void operator delete(void* p) noexcept { give_block(p); }
void operator delete(void* p, std::size_t) noexcept { give_block(p); }

namespace {

using namespace qleng;

// One body whose position and velocity the spring reads, kept where formulas
// read them in place (and listed in the world's directory, as a prepared run
// lists its bodies); time is t.
class bench_world : public formula_world, public formula_objects {
public:
  bench_world() {
    objects = this;
    state_directory = directory;
    state_directory_count = 2;
  }
  double t = 0.0;
  // Position, velocity and acceleration: x 1, v 0.5.
  double states[9] = {1.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0};
  const double* directory[2] = {nullptr, states};
  double time() override { return t; }
  int32_t body(int32_t) override { return 1; }
  int32_t ground_body() override { return 1; }
  const double* body_states(int32_t) override { return states; }
  void body_state(int32_t, int32_t which, double out[3]) override {
    for (int i = 0; i < 3; ++i) out[i] = states[3 * which + i];
  }
};

struct formula {
  const char* name;
  const char* engine_text;
  const char* muparser_text;
  double (*native)(double t, double x, double v);
};

const formula formulas[] = {
    {"spring", "-20*(body[1].p.x-1.5)-0.8*body[1].v.x", "-20*(x-1.5)-0.8*v",
     [](double, double x, double v) { return -20 * (x - 1.5) - 0.8 * v; }},
    {"trig_drive", "0.5*sin(2*pi()*0.75*t+0.3)+0.1*cos(3*t)",
     "0.5*sin(2*_pi*0.75*t+0.3)+0.1*cos(3*t)",
     [](double t, double, double) {
       return 0.5 * std::sin(2 * M_PI * 0.75 * t + 0.3) + 0.1 * std::cos(3 * t);
     }},
    {"conditional", "if(t>2, 9.81*(t-2), -sqr(t)/2)", "t>2 ? 9.81*(t-2) : -(t^2)/2",
     [](double t, double, double) { return t > 2 ? 9.81 * (t - 2) : -(t * t) / 2; }},
};

bench_world world;

// Compiles a copy of text; answers the compiler's code and the program.
int32_t compile_text(const std::string& text, const void** program, int32_t* bytes) {
  std::string copy = text;
  engine_formula_system& fs = *the_formula_system();
  int32_t type;
  unit_record units;
  double constant;
  return compile_formula(fs.keywords(), formula_system::keyword_count, fs.symbols(), copy.data(),
                         &type, &units, &constant, bytes, program);
}

std::vector<std::byte> compile_engine(const char* text) {
  int32_t bytes;
  const void* program;
  if (compile_text(text, &program, &bytes) != 0 || !program) {
    std::fprintf(stderr, "does not compile: %s\n", text);
    std::exit(1);
  }
  const auto* p = static_cast<const std::byte*>(program);
  return {p, p + bytes};
}

// A sum of `terms` copies of `term` and the time, with `fault` in place of
// the middle term.
std::string long_sum(int terms, const std::string& term, const std::string& fault) {
  std::string text;
  for (int i = 0; i < terms; ++i) text += i == terms / 2 ? fault : term;
  return text + "t";
}

// Malformed texts: an operator with no operand before it, an unknown word, a
// call with too many arguments, an operand of the wrong type, a parenthesis
// left open, an object number that is no number and a magnitude of a scalar,
// each in the middle of a sum of 150 terms (the analysis of a malformed sum
// costs most at about this length; longer texts reach the code buffer's
// bound). Each against the valid sum of that length: of ones (about 300
// characters) and of longer numbers (about 1800).
struct rejection {
  const char* name;
  const char* fault;
};

const rejection rejections[] = {
    {"missing_operand", "1*+*"}, {"unknown_word", "q+"},   {"bad_call", "sin(1,2)+"},
    {"wrong_type", "ground.p+"}, {"open_parenthesis", "(1+"}, {"bad_object", "body[x]+"},
    {"scalar_magnitude", "|3|+"},
};

struct sum_shape {
  const char* name;
  const char* term;
};

const sum_shape sum_shapes[] = {{"short", "1+"}, {"long", "1.000000000+"}};

constexpr int sum_terms = 150;

void compile_eval(benchmark::State& state, const std::string* text, bool valid) {
  for (auto _ : state) {
    const void* program;
    int32_t bytes;
    const int32_t rc = compile_text(*text, &program, &bytes);
    if ((rc == 0) != valid) {
      state.SkipWithError("unexpected result of the compilation");
      break;
    }
  }
}

void step_time(double& t) { t = t > 10.0 ? 0.0 : t + 0.001; }

void engine_eval(benchmark::State& state, const formula* f) {
  std::vector<std::byte> program = compile_engine(f->engine_text);
  std::vector<program_step> steps(max_program_steps);
  const int32_t count =
      decode_program(static_cast<int32_t>(program.size()), program.data(), steps.data());
  set_current_formula_world(&world);
  const qleng_formula_callbacks* table = &engine_callbacks();
  allocations = 0;
  counting = true;
  for (auto _ : state) {
    step_time(world.t);
    double r[3];
    run_steps(count, steps.data(), table, 0, 0, r);
    benchmark::DoNotOptimize(r[0]);
  }
  counting = false;
  state.counters["allocations"] = static_cast<double>(allocations);
  if (allocations != 0) state.SkipWithError("order 0 evaluation allocated");
}

void native_eval(benchmark::State& state, const formula* f) {
  double t = 0.0;
  for (auto _ : state) {
    step_time(t);
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(f->native(t, world.states[0], world.states[3]));
  }
}

void muparser_eval(benchmark::State& state, const formula* f) {
  double t = 0.0, x = world.states[0], v = world.states[3];
  mu::Parser parser;
  parser.DefineVar("t", &t);
  parser.DefineVar("x", &x);
  parser.DefineVar("v", &v);
  parser.SetExpr(f->muparser_text);
  for (auto _ : state) {
    step_time(t);
    benchmark::DoNotOptimize(parser.Eval());
  }
}

// Keeps each run's processor time per iteration (steadier than wall time on a
// busy machine), to print the ratios after the runs.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (init_engine() != 0) return 1;
  for (const formula& f : formulas) {
    benchmark::RegisterBenchmark((std::string("engine/") + f.name).c_str(), engine_eval, &f);
    benchmark::RegisterBenchmark((std::string("native/") + f.name).c_str(), native_eval, &f);
    benchmark::RegisterBenchmark((std::string("muparser/") + f.name).c_str(), muparser_eval, &f);
  }
  static std::vector<std::string> texts;
  texts.reserve(std::size(sum_shapes) * (std::size(rejections) + 1));
  for (const sum_shape& shape : sum_shapes) {
    texts.push_back(long_sum(sum_terms, shape.term, shape.term));
    benchmark::RegisterBenchmark((std::string("compile/") + shape.name).c_str(), compile_eval,
                                 &texts.back(), true);
    for (const rejection& r : rejections) {
      texts.push_back(long_sum(sum_terms, shape.term, r.fault));
      benchmark::RegisterBenchmark((std::string("reject/") + shape.name + "/" + r.name).c_str(),
                                   compile_eval, &texts.back(), false);
    }
  }
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-12s %18s %18s\n", "formula", "muparser/engine", "engine/native");
  for (const formula& f : formulas) {
    double e = reporter.seconds[std::string("engine/") + f.name];
    double n = reporter.seconds[std::string("native/") + f.name];
    double m = reporter.seconds[std::string("muparser/") + f.name];
    if (e > 0 && n > 0) std::printf("%-12s %18.2f %18.2f\n", f.name, m / e, e / n);
  }
  std::printf("\n%-18s %22s\n", "malformed text", "reject/compile, sum of");
  std::printf("%-18s", "");
  for (const sum_shape& shape : sum_shapes) std::printf(" %10s", shape.name);
  std::printf("\n");
  for (const rejection& r : rejections) {
    std::printf("%-18s", r.name);
    for (const sum_shape& shape : sum_shapes) {
      const double c = reporter.seconds[std::string("compile/") + shape.name];
      const double t = reporter.seconds[std::string("reject/") + shape.name + "/" + r.name];
      std::printf(" %10.2f", c > 0 && t > 0 ? t / c : 0.0);
    }
    std::printf("\n");
  }
  set_current_formula_world(nullptr);
  free_engine();
  return 0;
}
