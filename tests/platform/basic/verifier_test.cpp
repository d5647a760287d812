// The verifier refuses instructions on local slots whose operands do not fit:
// a numeric form on a slot that may hold anything, a jump out of its
// procedure, a counter that is not a Long.
#include <gtest/gtest.h>

#include <functional>

#include "platform/basic/basic_parser.h"
#include "platform/basic/basic_verifier.h"

namespace {

using basic::Instr;
using basic::Op;

// s is slot 1 (Double), i slot 2 (Long), t slot 3 (String), then hidden ones.
const char* const kTypedLoop =
    "Sub Main()\n Dim s As Double, i As Long, t As String\n"
    " For i = 1 To 10: s = s + i * 0.5: If s > 1E12 Then s = 0\n Next\nEnd Sub\n";

// Returns by reference the first instruction with the given op, so a damage lambda edits the
// copied program in place. When there is none, it records a failure and hands back the first
// instruction, which still requires p.code to be non-empty.
Instr& FirstInstruction(basic::Program& p, Op op) {
  for (Instr& in : p.code)
    if (in.op == op) return in;
  ADD_FAILURE() << "no such instruction";
  return p.code.front();
}

TEST(BasicVerifier, CompiledTypedCodeVerifiesAndDamagedOperandsAreRefused) {
  basic::Program compiled = basic::Compile(kTypedLoop, {});
  // The undamaged program must pass, so each refusal below comes from its damage alone.
  ASSERT_TRUE(basic::Verify(compiled, nullptr));
  const struct {
    const char* name;
    std::function<void(basic::Program&)> damage;
  } kDamages[] = {
      {"a Double result in a String slot", [](basic::Program& p) { FirstInstruction(p, Op::CalcD).a = 3; }},
      {"a numeric operand that is a String", [](basic::Program& p) { FirstInstruction(p, Op::CalcD).b = 3; }},
      {"an operand past the constants", [](basic::Program& p) { FirstInstruction(p, Op::CalcD).c = -1000; }},
      {"a division in the Long form", [](basic::Program& p) {
         Instr& in = FirstInstruction(p, Op::CalcD);
         // The comma operator runs these assignments in order, turning the Double calculation into
         // a Long-form division whose every operand is slot 2, the Long i.
         in.op = Op::CalcL, in.x = uint8_t(basic::BinOp::Div), in.a = 2, in.b = 2, in.c = 2;
       }},
      {"a compare-and-jump out of its procedure", [](basic::Program& p) { FirstInstruction(p, Op::JumpCmpN).a = 999; }},
      {"a compare-and-jump with no comparison", [](basic::Program& p) { FirstInstruction(p, Op::JumpCmpN).x = 0; }},
      {"a Long counter on a Double slot", [](basic::Program& p) { FirstInstruction(p, Op::ForNextL).a = 1; }},
      {"a Long counter's step past the slots", [](basic::Program& p) { FirstInstruction(p, Op::ForNextL).b = 2147483647; }},
      {"a dead last instruction that falls off its procedure, where Resume Next may enter",
       [](basic::Program& p) {
         // Any procedure ending at the end of the code is widened to include the instruction
         // appended next.
         for (basic::Procedure& proc : p.procs)
           if (proc.codeEnd == int32_t(p.code.size())) ++proc.codeEnd;
         p.code.push_back(Instr{Op::ErrClear, 0, 0, 0, 0, 0});
         // Keeps one line entry per instruction by repeating the last one.
         p.lines.push_back(p.lines.back());
       }},
      {"For Each slots that are typed",
       [](basic::Program& p) { FirstInstruction(p, Op::Store) = Instr{Op::ForEachInit, 0, 0, 1, 0, 0}; }},
  };
  for (const auto& d : kDamages) {
    SCOPED_TRACE(d.name);
    // A fresh copy each time, so damages never add up and each refusal has a single cause.
    basic::Program p = compiled;
    d.damage(p);
    std::string why;
    EXPECT_FALSE(basic::Verify(p, &why));
    // A refusal must also say why.
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
