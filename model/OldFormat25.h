// The older 2.5 format: which records it keeps (the 'NCMD' 8 list of tag
// actions, held process-wide while a writer of the format exists), the
// rewriting of formulas into its language, and its unit codes.
#pragma once

#include <cstdint>
#include <string>

#include "PString.h"

class TFormulaValue;

// Loads the 'NCMD' 8 list and holds it (the resource error when it is
// missing); Release drops it. Without a list every tag is written.
void HoldTagActions25();
void ReleaseTagActions25();
// Whether the record of the tag is written: a tag without an entry is; an
// entry with action 0 drops it silently; any other action reports the
// dropped record (which may end the save) and drops it.
bool TagWrittenIn25(int16_t tag);

// Rewrites each "constraint[" index "].force" into "constraintforce(" index
// ")", scanning the text once from left to right; answers true when the text
// holds a ".force" of any other form, which cannot be rewritten.
bool ConvertConstraintForce(std::string& text, bool& changed);
// Whether the field can be written as a formula of the older format; when it
// can and something was rewritten, changed is set and text is the rewritten
// formula (blanks removed, lower case, "body" as a word renamed "mass").
bool ConvertFormulaTo25(const TFormulaValue& field, Str255& text, bool& changed);

uint32_t OldUnitCodeToNew(uint32_t code);
// The inverse, while the save-format flag is raised; else the code unchanged.
uint32_t NewUnitCodeToOld(uint32_t code);
