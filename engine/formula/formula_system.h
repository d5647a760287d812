// The formula system: the keyword records, the symbol table with the whole
// vocabulary and the engine's own callback table. The engine makes exactly one
// engine_formula_system, which adds the world queries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/engine_object.h"
#include "base/handle_list.h"
#include "formula/formula_world.h"
#include "formula/symbol_table.h"

namespace qleng {

class formula_system : public engine_object {
public:
  static constexpr int32_t keyword_count = 5;

  // Registers the vocabulary and allocates the compiler's code buffer and the
  // evaluation stacks; raises 1202 when memory runs out.
  formula_system();
  ~formula_system() override;

  const symbol_table& symbols() const { return symbols_; }
  const keyword_record* keywords() const { return keywords_; }
  const qleng_formula_callbacks& callbacks() const { return callbacks_; }

protected:
  symbol_table symbols_;

private:
  // The compiler's code buffer and the three evaluation stacks.
  struct blocks {
    ~blocks();
    std::byte* code = nullptr;
    std::byte* stack[3] = {nullptr, nullptr, nullptr};
  };

  handle_list spare_list_{4};  // created empty with the system, otherwise unused
  keyword_record keywords_[keyword_count];
  qleng_formula_callbacks callbacks_;
  blocks blocks_;
};

class engine_formula_system : public formula_system {
public:
  engine_formula_system();
  ~engine_formula_system() override;

  // Makes the engine's callback table current for formula values and the
  // model the current world, then compiles every formula value of the model;
  // the first that does not compile raises 1180.
  void bind_model(formula_world& model);

  // compile_formula with this system's words, for the program's texts: the
  // result must be a scalar (else 1181); units receive the first component.
  int32_t parse_equation(char* text, int32_t* result_type, kmsr* units, double* constant,
                         int32_t* program_bytes, void** program) const;
};

// The engine formula system in existence, or null.
engine_formula_system* the_formula_system();

// The callback table formula values run with (the engine's own once a model is
// bound; null before).
const qleng_formula_callbacks* formula_value_callbacks();

}  // namespace qleng
