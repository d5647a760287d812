#pragma once
// CDocument: the data a view shows; a command target after the view in the
// frame's command route.
#include "cmd_target.h"

namespace platform {

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
};

}  // namespace platform
