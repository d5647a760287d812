// Reads tokens and numbers from text in a handle (the clipboard's text),
// through a stream that refuses to go past 64000 bytes.
#pragma once

#include <cstdint>

#include "PString.h"
#include "TDataSink.h"
#include "Vector2D.h"

class THandleSink : public TDataSink {
  ZN_CLASS_ID(TDataSink, 576)

public:
  static constexpr int16_t kNotANumber = -25117;

  TStream* MakeStream() override;
  virtual Handle DetachHandle();
  // Owns the handle; with keep-size it is sized to the initial size (and
  // zeroed with the zero flag), else to 0.
  virtual void AttachHandle(Handle handle, int16_t zero, int16_t keepSize);
  virtual int32_t GetLength();
  virtual bool AtEnd();
  virtual Vector2D ReadPoint();
  // The next token as a number; -25117 when it is not one.
  virtual double ReadDouble();
  // Skips separators and comments up to the next line; answers whether the text ended.
  virtual bool SkipSpaceAtEnd();
  // Moves past the next carriage return or tab.
  virtual void SkipField();
  // The next token, after separators and comments, at most 255 characters.
  virtual void ReadToken(Str255& token);

private:
  // The character at the position without moving on; 0 at the end.
  char Peek();
  char Next();
  void SkipSeparators();
};
