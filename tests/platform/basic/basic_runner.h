#pragma once
// Runs scripts through the kit's interface and records what they print and
// the errors they report.
#include <string>
#include <vector>

#include "platform/basic/basic_kit.h"

class ScriptRunner {
 public:
  ScriptRunner();
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  struct Result {
    int32_t compile = 0;  // ebCompileA's answer
    int32_t error = 0;    // the thread's error number
    std::string output;   // the printed lines, each ended by "\n"
    std::string report;   // the last line the error sink received
  };

  // Compiles the text and runs its "Main".
  Result run(const std::string& text);
  // Compiles; null with the report filled when that fails.
  ebHCODE compile(const std::string& text);
  // Runs "Main" of compiled code.
  Result start(ebHCODE code);

  ebHENGINE engine() const { return engine_; }
  std::string output;
  std::vector<std::string> reports;

 private:
  ebHENGINE engine_;
};

// A routine descriptor for the entry of that name.
std::vector<char> Entry(const char* name);
