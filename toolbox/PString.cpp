/*
 * Implements the length-prefixed string operations. The pstr primitives keep the length byte and
 * the trailing NUL in step. On top of them come comparison and concatenation through Str255
 * temporaries, number parsing and printing, search-and-replace loops over Str255, path splitting
 * and bit helpers. Every conversion through Str255 cuts text at 255 characters. The rotating
 * C-string buffers in RotatingCString are the file's only static state.
 */
#include "PString.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pstr {

void SetText(StringPtr s, int capacity, const char* text, size_t length) {
  // Lengths above the capacity are cut, so 40 characters into capacity 31 keep 31. Using memmove
  // lets the text lie inside s itself.
  const int n = static_cast<int>(std::min<size_t>(length, static_cast<size_t>(capacity)));
  if (n > 0) std::memmove(s + 1, text, static_cast<size_t>(n));
  s[0] = static_cast<unsigned char>(n);
  s[n + 1] = 0;
}

void Delete(StringPtr s, int position, int count) {
  const int length = s[0];
  if (position <= 0 || count <= 0 || position > length) return;
  if (position + count - 1 >= length) {
    s[0] = static_cast<unsigned char>(position - 1);
  } else {
    // Example: "abcdef" with Delete(2, 2) moves 6 - 2 - 2 + 1 = 3 characters, "def", down to
    // position 2, giving "adef".
    std::memmove(s + position, s + position + count, static_cast<size_t>(length - position - count + 1));
    s[0] = static_cast<unsigned char>(length - count);
  }
  s[s[0] + 1] = 0;
}

void Insert(StringPtr s, int capacity, const unsigned char* text, int textLength, int position) {
  const int length = s[0];
  if (position < 1) position = 1;
  // A position past the end becomes length + 1, so the text is appended rather than leaving a gap.
  if (length + 1 < position && length < capacity) position = length + 1;
  const int inserted = std::min(textLength, capacity - position + 1);
  if (inserted <= 0) return;
  const int tail = position <= length ? length - position + 1 : 0;
  // The inserted text takes the room first, and the tail keeps only what still fits. Example: with
  // capacity 5, inserting "XY" at 2 into "abcd" keeps "bc" of the tail "bcd", giving "aXYbc".
  const int kept = std::max(0, std::min(tail, capacity - (position - 1 + inserted)));
  // The tail moves before the new text is copied in. This uses memmove because source and target
  // overlap.
  std::memmove(s + position + inserted, s + position, static_cast<size_t>(kept));
  std::memmove(s + position, text, static_cast<size_t>(inserted));
  s[0] = static_cast<unsigned char>(position - 1 + inserted + kept);
  s[s[0] + 1] = 0;
}

int Pos(ConstStringPtr s, const char* pattern, int start) {
  if (pattern == nullptr || *pattern == '\0') return 0;
  if (start < 1) start = 1;
  if (start > s[0]) return 0;
  const char* text = reinterpret_cast<const char*>(s);
  const char* hit = std::strstr(text + start, pattern);
  // Offsets are measured from the length byte, so they come out 1-based: "ll" in "hello" gives 3.
  return hit != nullptr ? static_cast<int>(hit - text) : 0;
}

const char* RotatingCString(ConstStringPtr s) {
  static char buffers[4][256];
  static int index = 0;
  // Four static buffers are used in turn, so a returned pointer keeps its text until the fourth
  // call after it.
  index = (index + 1) % 4;
  std::memcpy(buffers[index], s + 1, s[0]);
  buffers[index][s[0]] = '\0';
  return buffers[index];
}

void MapCase(StringPtr s, bool upper) {
  for (int i = 1; i <= s[0]; ++i) s[i] = static_cast<unsigned char>(upper ? std::toupper(s[i]) : std::tolower(s[i]));
}

}  // namespace pstr

int ComparePStrings(ConstStringPtr a, ConstStringPtr b) {
  const int shorter = std::min(a[0], b[0]);
  // Starting at index 0 compares the length byte first, so a shorter string always orders first:
  // "b" comes before "aa".
  for (int i = 0; i <= shorter; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

bool PStringEqualsCString(ConstStringPtr a, const char* b) {
  return ComparePStrings(a, Str255::FromCString(b).AsStringPtr()) == 0;
}
bool PStringDiffersCString(ConstStringPtr a, const char* b) { return !PStringEqualsCString(a, b); }
bool PStringsEqual(ConstStringPtr a, ConstStringPtr b) { return ComparePStrings(a, b) == 0; }
bool PStringsDiffer(ConstStringPtr a, ConstStringPtr b) { return ComparePStrings(a, b) != 0; }
bool EqualCStrings(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

Str255 ConcatPStrings(ConstStringPtr a, ConstStringPtr b) {
  Str255 r = Str255::FromPString(a);
  r.AppendPString(b);
  return r;
}
Str255 ConcatPStringCString(ConstStringPtr a, const char* b) {
  return ConcatPStrings(a, Str255::FromCString(b).AsStringPtr());
}
Str255 ConcatCStringPString(const char* a, ConstStringPtr b) {
  return ConcatPStrings(Str255::FromCString(a).AsStringPtr(), b);
}

void CopyPString(ConstStringPtr source, Str255& destination) { destination.Assign(source); }

void PCopySub(ConstStringPtr source, int position, int count, Str255& destination) {
  destination = Str255::FromPString(source).Copy(position, count);
}

int PPos(ConstStringPtr pattern, ConstStringPtr text) {
  return pstr::Pos(text, Str255::FromPString(pattern).Text(), 1);
}

int CountLeadingChar(char c, ConstStringPtr buffer) {
  if (static_cast<unsigned char>(c) > 127) return 0;
  int n = 0;
  while (n < buffer[0] && buffer[n + 1] == static_cast<unsigned char>(c)) ++n;
  return n;
}

void AppendShortToPString(Str255& destination, ConstStringPtr source, int16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%d", value);
  destination = ConcatPStringCString(source, text);
}

void ConcatStringTable(unsigned char (*table)[256], int entries) {
  // Each entry is added to the end of entry 0 with capacity 255, so text beyond that is cut. The
  // loop stops at the first empty entry.
  for (int i = 1; i < entries && table[i][0] != 0; ++i) pstr::Insert(table[0], 255, table[i] + 1, table[i][0], table[0][0] + 1);
}

Str255 NumToString(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return Str255::FromCString(text);
}

int32_t StringToNum(ConstStringPtr text, int32_t* result) {
  return CStringToNum(Str255::FromPString(text).Text(), result);
}

int32_t CStringToNum(const char* text, int32_t* result) {
  const auto value = static_cast<int32_t>(std::atol(text != nullptr ? text : ""));
  if (result != nullptr) *result = value;
  return value;
}

Str255 DoubleToString(double value, int16_t digits) {
  char text[64];
  // digits is clamped to 1..40 significant digits.
  std::snprintf(text, sizeof text, "%.*g", std::clamp<int>(digits, 1, 40), value);
  return Str255::FromCString(text);
}

namespace {

// A converted value of 0 is valid only when the text is made of zero-like
// characters; any other value is valid.
bool ValidNumber(bool nonZero, const char* text) { return nonZero || AllCharsInSet(text, "0.,e+-"); }

}  // namespace

bool StringToDouble(ConstStringPtr text, double* result) {
  if (text == nullptr || text[0] == 0 || result == nullptr) return false;
  const Str255 s = Str255::FromPString(text);
  *result = std::atof(s.Text());
  // The value is always stored; only the answer depends on the text. "abc" gives 0 and false,
  // "0.0" gives 0 and true, and "12abc" gives 12 and true.
  return ValidNumber(*result != 0, s.Text());
}

bool StringToLong(ConstStringPtr text, int32_t* result) {
  if (text == nullptr || text[0] == 0 || result == nullptr) return false;
  const Str255 s = Str255::FromPString(text);
  *result = static_cast<int32_t>(std::atol(s.Text()));
  return ValidNumber(*result != 0, s.Text());
}

void StringToShort(ConstStringPtr text, int16_t* result, int16_t* valid) {
  const Str255 s = Str255::FromPString(text);
  const auto value = static_cast<int16_t>(std::atoi(s.Text()));
  if (result != nullptr) *result = value;
  if (valid != nullptr) *valid = ValidNumber(value != 0, s.Text());
}

bool AllCharsInSet(const char* text, const char* set) {
  if (text == nullptr || set == nullptr) return false;
  for (; *text != '\0'; ++text) {
    // An empty text passes for any set.
    if (std::strchr(set, *text) == nullptr) return false;
  }
  return true;
}

namespace {

void ReplaceAt(Str255& text, int position, ConstStringPtr pattern, ConstStringPtr replacement) {
  text.Delete(position, pattern[0]);
  text.InsertPString(replacement, position);
}

}  // namespace

bool ReplaceAllPString(Str255& text, ConstStringPtr pattern, ConstStringPtr replacement) {
  // An empty text or an empty pattern replaces nothing and reports false.
  if (pattern[0] == 0 || text.IsEmpty()) return false;
  const Str255 key = Str255::FromPString(pattern);
  bool replaced = false;
  // Resuming right after the replacement (at the match itself when it is
  // empty) examines every character that moves into the match position.
  for (int at = text.PosCString(key.Text(), 1); at != 0; at = text.PosCString(key.Text(), at + replacement[0])) {
    // Example: "a-b-c" with "-" replaced by "+" matches at 2 and then at 4, giving "a+b+c".
    ReplaceAt(text, at, pattern, replacement);
    replaced = true;
  }
  return replaced;
}

bool SubstituteAllPString(Str255& text, ConstStringPtr pattern, ConstStringPtr replacement) {
  if (pattern[0] == 0) return false;
  const Str255 key = Str255::FromPString(pattern);
  bool replaced = false;
  for (int offset = 0;;) {
    // offset is the number of leading characters already settled, so each search starts just after
    // the last replacement.
    const int at = text.PosCString(key.Text(), offset + 1);
    if (at == 0) break;
    ReplaceAt(text, at, pattern, replacement);
    // Clamping to the length keeps the next start at most length + 1, where Pos answers 0.
    // Example: "xx" with "x" replaced by "" deletes at 1 twice, then searches the empty string and
    // stops.
    offset = std::min(at - 1 + replacement[0], text.Length());
    replaced = true;
  }
  return replaced;
}

const char* LastSeparator(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  if (slash == nullptr) return backslash;
  // The later of the two separators wins; the answer is nullptr when there is neither.
  return backslash != nullptr && backslash > slash ? backslash : slash;
}

const char* FileNameFromPath(const char* path) {
  const char* cut = LastSeparator(path);
  // A colon counts only when the path has no slash or backslash: "a:b/c" gives "c", and
  // "disk:file" gives "file".
  if (cut == nullptr) cut = std::strrchr(path, ':');
  return cut != nullptr ? cut + 1 : path;
}

const char* FileExtension(const char* path) {
  const char* name = FileNameFromPath(path);
  // The first dot of the name starts the extension, so "a.tar.gz" gives "tar.gz". A name without a
  // dot gives the empty text at its end.
  const char* dot = std::strchr(name, '.');
  return dot != nullptr ? dot + 1 : name + std::strlen(name);
}

// Bit numbers wrap modulo 32, so bit 33 is bit 1. The work is done on the unsigned value.
int32_t BitSet(int32_t value, int n) { return static_cast<int32_t>(static_cast<uint32_t>(value) | (1u << (n & 31))); }
int32_t BitClr(int32_t value, int n) { return static_cast<int32_t>(static_cast<uint32_t>(value) & ~(1u << (n & 31))); }
bool BitTst(int32_t value, int n) { return (static_cast<uint32_t>(value) >> (n & 31) & 1u) != 0; }
