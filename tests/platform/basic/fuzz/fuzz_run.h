#pragma once
// One engine for every input, with sinks that drop the text, a small heap and
// a yield callback that stops a run at its first yield (10,000 instructions).
#include <algorithm>
#include <vector>

#include "platform/basic/basic_kit.h"

namespace fuzz_run {

inline void Drop(void*, const char*) {}
inline intptr_t StopNow(ebHTHREAD thread, intptr_t) { return ebSendMessageA(thread, ebMSG_STOP, 1, 0); }

inline ebHENGINE Engine() {
  static ebHENGINE engine = [] {
    int32_t error = 0;
    ebHENGINE e = ebInitA(3, 0, &error, nullptr, nullptr);
    ebSetErrorSinkA(e, Drop, nullptr);
    ebSetOutputSinkA(e, Drop, nullptr);
    ebSendMessageA(e, ebMSG_YIELD_CALLBACK, 0, reinterpret_cast<intptr_t>(StopNow));
    ebSendMessageA(e, ebMSG_HEAP_CAP, 0, 16 << 20);
    return e;
  }();
  return engine;
}

// Makes a script of the code and runs its Main, when it has one.
inline void RunMain(ebHCODE code) {
  int16_t error = 0;
  ebHSCRIPT script = ebCreateScript(Engine(), code, &error);
  if (!script) return;
  std::vector<char> entry(178, 0);
  std::copy_n("Main", 4, entry.begin());
  if (ebHTHREAD thread = ebCreateThreadA(script, entry.data(), 4, &error)) {
    ebStartThread(thread);
    ebDestroyThread(thread);
  }
  ebDestroyScript(script);
}

}  // namespace fuzz_run
