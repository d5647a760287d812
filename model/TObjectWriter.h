// The writer of tagged records as the model objects see it: an object lists
// its records with AddTag, and the writer calls the object's WriteTag back,
// which writes the record's fields through the item operations below. The
// forms of the file format (documents, clipboard, snapshots, engine data)
// derive from it and decide how each item is laid out.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "PString.h"
#include "RGBColor.h"
#include "TObject.h"
#include "TextStyle.h"
#include "Vector2D.h"

class TFormulaValue;
class TLink;

class TObjectWriter : public TObject {
  ZN_CLASS_ID(TObject, 557)

public:
  // Notes the object as handled by this writer; answers whether it was handled before.
  virtual bool AlreadyWritten(TLink* object) = 0;
  // Begins the object's block on its first record, keeps or drops the tag
  // and, when kept, writes it and has the object write the fields.
  virtual void AddTag(TLink* object, int16_t tag) = 0;
  // Whether records of tags 5000 and above are written.
  virtual bool WritesInterfaceTags() const = 0;

  // One integer item (16 bits, or 32 in the wide form).
  virtual void WriteShort(int32_t value) = 0;
  virtual void WriteLong(int32_t value) = 0;
  virtual void WriteBoolean(bool flag) { WriteShort(flag ? 1 : 0); }
  virtual void WriteByte(int32_t value) { WriteShort(value & 0xFF); }
  virtual void WriteDouble(double value) = 0;
  virtual void WriteVector(const Vector2D& vector);
  virtual void WriteTriple(const Pose2D& triple);
  virtual void WritePString(ConstStringPtr text) = 0;
  virtual void WriteFourCharCode(uint32_t code) = 0;
  // A 32-bit length, then that many bytes; a missing handle gives length 0.
  virtual void WriteHandle(Handle handle) = 0;
  virtual void WriteColor(const RGBColor& colour) = 0;
  // The face times 256, the size, the colour and the font's name.
  virtual void WriteTextStyle(const TextStyle& style) = 0;

  // A formula field: a flag, then the constant (1) or the formula text (0).
  virtual void WriteFormulaValue(TFormulaValue* field);
  virtual void WriteFormulaText(const Str255& text);
  virtual void WriteFormulaConstant(double value);

  // Record-version and layout marks, which the binary forms leave out.
  virtual void WriteVersion(int16_t /*version*/) {}
  virtual void ListEndHint() {}

  // The referenced object's number, -1 for none.
  void WriteObjectRef(const TLink* object);
  void WriteClassCode(uint32_t code) { WriteFourCharCode(code); }
};
