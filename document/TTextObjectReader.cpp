#include "TTextObjectReader.h"

#include <cstdlib>
#include <cstring>

#include "Handle.h"
#include "OldFormat25.h"
#include "TFormulaValue.h"
#include "TStream.h"
#include "TaggedFormat.h"
#include "ZNException.h"

namespace {

constexpr size_t kTokenLength = 255;
constexpr int32_t kRecordOfTokens = 2;
constexpr int32_t kRecordOfBytes = 1;

Str255 ToStr255(const std::string& text) {
  Str255 result;
  // Text longer than 255 characters is cut to 255.
  pstr::SetText(result.AsStringPtr(), 255, text.data(), text.size());
  return result;
}

int32_t CountTerms(const std::string& text) {
  int32_t n = 0;
  // One term per '}' or '#': "a#b}" counts 2.
  for (char c : text) n += c == '}' || c == '#';
  return n;
}

}  // namespace

bool IsTextSeparator(int c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case ',': case ':': case ';': case '{': case '}':
      return true;
    default:
      return false;
  }
}

void TTextObjectReader::ITextObjectReader(TStream* stream, TLink* target, TObjectWriter* beforeWriter,
                                          TObjectWriter* changeWriter) {
  fBinaryData = false;
  IObjectReader(stream, 1, target, beforeWriter, changeWriter);
}

void TTextObjectReader::Reset() {
  TObjectReader::Reset();
  fBinaryData = false;
}

int TTextObjectReader::CharAt(int32_t position) {
  // Positions outside the text answer -1, which ends every scanning loop.
  if (position < 0 || position >= fStream->GetLength()) return -1;
  unsigned char c = 0;
  ReadAt(position, 1, &c);
  return c;
}

void TTextObjectReader::SkipSeparators(bool toLineEnd) {
  if (fBinaryData) return;
  int32_t position = StreamPosition();
  bool inComment = false;
  for (int c = CharAt(position); c >= 0; c = CharAt(position)) {
    const int next = CharAt(position + 1);
    if (inComment) {
      if (c == '*' && next == '/') {
        inComment = false;
        ++position;
      }
      ++position;
    } else if (c == '/' && next == '*') {
      inComment = true;
      position += 2;
    } else if (toLineEnd && (c == '\r' || c == '\n')) {
      // A line end ends the skipping: CR, CR LF, or the LF the text writer writes.
      position += c == '\r' && next == '\n' ? 2 : 1;
      break;
    } else if (IsTextSeparator(c)) {
      ++position;
    } else {
      break;
    }
  }
  fStream->SetPosition(position);
}

bool TTextObjectReader::ReadToken(std::string& token) {
  SkipSeparators();
  token.clear();
  int32_t position = StreamPosition();
  int c = CharAt(position);
  // The text ending where a token is expected is a format error.
  FailIf(c < 0);
  const bool quoted = c == '"';
  if (quoted) {
    for (c = CharAt(++position); c != '"'; c = CharAt(++position)) {
      // A backslash takes the next character literally: \" adds a quote.
      if (c == '\\') c = CharAt(++position);
      FailIf(c < 0);  // the text ends inside the string
      // Longer strings are read to their closing quote, but only the first 255 characters are
      // kept.
      if (token.size() < kTokenLength) token += static_cast<char>(c);
    }
    ++position;
  } else {
    for (; c >= 0 && !IsTextSeparator(c) && !(c == '/' && CharAt(position + 1) == '*'); c = CharAt(++position))
      if (token.size() < kTokenLength) token += static_cast<char>(c);
  }
  fStream->SetPosition(position);
  // Answers whether the token was quoted, which ReadFormulaValue uses to tell a formula from plain
  // text.
  return quoted;
}

std::string TTextObjectReader::ReadToken() {
  std::string token;
  ReadToken(token);
  return token;
}

// Text that is not a number reads as 0.
int32_t TTextObjectReader::ReadInteger() { return static_cast<int32_t>(std::atol(ReadToken().c_str())); }

void TTextObjectReader::ReadHeader() {
  char magic[4];
  CheckBytesLeft(4);
  ReadBytes(4, magic);
  FailIf(std::memcmp(magic, "FZZX", 4) != 0 && std::memcmp(magic, "KMOX", 4) != 0);
  const Str255 type = ToStr255(ReadToken());
  CheckFileType(type);
  if (!fFullMode) return;
  // In full mode the header carries seven more tokens, read and dropped here.
  for (int i = 0; i < 7; ++i) ReadToken();
}

void TTextObjectReader::ReadTagHead() {
  fBinaryData = false;
  SkipSeparators();
  fRecordStart = StreamPosition();
  const int32_t tag = ReadInteger();
  // Tags outside -32766..32767, such as 40000, become kUnknownTag.
  fCurrentTag = tag > 32767 || tag < -32766 ? kUnknownTag : static_cast<int16_t>(tag);
}

int32_t TTextObjectReader::ReadRecordLength() {
  // An end tag has no length; -1 stands for none.
  if (fCurrentTag == kEndTag) return -1;
  const int32_t kind = ReadInteger();
  const int32_t count = ReadInteger();
  FailIf(kind != kRecordOfBytes && kind != kRecordOfTokens);
  fBinaryData = false;
  if (kind == kRecordOfBytes) {
    // The rest of the head's line is skipped, so the raw bytes start on the next line.
    SkipSeparators(true);
    fBinaryData = true;
  }
  return count;
}

bool TTextObjectReader::HandTagTo(TLink* object) {
  const bool handled = TObjectReader::HandTagTo(object);
  // Whatever the object read, the next record starts in text mode.
  fBinaryData = false;
  return handled;
}

// Handled records consume their own values: the count may not tell them.
void TTextObjectReader::EndRecord(bool handled, int32_t length) { SkipUnhandledRecord(handled, length); }

void TTextObjectReader::SkipRecord(int32_t count) {
  FailIf(!fLengths || count < 0);
  if (fBinaryData) {
    // Summed in 64 bits so a huge count cannot wrap past the check.
    FailIf(static_cast<int64_t>(StreamPosition()) + count > fStream->GetLength());
    fStream->SetPosition(StreamPosition() + count);
  } else {
    for (int32_t i = 0; i < count; ++i) ReadToken();
    SkipSeparators();
  }
  // The skipped record's text is kept for the object, to be written back.
  const int32_t end = StreamPosition();
  // The size runs from the tag head, so the kept text includes the record's head.
  const int32_t size = end - fRecordStart;
  const int32_t kept = GetHandleSize(fKeptRecords);
  SetHandleSizeOrFail(fKeptRecords, kept + size);
  ReadAt(fRecordStart, size, *fKeptRecords + kept);
}

bool TTextObjectReader::AtEnd() {
  // The position is restored, so asking does not consume anything.
  const int32_t position = StreamPosition();
  SkipSeparators();
  bool atEnd = CharAt(StreamPosition()) < 0;
  // After an end tag, a following end tag also counts as the end.
  if (!atEnd && fCurrentTag == kEndTag) atEnd = ReadInteger() == kEndTag;
  fStream->SetPosition(position);
  return atEnd;
}

double TTextObjectReader::ReadDouble() {
  double value = 0;
  // Text that does not parse leaves 0 and raises nothing.
  StringToDouble(ToStr255(ReadToken()).AsStringPtr(), &value);
  return value;
}

int32_t TTextObjectReader::ReadLong() {
  if (!fBinaryData) return ReadInteger();
  int32_t value = 0;
  CheckBytesLeft(4);
  ReadBytes(4, &value);
  return value;
}

void TTextObjectReader::ReadPString(Str255& text) { text = ToStr255(ReadToken()); }

int32_t TTextObjectReader::ReadChar() {
  const std::string token = ReadToken();
  // The first character is sign-extended; an empty token gives 0.
  return token.empty() ? 0 : static_cast<signed char>(token[0]);
}

void TTextObjectReader::ReadPoint(ZN_CPoint& point) {
  int16_t fields[2];
  fields[0] = static_cast<int16_t>(ReadInteger());
  fields[1] = static_cast<int16_t>(ReadInteger());
  // The two 16-bit values are copied into the point in the order read.
  std::memcpy(&point, fields, sizeof fields);
}

void TTextObjectReader::ReadFrame(Transform2D& frame) {
  const double scale = ReadDouble();
  Pose2D pose;
  pose.x = ReadDouble();
  pose.y = ReadDouble();
  pose.angle = ReadDouble();
  frame = TransformFromPose(pose);
  // Scaling follows the pose and is skipped for a scale of exactly 1.
  if (scale != 1) frame.ScaleBy(scale);
}

void TTextObjectReader::ReadColor(RGBColor& colour) {
  colour.red = static_cast<uint16_t>(ReadInteger());
  // The text stores the colour as red, blue, green.
  colour.blue = static_cast<uint16_t>(ReadInteger());
  colour.green = static_cast<uint16_t>(ReadInteger());
}

uint32_t TTextObjectReader::ReadCodeToken() {
  const std::string token = ReadToken();
  // Anything but exactly four characters is a format error.
  FailIf(token.size() != 4);
  return StrToFourCC(token.c_str());
}

uint32_t TTextObjectReader::ReadFourCharCode() { return ReadCodeToken(); }

uint32_t TTextObjectReader::ReadUnitCode() { return OldUnitCodeToNew(ReadCodeToken()); }

void TTextObjectReader::ReadFormulaNumbers(TExpressionRecord& expression) {
  // Numbers follow the expression text only when it contains '#'.
  if (expression.text.find('#') == std::string::npos) return;
  expression.factor = ReadDouble();
  expression.secondFactor = ReadDouble();
  expression.dimension = static_cast<FormulaDimension>(ReadLong());
  const int32_t terms = CountTerms(expression.text);
  // Each term takes two tokens of at least one character each, so 3 terms need 6 characters left;
  // this guards the loop against huge counts.
  FailIf(!CanHoldItems(2 * terms));
  for (int32_t i = 0; i < terms; ++i) {
    TExpressionRecordTerm term;
    term.factor = ReadDouble();
    term.dimension = static_cast<FormulaDimension>(ReadLong());
    expression.terms.push_back(term);
  }
}

void TTextObjectReader::ReadExpression(TExpressionRecord& expression) {
  expression = TExpressionRecord();
  ReadToken(expression.text);
  ReadFormulaNumbers(expression);
}

void TTextObjectReader::ReadFormulaValue(TFormulaValue* field) {
  std::string token;
  // An unquoted token is plain value text; a null field just drops it.
  if (!ReadToken(token)) {
    if (field != nullptr) field->SetFromText(ToStr255(token));
    return;
  }
  TExpressionRecord record;
  record.text = token;
  ReadFormulaNumbers(record);
  InstallFormula(field, record);
}

void TTextObjectReader::FailIf(bool condition) {
  if (condition) Failure(kTextFormatError, 0);
}

// Every token takes at least one character of the text.
bool TTextObjectReader::CanHoldItems(int32_t count) const {
  // Computed in 64 bits; a negative count never fits.
  return count >= 0 && static_cast<int64_t>(count) <= static_cast<int64_t>(fStreamLength) - StreamPosition();
}
