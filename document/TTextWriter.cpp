/*
 * Collects the text form in a memory handle that grows in fixed steps. Each write goes through
 * Append, which first makes room and then copies bytes at the current position. The position only
 * moves forward, except that Restart sends it back to the start. DetachHandle trims the handle to
 * the bytes written.
 */
#include "TTextWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZNException.h"

namespace {

// The step the handle grows by, and its size when the writer makes its own handle.
constexpr int32_t kGrowth = 5120;
// Free bytes kept past each write on top of what the write needs.
constexpr int32_t kReserve = 50;

}  // namespace

TTextWriter::TTextWriter(Handle handle) : fHandle(handle), fOwnsHandle(handle == nullptr) {
  if (fOwnsHandle) {
    fHandle = NewHandle(kGrowth);
    FailNIL(fHandle);
  }
}

TTextWriter::~TTextWriter() {
  if (fOwnsHandle) DisposeHandle(fHandle);
}

// Grows in whole steps. For example, with size 5120, position 5100 and 30 bytes needed, only 20
// bytes are free but 80 are wanted, so steps = (80 - 20 + 5119) / 5120 = 1 and the handle grows to
// 10240.
void TTextWriter::Reserve(int32_t needed) {
  const int32_t size = GetHandleSize(fHandle);
  if (size - fPosition >= needed + kReserve) return;
  const int32_t steps = (needed + kReserve - (size - fPosition) + kGrowth - 1) / kGrowth;
  SetHandleSizeOrFail(fHandle, size + steps * kGrowth);
}

void TTextWriter::Append(const char* bytes, int32_t count) {
  FailNIL(fHandle);
  FailNIL(*fHandle);
  Reserve(count);
  std::memcpy(*fHandle + fPosition, bytes, static_cast<size_t>(count));
  fPosition += count;
}

void TTextWriter::WriteChar(char c) { Append(&c, 1); }

void TTextWriter::WriteString(const char* text) { Append(text, static_cast<int32_t>(std::strlen(text))); }

void TTextWriter::WriteShort(int16_t value) { WriteLong(value); }

void TTextWriter::WriteLong(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  WriteString(text);
}

void TTextWriter::WriteFloat(float x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(x));
  WriteString(text);
}

// The fewest digits (up to 17) that read back as the same double.
void TTextWriter::WriteReal(double x) {
  char text[32];
  // Tries 15, 16 and then 17 digits. If none of them reads back equal to x, as with NaN, the
  // 17-digit text is the one written.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    if (std::strtod(text, nullptr) == x) break;
  }
  WriteString(text);
}

void TTextWriter::WritePoint(ZN_CPoint point) {
  int16_t fields[2];
  // Takes the two 16-bit fields in the order they are stored in the point.
  std::memcpy(fields, &point, sizeof fields);
  WriteShort(fields[0]);
  WriteString(", ");
  WriteShort(fields[1]);
  WriteChar(';');
}

void TTextWriter::WriteVector(double first, double second) {
  WriteReal(first);
  WriteString(", ");
  WriteReal(second);
  WriteChar(';');
}

void TTextWriter::WriteTriple(double first, double second, double third) {
  WriteReal(first);
  WriteString(", ");
  WriteReal(second);
  WriteString(", ");
  WriteReal(third);
  WriteChar(';');
}

void TTextWriter::BeginObject(int16_t number) {
  WriteChar('\n');
  WriteShort(number);
  WriteString(" \"    \"\n");
}

void TTextWriter::WriteHeader() { WriteString("FZZX QL3X 4.0 \"\" \"Win\" \"\" \"\" \"\" \"\" "); }

// A caller's handle is handed back trimmed. An owned handle is trimmed and copied; the writer
// keeps the original and disposes of it in its destructor.
Handle TTextWriter::DetachHandle() {
  FailNIL(fHandle);
  SetHandleSizeOrFail(fHandle, fPosition);
  if (!fOwnsHandle) return fHandle;
  Handle copy = fHandle;
  FailOSErr(HandToHand(&copy));
  return copy;
}
