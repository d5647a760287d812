#pragma once
// The virtual machine: runs verified Programs. Frames live in one block of
// value slots sized by the stack limit (a frame costs 16 bytes and 6 bytes a
// slot, so 8192 bytes hold more than 64 nested calls of 8 locals); going past
// it is error 28. Every 10,000 instructions it yields to the host, and a stop
// requested meanwhile ends the run with error 18, which no handler traps.
#include <cstdint>
#include <string>
#include <vector>

#include "basic_builtins.h"
#include "basic_error.h"
#include "basic_program.h"

namespace basic {

// A loaded script: its program and module variables.
struct Module {
  Program program;
  std::vector<Value> globals;
  bool initialized = false;
  explicit Module(Program p);
};

enum class MemberUse : uint8_t { Get, Call, Let, Set };

// What the machine asks of the extension modules and the library list.
class MachineHost : public RunHost {
 public:
  // Uses a member of an object; an empty name is the default member. For
  // Let and Set the value assigned is the last argument. Arguments that are
  // references are written back by the host.
  virtual Value member(const Value& object, const std::string& name, Value* args, int32_t n, MemberUse use) = 0;
  virtual Value constant(const std::string& name) = 0;
  // The public procedure of that name in a loaded library.
  virtual bool library(const std::string& name, Module*& module, int32_t& proc) = 0;
};

struct RunOutcome {
  int32_t error = 0;  // 0 when the run ended normally
  int32_t line = 0;
  std::string message;
};

inline constexpr int32_t kYieldInterval = 10000;
inline constexpr int32_t kDefaultStackBytes = 8192;

class Machine {
 public:
  Machine(MachineHost& host, Heap& heap);
  void setStackBytes(int32_t bytes);
  void requestStop() { stopRequested_ = true; }
  // Runs the procedure (which takes no required arguments) to its end.
  RunOutcome run(Module& module, int32_t proc);

 private:
  struct Frame {
    Module* module;
    const Procedure* proc;
    Value* locals;
    Value* base;  // operand stack
    Value* sp;
    int32_t pc;
    int32_t bytes;
    int32_t handler = -1;
    bool resumeNext = false;
    bool inHandler = false;
    bool wantResult = false;
    int32_t errPc = 0;
  };
  struct ErrState {
    int32_t number = 0;
    std::string description;
    int32_t line = 0;
  };

  void execute();
  void pushFrame(Module& module, int32_t proc, Value* args, int32_t argc, bool wantResult);
  void popFrame();
  void checkpoint();
  bool handle(const BasicError& e);
  Value& loopVariable(Frame& f, int32_t operand, VType& declared);
  // Counts a For loop on (next) or checks its start; true to jump.
  bool forStep(Frame& f, const Instr& in, bool next);
  // Puts the next element of a For Each at sp; false at the end.
  bool forEachNext(Frame& f, const Instr& in, Value* sp);
  void redim(const Instr& in, Value* sp);
  void store(Value& slot, VType declared, Value v, bool set);
  void storeIndex(Value* base, int32_t n, bool set);
  Value index(Value* base, int32_t n);
  void callName(Frame& f, const Instr& in, Value* sp);
  int32_t statementAfter(const Frame& f, int32_t pc) const;
  int32_t statementAt(const Frame& f, int32_t pc) const;

  MachineHost& host_;
  Heap& heap_;
  BuiltinState builtins_;
  int32_t stackBytes_ = kDefaultStackBytes;
  int32_t usedBytes_ = 0;
  std::vector<Value> slots_;
  Value* slotTop_ = nullptr;
  std::vector<Frame> frames_;
  bool stopRequested_ = false;
  bool stopping_ = false;
  bool ended_ = false;
  ErrState err_;
  RunOutcome outcome_;
  std::string printLine_;
};

}  // namespace basic
