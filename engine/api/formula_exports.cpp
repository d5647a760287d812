// The formula exports: parse_equation compiles a formula text with the
// engine's formula system, execute_program runs a compiled program outside
// any world.
#include "api/world_slots.h"
#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/formula_system.h"
#include "formula/run_program.h"
#include "qleng.h"

extern "C" {

// Every output is optional; a missing formula system answers not-available and a null text the
// empty-formula code, before anything is parsed.
QLENG_API int32_t parse_equation(char* text, int32_t* result_type, qleng_kmsr* units,
                                 double* constant, int32_t* program_bytes, void** program) {
  using namespace qleng;
  return export_boundary(int32_t{code_out_of_memory}, [&] {
    engine_formula_system* system = the_formula_system();
    if (!system) return int32_t{code_not_available};
    if (!text) return int32_t{code_formula_empty};
    int32_t type = type_none, bytes = 0;
    kmsr k{};
    double value = 0.0;
    void* code = nullptr;
    select_world(nullptr);
    int32_t rc = system->parse_equation(text, &type, &k, &value, &bytes, &code);
    release_world(nullptr, release_none);
    if (result_type) *result_type = type;
    if (units) *units = k;
    // The constant is written only for a successful parse that produced no program, that is, a
    // formula with a constant value.
    if (constant && rc == 0 && !code) *constant = value;
    if (program_bytes) *program_bytes = bytes;
    if (program) *program = code;
    return rc;
  });
}

// A null program or result answers 0 and leaves the result untouched.
QLENG_API int32_t execute_program(int32_t program_bytes, void* program, void* callbacks,
                                  intptr_t context, double* result) {
  using namespace qleng;
  return export_boundary(int32_t{0}, [&] {
    if (!program || !result) return int32_t{0};
    if (!program_is_valid(program_bytes, program)) {
      // The raise is caught at once, so its only effect is that the syntax code stays recorded;
      // the export still answers 0 with a result of 0.
      guarded([] { raise_error(code_formula_syntax); }, [] {});
      *result = 0.0;
      return int32_t{0};
    }
    select_world(nullptr);
    {
      no_world_scope no_world;
      // The caller's result is passed in as the first entry, the other two start at zero, and only
      // the first is copied back.
      double r[3] = {*result, 0.0, 0.0};
      run_program(program_bytes, program, static_cast<const qleng_formula_callbacks*>(callbacks),
                  context, 0, r);
      *result = r[0];
    }
    release_world(nullptr, release_none);
    return int32_t{0};
  });
}

}  // extern "C"
