// Appends the pieces of the text form to a growing memory handle: callers
// write record heads and values themselves with these operations.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "ZN_CRect.h"

class TTextWriter {
public:
  // Writes into the handle from its start, or into a new handle it owns.
  explicit TTextWriter(Handle handle = nullptr);
  ~TTextWriter();
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  // Moves the position back to the handle's start.
  void Restart() { fPosition = 0; }
  void WriteChar(char c);
  void WriteString(const char* text);
  void WriteShort(int16_t value);
  void WriteBoolean(bool flag) { WriteString(flag ? "1" : "0"); }
  void WriteLong(int32_t value);
  void WriteFloat(float x);
  // As many significant digits as the double needs to read back exactly.
  void WriteReal(double x);
  // Pairs and triples in stored order, each ended by ";".
  void WritePoint(ZN_CPoint point);
  void WriteVector(double first, double second);
  void WriteTriple(double first, double second, double third);
  void BeginObject(int16_t number);
  void EndObject() { WriteString("\n-1\n\n"); }
  void EndFile() { WriteString("\n-1"); }
  void WriteHeader();
  // Trims the handle to the text written and answers it; a handle the
  // writer owns stays its own and the caller gets a copy.
  Handle DetachHandle();

private:
  void Append(const char* bytes, int32_t count);
  // Keeps at least the reserve free after the position.
  void Reserve(int32_t needed);

  Handle fHandle;
  bool fOwnsHandle;
  int32_t fPosition = 0;
};
