// Stand-ins for the parts init_engine builds whose implementations are not in
// this build yet: no constants.
// An implementation replaces its stand-in here.
#include "base/engine_startup.h"

namespace qleng {

void set_engine_constants() {}

}  // namespace qleng
