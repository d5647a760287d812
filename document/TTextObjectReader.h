// The reader of the text form: the same objects and records as the binary
// form, written as tokens. A record head is three numbers (tag, kind and
// count); kind 2 records hold tokens, kind 1 records raw bytes after the
// head's line. Records nobody handles are skipped by their count and kept as
// text, so that they survive a later write.
#pragma once

#include <string>

#include "TObjectReader.h"

// The characters that separate tokens; braces are layout only.
bool IsTextSeparator(int c);

class TTextObjectReader : public TObjectReader {
  ZN_CLASS_ID(TObjectReader, 564)

public:
  // The stream (freed with the reader; a plain one, the text has no pads)
  // read into the target, 64-bit numbers.
  void ITextObjectReader(TStream* stream, TLink* target, TObjectWriter* beforeWriter, TObjectWriter* changeWriter);

  void Reset() override;
  void ReadTagHead() override;
  void ReadHeader() override;
  int32_t ReadRecordLength() override;
  bool HandTagTo(TLink* object) override;
  void SkipRecord(int32_t count) override;
  bool AtEnd() override;
  double ReadDouble() override;
  int32_t ReadShort() override { return ReadLong(); }
  int32_t ReadLong() override;
  void ReadPString(Str255& text) override;
  void ReadExpression(TExpressionRecord& expression) override;
  bool ReadBoolean() override { return ReadLong() != 0; }
  int32_t ReadByte() override { return ReadLong(); }
  int32_t ReadChar() override;
  void ReadPoint(ZN_CPoint& point) override;
  void ReadFrame(Transform2D& frame) override;
  void ReadColor(RGBColor& colour) override;
  void ReadFormulaValue(TFormulaValue* field) override;
  void SkipFormulaValue() override { ReadToken(); }
  void FailIf(bool condition) override;
  uint32_t ReadUnitCode() override;
  uint32_t ReadFourCharCode() override;
  int16_t ReadRawShort() override { return static_cast<int16_t>(ReadLong()); }
  bool CanHoldItems(int32_t count) const override;

  // Skips separators and comments; with the line-end option the skipping
  // also ends after a line end.
  void SkipSeparators(bool toLineEnd = false);
  // The next token: a quoted string (a backslash takes the next character
  // literally) or a run of characters that are not separators; at most 255
  // characters are kept. Answers whether the token was quoted.
  bool ReadToken(std::string& token);
  std::string ReadToken();

protected:
  void EndRecord(bool handled, int32_t length) override;

private:
  // The character at the position, or -1 beyond the text.
  int CharAt(int32_t position);
  int32_t ReadInteger();
  uint32_t ReadCodeToken();
  // The numbers that follow a marked formula text.
  void ReadFormulaNumbers(TExpressionRecord& expression);

  bool fBinaryData = false;
};
