#include "formula/program_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/formula_world.h"
#include "formula/run_program.h"

namespace qleng {

namespace {

int32_t read_int32(const std::byte* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Bytes of the operand of an opcode; -1 for an unknown opcode.
int32_t operand_bytes(int32_t opcode) {
  switch (opcode) {
    case op_call:
    case op_handle: return 4;
    case op_number: return 8;
    default: return -1;
  }
}

// The value bytes a step pops and pushes, when the step's kind says; pure
// tells whether it reads nothing but the time and cannot fail but for lack of
// stack (its routines neither).
bool stack_use(const program_step& step, int32_t& pops, int32_t& pushes, bool& pure) {
  pure = true;
  pops = 0;
  pushes = 8;
  switch (step.kind) {
    case fast_push_number:
    case fast_time: return true;
    case fast_negate:
    case fast_square:
    case fast_function:
    case fast_sine:
    case fast_cosine: pops = 8; return true;
    case fast_component: pops = 8 * step.components; return true;
    case fast_if: pops = 24; return true;
    // A branch pops its condition; a jump leaves its operand to stand for the
    // one the branch chose, so in program order it takes that back.
    case fast_branch:
    case fast_jump: pops = 8; pushes = 0; return true;
    // Handles have no derivatives: what pops one as a scalar can fail.
    case fast_push_handle: pure = false; pushes = 4; return true;
    case fast_object: pure = false; pushes = 4; return true;
    case fast_property: pure = false; pushes = 8 * step.components; return true;
    default:
      if (is_binary_on_time(step.kind)) return true;
      if (is_binary_on_property(step.kind)) {
        pure = false;
        return true;
      }
      pops = is_binary(step.kind) ? 16 : 8;
      return is_binary(step.kind) || is_binary_on_number(step.kind) ||
             is_binary_on_left_number(step.kind);
  }
}

bool step_effect(const program_step& step, int32_t& bytes, bool& pure) {
  int32_t pops, pushes;
  if (!stack_use(step, pops, pushes, pure)) return false;
  bytes = pushes - pops;
  return true;
}

// The value bytes a program needs above its start when its steps keep to
// the stack (pop nothing below its start, leave a scalar on top) and each
// satisfies `fits`; -1 otherwise.
template <class Fits>
int32_t program_room(const program_step* steps, int32_t count, Fits fits) {
  int32_t depth = 0, most = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t pops, pushes;
    bool pure;
    if (!stack_use(steps[i], pops, pushes, pure) || !fits(steps[i], pushes, pure) || depth < pops)
      return -1;
    depth += pushes - pops;
    most = std::max(most, depth);
  }
  return depth >= 8 ? most : -1;
}

// The room of a pure program: it can fail in no other way.
int32_t pure_program_room(const program_step* steps, int32_t count) {
  return program_room(steps, count, [](const program_step&, int32_t, bool pure) { return pure; });
}

// The room of a program of scalars only: no handles, vectors or components.
int32_t scalar_program_room(const program_step* steps, int32_t count) {
  return program_room(steps, count, [](const program_step& step, int32_t pushes, bool) {
    return step.kind != fast_component && step.kind != fast_push_handle &&
           step.kind != fast_object && pushes <= 8;
  });
}

bool finds_object(fast_kind kind) {
  return kind == fast_object || kind == fast_property || is_binary_on_property(kind);
}

// Steps that find the same object (the same lookup entry and number) share
// its slot, those that read its states in place (see place_states) apart
// from the others; all but the first take it from there. No branch skips a
// step that finds an object (branches skip pure steps only), so the first
// has run whenever a later one runs.
void share_objects(program_step* steps, int32_t count) {
  int32_t kept = 0;
  const program_step* first[object_slots];
  for (int32_t i = 0; i < count; ++i) {
    program_step& step = steps[i];
    if (!finds_object(step.kind)) continue;
    for (int32_t k = 0; k < kept && !step.object_slot; ++k) {
      if (first[k]->lookup != step.lookup || first[k]->handle != step.handle ||
          (first[k]->state_at >= 0) != (step.state_at >= 0))
        continue;
      step.object_slot = static_cast<uint8_t>(k + 1);
      step.object_found = true;
    }
    if (step.object_slot || kept == object_slots) continue;
    first[kept] = &step;
    step.object_slot = static_cast<uint8_t>(++kept);
  }
}

// Marks the steps that read a component of a body's position or velocity
// found by the body lookup entry with its place among the states a world
// keeps in place.
void place_states(program_step* steps, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    program_step& step = steps[i];
    const int32_t which = step.property - body_state_first_entry;
    const bool state = (step.kind == fast_property || is_binary_on_property(step.kind)) &&
                       step.lookup == engine_body_lookup_entry && which >= 0 &&
                       which < body_states_in_place;
    step.state_at = static_cast<int8_t>(state ? 3 * which + step.keep : -1);
  }
}

// Appends decoded instructions, folding and fusing them with the steps before.
class step_builder {
public:
  explicit step_builder(program_step* steps) : steps_(steps) {}
  int32_t count() const { return count_; }

  void append(const program_step& step) {
    steps_[count_++] = step;
    fold();
  }

private:
  program_step* steps_;
  int32_t count_ = 0;
  // Steps below this take part in a branch: later steps do not fold into them.
  int32_t frozen_ = 0;

  // The step n places before the last, when it may still fold.
  program_step* back(int32_t n) { return count_ - 1 - n >= frozen_ ? &steps_[count_ - 1 - n] : nullptr; }

  // Replaces an operator on numbers by its result, which has derivatives 0 as
  // the numbers have, a binary operator on a number by a step that holds the
  // number, and the handle -1 with the output accessor by a read of the time;
  // fuses property reads and makes "if" evaluate only the chosen operand.
  void fold() {
    program_step& last = steps_[count_ - 1];
    program_step* before = back(1);
    if (last.kind == fast_lookup || last.kind == fast_member ||
        (last.kind == fast_component && before && before->kind == fast_property)) {
      fuse();
      return;
    }
    if (last.kind == fast_output) {
      if (!before || before->kind != fast_push_handle || before->handle != -1) {
        last.kind = fast_none;
        return;
      }
      before->kind = fast_time;
      --count_;
      return;
    }
    if (last.kind == fast_if) {
      branch();
      return;
    }
    if (is_binary(last.kind) && (!before || before->kind != fast_push_number)) {
      take_left_number();
      return;
    }
    if (!before || before->kind != fast_push_number) return;
    if (last.kind == fast_negate || last.kind == fast_square) {
      before->number = last.kind == fast_negate ? -before->number : before->number * before->number;
      --count_;
      return;
    }
    if (!is_binary(last.kind)) return;
    if (program_step* first = back(2); first && first->kind == fast_push_number) {
      first->number = binary(last.kind, first->number, before->number);
      count_ -= 2;
      return;
    }
    last.number = before->number;
    last.number_operand = true;
    last.kind = static_cast<fast_kind>(last.kind + number_operator);
    int exponent;
    if (last.kind == fast_divide_number && std::fabs(std::frexp(last.number, &exponent)) == 0.5 &&
        std::isnormal(1.0 / last.number)) {
      last.kind = fast_scale_number;
      last.factor = 1.0 / last.number;
    }
    *before = last;
    --count_;
    take_time_operand();
  }

  // An operator with a number whose other operand is the time or a scalar
  // property just read takes the read into its step.
  void take_time_operand() {
    program_step& op = steps_[count_ - 1];
    program_step* before = back(1);
    const bool on_number = is_binary_on_number(op.kind) && op.kind != fast_scale_number;
    if (!before || !(on_number || is_binary_on_left_number(op.kind))) return;
    if (before->kind == fast_time) {
      op.kind = static_cast<fast_kind>(op.kind + on_time);
    } else if (before->kind == fast_property && before->components == 1) {
      before->kind = static_cast<fast_kind>(op.kind + on_property);
      before->number = op.number;
      before->number_operand = true;
      before->routine = op.routine;
      --count_;
      return;
    } else {
      return;
    }
    *before = op;
    --count_;
  }

  // Fuses an object lookup with the object number before it, a property read
  // with the lookup before it and a component with the property before it. A
  // lookup or property read that does not fuse stays a call.
  void fuse() {
    program_step& last = steps_[count_ - 1];
    program_step* before = back(1);
    const fast_kind wanted = last.kind == fast_lookup   ? fast_push_handle
                             : last.kind == fast_member ? fast_object
                                                        : fast_property;
    if (!before || before->kind != wanted) {
      if (last.kind != fast_component) last.kind = fast_none;
      return;
    }
    if (last.kind == fast_lookup) {
      before->kind = fast_object;
      before->lookup = last.keep;
    } else if (last.kind == fast_member) {
      before->kind = fast_property;
      before->property = last.keep;
      before->components = last.components;
      before->keep = 0;
    } else {
      if (before->components != last.components) return;
      before->keep = last.keep;
      before->components = 1;
    }
    --count_;
  }

  // The first step of the scalar operand that ends before step `end`, when
  // the operand lies in steps that may still fold, the effect of each of its
  // steps is known and, if `pure`, every one is pure; -1 otherwise. (A
  // well-formed operand is the shortest run of steps that adds one scalar.)
  int32_t operand_start(int32_t end, bool pure) const {
    int32_t bytes = 0;
    for (int32_t i = end - 1; i >= frozen_; --i) {
      int32_t step_bytes;
      bool step_pure;
      if (!step_effect(steps_[i], step_bytes, step_pure) || (pure && !step_pure)) return -1;
      bytes += step_bytes;
      if (bytes == 8) return i;
    }
    return -1;
  }

  // A binary operator whose left operand is a number pushed before its right
  // operand: the number moves into the operator's step.
  void take_left_number() {
    const int32_t at = count_ - 1;
    const int32_t right = operand_start(at, false);
    if (right - 1 < frozen_ || steps_[right - 1].kind != fast_push_number) return;
    const double number = steps_[right - 1].number;
    std::memmove(&steps_[right - 1], &steps_[right], sizeof(program_step) * (at + 1 - right));
    program_step& op = steps_[at - 1];
    op.kind = static_cast<fast_kind>(op.kind + left_number_operator);
    op.number = number;
    op.number_operand = true;
    --count_;
    take_time_operand();
  }

  // if(a, b, c) with pure operands b and c longer than a step each: a
  // branch after a skips b when a is 0, and a jump after b skips c. Skipping
  // what cannot fail nor change anything gives the same result.
  void branch() {
    const int32_t at = count_ - 1;
    const int32_t c = operand_start(at, true);
    const int32_t b = c < 0 ? -1 : operand_start(c, true);
    if (b < 0 || at - b <= 2 || count_ + 2 > max_program_steps) return;
    std::memmove(&steps_[c + 2], &steps_[c], sizeof(program_step) * (at - c));
    std::memmove(&steps_[b + 1], &steps_[b], sizeof(program_step) * (c - b));
    program_step& test = steps_[b];
    program_step& jump = steps_[c + 1];
    test = {};
    test.kind = fast_branch;
    test.handle = c + 1 - b;  // from the branch to the jump, the step before c
    jump = {};
    jump.kind = fast_jump;
    jump.handle = at + 1 - (c + 1);  // to the last step of c
    count_ = at + 2;
    frozen_ = count_;
  }
};

// Decodes the instruction at p (with end - p >= 8 bytes before the end)
// into step; answers its size, or -1.
int32_t decode(const std::byte* p, const std::byte* end, program_step& step) {
  const int32_t opcode = read_int32(p);
  const int32_t size = operand_bytes(opcode);
  if (size < 0 || end - p - 4 < size) return -1;
  if (opcode == op_number) {
    step.kind = fast_push_number;
    std::memcpy(&step.number, p + 4, 8);
  } else if (opcode == op_handle) {
    step.kind = fast_push_handle;
    step.handle = read_int32(p + 4);
  } else {
    const int32_t index = read_int32(p + 4);
    if (!routine_at(index)) return -1;
    const fast_routine& f = routine_effect(index);
    step.kind = f.kind;
    step.components = f.components;
    // A lookup or property read carries its table entry where a component
    // carries the one it keeps, until it fuses.
    step.keep = f.kind == fast_lookup || f.kind == fast_member ? f.entry : f.keep;
    step.number = f.number;
    step.function = f.function;
    step.routine = routine_at(index);
  }
  return 4 + size;
}

}  // namespace

int32_t decode_program(int32_t bytes, const void* program, program_step* steps) {
  if (!program || bytes < 0 || bytes > code_buffer_bytes) return -1;
  const std::byte* p = static_cast<const std::byte*>(program);
  const std::byte* end = p + bytes;
  step_builder built(steps);
  while (p < end) {
    program_step step{};
    const int32_t size = end - p < 8 ? -1 : decode(p, end, step);
    if (size < 0) return -1;
    p += size;
    if (steps) built.append(step);
  }
  if (steps && built.count() > 0) {
    place_states(steps, built.count());
    share_objects(steps, built.count());
    steps[0].pure_room = static_cast<int16_t>(pure_program_room(steps, built.count()));
    steps[0].scalar_room = static_cast<int16_t>(scalar_program_room(steps, built.count()));
  }
  if (steps) {
    steps[built.count()] = {};
    steps[built.count()].kind = fast_end;
    choose_scalar_runner(steps, built.count());
  }
  return built.count();
}

}  // namespace qleng
