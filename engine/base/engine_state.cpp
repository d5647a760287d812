#include "base/engine_state.h"

namespace qleng {

engine_globals engine;

}  // namespace qleng
