// Readers of the unit resources of the resource libraries: unit systems
// ("DMSS" n), unit definitions (type = quantity code, number = unit number)
// and the quantity-code translation ("v2L1" 10). A resource that is short,
// lacks a terminating NUL or counts more entries than it holds is treated as
// missing: the reader answers false.
#pragma once

#include <cstdint>
#include <vector>

#include "DimensionCode.h"
#include "PString.h"
#include "TFourCC.h"

constexpr OSType kUnitSystemType = FourCC("DMSS");
constexpr OSType kCodeTranslationType = FourCC("v2L1");
constexpr int16_t kCodeTranslationNumber = 10;

struct UnitSystemEntry {
  OSType quantity;
  DimensionCode dimension;
  int16_t unitNumber;
};

struct UnitDefinition {
  DimensionCode dimension = kUnknownDimension;
  Str63 longName;
  Str255 sizeText;  // the unit's size in SI
  Str255 displayName;
};

struct CodeTranslation {
  OSType oldCode;
  OSType newCode;
};

bool ReadUnitSystem(int16_t system, std::vector<UnitSystemEntry>& entries);
bool ReadUnitDefinition(OSType quantity, int16_t unitNumber, UnitDefinition& definition);
bool ReadCodeTranslation(std::vector<CodeTranslation>& pairs);
// The new code of the first pair whose old code is the code, else the code.
OSType TranslateQuantityCode(const std::vector<CodeTranslation>& pairs, OSType code);
