// The writer of tagged records: an object lists its records with AddTag, and
// the writer frames each record (tag, length) and calls the object's
// WriteTag back, which writes the record's fields through the item
// operations below. This class writes the native (little-endian) form; the
// big-endian form, the engine data and the undo snapshots derive from it.
//
// A stream is the header, then per object its number, in full mode its type
// codes ended by four blanks, its records and the end tag -1; full mode ends
// the stream with the end marker -1. Full mode also stores shorts as 4 bytes.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "Handle.h"
#include "PString.h"
#include "RGBColor.h"
#include "StringRecord.h"
#include "TFiler.h"
#include "TextStyle.h"
#include "Transform2D.h"
#include "Vector2D.h"

class TFormulaValue;
class TLink;
class TObjectList;
class TStream;
struct TExpressionRecord;

class TObjectWriter : public TFiler {
  ZN_CLASS_ID(TFiler, 557)

public:
  TObjectWriter() = default;
  ~TObjectWriter() override;

  // Writes to the stream, or to a handle of the writer's own when none is
  // given (taken afterwards with TakeHandle). A failure frees the writer
  // and is raised again.
  void IObjectWriter(TStream* stream);

  virtual Handle TakeHandle();
  // Notes the object as handled by this writer; answers whether it was handled before.
  virtual bool AlreadyWritten(TLink* object);
  virtual void WriteTagRecord(TLink* object, int16_t tag);
  // Begins the object's block on its first record, keeps or drops the tag
  // and, when kept, writes it and has the object write the fields.
  virtual void AddTag(TLink* object, int16_t tag);
  virtual void AddDataTag(TLink* object, Handle handle);
  // Marks a place of a record where nothing is stored.
  virtual void NullOperationA(int16_t /*size*/) {}
  // The handle's bytes without a length, when records carry lengths.
  virtual void WriteRawHandle(Handle handle);
  virtual void WriteDouble(double value);
  // One integer item: a long in full mode, else a raw short.
  virtual void WriteShort(int32_t value);
  virtual void WriteChar(int8_t c) { WriteShort(c); }
  virtual void WriteLong(int32_t value);
  virtual void WriteUnitCode(uint32_t code);
  virtual void WriteFourCharCode(uint32_t code);
  virtual void WriteBoolean(bool flag) { WriteShort(flag ? 1 : 0); }
  virtual void WriteByte(int32_t value) { WriteShort(value & 0xFF); }
  virtual void WriteString(const Str255& text, int16_t /*flag*/ = 0) { WritePString(text.AsStringPtr()); }
  virtual void WriteExpression(const TExpressionRecord& expression);
  virtual void ObjectBoundary() {}
  virtual void NullOperationB(int32_t /*value*/) {}
  virtual void WriteVector(const Vector2D& vector);
  virtual void WritePoint(const ZN_CPoint& point);
  virtual void WriteTriple(const Pose2D& triple);
  virtual void WriteFrame(const Transform2D& frame);
  // A formula field: a flag, then the constant (1) or the formula (0).
  virtual void WriteFormulaValue(TFormulaValue* field);
  virtual void WriteFormulaText(const Str255& text);
  virtual void WriteFormulaConstant(double value);
  virtual void WriteColor(const RGBColor& colour);
  // The face times 256, the size, the colour and the font's exported name.
  virtual void WriteTextStyle(const TextStyle& style);
  virtual void WriteStringRecord(const StringRecord& record);
  // A 32-bit length, then that many bytes; a missing handle gives length 0.
  virtual void WriteHandle(Handle handle);
  virtual void WriteHeader();
  virtual void WriteShortValue(int32_t value, int32_t /*a*/, int32_t /*b*/) { WriteShort(value); }
  // The five Macintosh characters substituted, the raw short length, the characters.
  virtual void WritePString(ConstStringPtr text);
  virtual TStream* NewOwnStream();
  virtual void WriteRawShort(int16_t value);
  virtual void WriteNumberFormat();

  // Whether records of tags 5000 and above are written.
  virtual bool WritesInterfaceTags() const { return fInterfaceTags != 0; }
  // Record-version and layout marks, which the binary forms leave out.
  virtual void WriteVersion(int16_t /*version*/) {}
  virtual void ListEndHint() {}
  // Told of each record read into an offered object (the snapshot writer records it).
  virtual void NoteTag(TLink* /*object*/, int16_t /*tag*/) {}

  void WriteBytes(const void* bytes, int32_t count);
  // Room for that many bytes to come, made at once (a long record grows the stream once).
  void ReserveBytes(int32_t count);
  // The referenced object's number, -1 for none.
  void WriteObjectRef(const TLink* object);
  void WriteClassCode(uint32_t code) { WriteFourCharCode(code); }
  void BeginObject(TLink* object);
  void EndObject();
  void BeginObjectIfNew(TLink* object);
  // Ends the last object (and the stream in full mode) and trims the stream to what was written.
  void Finish();

  void SetInterfaceTags(int16_t on) { fInterfaceTags = on; }
  // Forgets which objects were written, so that each may be written again.
  void ForgetWritten();
  bool IsFullMode() const { return fFullMode != 0; }
  bool HasLengths() const { return fLengths != 0; }
  TStream* GetStream() const { return fStream; }

protected:
  void SetFullMode(int16_t on) { fFullMode = on; }
  void SetLengths(int16_t on) { fLengths = on; }
  // While the older format is written.
  bool Writes25() const { return fWrites25 != 0; }

private:
  void Construct(TStream* stream);

  TStream* fStream = nullptr;
  int16_t fOwnsStream = 0;
  Handle fOwnHandle = nullptr;
  int16_t fOwnsHandle = 0;
  TObjectList* fWritten = nullptr;
  std::unordered_set<TLink*> fWrittenSet;  // the written list's members, for a quick test
  TLink* fCurrentObject = nullptr;
  int16_t fInterfaceTags = 1;
  int16_t fFullMode = 1;
  int16_t fLengths = 1;
  int16_t fWrites25 = 0;
};
