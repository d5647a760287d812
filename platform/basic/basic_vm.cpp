/*
 * Runs a Module's compiled procedures. run sets up one slot array and pushes the entry frame.
 * execute then dispatches instructions from the top frame, keeping pc, sp and table pointers in
 * locals and reloading them whenever the frame stack changes. Each frame takes its locals and then
 * its operand stack from the shared slot array, and the frame's cost is charged against a byte
 * budget. pushFrame binds arguments and runs a module's init procedure the first time that module
 * is entered. A BasicError thrown during execution is caught in execute and passed to handle,
 * which unwinds to the first frame with an active On Error, or ends the run with the error in
 * outcome_.
 */
#include "basic_vm.h"

#include <algorithm>
#include <cmath>

#include "basic_error.h"
#include "basic_numeric.h"

namespace basic {
namespace {

// Per-frame and per-slot charges against the stack budget; for example, a procedure with 8 locals
// and a maximum operand depth of 4 costs 16 + 6 * 12 = 88 bytes.
constexpr int32_t kFrameBytes = 16;
constexpr int32_t kSlotBytes = 6;
// The bounds setStackBytes clamps to.
constexpr int32_t kMinStackBytes = 1024;
constexpr int32_t kMaxStackBytes = 1 << 20;

// Object starts as Nothing and Variant as Empty; every other type starts as Empty coerced to that
// type.
Value DefaultOf(VType type) {
  switch (type) {
    case VType::Object: return Value::Nothing();
    case VType::Variant: return Value();
    default: return Coerce(Value(), type);
  }
}

// Whether a For loop goes on: up to the limit, or down to it for a negative step.
bool InRange(const Value& v, const Value& limit, const Value& step) {
  // With all three Long, integers are compared directly; otherwise Compare decides and the step's
  // sign picks the direction, so a zero step counts upward and runs while v <= limit.
  if (v.type == VType::Long && limit.type == VType::Long && step.type == VType::Long)
    return step.i >= 0 ? v.i <= limit.i : v.i >= limit.i;
  bool down = Compare(step, Value::Integer(0)) < 0;
  int c = Compare(v, limit);
  return down ? c >= 0 : c <= 0;
}

// Copies a value that holds no counted reference field by field.
inline void Put(Value& to, const Value& from) {
  // Plain assignment runs whenever either side holds a counted reference, so counts stay right;
  // otherwise the raw fields are copied without it.
  if (to.counted() || from.counted()) {
    to = from;
    return;
  }
  to.type = from.type, to.decl = from.decl, to.bits = from.bits, to.cls = from.cls;
}

// The value of an operator, by the fast path when it applies.
inline Value Calculate(BinOp op, const Value& a, const Value& b) {
  // FastBinary fills r and answers true when it handles the operand types; otherwise the general
  // Binary computes the result.
  Value r;
  if (FastBinary(op, a, b, r)) return r;
  return Binary(op, a, b);
}

// An operand of Calc and JumpCmp: a local slot, or -1 - constant.
inline const Value& OperandAt(const Value* locals, const Value* constants, int32_t r) {
  // For example, r = 3 reads locals[3], r = -1 reads constants[0] and r = -4 reads constants[3].
  return r >= 0 ? locals[r] : constants[-1 - r];
}

// A Double or Long result written to a local of its type or a Variant one.
inline void PutDouble(Value& to, double d) {
  // A counted value is released first by assigning Empty, so overwriting the raw fields cannot
  // strand its reference.
  if (to.counted()) to = Value();
  to.type = VType::Double, to.d = d;
}
inline void PutLong(Value& to, int32_t v) {
  if (to.counted()) to = Value();
  to.type = VType::Long, to.i = v;
}

// Counts a Long For counter on by its step; true while it is within the limit.
inline bool CountLong(Value& counter, int32_t limit, int32_t step) {
  // The sum is taken in 64 bits so that overflow is detected: a counter at 2147483647 with step 1
  // gives 2147483648 and raises overflow instead of wrapping. With limit 10 and step 1, a counter
  // of 9 becomes 10 (true), and the next call gives 11 (false).
  int64_t r = int64_t(counter.i) + step;
  if (r < INT32_MIN || r > INT32_MAX) throw BasicError(kErrOverflow);
  counter.i = int32_t(r);
  return step >= 0 ? r <= limit : r >= limit;
}

// Restores the heap that was active before a run, also when it fails.
struct HeapScope {
  Heap* saved;
  explicit HeapScope(Heap* heap) : saved(ActiveHeap()) { SetActiveHeap(heap); }
  ~HeapScope() { SetActiveHeap(saved); }
};

}  // namespace

// One global per declared type in program.globals, each starting at its type's default.
Module::Module(Program p) : program(std::move(p)) {
  globals.reserve(program.globals.size());
  for (VType t : program.globals) globals.push_back(DefaultOf(t));
}

Machine::Machine(MachineHost& host, Heap& heap) : host_(host), heap_(heap) { builtins_.host = &host; }

// For example, 100 becomes 1024 and 5,000,000 becomes 1,048,576.
void Machine::setStackBytes(int32_t bytes) { stackBytes_ = std::clamp(bytes, kMinStackBytes, kMaxStackBytes); }

RunOutcome Machine::run(Module& module, int32_t proc) {
  HeapScope scope(&heap_);
  // One slot for each 6 bytes of budget, plus one; the default 8192 bytes gives 1366 slots.
  slots_.assign(size_t(stackBytes_ / kSlotBytes) + 1, Value());
  slotTop_ = slots_.data();
  usedBytes_ = 0;
  frames_.clear();
  // Every frame charges at least kFrameBytes, so no more than stackBytes_ / kFrameBytes frames
  // pass the byte check in pushFrame.
  frames_.reserve(size_t(stackBytes_ / kFrameBytes) + 2);  // frames never move while a run refers to them
  outcome_ = RunOutcome();
  err_ = ErrState();
  stopping_ = ended_ = false;
  try {
    pushFrame(module, proc, nullptr, 0, false);
    execute();
  } catch (const BasicError& e) {
    outcome_ = RunOutcome{e.number, 0, e.message};
  }
  // Pending Print text is flushed even when the run failed.
  if (!printLine_.empty()) host_.print(printLine_), printLine_.clear();
  while (!frames_.empty()) popFrame();
  slots_.clear();
  return outcome_;
}

void Machine::pushFrame(Module& module, int32_t index, Value* args, int32_t argc, bool wantResult) {
  // A frame needs its locals plus the procedure's maximum operand depth; for example, 3 locals and
  // maxStack 5 cost 16 + 6 * 8 = 64 bytes. The budget is checked before any slot is written.
  const Procedure& proc = module.program.procs[size_t(index)];
  int32_t slots = int32_t(proc.locals.size()) + proc.maxStack;
  int32_t bytes = kFrameBytes + kSlotBytes * slots;
  if (usedBytes_ + bytes > stackBytes_) throw BasicError(kErrOutOfStack);
  if (argc > int32_t(proc.params.size())) throw BasicError(kErrWrongArguments);
  Value* locals = slotTop_;
  // Slot 0 holds the function result, which Return reads, so parameter k lives in slot k + 1.
  locals[0] = DefaultOf(proc.locals[0]);
  for (size_t k = 0; k < proc.params.size(); ++k) {
    const ParamInfo& param = proc.params[k];
    Value& slot = locals[k + 1];
    // An argument counts as absent when it lies past argc or is the Missing value, for example a
    // skipped optional argument.
    bool given = int32_t(k) < argc && args[k].deref().type != VType::Missing;
    if (!given) {
      if (!param.optional) throw BasicError(kErrArgumentNotOptional);
      // A declared default is coerced to the parameter's type; without one, a Variant parameter
      // gets Missing and any other type gets its default.
      if (param.defaultConst >= 0) slot = Coerce(module.program.constants[size_t(param.defaultConst)], param.type);
      else slot = param.type == VType::Variant ? Value::Missing() : DefaultOf(param.type);
    } else if (param.byRef && args[k].type == VType::Ref &&
               (param.type == VType::Variant || param.type == args[k].decl)) {
      // A reference is passed through only when the parameter is Variant or the reference's
      // declared type matches. Otherwise the callee gets a coerced copy, and its writes do not
      // reach the caller's variable.
      slot = args[k];
    } else {
      slot = Coerce(args[k].deref(), param.type);
    }
  }
  // The remaining slots are the procedure's own locals.
  for (size_t k = proc.params.size() + 1; k < proc.locals.size(); ++k) locals[k] = DefaultOf(proc.locals[k]);
  usedBytes_ += bytes;
  slotTop_ += slots;
  // The operand stack starts right after the locals and is empty on entry.
  Value* base = locals + proc.locals.size();
  frames_.push_back(Frame{&module, &proc, locals, base, base, proc.codeStart, bytes});
  frames_.back().wantResult = wantResult;
  frames_.back().errPc = proc.codeStart;
  // The flag is set before the push, so the init frame does not trigger itself again. Because init
  // sits above this frame, it runs first, and its Return drops back into this procedure's first
  // instruction.
  if (!module.initialized) {
    module.initialized = true;
    if (module.program.init >= 0) pushFrame(module, module.program.init, nullptr, 0, false);
  }
}

void Machine::popFrame() {
  Frame& f = frames_.back();
  // Clears this frame's locals and operand slots up to slotTop_, releasing their references, then
  // returns the frame's bytes to the budget.
  for (Value* v = f.locals; v < slotTop_; ++v) *v = Value();
  slotTop_ = f.locals;
  usedBytes_ -= f.bytes;
  frames_.pop_back();
}

void Machine::checkpoint() {
  // stopping_ makes handle pass over every handler, so a requested stop ends the run.
  host_.yield();
  if (stopRequested_) {
    stopping_ = true;
    throw BasicError(kErrStopped);
  }
}

int32_t Machine::statementAt(const Frame& f, int32_t pc) const {
  const auto& s = f.proc->statements;
  // statements holds sorted start pcs. upper_bound finds the first start after pc, and the one
  // before it is the statement holding pc; for example, with {10, 14, 20} and pc 16 the answer is
  // 14. A pc before the first start gives codeStart.
  auto it = std::upper_bound(s.begin(), s.end(), pc);
  return it == s.begin() ? f.proc->codeStart : *(it - 1);
}

int32_t Machine::statementAfter(const Frame& f, int32_t pc) const {
  const auto& s = f.proc->statements;
  // With {10, 14, 20}, pc 16 gives 20, while pc 25 is past the last start and gives the
  // procedure's last instruction, codeEnd - 1.
  auto it = std::upper_bound(s.begin(), s.end(), pc);
  return it == s.end() ? f.proc->codeEnd - 1 : *it;
}

// Finds the handler for an error: the failing frame's, else each caller's at
// its call. Answers false when none takes it and the run is over.
bool Machine::handle(const BasicError& e) {
  // The reported line comes from the frame where the error arose, even when a caller's handler
  // takes it.
  int32_t line = 0;
  bool first = true;
  while (!frames_.empty()) {
    Frame& f = frames_.back();
    int32_t at = f.errPc;
    int32_t here = f.module->program.lines[size_t(at)];
    if (first) line = here, first = false;
    // A frame that is already in its handler does not trap a second error; it is popped and the
    // error passes to its caller.
    if (!stopping_ && !f.inHandler && (f.handler >= 0 || f.resumeNext)) {
      err_ = ErrState{e.number, e.message, here};
      while (f.sp > f.base) *--f.sp = Value();
      if (f.resumeNext) {
        f.pc = statementAfter(f, at);
      } else {
        f.inHandler = true;
        f.pc = f.handler;
      }
      return true;
    }
    popFrame();
    // The caller's pc already points past its call instruction, so pc - 1 makes the call itself
    // the failing instruction for Resume and for the reported line.
    if (!frames_.empty()) frames_.back().errPc = frames_.back().pc - 1;
  }
  outcome_ = RunOutcome{e.number, line, e.message};
  return false;
}

void Machine::store(Value& slot, VType declared, Value v, bool set) {
  // A reference operand is read through to a copy of its target before it is stored.
  if (v.type == VType::Ref) v = Value(*v.ref);
  if (set && v.type != VType::Object) throw BasicError(kErrObjectRequired);
  Value* target = &slot;
  // When the slot holds a by-reference argument, the write goes to the caller's variable using
  // that variable's declared type.
  if (slot.type == VType::Ref) declared = slot.decl, target = slot.ref;
  if (declared == VType::Variant || v.type == declared) *target = std::move(v);
  else *target = Coerce(v, declared);
}

Value Machine::index(Value* base, int32_t n) {
  const Value& b = base->deref();
  // Arrays are read through ElementIndex over the n subscripts after base. An Object goes to its
  // default member (empty name), Empty raises a subscript error, and any other type raises a type
  // mismatch.
  if (b.type == VType::Array) return b.a->items[ElementIndex(*b.a, base + 1, n)];
  if (b.type == VType::Object) {
    if (!b.obj) throw BasicError(kErrObjectNotSet);
    return host_.member(b, std::string(), base + 1, n, MemberUse::Get);
  }
  throw BasicError(b.type == VType::Empty ? kErrSubscript : kErrTypeMismatch);
}

void Machine::storeIndex(Value* base, int32_t n, bool set) {
  // Stack layout: base is a reference to the target, base[1..n] are subscripts and base[n + 1] is
  // the value. An Object receives n + 1 arguments so that the value comes last, as member expects
  // for Let and Set.
  if (base->type != VType::Ref) throw BasicError(kErrTypeMismatch);
  Value& target = *base->ref;
  if (target.type == VType::Object) {
    if (!target.obj) throw BasicError(kErrObjectNotSet);
    host_.member(target, std::string(), base + 1, n + 1, set ? MemberUse::Set : MemberUse::Let);
    return;
  }
  if (target.type != VType::Array) throw BasicError(target.type == VType::Empty ? kErrSubscript : kErrTypeMismatch);
  Value v = base[n + 1].deref();
  if (set && v.type != VType::Object) throw BasicError(kErrObjectRequired);
  ArrObj* a = OwnArray(target);
  size_t at = ElementIndex(*a, base + 1, n);
  a->items[at] = a->elem == VType::Variant ? std::move(v) : Coerce(v, a->elem);
}

void Machine::redim(const Instr& in, Value* base) {
  // Stack layout: base is the reference, followed by a lower and upper bound pair for each
  // dimension. Only a variable declared Variant can be re-dimensioned.
  if (base->type != VType::Ref || base->decl != VType::Variant) throw BasicError(kErrTypeMismatch);
  int32_t lower[kMaxDimensions], upper[kMaxDimensions];
  int32_t dims = in.a;
  for (int32_t k = 0; k < dims; ++k) lower[k] = ToLong(base[1 + 2 * k]), upper[k] = ToLong(base[2 + 2 * k]);
  Value fresh = MakeArray(VType(in.c), dims, lower, upper);
  Value& target = *base->ref;
  // Old elements are carried over only when in.b is set and the old value is an array with the
  // same number of dimensions; otherwise the fresh array replaces it as is.
  if (in.b && target.type == VType::Array && target.a->dims == dims) {
    const ArrObj& old = *target.a;
    ArrObj& now = *fresh.a;
    for (size_t flat = 0; flat < old.items.size(); ++flat) {
      // The flat index is split with the last dimension varying fastest. For a 2 x 3 array with
      // lower bounds 0, flat 4 gives k = 1: 4 % 3 = 1 (rest 1), then k = 0: 1 % 2 = 1, so the
      // element is (1, 1). Each coordinate is shifted by the difference in lower bounds, and an
      // element falling outside the new bounds is dropped.
      size_t rest = flat, to = 0, scale = 1;
      bool inside = true;
      for (int32_t k = dims - 1; k >= 0; --k) {
        int64_t at = int64_t(rest % size_t(old.count[k])) + old.lower[k] - now.lower[k];
        rest /= size_t(old.count[k]);
        if (at < 0 || at >= now.count[k]) { inside = false; break; }
        to += size_t(at) * scale;
        scale *= size_t(now.count[k]);
      }
      if (inside) now.items[to] = now.elem == VType::Variant ? old.items[flat] : Coerce(old.items[flat], now.elem);
    }
  }
  target = std::move(fresh);
}

Value& Machine::loopVariable(Frame& f, int32_t operand, VType& declared) {
  Value* v;
  // Operand >= 0 names a local; a negative operand names global -1 - operand. A by-reference
  // counter is followed to its target and takes that target's declared type.
  if (operand >= 0) {
    v = &f.locals[operand];
    declared = f.proc->locals[size_t(operand)];
  } else {
    int32_t g = -1 - operand;
    v = &f.module->globals[size_t(g)];
    declared = f.module->program.globals[size_t(g)];
  }
  if (v->type == VType::Ref) declared = v->decl, v = v->ref;
  return *v;
}

bool Machine::forStep(Frame& f, const Instr& in, bool next) {
  VType declared;
  Value& v = loopVariable(f, in.a, declared);
  // The hidden limit and step live in the two locals starting at in.b.
  Value& limit = f.locals[in.b];
  Value& step = f.locals[in.b + 1];
  if (next) {
    if (v.type == VType::Long && limit.type == VType::Long && step.type == VType::Long)
      return CountLong(v, limit.i, step.i);
    if (v.type == VType::Double && step.type == VType::Double) {
      v.d += step.d;
    } else {
      Value r = Binary(BinOp::Add, v, step);
      v = declared == VType::Variant ? std::move(r) : Coerce(r, declared);
    }
    return InRange(v, limit, step);
  }
  // A Variant counter counts in the widest type of its start, limit and step,
  // and so do its hidden limit and step, so that each Next adds like types.
  if (declared == VType::Variant && v.isNumber() && limit.isNumber() && step.isNumber()) {
    // std::max over the VType values picks the type treated as widest.
    VType widest = std::max({v.type, limit.type, step.type});
    for (Value* x : {&v, &limit, &step})
      if (x->type != widest) *x = Coerce(*x, widest);
  }
  // At the start the answer is to jump past the loop when the start is already beyond the limit;
  // for example, For i = 5 To 1 with step 1 fails 5 <= 1 and jumps.
  return !InRange(v, limit, step);
}

bool Machine::forEachNext(Frame& f, const Instr& in, Value* sp) {
  // Hidden locals from in.a: the collection, then the 1-based position, then the element count
  // captured at ForEachInit.
  Value& position = f.locals[in.a + 1];
  const Value& count = f.locals[in.a + 2];
  if (position.type != VType::Long || count.type != VType::Long) throw BasicError(92, "For loop not initialized");
  if (position.i >= count.i) return false;
  ++position.i;
  const Value& coll = f.locals[in.a];
  if (coll.type == VType::Array) {
    // The count was captured at the start, so an array that shrank during the loop raises a
    // subscript error instead of reading past its end.
    if (size_t(position.i) > coll.a->items.size()) throw BasicError(kErrSubscript);
    *sp = coll.a->items[size_t(position.i - 1)];
    return true;
  }
  // Objects are read through their "item" member with the 1-based position.
  Value at = Value::Long(position.i);
  *sp = host_.member(coll, "item", &at, 1, MemberUse::Get);
  return true;
}

void Machine::callName(Frame& f, const Instr& in, Value* args) {
  Module* module = nullptr;
  int32_t proc = -1;
  const std::string& name = f.module->program.names[size_t(in.a)];
  // The host resolves the name to a module and procedure. When a result is wanted (in.c), a
  // procedure that is not a function is rejected.
  if (!host_.library(name, module, proc)) throw BasicError(kErrNotDefined);
  if (in.c && !module->program.procs[size_t(proc)].function) throw BasicError(kErrNotDefined);
  pushFrame(*module, proc, args, in.b, in.c);
}

void Machine::execute() {
  // The outer loop reloads the cached frame state whenever the frame stack changes through a call,
  // return, End or error. The inner loop runs until one of those sets reload.
  int32_t budget = kYieldInterval;  // instructions until the next yield
  while (!frames_.empty() && !ended_) {
    Frame* f = &frames_.back();
    const Instr* code = f->module->program.code.data();
    const Value* constants = f->module->program.constants.data();
    const VType* declared = f->proc->locals.data();
    Value* locals = f->locals;
    Value* sp = f->sp;
    int32_t pc = f->pc;
    try {
      for (bool reload = false; !reload;) {
        const Instr& in = code[pc++];
        if (--budget <= 0) {
          // pc - 1 points the frame at the instruction not yet run, so that a stop or a host
          // callback during yield sees a consistent frame.
          f->pc = pc - 1, f->sp = sp;
          budget = kYieldInterval;
          checkpoint();
        }
        switch (in.op) {
          case Op::PushConst: Put(*sp++, constants[in.a]); break;
          case Op::PushEmpty: *sp++ = Value(); break;
          case Op::PushNothing: *sp++ = Value::Nothing(); break;
          case Op::PushMissing: *sp++ = Value::Missing(); break;
          case Op::Pop: *--sp = Value(); break;
          case Op::Load: Put(*sp++, locals[in.a].deref()); break;
          case Op::Store: {
            --sp;
            Value& slot = locals[in.a];
            // The fast path applies when the store is not a Set, neither side is a reference and
            // the declared type already matches. store handles the rest: write-through, coercion
            // and the Object check for Set.
            if (!in.b && slot.type != VType::Ref && sp->type != VType::Ref &&
                (declared[in.a] == VType::Variant || declared[in.a] == sp->type)) {
              Put(slot, *sp);
            } else {
              store(slot, declared[in.a], std::move(*sp), in.b);
            }
            break;
          }
          case Op::LoadGlobal: *sp++ = f->module->globals[size_t(in.a)].deref(); break;
          case Op::StoreGlobal:
            --sp;
            store(f->module->globals[size_t(in.a)], f->module->program.globals[size_t(in.a)], std::move(*sp), in.b);
            break;
          case Op::RefLocal: {
            // A slot that already holds a reference passes that reference on, so chained
            // by-reference arguments reach the original variable.
            Value& s = locals[in.a];
            *sp++ = s.type == VType::Ref ? s : Value::RefTo(&s, declared[in.a]);
            break;
          }
          case Op::RefGlobal: {
            Value& s = f->module->globals[size_t(in.a)];
            *sp++ = s.type == VType::Ref ? s : Value::RefTo(&s, f->module->program.globals[size_t(in.a)]);
            break;
          }
          case Op::Index: {
            // The indexed value and its in.a subscripts are cleared, and the result replaces them
            // at base.
            Value* base = sp - in.a - 1;
            Value r = index(base, in.a);
            while (sp > base) *--sp = Value();
            *sp++ = std::move(r);
            break;
          }
          case Op::StoreIndex: {
            Value* base = sp - in.a - 2;
            storeIndex(base, in.a, in.b);
            while (sp > base) *--sp = Value();
            break;
          }
          case Op::ReDim: {
            Value* base = sp - 2 * in.a - 1;
            redim(in, base);
            while (sp > base) *--sp = Value();
            break;
          }
          case Op::Erase:
            --sp;
            if (sp->type != VType::Ref) throw BasicError(kErrTypeMismatch);
            *sp->ref = DefaultOf(sp->decl);  // a typed variable keeps its type
            *sp = Value();
            break;
          case Op::Binary: {
            // FastBinary writes its result straight into sp[-2], which leaves only the right
            // operand to pop.
            if (FastBinary(BinOp(in.a), sp[-2], sp[-1], sp[-2])) {
              --sp;
              break;
            }
            Value r = Binary(BinOp(in.a), sp[-2], sp[-1]);
            *--sp = Value();
            sp[-1] = std::move(r);
            break;
          }
          case Op::Negate: sp[-1] = Negate(sp[-1]); break;
          case Op::Not: sp[-1] = Not(sp[-1]); break;
          case Op::Jump: pc = in.a; break;
          case Op::JumpFalse:
            --sp;
            // Booleans are tested directly. Only a counted value is cleared, because other
            // leftovers above sp hold no reference.
            if (sp->type == VType::Boolean ? sp->i == 0 : !ToBool(*sp)) pc = in.a;
            if (sp->counted()) *sp = Value();
            break;
          case Op::JumpTrue:
            --sp;
            if (ToBool(*sp)) pc = in.a;
            *sp = Value();
            break;
          case Op::Call:
          case Op::CallName: {
            // Setting the caller's sp to args drops the arguments from its stack, so a returned
            // result lands where the arguments began. errPc marks this call for errors raised
            // inside the callee.
            Value* args = sp - in.b;
            f->pc = pc, f->sp = args, f->errPc = pc - 1;
            if (in.op == Op::Call) pushFrame(*f->module, in.a, args, in.b, in.c);
            else callName(*f, in, args);
            // pushFrame has already copied or bound the arguments, so the caller's copies are
            // released. frames_ was reserved, so f stays valid after the push.
            for (Value* v = args; v < sp; ++v) *v = Value();
            reload = true;
            break;
          }
          case Op::Builtin: {
            Value* args = sp - in.b;
            // Builtins get plain values: each reference argument is replaced by a copy of its
            // target.
            for (Value* v = args; v < sp; ++v)
              if (v->type == VType::Ref) *v = Value(*v->ref);
            f->pc = pc, f->sp = sp;
            Value r = BuiltinAt(in.a).fn(builtins_, args, in.b);
            while (sp > args) *--sp = Value();
            if (in.c) *sp++ = std::move(r);
            break;
          }
          case Op::Member: {
            // Stack layout: the object at base, then in.b arguments. in.c distinguishes a property
            // get, whose result is pushed, from a call whose result is discarded.
            Value* base = sp - in.b - 1;
            f->pc = pc, f->sp = sp;
            const Value& object = base->deref();
            if (object.type != VType::Object) throw BasicError(kErrObjectRequired);
            if (!object.obj) throw BasicError(kErrObjectNotSet);
            Value r = host_.member(object, f->module->program.names[size_t(in.a)], base + 1, in.b,
                                   in.c ? MemberUse::Get : MemberUse::Call);
            while (sp > base) *--sp = Value();
            if (in.c) *sp++ = std::move(r);
            break;
          }
          case Op::MemberSet: {
            // The assigned value is the last of the in.b + 1 arguments, and a Set (in.c) requires
            // it to be an Object.
            Value* base = sp - in.b - 2;
            f->pc = pc, f->sp = sp;
            const Value& object = base->deref();
            if (object.type != VType::Object) throw BasicError(kErrObjectRequired);
            if (!object.obj) throw BasicError(kErrObjectNotSet);
            if (in.c && sp[-1].deref().type != VType::Object) throw BasicError(kErrObjectRequired);
            host_.member(object, f->module->program.names[size_t(in.a)], base + 1, in.b + 1,
                         in.c ? MemberUse::Set : MemberUse::Let);
            while (sp > base) *--sp = Value();
            break;
          }
          case Op::ExtConst: *sp++ = host_.constant(f->module->program.names[size_t(in.a)]); break;
          case Op::Return: {
            // The result is read from slot 0 before popFrame clears it. Returning from inside a
            // handler clears the Err state.
            Value result = locals[0].deref();
            bool want = f->wantResult;
            if (f->inHandler) err_ = ErrState();
            popFrame();
            if (want && !frames_.empty()) *frames_.back().sp++ = std::move(result);
            reload = true;
            break;
          }
          case Op::ForNext:
            // The all-Long fast path applies only to a local counter (in.a >= 0). Globals and
            // by-reference counters fall through to forStep, which follows them.
            if (in.a >= 0 && locals[in.a].type == VType::Long && locals[in.b].type == VType::Long &&
                locals[in.b + 1].type == VType::Long) {
              if (CountLong(locals[in.a], locals[in.b].i, locals[in.b + 1].i)) pc = in.c;
              break;
            }
            [[fallthrough]];
          case Op::ForCheck:
            if (forStep(*f, in, in.op == Op::ForNext)) pc = in.c;
            break;
          case Op::ForEachInit: {
            --sp;
            // The collection is kept in a hidden local as a copy, and an array's count is its
            // element count at this moment.
            Value coll = std::move(*sp);
            if (coll.type == VType::Ref) coll = Value(*coll.ref);
            int32_t count;
            if (coll.type == VType::Array) {
              count = int32_t(coll.a->items.size());
            } else if (coll.type == VType::Object && coll.obj) {
              f->pc = pc, f->sp = sp;
              count = ToLong(host_.member(coll, "count", nullptr, 0, MemberUse::Get));
            } else {
              // A Nothing object raises "object not set"; any non-object raises "object required".
              throw BasicError(coll.type == VType::Object ? kErrObjectNotSet : kErrObjectRequired);
            }
            locals[in.a] = std::move(coll);
            locals[in.a + 1] = Value::Long(0);
            // A negative count from an object is clamped to 0, so the loop body never runs.
            locals[in.a + 2] = Value::Long(std::max(count, 0));
            break;
          }
          case Op::ForEachNext:
            f->pc = pc, f->sp = sp;
            // The next element is written at sp and then pushed; at the end control jumps to in.b.
            if (forEachNext(*f, in, sp)) ++sp;
            else pc = in.b;
            break;
          case Op::OnError:
            // in.a == 1 installs the handler at in.b, in.a == 2 selects Resume Next, and any other
            // value turns both off.
            f->handler = in.a == 1 ? in.b : -1;
            f->resumeNext = in.a == 2;
            break;
          case Op::Resume:
            if (!f->inHandler) throw BasicError(kErrResumeWithoutError);
            f->inHandler = false;
            // in.a == 0 retries the failing statement, in.a == 1 continues at the statement after
            // it, and any other value jumps to the label in in.b.
            pc = in.a == 0 ? statementAt(*f, f->errPc) : in.a == 1 ? statementAfter(*f, f->errPc) : in.b;
            err_ = ErrState();
            break;
          case Op::RaiseError:
          case Op::ErrRaise: {
            // RaiseError takes one argument (the number), while ErrRaise takes in.a arguments, of
            // which the third, when present, is the description. Valid numbers run from 1 to
            // 65535.
            int32_t n = in.op == Op::RaiseError ? 1 : in.a;
            Value* args = sp - n;
            int32_t number = ToLong(args[0]);
            if (number <= 0 || number > 65535) throw BasicError(kErrInvalidCall);
            std::string message = n >= 3 ? ToText(args[2]) : ErrorMessage(number);
            throw BasicError(number, message);
          }
          case Op::ErrField:
            // in.a == 0 gives the number, in.a == 1 the description, and any other value the line.
            if (in.a == 0) *sp++ = Value::Long(err_.number);
            else if (in.a == 1) *sp++ = Value::Str(err_.description);
            else *sp++ = Value::Long(err_.line);
            break;
          case Op::ErrClear: err_ = ErrState(); break;
          case Op::Print:
            // in.a == 0 appends a value, in.a == 1 appends a tab, and any other value sends the
            // whole line to the host.
            if (in.a == 0) {
              --sp;
              printLine_ += ToText(*sp);
              *sp = Value();
            } else if (in.a == 1) {
              printLine_ += '\t';
            } else {
              f->pc = pc, f->sp = sp;
              std::string text = std::move(printLine_);
              printLine_.clear();
              host_.print(text);
            }
            break;
          case Op::End:
            // ended_ stops the outer loop; the remaining frames are popped by run.
            ended_ = true;
            reload = true;
            break;
          case Op::Calc: {
            Value r = Calculate(BinOp(in.x), OperandAt(locals, constants, in.b).deref(),
                                OperandAt(locals, constants, in.c).deref());
            Value& to = locals[in.a];
            // The raw fields are written only when the destination is neither a reference nor
            // counted, the result is not counted, and the types match; otherwise store applies
            // coercion and write-through.
            if (to.type != VType::Ref && !to.counted() && !r.counted() &&
                (declared[in.a] == VType::Variant || declared[in.a] == r.type)) {
              to.type = r.type, to.bits = r.bits, to.cls = r.cls;
            } else {
              store(to, declared[in.a], std::move(r), false);
            }
            break;
          }
          case Op::CalcD: {
            const Value& x = OperandAt(locals, constants, in.b);
            const Value& y = OperandAt(locals, constants, in.c);
            double p = AsDouble(x), q = AsDouble(y);
            // Any operator other than Add, Sub or Mul is computed as a division.
            double r = in.x == uint8_t(BinOp::Add) ? p + q : in.x == uint8_t(BinOp::Sub) ? p - q
                     : in.x == uint8_t(BinOp::Mul) ? p * q : p / q;
            if (!std::isfinite(r)) r = ToDouble(Binary(BinOp(in.x), x, y));  // raises the overflow
            PutDouble(locals[in.a], r);
            break;
          }
          case Op::CalcL: {
            // Reads .i directly, with no type check. The arithmetic is done in 64 bits, and any
            // operator other than Add or Sub is computed as a multiplication; for example, 50000 *
            // 50000 = 2,500,000,000 exceeds INT32_MAX and raises overflow.
            int64_t p = OperandAt(locals, constants, in.b).i, q = OperandAt(locals, constants, in.c).i;
            int64_t r = in.x == uint8_t(BinOp::Add) ? p + q : in.x == uint8_t(BinOp::Sub) ? p - q : p * q;
            if (r < INT32_MIN || r > INT32_MAX) throw BasicError(kErrOverflow);
            PutLong(locals[in.a], int32_t(r));
            break;
          }
          case Op::JumpCmp: {
            Value r = Calculate(BinOp(in.x), OperandAt(locals, constants, in.b).deref(),
                                OperandAt(locals, constants, in.c).deref());
            // Jumps when the comparison's truth equals in.y, so one instruction serves both a
            // jump-if-true and a jump-if-false.
            if ((r.type == VType::Boolean ? r.i != 0 : ToBool(r)) == bool(in.y)) pc = in.a;
            break;
          }
          case Op::JumpCmpN:
            if (Holds(BinOp(in.x), AsDouble(OperandAt(locals, constants, in.b)),
                      AsDouble(OperandAt(locals, constants, in.c))) == bool(in.y))
              pc = in.a;
            break;
          case Op::ForNextL:
            // Unlike ForNext, the counter, limit and step are used as Long values without checking
            // their types.
            if (CountLong(locals[in.a], locals[in.b].i, locals[in.b + 1].i)) pc = in.c;
            break;
          case Op::Count: throw BasicError(kErrInvalidCall);
        }
      }
    } catch (const BasicError& e) {
      // With no frames left, the error cannot be handled here and goes to run.
      if (frames_.empty()) throw;
      Frame& top = frames_.back();
      // errPc and sp are updated only when the error arose in the frame cached here; a call that
      // pushed a new frame before failing leaves that frame on top with its own errPc.
      if (&top == f) {
        top.errPc = pc - 1;
        top.sp = sp;
      }
      // When no handler takes the error, handle has already recorded the outcome, and the run
      // ends.
      if (!handle(e)) return;
    }
  }
}

}  // namespace basic
