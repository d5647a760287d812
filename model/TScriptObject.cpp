/*
 * Keeps the installed factory in one file-local pointer, null until installed.
 */
#include "TScriptObject.h"

namespace {
TScriptObjectFactory* gFactory = nullptr;
}

void SetScriptObjectFactory(TScriptObjectFactory* factory) { gFactory = factory; }
TScriptObjectFactory* GetScriptObjectFactory() { return gFactory; }
