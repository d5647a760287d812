#include "THandleSink.h"

#include <cstring>

#include "THandleStream.h"
#include "ZNException.h"

namespace {

// Separators are NUL, tab, LF, CR, space, comma, colon, semicolon and both braces.
bool IsSeparator(char c) { return c == 0 || std::strchr("\t\n\r ,:;{}", c) != nullptr; }

}  // namespace

TStream* THandleSink::MakeStream() { return NewLimitedHandleStream(fHandle); }

Handle THandleSink::DetachHandle() { return HandOut(fHandle ? GetHandleSize(fHandle) : 0); }

void THandleSink::AttachHandle(Handle handle, int16_t zero, int16_t keepSize) {
  ResizeAttached(handle, keepSize);
  // Only an even byte count is cleared: a 7-byte handle gets its first 6 bytes zeroed.
  if (keepSize && zero) std::memset(*handle, 0, static_cast<size_t>(2 * (GetHandleSize(handle) / 2)));
}

int32_t THandleSink::GetLength() {
  // While a stream is open, the length is how far it has read, not the handle's size.
  if (fStream) return fStream->GetPosition();
  return fHandle ? GetHandleSize(fHandle) : 0;
}

bool THandleSink::AtEnd() { return fStream && fStream->AtEnd(); }

char THandleSink::Peek() {
  if (!fStream || fStream->AtEnd()) return 0;
  char c = 0;
  fStream->ReadAt(fStream->GetPosition(), 1, &c);
  return c;
}

char THandleSink::Next() {
  char c = 0;
  fStream->Read(1, &c);
  return c;
}

// Separators and /* */ comments; the skipping ends right after a line end.
void THandleSink::SkipSeparators() {
  FailNIL(fStream);
  while (!fStream->AtEnd()) {
    const char c = Peek();
    if (c == '/') {
      const int32_t at = fStream->GetPosition();
      // A slash as the last character, or a slash not followed by '*', stops the skipping so it
      // can start a token.
      if (at + 1 >= fStream->GetLength()) return;
      char second = 0;
      fStream->ReadAt(at + 1, 1, &second);
      if (second != '*') return;
      fStream->SetPosition(at + 2);
      char previous = 0;
      while (!fStream->AtEnd()) {
        const char d = Next();
        if (previous == '*' && d == '/') break;
        previous = d;
      }
      continue;
    }
    if (!IsSeparator(c)) return;
    Next();
    // A CR, and an LF right after it, ends the skipping; a lone LF is skipped like any other
    // separator.
    if (c == '\r') {
      if (Peek() == '\n') Next();
      return;
    }
  }
}

void THandleSink::ReadToken(Str255& token) {
  SkipSeparators();
  token = Str255();
  // The first character is taken without a separator test, so a token always has at least one
  // character.
  token.AppendChar(Next());
  while (token.Length() < 255 && !fStream->AtEnd() && !IsSeparator(Peek())) token.AppendChar(Next());
}

double THandleSink::ReadDouble() {
  Str255 token;
  ReadToken(token);
  double value = 0;
  // Text that does not parse raises kNotANumber rather than returning a value.
  if (!StringToDouble(token.AsStringPtr(), &value)) Failure(kNotANumber, 0);
  return value;
}

Vector2D THandleSink::ReadPoint() {
  Vector2D point;
  point.x = ReadDouble();
  point.y = ReadDouble();
  return point;
}

bool THandleSink::SkipSpaceAtEnd() {
  SkipSeparators();
  return fStream->AtEnd() != 0;
}

void THandleSink::SkipField() {
  FailNIL(fStream);
  while (!fStream->AtEnd()) {
    const char c = Next();
    // The CR or tab itself is consumed; the end of the text also stops the loop.
    if (c == '\r' || c == '\t') return;
  }
}
