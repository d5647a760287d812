/*
 * Supports writing the older 2.5 format. HoldTagActions25 loads and locks a resource list of tag
 * actions into a process-wide handle. TagWrittenIn25 consults that handle for each tag until
 * ReleaseTagActions25 frees it, so Hold must come before the save and Release after it.
 * ConvertFormulaTo25 normalises a formula's text, rejects words the older language lacks, rewrites
 * constraint force accesses through ConvertConstraintForce and renames whole-word "body". The unit
 * code functions translate between the current four-character unit codes and the older ones
 * through one shared table.
 */
#include "OldFormat25.h"

#include <cctype>
#include <cstring>

#include "GetResource.h"
#include "TFormulaValue.h"
#include "TFourCC.h"
#include "TLink.h"
#include "ZNException.h"

namespace {

constexpr uint32_t kTagActionsType = FourCC("NCMD");
constexpr int16_t kTagActionsId = 8;
// Null while no list is held; TagWrittenIn25 then answers true for every tag.
Handle gTagActions = nullptr;

// Seventeen units had other codes: the bytes 9F 96, then the two below.
struct UnitCodePair {
  unsigned char old[2];
  const char* code;
};
// Each entry pairs the last two bytes of an old code with its new four-character code. The same
// table serves both directions, so an entry added here is translated each way.
constexpr UnitCodePair kUnitCodes[] = {
    {{0xA5, 0x43}, "unoC"}, {{0xA5, 0x44}, "unoD"}, {{0x43, 0x48}, "unCH"}, {{0xA5, 0x4B}, "unoK"},
    {{0xA5, 0x4C}, "unoL"}, {{0xA5, 0x4D}, "unoM"}, {{0x45, 0x4E}, "unEN"}, {{0xA5, 0x54}, "unoT"},
    {{0x52, 0x56}, "unRX"}, {{0x57, 0x57}, "unWW"}, {{0x56, 0x6C}, "unVI"}, {{0xA5, 0x6D}, "unsm"},
    {{0x53, 0x70}, "unSp"}, {{0x48, 0x7A}, "unHz"}, {{0xA5, 0xA1}, "uno'"}, {{0xBD, 0xBD}, "unOO"},
    {{0xC4, 0xC4}, "unff"},
};

// The four bytes are laid out in memory order and copied into the integer, so the numeric value
// follows the machine's byte order.
uint32_t OldCode(const UnitCodePair& pair) {
  const unsigned char bytes[4] = {0x9F, 0x96, pair.old[0], pair.old[1]};
  uint32_t code;
  std::memcpy(&code, bytes, 4);
  return code;
}

// The cast keeps bytes above 127 from reaching isalnum as negative values, which would be
// undefined.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Renames every "body" that stands as a whole word.
bool RenameBodyWords(std::string& text) {
  bool changed = false;
  // The search resumes 4 past each match whether or not it was replaced, since "mass" is also four
  // characters. In "bodybody" both hits are skipped, because each touches a letter.
  for (size_t at = text.find("body"); at != std::string::npos; at = text.find("body", at + 4)) {
    // A letter, digit or underscore on either side means the word is part of a longer name, such
    // as "somebody" or "body2", and it is left alone.
    const bool before = at > 0 && IsIdentifierChar(text[at - 1]);
    const bool after = at + 4 < text.size() && IsIdentifierChar(text[at + 4]);
    if (before || after) continue;
    text.replace(at, 4, "mass");
    changed = true;
  }
  return changed;
}

}  // namespace

// Drops any list already held first, so calling it twice holds only the new list. The handle is
// detached and locked so the pointer dereferenced in TagWrittenIn25 stays valid.
void HoldTagActions25() {
  ReleaseTagActions25();
  Handle actions = GetResource(kTagActionsType, kTagActionsId);
  FailNILResource(actions);
  DetachResource(actions);
  HLock(actions);
  gTagActions = actions;
}

void ReleaseTagActions25() {
  if (gTagActions == nullptr) return;
  HUnlock(gTagActions);
  DisposeHandle(gTagActions);
  gTagActions = nullptr;
}

// The list is a 16-bit count followed by pairs of 16-bit tag and action. The loop stops at the
// count or at the end of the handle, whichever comes first. For example, a 10-byte handle with
// count 5 checks only two entries.
bool TagWrittenIn25(int16_t tag) {
  if (gTagActions == nullptr) return true;
  const int32_t size = GetHandleSize(gTagActions);
  // A handle too short to hold even the count is treated as an empty list.
  if (size < 2) return true;
  int16_t count;
  std::memcpy(&count, *gTagActions, 2);
  for (int32_t i = 0; i < count && 2 + (i + 1) * 4 <= size; ++i) {
    int16_t entry[2];
    std::memcpy(entry, *gTagActions + 2 + i * 4, 4);
    // Only the first entry for a tag counts; later duplicates are never reached.
    if (entry[0] != tag) continue;
    if (entry[1] != 0) ReportTagDropped();
    return false;
  }
  return true;
}

// Each ".force" is matched to the nearest "constraint[" ending before it, and the first ']' after
// that opening must sit just before ".force". For "constraint[2].force+1" the text becomes
// "constraintforce(2)+1", and the scan resumes after the inserted call.
bool ConvertConstraintForce(std::string& text, bool& changed) {
  static const std::string kOpen = "constraint[", kForce = ".force", kCall = "constraintforce(";
  changed = false;
  size_t from = 0;
  for (size_t force = text.find(kForce, from); force != std::string::npos; force = text.find(kForce, from)) {
    // rfind starts at force minus the opening's length, so any opening found ends before the
    // ".force" begins. A ".force" too near the start to have an opening fails.
    const size_t open = force < kOpen.size() ? std::string::npos : text.rfind(kOpen, force - kOpen.size());
    // An opening before from lies in or before text already rewritten, so this ".force" has no
    // opening of its own.
    if (open == std::string::npos || open < from) return true;
    const size_t close = text.find(']', open + kOpen.size());
    // Anything between ']' and ".force", or no ']' at all, fails here. In the second case close is
    // npos and close + 1 wraps to 0, which never equals a found force.
    if (close + 1 != force) return true;
    const std::string call = kCall + text.substr(open + kOpen.size(), close - open - kOpen.size()) + ")";
    text.replace(open, force + kForce.size() - open, call);
    changed = true;
    from = open + call.size();
  }
  return false;
}

// Answers true when the field is not a formula or converts cleanly. Answers false when the text
// names something the older language lacks or holds a ".force" of another form.
bool ConvertFormulaTo25(const TFormulaValue& field, Str255& text, bool& changed) {
  changed = false;
  if (!field.IsFormula()) return true;
  std::string source;
  const TFormulaExpression* expression = field.GetExpression();
  // The parsed expression's text is used unless there is none or it reads "#"; then the field's
  // own stored text is taken.
  if (expression != nullptr && expression->Text() != "#") {
    source = expression->Text();
  } else {
    Str255 own;
    field.GetText(own);
    source.assign(own.Text(), static_cast<size_t>(own.Length()));
  }
  std::string copy;
  // Blanks are dropped and letters lowered before the checks, so "Constraint [1] .Force" is
  // treated like "constraint[1].force".
  for (char c : source)
    if (c != ' ') copy += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Any of these, even inside a longer name, makes the formula unconvertible. ".body" is rejected
  // here before the whole-word rename below could reach it.
  for (const char* word : {"radius", "width", "height", "vertex", ".p1", ".p2", ".body", ".offset"})
    if (copy.find(word) != std::string::npos) return false;
  bool forceChanged = false;
  if (ConvertConstraintForce(copy, forceChanged)) return false;
  const bool bodyChanged = RenameBodyWords(copy);
  changed = forceChanged || bodyChanged;
  // text is left untouched when nothing changed, so an unchanged formula keeps its original
  // spacing and case.
  if (changed) text.AssignCString(copy.c_str());
  return true;
}

// Codes with no table entry pass through unchanged, here and in NewUnitCodeToOld.
uint32_t OldUnitCodeToNew(uint32_t code) {
  for (const UnitCodePair& pair : kUnitCodes)
    if (OldCode(pair) == code) return StrToFourCC(pair.code);
  return code;
}

uint32_t NewUnitCodeToOld(uint32_t code) {
  // The flag is 0 after RegisterLinkClasses runs; while it stays 0, current codes are kept.
  if (GetSaveFormatFlag() == 0) return code;
  for (const UnitCodePair& pair : kUnitCodes)
    if (StrToFourCC(pair.code) == code) return OldCode(pair);
  return code;
}
