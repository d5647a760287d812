// Stand-ins for the parts init_engine builds whose implementations are not in
// this build yet: an empty formula system, no constants.
// An implementation replaces its stand-in here.
#include "engine_startup.h"

namespace qleng {

namespace {
class empty_engine_part : public engine_object {};
}  // namespace

engine_object* create_engine_formula_system() { return alloc_object<empty_engine_part>(); }

void set_engine_constants() {}

}  // namespace qleng
