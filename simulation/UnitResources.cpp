/*
 * Reads the unit resources into plain records. Each reader copies the resource's bytes out through
 * ResourceBytes, checks every size and terminator against those bytes, and answers false when the
 * resource is missing or too short. A unit system starts with a two-digit ASCII count followed by
 * 10-byte entries. A unit definition holds a four-byte dimension and three NUL-terminated texts at
 * fixed offsets. The code translation starts with a native 16-bit count of 8-byte pairs.
 */
#include "UnitResources.h"

#include <cstring>
#include <string_view>

#include "GetResource.h"

namespace {

// The bytes of a resource, copied out so that the handle is released at once.
bool ResourceBytes(OSType type, int16_t number, std::vector<char>& bytes) {
  Handle resource = GetResource(type, number);
  if (resource == nullptr) return false;
  const int32_t size = GetHandleSize(resource);
  // A negative handle size copies nothing, so the range never runs backwards.
  bytes.assign(*resource, *resource + (size > 0 ? size : 0));
  // The handle is released here; from now on only the vector holds the data.
  ReleaseResource(resource);
  return true;
}

bool TwoDigits(const char* text, int16_t& value) {
  // Both characters must be ASCII digits: "07" gives 7, while "7a" fails. The caller must make two
  // bytes readable at text.
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
  value = static_cast<int16_t>((text[0] - '0') * 10 + (text[1] - '0'));
  return true;
}

// The NUL-terminated text in bytes [from, to); false without a NUL there.
bool TerminatedText(const std::vector<char>& bytes, size_t from, size_t to, std::string_view& text) {
  if (to > bytes.size() || from >= to) return false;
  // The search is bounded to [from, to), so the text never runs past its field. A NUL at from
  // gives empty text.
  const void* end = std::memchr(bytes.data() + from, '\0', to - from);
  if (end == nullptr) return false;
  // The length runs from the start of the field up to the NUL, without the NUL itself.
  text = std::string_view(bytes.data() + from, static_cast<const char*>(end) - (bytes.data() + from));
  return true;
}

template <int N>
void AssignText(PStringOf<N>& destination, std::string_view text) {
  // The destination is reset first, and SetText is given the capacity N.
  destination = PStringOf<N>();
  pstr::SetText(destination.AsStringPtr(), N, text.data(), text.size());
}

}  // namespace

bool ReadUnitSystem(int16_t system, std::vector<UnitSystemEntry>& entries) {
  // Each entry holds a 4-byte quantity code, a 4-byte dimension and a two-digit unit number.
  constexpr size_t kEntrySize = 10;
  std::vector<char> bytes;
  int16_t count = 0;
  entries.clear();
  // The count is two ASCII digits, so it lies between 0 and 99.
  if (!ResourceBytes(kUnitSystemType, system, bytes) || bytes.size() < 2 || !TwoDigits(bytes.data(), count)) return false;
  // For example, a count of 3 needs 2 + 30 = 32 bytes.
  if (2 + kEntrySize * static_cast<size_t>(count) > bytes.size()) return false;
  for (int16_t i = 0; i < count; ++i) {
    const char* entry = bytes.data() + 2 + kEntrySize * static_cast<size_t>(i);
    UnitSystemEntry e{};
    std::memcpy(&e.quantity, entry, 4);
    std::memcpy(&e.dimension, entry + 4, 4);
    if (!TwoDigits(entry + 8, e.unitNumber)) return false;
    entries.push_back(e);
  }
  return true;
}

bool ReadUnitDefinition(OSType quantity, int16_t unitNumber, UnitDefinition& definition) {
  // The long name lies in bytes 4 to 36, the size text in 36 to 68 and the display name from 68 to
  // the end. Each must end with a NUL inside its own field.
  constexpr size_t kLongNameAt = 4, kSizeAt = 36, kDisplayNameAt = 68;
  std::vector<char> bytes;
  std::string_view longName, size, displayName;
  if (!ResourceBytes(quantity, unitNumber, bytes) || !TerminatedText(bytes, kLongNameAt, kSizeAt, longName) ||
      !TerminatedText(bytes, kSizeAt, kDisplayNameAt, size) ||
      !TerminatedText(bytes, kDisplayNameAt, bytes.size(), displayName))
    return false;
  // The definition is written only after all three texts have been checked, so a false answer
  // leaves it untouched.
  std::memcpy(&definition.dimension, bytes.data(), 4);
  AssignText(definition.longName, longName);
  AssignText(definition.sizeText, size);
  AssignText(definition.displayName, displayName);
  return true;
}

bool ReadCodeTranslation(std::vector<CodeTranslation>& pairs) {
  std::vector<char> bytes;
  int16_t count = 0;
  pairs.clear();
  if (!ResourceBytes(kCodeTranslationType, kCodeTranslationNumber, bytes) || bytes.size() < 2) return false;
  // Unlike the unit system's count, this count is a binary 16-bit value in native order.
  std::memcpy(&count, bytes.data(), 2);
  // A negative count is refused. A count of 2 needs 2 + 16 = 18 bytes.
  if (count < 0 || 2 + 8 * static_cast<size_t>(count) > bytes.size()) return false;
  for (int16_t i = 0; i < count; ++i) {
    CodeTranslation pair{};
    // Pair i keeps its old code at byte 2 + 8i and its new code at byte 6 + 8i.
    std::memcpy(&pair.oldCode, bytes.data() + 2 + 8 * i, 4);
    std::memcpy(&pair.newCode, bytes.data() + 6 + 8 * i, 4);
    pairs.push_back(pair);
  }
  return true;
}

OSType TranslateQuantityCode(const std::vector<CodeTranslation>& pairs, OSType code) {
  for (const CodeTranslation& pair : pairs)
    if (pair.oldCode == code) return pair.newCode;
  return code;
}
