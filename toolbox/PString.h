// Length-prefixed strings: a length byte, up to Capacity characters and a NUL
// kept right after the last one, so that the text reads as a C string in
// place. Positions are 1-based; position 0 is the length byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;

// Operations on any length-prefixed buffer of the given capacity; the string
// types below and the plain-buffer functions share them.
namespace pstr {
// Copies up to capacity characters, then writes the length byte and the NUL after the text. s must
// hold capacity + 2 bytes.
void SetText(StringPtr s, int capacity, const char* text, size_t length);
// Out-of-range positions or a count of 0 or less leave s unchanged; a range running past the end
// just truncates.
void Delete(StringPtr s, int position, int count);
// The position is clamped to 1..length + 1. The inserted text claims room first, and tail
// characters that no longer fit are dropped.
void Insert(StringPtr s, int capacity, const unsigned char* text, int textLength, int position);
// Returns the 1-based position of the first match at or after start. It returns 0 for no match, an
// empty or null pattern, or a start past the end.
int Pos(ConstStringPtr s, const char* pattern, int start);
}  // namespace pstr

// A fixed buffer of Capacity + 2 bytes with value semantics. Every change goes through the pstr
// functions, which keep the length byte and the trailing NUL right.
template <int Capacity>
class PStringOf {
  // The length must fit in one byte.
  static_assert(Capacity >= 1 && Capacity <= 255);

public:
  // Starts as an empty string whose text is also an empty C string.
  PStringOf() { fData[0] = 0, fData[1] = 0; }
  PStringOf(const PStringOf& other) { CopyConstruct(other); }
  // Copies only the live characters. Self-assignment works because SetText moves them with
  // memmove.
  PStringOf& operator=(const PStringOf& other) {
    Assign(other.AsStringPtr());
    return *this;
  }

  // Construction and assignment; every conversion cuts at the capacity.
  void CopyConstruct(const PStringOf& other) { Assign(other.AsStringPtr()); }
  // A longer source is cut: a 40-character string assigned to a Str31 keeps its first 31.
  void Assign(ConstStringPtr s) { pstr::SetText(fData, Capacity, reinterpret_cast<const char*>(s + 1), s[0]); }
  void AssignCopy(ConstStringPtr s) { Assign(s); }
  void AssignPString(ConstStringPtr s) { Assign(s); }
  template <int N>
  void AssignPString(const PStringOf<N>& s) { Assign(s.AsStringPtr()); }
  // A null pointer gives the empty string.
  void AssignCString(const char* s) { pstr::SetText(fData, Capacity, s, s != nullptr ? std::strlen(s) : 0); }
  static PStringOf FromCString(const char* s) {
    PStringOf r;
    r.AssignCString(s);
    return r;
  }
  static PStringOf FromPString(ConstStringPtr s) {
    PStringOf r;
    r.Assign(s);
    return r;
  }
  static PStringOf FromChar(char c) {
    PStringOf r;
    // A NUL character gives the empty string, not a one-character one.
    if (c != '\0') pstr::SetText(r.fData, Capacity, &c, 1);
    return r;
  }
  static PStringOf FromFourCC(uint32_t code) {
    char bytes[4];
    // The four bytes go in the machine's memory order of code; a Capacity under 4 cuts them.
    std::memcpy(bytes, &code, 4);
    PStringOf r;
    pstr::SetText(r.fData, Capacity, bytes, 4);
    return r;
  }

  // The common behaviour.
  unsigned char* LengthRef() { return &fData[0]; }
  int Length() const { return fData[0]; }
  bool IsEmpty() const { return fData[0] == 0; }
  // The address of the length byte, the form the plain-buffer functions take.
  StringPtr AsStringPtr() { return fData; }
  ConstStringPtr AsStringPtr() const { return fData; }
  // Position 0 addresses the length byte and position 1 the first character.
  char* CharPtr(int position) { return reinterpret_cast<char*>(&fData[position]); }
  const char* CharPtr(int position) const { return reinterpret_cast<const char*>(&fData[position]); }
  // Reads as a C string because every change rewrites the NUL after the last character.
  const char* Text() const { return CharPtr(1); }
  void UpperCase();
  void LowerCase();
  void Delete(int position, int count) { pstr::Delete(fData, position, count); }
  void InsertPString(ConstStringPtr text, int position, int capacity = Capacity) {
    // The capacity argument can lower the limit below Capacity but never raise it.
    pstr::Insert(fData, capacity < Capacity ? capacity : Capacity, text + 1, text[0], position);
  }
  void InsertCString(const char* text, int position, int capacity = Capacity) {
    // C-string lengths are capped at 255 before Insert applies the capacity.
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    pstr::Insert(fData, capacity < Capacity ? capacity : Capacity, reinterpret_cast<const unsigned char*>(text),
                 n > 255 ? 255 : static_cast<int>(n), position);
  }
  // Points into one of four shared buffers, which the fourth later CString call from any string
  // overwrites.
  const char* CString() const;
  int PosCString(const char* pattern, int start = 1) const { return pstr::Pos(fData, pattern, start); }
  int PosPString(ConstStringPtr pattern, int start = 1) const {
    // The Str255 temporary lives to the end of the full expression, so its Text() stays valid
    // during the search.
    return pstr::Pos(fData, PStringOf<255>::FromPString(pattern).Text(), start);
  }

  // Str255::Copy and its kin: count characters from position.
  PStringOf Copy(int position, int count) const {
    PStringOf r;
    if (position < 1) return r;
    // Example: "hello" with Copy(4, 10) cuts count to 2 and gives "lo"; a position past the end
    // gives an empty copy.
    if (count > Length() - position + 1) count = Length() - position + 1;
    if (count > 0) pstr::SetText(r.fData, Capacity, CharPtr(position), static_cast<size_t>(count));
    return r;
  }
  void Insert(ConstStringPtr text, int position) { InsertPString(text, position); }
  template <int N>
  void Insert(const PStringOf<N>& text, int position) { InsertPString(text.AsStringPtr(), position); }
  void InsertC(const char* text, int position) { InsertCString(text, position); }
  void AppendPString(ConstStringPtr text) { InsertPString(text, Length() + 1); }
  template <int N>
  void AppendPString(const PStringOf<N>& text) { AppendPString(text.AsStringPtr()); }
  void AppendCString(const char* text) { InsertCString(text, Length() + 1); }
  void AppendChar(char c) {
    // A full string ignores further characters.
    if (Length() >= Capacity) return;
    fData[++fData[0]] = static_cast<unsigned char>(c);
    fData[fData[0] + 1] = 0;
  }
  void AppendLong(int32_t value);

  // Compares only the length byte and the characters, so bytes beyond the NUL don't matter;
  // different lengths differ at the first byte.
  bool operator==(const PStringOf& other) const { return std::memcmp(fData, other.fData, fData[0] + 1u) == 0; }

private:
  unsigned char fData[Capacity + 2];
};

using Str255 = PStringOf<255>;
using Str63 = PStringOf<63>;
using Str32 = PStringOf<32>;
using Str31 = PStringOf<31>;

namespace pstr {
const char* RotatingCString(ConstStringPtr s);
// Uses toupper and tolower from <cctype>, so the mapping follows the current C locale.
void MapCase(StringPtr s, bool upper);
}  // namespace pstr

template <int Capacity>
const char* PStringOf<Capacity>::CString() const { return pstr::RotatingCString(fData); }
template <int Capacity>
void PStringOf<Capacity>::UpperCase() { pstr::MapCase(fData, true); }
template <int Capacity>
void PStringOf<Capacity>::LowerCase() { pstr::MapCase(fData, false); }
template <int Capacity>
void PStringOf<Capacity>::AppendLong(int32_t value) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  // A Str255 fills no further than 254 characters here. The number's right-hand digits are dropped
  // when room runs short: a Str31 of 29 characters appending 12345 gets "12".
  const int room = (Capacity < 254 ? Capacity : 254) - Length();
  if (room > 0) pstr::Insert(fData, Capacity, reinterpret_cast<const unsigned char*>(text), n < room ? n : room, Length() + 1);
}

// Comparisons: ComparePStrings orders by the length byte first, then by the
// characters as unsigned bytes; case matters.
int ComparePStrings(ConstStringPtr a, ConstStringPtr b);
inline int PStringCompare(ConstStringPtr a, ConstStringPtr b) { return ComparePStrings(a, b); }
// The C string is cut to 255 characters before comparing.
bool PStringEqualsCString(ConstStringPtr a, const char* b);
bool PStringDiffersCString(ConstStringPtr a, const char* b);
bool PStringsEqual(ConstStringPtr a, ConstStringPtr b);
bool PStringsDiffer(ConstStringPtr a, ConstStringPtr b);
bool EqualCStrings(const char* a, const char* b);

// Results are cut at 255 characters.
Str255 ConcatPStringCString(ConstStringPtr a, const char* b);
Str255 ConcatCStringPString(const char* a, ConstStringPtr b);
Str255 ConcatPStrings(ConstStringPtr a, ConstStringPtr b);

// Plain-buffer operations (capacity 255).
inline int PLength(ConstStringPtr s) { return s[0]; }
void CopyPString(ConstStringPtr source, Str255& destination);
// Follows the same rules as Str255::Copy.
void PCopySub(ConstStringPtr source, int position, int count, Str255& destination);
inline void PDelete(StringPtr s, int position, int count) { pstr::Delete(s, position, count); }
inline void PInsert(ConstStringPtr text, StringPtr s, int position) { pstr::Insert(s, 255, text + 1, text[0], position); }
// The pattern comes first and the text second.
int PPos(ConstStringPtr pattern, ConstStringPtr text);
// Counts the characters from position 1 that equal c; a c above 127 always gives 0.
int CountLeadingChar(char c, ConstStringPtr buffer);
// The destination is replaced by source followed by the decimal value.
void AppendShortToPString(Str255& destination, ConstStringPtr source, int16_t value);
// Appends the entries after the first of a table of 256-byte entries to the
// first, up to an empty entry.
void ConcatStringTable(unsigned char (*table)[256], int entries);

// Numbers and text.
Str255 NumToString(int32_t value);
// The value is returned, and also stored when result is non-null; unparsable text gives 0.
int32_t StringToNum(ConstStringPtr text, int32_t* result = nullptr);
int32_t CStringToNum(const char* text, int32_t* result = nullptr);
Str255 DoubleToString(double value, int16_t digits);
// Answers false for null or empty text. A parsed 0 is true only for text made of the characters 0
// . , e + -.
bool StringToDouble(ConstStringPtr text, double* result);
bool StringToLong(ConstStringPtr text, int32_t* result);
void StringToShort(ConstStringPtr text, int16_t* result, int16_t* valid);
// An empty text passes; a null pointer fails.
bool AllCharsInSet(const char* text, const char* set);

// Search and replace; each answers whether anything was replaced.
bool ReplaceAllPString(Str255& text, ConstStringPtr pattern, ConstStringPtr replacement);
// Unlike ReplaceAllPString, an empty text is not refused up front.
bool SubstituteAllPString(Str255& text, ConstStringPtr pattern, ConstStringPtr replacement);

// Path text: a separator is a slash or a backslash, else a colon.
const char* LastSeparator(const char* path);
const char* FileNameFromPath(const char* path);
const char* FileExtension(const char* path);

// Bits (bit numbers taken modulo 32).
int32_t BitSet(int32_t value, int n);
int32_t BitClr(int32_t value, int n);
bool BitTst(int32_t value, int n);
inline bool IsOdd(int32_t value) { return (value & 1) != 0; }
