/*
 * Owns one kit engine whose output and error sinks append into the runner's output and reports
 * members. run clears both, compiles, runs Main through start, frees the code, and copies the
 * output and the last report into its Result. start alone returns only the error number, so
 * callers of start read and clear output themselves.
 */
#include "basic_runner.h"

#include <cstring>

namespace {

// Each printed text is stored as one line ending in a newline.
void Collect(void* context, const char* text) { static_cast<ScriptRunner*>(context)->output += std::string(text) + "\n"; }
void Report(void* context, const char* text) { static_cast<ScriptRunner*>(context)->reports.push_back(text); }

}  // namespace

// A zeroed 178-byte block with the name copied into its first 80 bytes; longer names are cut at
// 80.
std::vector<char> Entry(const char* name) {
  std::vector<char> d(178, 0);
  std::strncpy(d.data(), name, 80);
  return d;
}

ScriptRunner::ScriptRunner() {
  int32_t error = 0;
  engine_ = ebInitA(3, 0, &error, nullptr, nullptr);
  ebSetOutputSinkA(engine_, Collect, this);
  ebSetErrorSinkA(engine_, Report, this);
}

ScriptRunner::~ScriptRunner() { ebTerm(engine_); }

ebHCODE ScriptRunner::compile(const std::string& text) {
  ebCOMPILESTRUCT record{};
  record.kind = 1;
  record.text = text.c_str();
  record.engine = engine_;
  return ebCompileA(&record) == 0 ? record.code : nullptr;
}

// error is -1 when the code gives no script, -2 when it has no Main, and otherwise the thread's
// error number, read after the thread has run.
ScriptRunner::Result ScriptRunner::start(ebHCODE code) {
  Result r;
  int16_t error = 0;
  ebHSCRIPT script = ebCreateScript(engine_, code, &error);
  if (!script) {
    r.error = -1;
    return r;
  }
  std::vector<char> entry = Entry("Main");
  ebHTHREAD thread = ebCreateThreadA(script, entry.data(), 4, &error);
  if (thread) {
    ebStartThread(thread);
    r.error = int32_t(ebSendMessageA(thread, ebMSG_ERROR, 0, 0));
    ebDestroyThread(thread);
  } else {
    r.error = -2;
  }
  ebDestroyScript(script);
  return r;
}

ScriptRunner::Result ScriptRunner::run(const std::string& text) {
  output.clear();
  reports.clear();
  Result r;
  ebHCODE code = compile(text);
  if (!code) {
    r.compile = ebCOMPILE_ERROR;
  } else {
    r = start(code);
    ebFreePtr(code);
  }
  r.output = output;
  if (!reports.empty()) r.report = reports.back();
  return r;
}
