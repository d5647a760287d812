/*
 * Keeps the one installed services object and routes the clock, the memory check and the wait
 * cursor through it. Without services, it falls back to TickCount and MemSpaceIsLow.
 */
#include "TApplicationServices.h"

#include "Handle.h"
#include "ToolboxSubstitutes.h"

namespace {
// Not owned: SetApplicationServices only stores the pointer, so the installer must keep the object
// alive or install null.
TApplicationServices* gServices = nullptr;
}  // namespace

int32_t TApplicationServices::Ticks() { return TickCount(); }
bool TApplicationServices::MemorySpaceIsLow() { return MemSpaceIsLow(); }

void SetApplicationServices(TApplicationServices* services) { gServices = services; }
TApplicationServices* GetApplicationServices() { return gServices; }

int32_t ServiceTicks() { return gServices ? gServices->Ticks() : TickCount(); }
bool ServiceMemoryIsLow() { return gServices ? gServices->MemorySpaceIsLow() : MemSpaceIsLow(); }

// Without services, the scope does nothing at either end.
WaitCursorScope::WaitCursorScope() {
  if (gServices) gServices->SetWaitCursor(true);
}

WaitCursorScope::~WaitCursorScope() {
  if (gServices) gServices->SetWaitCursor(false);
}
