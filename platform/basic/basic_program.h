#pragma once
// A compiled module: constant pool, names, procedures and one instruction
// array. Every instruction has an opcode, two 8-bit operands and three 32-bit
// ones; jumps name instruction indices. The operand stack is empty at every
// statement start, so an error handler or Resume can continue at any
// statement. Arithmetic on variables and constants runs on local slots
// without the stack: its operands name a local slot, or -1 - a constant.
#include <cstdint>
#include <string>
#include <vector>

#include "basic_value.h"

namespace basic {

enum class Op : uint8_t {
  PushConst,    // a: constant
  PushEmpty,
  PushNothing,
  PushMissing,
  Pop,
  Load,         // a: local slot
  Store,        // a: local slot, b: 1 for Set
  LoadGlobal,   // a: module variable
  StoreGlobal,  // a: module variable, b: 1 for Set
  RefLocal,     // a: local slot; pushes a reference to it
  RefGlobal,    // a: module variable
  Index,        // a: index count; below them an array (or its reference) or an object
  StoreIndex,   // a: index count, b: 1 for Set; stack: reference, indices, value
  ReDim,        // a: dimensions, b: 1 to preserve, c: element type; stack: reference, (lower, upper) pairs
  Erase,        // stack: reference
  Binary,       // a: BinOp
  Negate,
  Not,
  Jump,         // a: target
  JumpFalse,    // a: target
  JumpTrue,     // a: target
  Call,         // a: procedure, b: argument count, c: 1 when the result is wanted
  CallName,     // a: name of a public procedure of a loaded library, b, c as Call
  Builtin,      // a: built-in function, b: argument count, c: 1 when the result is wanted
  Member,       // a: name, b: argument count, c: 1 when the result is wanted; stack: object, arguments
  MemberSet,    // a: name, b: argument count, c: 1 for Set; stack: object, arguments, value
  ExtConst,     // a: name of a constant declared by an extension module
  Return,
  ForCheck,     // a: loop variable, b: first of two hidden slots (limit, step), c: exit target
  ForNext,      // a, b as ForCheck, c: target of the loop body
  ForEachInit,  // a: first of three hidden slots (collection, position, count); pops the collection
  ForEachNext,  // a: as ForEachInit, b: exit target; pushes the next element
  OnError,      // a: 0 off, 1 go to b, 2 resume next
  Resume,       // a: 0 the failed statement, 1 the next one, 2 the statement at b
  RaiseError,   // stack: number
  ErrField,     // a: 0 Number, 1 Description, 2 Erl
  ErrClear,
  ErrRaise,     // a: argument count (number, source, description)
  Print,        // a: 0 value, 1 tab (comma), 2 end of line; pops a value for 0
  End,
  Calc,         // x: BinOp; a: local that takes the result; b, c: operands
  CalcD,        // as Calc, for + - * / of Integer, Long or Double numbers, in Double
  CalcL,        // as Calc, for + - * of Integer or Long numbers with a Long among them, in Long
  JumpCmp,      // x: comparison; y: 1 to jump when it holds, 0 when not; a: target; b, c: operands
  JumpCmpN,     // as JumpCmp, for two Integer, Long or Double numbers
  ForNextL,     // as ForNext, for a Long local whose limit and step are Long
  Count
};

// Loop variables of ForCheck and ForNext: a local slot, or -1 - module variable.
inline int32_t GlobalOperand(int32_t global) { return -1 - global; }

struct Instr {
  Op op;
  uint8_t x = 0, y = 0;
  int32_t a = 0, b = 0, c = 0;
};

// Operands of Calc and JumpCmp: a local slot, or -1 - constant.
inline int32_t ConstOperand(int32_t constant) { return -1 - constant; }

// Whether a local slot holds its value itself: the result, locals, and ByVal
// parameters; a ByRef parameter may hold a reference to the caller's variable.
struct Procedure;
bool DirectSlot(const Procedure& proc, int32_t slot);

struct ParamInfo {
  VType type = VType::Variant;
  bool byRef = true;
  bool optional = false;
  int32_t defaultConst = -1;  // constant of an Optional argument's default, or -1
};

struct Procedure {
  std::string name;             // as written
  bool function = false;
  bool isPublic = true;
  std::vector<ParamInfo> params;  // slots 1..n
  std::vector<VType> locals;      // every slot: 0 the result, then the parameters
  int32_t codeStart = 0, codeEnd = 0;
  std::vector<int32_t> statements;  // instruction index of every statement, ascending
  int32_t maxStack = 0;             // operand stack depth, found by the verifier
};

struct Program {
  std::vector<Value> constants;
  std::vector<std::string> names;  // member, procedure and constant names (lower case)
  std::vector<Procedure> procs;
  std::vector<VType> globals;
  std::vector<Instr> code;
  std::vector<int32_t> lines;  // source line of every instruction
  int32_t init = -1;           // procedure that sets up module arrays, or -1

  // The procedure of that name (any case), or -1.
  int32_t find(const std::string& name) const;
};

std::string Lower(const std::string& text);

}  // namespace basic
