/*
 * Keeps the application's default unit handler, which stays null until SetDefaultFieldUnits stores
 * one.
 */
#include "TFieldUnitHandler.h"

namespace {
TFieldUnitHandler* gDefaultFieldUnits = nullptr;
}  // namespace

void SetDefaultFieldUnits(TFieldUnitHandler* handler) { gDefaultFieldUnits = handler; }
TFieldUnitHandler* DefaultFieldUnits() { return gDefaultFieldUnits; }
