#include "document.h"

namespace platform {

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

}  // namespace platform
