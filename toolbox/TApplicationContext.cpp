/*
 * Keeps the installed application context in one file-level pointer, which is null until
 * SetApplicationContext stores one.
 */
#include "TApplicationContext.h"

namespace {
TApplicationContext* gApplicationContext = nullptr;
}  // namespace

void SetApplicationContext(TApplicationContext* application) { gApplicationContext = application; }
TApplicationContext* GetApplicationContext() { return gApplicationContext; }
