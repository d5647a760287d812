/*
 * Keeps the installed TFieldWorld in one file-local pointer, null until set.
 */
#include "TFieldWorld.h"

namespace {
TFieldWorld* gFieldWorld = nullptr;
}

void SetFieldWorld(TFieldWorld* world) { gFieldWorld = world; }
TFieldWorld* GetFieldWorld() { return gFieldWorld; }
