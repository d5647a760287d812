/*
 * Builds the formula system and binds it into process-wide state: the constructor registers the
 * vocabulary, allocates the compiler's code buffer and three stack blocks, and points
 * compiler_code, the evaluation stacks and unchanged_engine_tables[1] at them.
 * engine_formula_system adds category entries and the world queries, compiles a bound model's
 * formula values, and compiles equation texts while no world is current.
 */
#include "formula/formula_system.h"

#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_startup.h"
#include "base/engine_state.h"
#include "formula/compile_formula.h"
#include "formula/formula_value.h"
#include "formula/formula_vocabulary.h"
#include "formula/run_program.h"
#include "formula/unit_rules.h"

namespace qleng {

namespace {

const qleng_formula_callbacks* value_callbacks = nullptr;

// The name field starts zeroed and strncpy copies at most sizeof name - 1 bytes, so a longer name
// is cut but stays terminated; keywords with the time dimension get time units.
keyword_record make_keyword(const char* name, int32_t kind, int32_t identifier, int32_t type,
                            bool time_dimension) {
  keyword_record k{kind, identifier, type, {}, {}};
  std::strncpy(k.name, name, sizeof k.name - 1);
  if (time_dimension) units_time(k.units, nullptr, 0);
  return k;
}

}  // namespace

// The global code buffer and stacks are detached only when the code block exists, and before any
// block is freed.
formula_system::blocks::~blocks() {
  if (code) {
    compiler_code = code_buffer{};
    set_evaluation_blocks(nullptr, nullptr, nullptr);
  }
  for (std::byte* b : {code, stack[0], stack[1], stack[2]})
    if (b) free_block(b);
}

formula_system::formula_system()
    : keywords_{make_keyword("time", keyword_value, -1, type_scalar, true),
                make_keyword("self", keyword_body, -2, type_none, false),
                make_keyword("other", keyword_body, -3, type_none, false),
                make_keyword("ground", keyword_body, -4, type_none, false),
                make_keyword("t", keyword_value, -1, type_scalar, true)},
      callbacks_(engine_callbacks()) {
  symbols_.clear();
  register_value_types(symbols_);
  register_constants(symbols_);
  register_functions(symbols_);
  register_operators(symbols_);
  // Each stack block has stack_bytes, the size set_evaluation_blocks assumes when it sets the end
  // pointers.
  for (std::byte*& b : blocks_.stack) b = static_cast<std::byte*>(alloc_block(stack_bytes));
  blocks_.code = static_cast<std::byte*>(alloc_block(code_buffer_bytes));
  compiler_code = code_buffer{blocks_.code, 0};
  set_evaluation_blocks(blocks_.stack[0], blocks_.stack[1], blocks_.stack[2]);
  register_object_types(symbols_);
  register_dyn(symbols_);
  register_input(symbols_);
  unchanged_engine_tables[1] = &callbacks_;
}

formula_system::~formula_system() {
  // Clears the shared entry only while it still points at this system's table.
  if (unchanged_engine_tables[1] == &callbacks_) unchanged_engine_tables[1] = nullptr;
}

engine_formula_system::engine_formula_system() {
  // One null entry per category goes in before the world queries are registered, and three more go
  // in after them.
  for (int32_t category : {category_type, category_constant, category_unary, category_binary})
    symbols_.add(category, nullptr);
  register_world_queries(symbols_);
  for (int32_t category : {category_function, category_delimiter, category_bracket})
    symbols_.add(category, nullptr);
}

engine_formula_system::~engine_formula_system() {
  if (value_callbacks == &callbacks()) value_callbacks = nullptr;
}

void engine_formula_system::bind_model(formula_world& model) {
  value_callbacks = &callbacks();
  set_current_formula_world(&model);
  // compile skips values that are already compiled or are not formulas; a null slot is skipped,
  // and the first failure raises, leaving the later values uncompiled.
  for (int32_t i = 0; i < model.formula_value_count(); ++i) {
    formula_value* v = model.formula_value_at(i);
    if (v && v->compile(keywords(), keyword_count, symbols()) != 0)
      raise_error(code_formula_syntax);
  }
}

int32_t engine_formula_system::parse_equation(char* text, int32_t* result_type, kmsr* units,
                                              double* constant, int32_t* program_bytes,
                                              void** program) const {
  no_world_scope no_world;
  unit_record u{};
  const void* code = nullptr;
  int32_t rc = compile_formula(keywords(), keyword_count, symbols(), text, result_type, &u,
                               constant, program_bytes, &code);
  *units = u.part[0];
  *program = const_cast<void*>(code);
  // The outputs are written even when a successful compile gives a non-scalar result, which
  // answers code_formula_types.
  if (rc == 0 && *result_type != type_scalar) return code_formula_types;
  return rc;
}

engine_formula_system* the_formula_system() {
  return static_cast<engine_formula_system*>(engine.formula_system);
}

engine_object* create_engine_formula_system() { return alloc_object<engine_formula_system>(); }

const qleng_formula_callbacks* formula_value_callbacks() { return value_callbacks; }

}  // namespace qleng
