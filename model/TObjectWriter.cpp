/*
 * Writes objects as tagged records, into the caller's stream or a handle stream of the writer's
 * own. Construct picks the form: the native one, with 4-byte integer items and a length on every
 * record, or, with the save-format flag set, the older one, with raw shorts, single-precision
 * numbers, converted unit codes and formulas, and no lengths. AddTag opens an object's block on
 * its first record, with fCurrentObject holding the open block, and WriteTagRecord frames each
 * record and has the object write its fields. Finish must come last.
 */
#include "TObjectWriter.h"

#include <cstring>
#include <string>

#include "Fonts.h"
#include "OldFormat25.h"
#include "TFormulaValue.h"
#include "THandleStream.h"
#include "TLink.h"
#include "TaggedFormat.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

constexpr int32_t kOwnHandleSize = 1024;
constexpr int16_t kExpressionLayout = 3;

}  // namespace

// The own handle is freed only while TakeHandle has not cleared the flag, and the stream only when
// the writer made it.
TObjectWriter::~TObjectWriter() {
  if (fOwnsHandle != 0) DisposeHandle(fOwnHandle);
  if (fOwnsStream != 0) delete fStream;
  delete fWritten;
  if (fWrites25 != 0) ReleaseTagActions25();
}

void TObjectWriter::IObjectWriter(TStream* stream) {
  try {
    Construct(stream);
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TObjectWriter::Construct(TStream* stream) {
  fFullMode = 1;
  fWritten = nullptr;
  fCurrentObject = nullptr;
  fStream = nullptr;
  fOwnHandle = nullptr;
  IFiler();
  fStream = stream;
  fOwnsStream = stream == nullptr ? 1 : 0;
  fInterfaceTags = 1;
  fLengths = 1;
  if (stream == nullptr) {
    fOwnHandle = NewHandle(kOwnHandleSize);
    FailNIL(fOwnHandle);
    fOwnsHandle = 1;
    fStream = NewOwnStream();
  }
  fWritten = NewEmptyObjectList();
  // The older form holds its tag actions until the destructor releases them.
  if (GetSaveFormatFlag() != 0) {
    fFullMode = 0;
    HoldTagActions25();
    fWrites25 = 1;
    fLengths = 0;
  } else {
    ReleaseTagActions25();
  }
}

Handle TObjectWriter::TakeHandle() {
  fOwnsHandle = 0;
  return fOwnHandle;
}

// The set's insert fails on a repeat, so each object joins the list once, in the order first
// written.
bool TObjectWriter::AlreadyWritten(TLink* object) {
  if (!fWrittenSet.insert(object).second) return true;
  fWritten->InsertLast(object);
  return false;
}

void TObjectWriter::ForgetWritten() { fWritten->DeleteAll(); }

// The length counts only the data, not the tag or the length field itself: fields taking 12 bytes
// give 12, written over the -1 after the object has written them.
void TObjectWriter::WriteTagRecord(TLink* object, int16_t tag) {
  WriteShort(tag);
  int32_t lengthAt = 0, dataAt = 0;
  if (fLengths != 0) {
    lengthAt = fStream->GetPosition();
    WriteLong(-1);
    dataAt = fStream->GetPosition();
  }
  object->WriteTag(tag, *this);
  if (fLengths != 0) {
    const int32_t end = fStream->GetPosition();
    fStream->SetPosition(lengthAt);
    WriteLong(end - dataAt);
    fStream->SetPosition(end);
  }
}

// The block is begun before the filters, so an object whose tags are all dropped still gets its
// number and end tag.
void TObjectWriter::AddTag(TLink* object, int16_t tag) {
  BeginObjectIfNew(object);
  if (fInterfaceTags == 0 && tag >= kFirstInterfaceTag) return;
  if (fWrites25 != 0 && !TagWrittenIn25(tag)) return;
  WriteTagRecord(object, tag);
}

void TObjectWriter::AddDataTag(TLink* object, Handle /*handle*/) { AddTag(object, tagUIKeptData); }

// Nothing is written without record lengths or a handle; with no length prefix of its own, only
// the record's length bounds these bytes.
void TObjectWriter::WriteRawHandle(Handle handle) {
  if (fLengths == 0 || handle == nullptr) return;
  HLock(handle);
  WriteBytes(*handle, GetHandleSize(handle));
  HUnlock(handle);
}

void TObjectWriter::WriteDouble(double value) {
  if (fWrites25 != 0) {
    const float single = static_cast<float>(value);
    WriteBytes(&single, 4);
  } else {
    WriteBytes(&value, 8);
  }
}

// Both modes keep only the low 16 bits: 40000 is written as -25536, sign-extended to 4 bytes in
// full mode.
void TObjectWriter::WriteShort(int32_t value) {
  if (fFullMode != 0)
    WriteLong(static_cast<int16_t>(value));
  else
    WriteRawShort(static_cast<int16_t>(value));
}

void TObjectWriter::WriteLong(int32_t value) { WriteBytes(&value, 4); }

void TObjectWriter::WriteUnitCode(uint32_t code) {
  const uint32_t stored = fWrites25 != 0 ? NewUnitCodeToOld(code) : code;
  WriteBytes(&stored, 4);
}

void TObjectWriter::WriteFourCharCode(uint32_t code) { WriteBytes(&code, 4); }

void TObjectWriter::WriteExpression(const TExpressionRecord& expression) {
  WritePString(Str255::FromCString(expression.text.c_str()).AsStringPtr());
  WriteShort(kExpressionLayout);
  WriteDouble(expression.factor);
  WriteDouble(expression.secondFactor);
  WriteLong(static_cast<int32_t>(expression.dimension));
  // The reader counts the terms by the text's markers, so exactly that many follow.
  const int32_t terms = CountTermMarkers(expression.text.substr(0, 255));
  for (int32_t i = 0; i < terms; ++i) {
    // Missing terms go out as default terms and surplus ones are dropped.
    const TExpressionRecordTerm term =
        i < static_cast<int32_t>(expression.terms.size()) ? expression.terms[static_cast<size_t>(i)] : TExpressionRecordTerm{};
    WriteDouble(term.factor);
    WriteLong(static_cast<int32_t>(term.dimension));
  }
}

void TObjectWriter::WriteVector(const Vector2D& vector) {
  WriteDouble(vector.x);
  WriteDouble(vector.y);
}

void TObjectWriter::WritePoint(const ZN_CPoint& point) { WriteBytes(&point, 4); }

void TObjectWriter::WriteTriple(const Pose2D& triple) {
  WriteDouble(triple.x);
  WriteDouble(triple.y);
  WriteDouble(triple.angle);
}

void TObjectWriter::WriteFrame(const Transform2D& frame) {
  for (double value : {frame.a, frame.b, frame.tx, frame.ty, frame.angle, frame.scale}) WriteDouble(value);
  WriteBoolean(frame.hasScale != 0);
}

// A missing field is written as the constant 0. In the older form the conversion may turn a
// formula into its constant, or rewrite its text, which then replaces the expression's text.
void TObjectWriter::WriteFormulaValue(TFormulaValue* field) {
  if (field == nullptr) {
    WriteFormulaConstant(0);
    return;
  }
  bool formula = field->IsFormula();
  Str255 rewritten;
  bool changed = false;
  if (formula && fWrites25 != 0) formula = ConvertFormulaTo25(*field, rewritten, changed);
  if (!formula) {
    WriteFormulaConstant(field->GetValue());
    return;
  }
  const TFormulaExpression* expression = field->GetExpression();
  // An expression whose text is "#" is written as plain text instead of an expression record; both
  // begin with the false flag.
  if (expression != nullptr && expression->Text() != "#") {
    TExpressionRecord record;
    expression->GetRecord(record);
    if (changed) record.text = rewritten.Text();
    WriteBoolean(false);
    WriteExpression(record);
    return;
  }
  if (!changed) field->GetText(rewritten);
  WriteFormulaText(rewritten);
}

void TObjectWriter::WriteFormulaText(const Str255& text) {
  WriteBoolean(false);
  WriteString(text);
}

void TObjectWriter::WriteFormulaConstant(double value) {
  WriteBoolean(true);
  WriteDouble(value);
}

void TObjectWriter::WriteColor(const RGBColor& colour) {
  const uint16_t fields[3] = {colour.red, colour.green, colour.blue};
  WriteBytes(fields, 6);
}

// The face fills the high byte of the short, so face 3 is written as 768.
void TObjectWriter::WriteTextStyle(const TextStyle& style) {
  WriteShort(style.tsFace * 256);
  WriteShort(style.tsSize);
  WriteColor(style.tsColor);
  std::string name = FontNameOf(style.tsFont);
  MapExportFontName(name);
  WriteString(Str255::FromCString(name.c_str()));
}

void TObjectWriter::WriteStringRecord(const StringRecord& record) {
  WriteShort(record.kind);
  WriteLong(record.value);
  WriteString(record.text);
}

// A missing handle writes the same length 0 as an empty one.
void TObjectWriter::WriteHandle(Handle handle) {
  if (handle == nullptr) {
    WriteLong(0);
    return;
  }
  const int32_t size = GetHandleSize(handle);
  WriteLong(size);
  HLock(handle);
  WriteBytes(*handle, size);
  HUnlock(handle);
}

// The plain and older forms stop after the type string; only full mode adds version, number
// format, system name and the empty strings.
void TObjectWriter::WriteHeader() {
  const uint32_t magic = kStreamMagic;
  WriteBytes(&magic, 4);
  const char* type = fWrites25 != 0 ? kFileType25 : fFullMode != 0 ? kFullFileType : kPlainFileType;
  WritePString(Str255::FromCString(type).AsStringPtr());
  if (fFullMode == 0) return;
  WriteString(Str255::FromCString(kHeaderVersion));
  WriteNumberFormat();
  WriteString(Str255::FromCString(kHeaderSystem));
  for (int i = 0; i < kEmptyHeaderStrings; ++i) WriteString(Str255());
}

// The characters are substituted in a copy, so the caller's string is unchanged; the length is a
// raw short in every mode.
void TObjectWriter::WritePString(ConstStringPtr text) {
  unsigned char copy[256];
  std::memcpy(copy, text, static_cast<size_t>(text[0]) + 1);
  SwapMacCharacters(copy + 1, copy[0]);
  WriteRawShort(copy[0]);
  WriteBytes(copy + 1, copy[0]);
}

TStream* TObjectWriter::NewOwnStream() { return NewHandleStream(1, fOwnHandle); }

void TObjectWriter::WriteRawShort(int16_t value) { WriteBytes(&value, 2); }

void TObjectWriter::WriteNumberFormat() { WriteString(Str255::FromCString(kHeaderNumberFormat)); }

void TObjectWriter::WriteBytes(const void* bytes, int32_t count) {
  SystemTask();
  fStream->Write(count, bytes);
}

void TObjectWriter::ReserveBytes(int32_t count) { fStream->Reserve(count); }

void TObjectWriter::WriteObjectRef(const TLink* object) { WriteShort(object ? object->GetNumber() : -1); }

// A null object only marks the boundary. In full mode the object writes its type codes, and a
// blank class code closes them.
void TObjectWriter::BeginObject(TLink* object) {
  fCurrentObject = object;
  ObjectBoundary();
  if (object == nullptr) return;
  WriteShort(object->GetNumber());
  if (fFullMode == 0) return;
  object->WriteTypeCode(*this);
  WriteClassCode(kBlankCode);
}

// Once the open object is cleared, a later record of the same object begins a new block.
void TObjectWriter::EndObject() {
  if (fCurrentObject == nullptr) return;
  WriteShort(kEndTag);
  fCurrentObject = nullptr;
  ObjectBoundary();
}

// Consecutive records of one object share a block; a record of another object closes the open
// block first.
void TObjectWriter::BeginObjectIfNew(TLink* object) {
  if (object == fCurrentObject) return;
  EndObject();
  BeginObject(object);
}

// Full mode writes the end marker -1 after the last block; truncating drops anything the stream
// held past this point.
void TObjectWriter::Finish() {
  EndObject();
  ObjectBoundary();
  if (fFullMode != 0) WriteShort(kEndTag);
  fStream->TruncateAtPosition();
}
