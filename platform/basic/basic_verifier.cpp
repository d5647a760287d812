/*
 * Checks a compiled Program before it runs by tracing the operand stack depth at the start of
 * every instruction. run checks the tables, then each procedure in turn. procedure enters the code
 * at its start, at each statement and at its last instruction, all at depth 0. From there,
 * instruction checks operands and passes the depths it computes to reach. reach records each
 * instruction's depth once and refuses paths that disagree. The deepest depth seen becomes the
 * procedure's maxStack, and the first failure's message goes to why.
 */
#include "basic_verifier.h"

#include <vector>

#include "basic_builtins.h"

namespace basic {
namespace {

// Only declarable types may name a slot. Empty, Null, Missing, Array and Ref are refused.
bool ValidSlotType(VType t) {
  switch (t) {
    case VType::Integer: case VType::Long: case VType::Single: case VType::Double: case VType::String:
    case VType::Boolean: case VType::Variant: case VType::Object: return true;
    default: return false;
  }
}

class Checker {
 public:
  Checker(Program& p, std::string* why) : p_(p), why_(why) {}

  bool run() {
    if (p_.lines.size() != p_.code.size()) return fail("line table and code differ in length");
    if (p_.init < -1 || p_.init >= int32_t(p_.procs.size())) return fail("bad set-up procedure");
    for (VType t : p_.globals)
      if (!ValidSlotType(t)) return fail("bad variable type");
    for (Procedure& proc : p_.procs)
      if (!procedure(proc)) return false;
    // This runs after the procedure loop, where the index has already been range-checked.
    if (p_.init >= 0 && !p_.procs[size_t(p_.init)].params.empty()) return fail("the set-up procedure takes arguments");
    return true;
  }

 private:
  bool fail(const std::string& why) {
    if (why_) *why_ = why;
    return false;
  }

  // proc_ is set first because every helper below reads it.
  bool procedure(Procedure& proc) {
    proc_ = &proc;
    if (proc.codeStart < 0 || proc.codeStart >= proc.codeEnd || proc.codeEnd > int32_t(p_.code.size()))
      return fail("procedure code out of range");
    // Slot 0 is the result, so a procedure with 2 parameters needs at least 3 slots.
    if (proc.locals.size() < proc.params.size() + 1 || proc.locals.size() > size_t(kMaxLocals))
      return fail("bad slot count");
    for (VType t : proc.locals)
      if (!ValidSlotType(t)) return fail("bad slot type");
    for (const ParamInfo& param : proc.params)
      if (!ValidSlotType(param.type) || param.defaultConst < -1 || param.defaultConst >= int32_t(p_.constants.size()))
        return fail("bad parameter");
    // Statement indices must rise strictly and lie within the procedure's code.
    int32_t last = proc.codeStart - 1;
    for (int32_t s : proc.statements) {
      if (s <= last || s >= proc.codeEnd) return fail("bad statement table");
      last = s;
    }
    // -1 marks an instruction not yet reached. The table is indexed from codeStart and reset for
    // each procedure.
    depth_.assign(size_t(proc.codeEnd - proc.codeStart), -1);
    work_.clear();
    maxDepth_ = 0;
    // Handlers and Resume may continue at any statement, so each statement is entered with an
    // empty stack.
    if (!reach(proc.codeStart, 0)) return false;
    for (int32_t s : proc.statements)
      if (!reach(s, 0)) return false;
    // Resume Next after an error in the last statement enters at the last instruction.
    if (!reach(proc.codeEnd - 1, 0)) return false;
    // reach queues an instruction only on its first visit, so each one is checked once and the
    // loop ends.
    while (!work_.empty()) {
      int32_t pc = work_.back();
      work_.pop_back();
      if (!instruction(pc)) return false;
    }
    proc.maxStack = maxDepth_;
    return true;
  }

  // A second path into an instruction must bring the same depth. Depth 1 from a jump and 2 from
  // the fall-through fails.
  bool reach(int32_t pc, int32_t depth) {
    if (pc < proc_->codeStart || pc >= proc_->codeEnd) return fail("jump outside its procedure");
    if (depth < 0) return fail("operand stack underflow");
    if (depth > kMaxOperandStack) return fail("operand stack too deep");
    int32_t& known = depth_[size_t(pc - proc_->codeStart)];
    if (known == depth) return true;
    if (known >= 0) return fail("operand stack depth differs between paths");
    known = depth;
    maxDepth_ = std::max(maxDepth_, depth);
    work_.push_back(pc);
    return true;
  }

  bool local(int32_t slot) const { return slot >= 0 && slot < int32_t(proc_->locals.size()); }
  bool global(int32_t g) const { return g >= 0 && g < int32_t(p_.globals.size()); }
  bool name(int32_t n) const { return n >= 0 && n < int32_t(p_.names.size()); }
  static bool flag(int32_t v) { return v == 0 || v == 1; }
  bool constantIndex(int32_t k) const { return k >= 0 && k < int32_t(p_.constants.size()); }
  // An operand of Calc and JumpCmp: a local slot, or -1 - constant.
  bool operand(int32_t r) const { return r >= 0 ? local(r) : constantIndex(-1 - r); }
  // The type an operand is known to hold: a direct slot's declared type or a
  // constant's own; Variant when it may hold anything.
  VType operandType(int32_t r) const {
    if (r < 0) return p_.constants[size_t(-1 - r)].type;
    // A ByRef parameter may hold a Ref, so its type is unknown, and it fails the numeric checks.
    return DirectSlot(*proc_, r) ? proc_->locals[size_t(r)] : VType::Variant;
  }
  // An operand of the numeric forms: Integer or Long, or also Double.
  bool numeric(int32_t r, bool doubles) const {
    if (!operand(r)) return false;
    VType t = operandType(r);
    return t == VType::Integer || t == VType::Long || (doubles && t == VType::Double);
  }
  // The local that a numeric form writes: declared of its result type or Variant.
  bool result(int32_t slot, VType type) const {
    // The result slot may also be a Variant, which takes the Double or Long result as it is.
    return local(slot) && DirectSlot(*proc_, slot) &&
           (proc_->locals[size_t(slot)] == type || proc_->locals[size_t(slot)] == VType::Variant);
  }
  static bool arithmetic(uint8_t op, bool divide) {
    return op == uint8_t(BinOp::Add) || op == uint8_t(BinOp::Sub) || op == uint8_t(BinOp::Mul) ||
           (divide && op == uint8_t(BinOp::Div));
  }
  static bool comparison(uint8_t op) { return op >= uint8_t(BinOp::Eq) && op <= uint8_t(BinOp::Ge); }
  // The three hidden slots of For Each take a collection and two counts.
  bool forEachSlots(int32_t first) const {
    // first may be at most the slot count minus 3, so with 10 slots first is at most 7.
    if (first < 0 || first > int32_t(proc_->locals.size()) - 3) return false;
    for (int32_t k = first; k < first + 3; ++k)
      if (!DirectSlot(*proc_, k) || proc_->locals[size_t(k)] != VType::Variant) return false;
    return true;
  }
  bool longSlot(int32_t slot) const {
    return local(slot) && DirectSlot(*proc_, slot) && proc_->locals[size_t(slot)] == VType::Long;
  }
  static bool count(int32_t v) { return v >= 0 && v <= 255; }

  bool instruction(int32_t pc) {
    const Instr& in = p_.code[size_t(pc)];
    int32_t depth = depth_[size_t(pc - proc_->codeStart)];
    int32_t pops = 0, pushes = 0;
    bool falls = true, ok = true;
    bool branches = true;  // every case that has no branch clears this
    int32_t branch = 0, branchDepth = 0;
    switch (in.op) {
      case Op::PushConst: ok = in.a >= 0 && in.a < int32_t(p_.constants.size()); pushes = 1; break;
      case Op::PushEmpty: case Op::PushNothing: case Op::PushMissing: pushes = 1; break;
      case Op::Pop: pops = 1; break;
      case Op::Load: case Op::RefLocal: ok = local(in.a); pushes = 1; break;
      case Op::Store: ok = local(in.a) && flag(in.b); pops = 1; break;
      case Op::LoadGlobal: case Op::RefGlobal: ok = global(in.a); pushes = 1; break;
      case Op::StoreGlobal: ok = global(in.a) && flag(in.b); pops = 1; break;
      // Index pops its indices plus the array or object beneath them. A bad count pops nothing,
      // and the instruction is refused below.
      case Op::Index: ok = count(in.a); pops = ok ? in.a + 1 : 0; pushes = 1; break;
      case Op::StoreIndex: ok = count(in.a) && flag(in.b); pops = ok ? in.a + 2 : 0; break;
      case Op::ReDim:
        ok = in.a >= 1 && in.a <= kMaxDimensions && flag(in.b) && ValidSlotType(VType(in.c)) && in.c >= 0 && in.c < 256;
        pops = ok ? 2 * in.a + 1 : 0;  // a bad count is refused below, never multiplied
        break;
      case Op::Erase: pops = 1; break;
      case Op::Binary: ok = in.a >= 0 && in.a <= int32_t(BinOp::Is); pops = 2; pushes = 1; break;
      case Op::Negate: case Op::Not: pops = 1; pushes = 1; break;
      case Op::Jump: falls = false; branch = in.a; branchDepth = depth; break;
      // The condition is popped on both paths, so the branch target and the next instruction both
      // start one lower.
      case Op::JumpFalse: case Op::JumpTrue: pops = 1; branch = in.a; branchDepth = depth - 1; break;
      case Op::Call:
        ok = in.a >= 0 && in.a < int32_t(p_.procs.size()) && count(in.b) && flag(in.c);
        pops = in.b;
        pushes = in.c;
        break;
      case Op::CallName: ok = name(in.a) && count(in.b) && flag(in.c); pops = in.b; pushes = in.c; break;
      case Op::Builtin:
        // The argument count must lie within the built-in's own minimum and maximum.
        ok = in.a >= 0 && in.a < BuiltinCount() && in.b >= BuiltinAt(in.a).minArgs &&
             in.b <= BuiltinAt(in.a).maxArgs && flag(in.c);
        pops = in.b;
        pushes = in.c;
        break;
      case Op::Member: ok = name(in.a) && count(in.b) && flag(in.c); pops = ok ? in.b + 1 : 0; pushes = in.c; break;
      case Op::MemberSet: ok = name(in.a) && count(in.b) && flag(in.c); pops = ok ? in.b + 2 : 0; break;
      case Op::ExtConst: ok = name(in.a); pushes = 1; break;
      case Op::Return: case Op::End: falls = false; break;
      case Op::ForCheck:
      case Op::ForNext:
        // The loop variable is a local or -1 - a module variable. b and b + 1 hold the limit and
        // the step.
        ok = (in.a >= 0 ? local(in.a) : global(-1 - in.a)) && local(in.b) && local(in.b + 1);
        branch = in.c;
        branchDepth = depth;
        break;
      case Op::ForEachInit: ok = forEachSlots(in.a); pops = 1; break;
      case Op::ForEachNext:
        ok = forEachSlots(in.a);
        pushes = 1;
        branch = in.b;
        branchDepth = depth;
        break;
      case Op::OnError:
        ok = in.a >= 0 && in.a <= 2;
        if (in.a == 1) branch = in.b;
        break;
      case Op::Resume:
        ok = in.a >= 0 && in.a <= 2;
        if (in.a == 2) branch = in.b;
        falls = false;
        break;
      // These raise errors and never fall through.
      case Op::RaiseError: pops = 1; falls = false; break;
      case Op::ErrRaise: ok = in.a >= 1 && in.a <= 3; pops = in.a; falls = false; break;
      case Op::ErrField: ok = in.a >= 0 && in.a <= 2; pushes = 1; break;
      case Op::ErrClear: break;
      // Only form 0 prints a value, so only form 0 pops one.
      case Op::Print: ok = in.a >= 0 && in.a <= 2; pops = in.a == 0; break;
      // Calc is the general form, so any operator and any local may take the result.
      case Op::Calc: ok = in.x <= uint8_t(BinOp::Is) && local(in.a) && operand(in.b) && operand(in.c); break;
      case Op::CalcD:
        ok = arithmetic(in.x, true) && result(in.a, VType::Double) && numeric(in.b, true) && numeric(in.c, true);
        break;
      case Op::CalcL:
        ok = arithmetic(in.x, false) && result(in.a, VType::Long) && numeric(in.b, false) && numeric(in.c, false);
        break;
      case Op::JumpCmp:
      case Op::JumpCmpN:
        // JumpCmpN also needs both operands to be known Integer, Long or Double.
        ok = comparison(in.x) && flag(in.y) &&
             (in.op == Op::JumpCmp ? operand(in.b) && operand(in.c) : numeric(in.b, true) && numeric(in.c, true));
        branch = in.a;
        branchDepth = depth;
        break;
      case Op::ForNextL:
        ok = longSlot(in.a) && longSlot(in.b) && longSlot(in.b + 1);
        branch = in.c;
        branchDepth = depth;
        break;
      default: ok = false; break;
    }
    if (!ok) return fail("bad operand");
    // Only these cases set a branch target. OnError and Resume branch only in their go-to forms.
    switch (in.op) {
      case Op::Jump: case Op::JumpFalse: case Op::JumpTrue: case Op::ForCheck: case Op::ForNext:
      case Op::ForEachNext: case Op::JumpCmp: case Op::JumpCmpN: case Op::ForNextL: break;
      case Op::OnError: branches = in.a == 1; break;
      case Op::Resume: branches = in.a == 2; break;
      default: branches = false; break;
    }
    // Underflow is checked before either path is followed. StoreIndex with one index needs 3
    // values on the stack.
    if (depth - pops < 0) return fail("operand stack underflow");
    if (branches) {
      // A handler or resume target starts a statement, so it is entered with an empty stack.
      if (in.op == Op::OnError || in.op == Op::Resume) branchDepth = 0;
      if (!reach(branch, branchDepth)) return false;
    }
    if (!falls) return true;
    // Falling off the end is refused, so every path must finish in a Return, End, Resume, jump or
    // error.
    if (pc + 1 >= proc_->codeEnd) return fail("code runs past the end of its procedure");
    // The next depth is depth - pops + pushes, so Binary at depth 2 leaves 1.
    return reach(pc + 1, depth - pops + pushes);
  }

  Program& p_;
  std::string* why_;
  Procedure* proc_ = nullptr;
  std::vector<int32_t> depth_;
  std::vector<int32_t> work_;
  int32_t maxDepth_ = 0;
};

}  // namespace

// A fresh Checker runs for each call. maxStack is written into every procedure checked before any
// failure.
bool Verify(Program& program, std::string* why) { return Checker(program, why).run(); }

}  // namespace basic
