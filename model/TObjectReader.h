// The reader of tagged records as the model objects see it: the reader hands
// an object each of its records with ReadTag, and the object reads the
// fields through the item operations below, registers the references it
// reads (resolved after the read with ResolveTagReference) and reports bad
// fields through FailIf. The forms of the file format derive from it.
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

class TObjectReader : public TObject {
  ZN_CLASS_ID(TObject, 560)

public:
  // One integer item (16 bits, or 32 in the wide form).
  virtual int32_t ReadShort() = 0;
  virtual int32_t ReadLong() = 0;
  virtual bool ReadBoolean() { return ReadShort() != 0; }
  virtual int32_t ReadByte() { return ReadShort(); }
  virtual double ReadDouble() = 0;
  // A string item; at most 254 characters are kept, the rest is skipped.
  virtual void ReadPString(Str255& text) = 0;
  virtual uint32_t ReadFourCharCode() = 0;
  virtual void ReadColor(RGBColor& colour) = 0;
  virtual void ReadTextStyle(TextStyle& style) = 0;
  // A formula field into the value, or read and dropped without one.
  virtual void ReadFormulaValue(TFormulaValue* field) = 0;
  // A handle item into the handle (resized to fit), or skipped without one.
  virtual void ReadHandle(Handle handle) = 0;
  // The block that collects the kept records of the current object; the
  // reader gives it to the object (TLink::SetDataHandle) when its block ends.
  virtual Handle KeptDataBlock() = 0;
  // Skips one item of a variable list.
  virtual void SkipItem() = 0;
  virtual void ReadVersion(int16_t /*version*/) {}

  // Registers a reference of the holder, with the index, for the number;
  // resolved after the read through the holder's ResolveTagReference.
  virtual void AddPendingReference(TLink* holder, int32_t index, int32_t number) = 0;
  virtual TLink* FindObjectByNumber(int32_t number) = 0;
  virtual void ResolveReferences() = 0;
  // Notes an object that read the template-target record: the first and
  // the second become the reader's targets, later ones are ignored.
  virtual void AddTargetLink(TLink* object) = 0;

  // With a true condition, fails with the reader's format error.
  virtual void FailIf(bool condition) = 0;
  // Whether the current record can still hold that many integer items; a
  // count beyond it is a format error.
  virtual bool CanHoldItems(int32_t count) const = 0;
  // Whether this read restores an undo snapshot (the only read in which an
  // object may delete itself on record 666).
  virtual bool IsSnapshotRead() const = 0;

  Vector2D ReadPointPair();
  Pose2D ReadPointTriple();
  // Reads an object number and registers it as a reference with the index.
  void ReadObjectRef(TLink* holder, int32_t index) { AddPendingReference(holder, index, ReadShort()); }
  // A count of following items: negative or beyond the record is a format error.
  int32_t ReadCount();
};
