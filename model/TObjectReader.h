// The reader of tagged records: it finds, for every record, the object that
// owns it (the object already reading this block, a new object of the
// block's number, the target and its linked objects, or a new object made
// from the 'FACT' table by the record's tag) and lets it read its fields
// through the item operations below. A separate completion resolves the
// references between objects, renumbers the new ones to be unique in the
// target and links them to it. This class reads the native form; the
// big-endian form, the text form and the undo snapshots derive from it.
//
// Reading treats the bytes as untrusted: every count and length is checked
// against the data left, and where records carry lengths the reader always
// goes on at the end of the record, whatever its reader consumed.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Handle.h"
#include "PString.h"
#include "RGBColor.h"
#include "StringRecord.h"
#include "TFiler.h"
#include "TPostReadSet.h"
#include "TextStyle.h"
#include "Transform2D.h"
#include "Vector2D.h"

class TFormulaValue;
class TLink;
class TObjectSet;
class TObjectWriter;
class TStream;
struct TExpressionRecord;

// (out cancel, objects made so far, fraction of the stream read).
using ReadProgressFunction = void (*)(bool& cancel, int32_t objects, double fraction);

class TObjectReader : public TFiler {
  ZN_CLASS_ID(TFiler, 560)

public:
  TObjectReader() = default;
  ~TObjectReader() override;

  // Reads the stream (not owned until the reader is freed, which frees it)
  // into the target with the number format of the code (0: 32 bits, 2: 80,
  // 3: 96, else 64). A failure frees the reader and is raised again.
  void IObjectReader(TStream* stream, int16_t numberFormatCode, TLink* target, TObjectWriter* beforeWriter,
                     TObjectWriter* changeWriter);
  void SetNumberFormat(int16_t code);
  void ReadAll(ReadProgressFunction progress);
  void ResolveReferences(ReadProgressFunction progress);
  // Completes the read and frees the reader; on failure the new objects are
  // given up, the reader freed and the failure raised again.
  void FinishAndFree(ReadProgressFunction progress);
  // Gives up the new objects: each disconnects itself from all its links.
  void ReleasePending();

  virtual void Reset();
  virtual TLink* FindObjectByNumber(int32_t number);
  virtual void MakeNumbersUnique();
  virtual void ReadTagHead();
  virtual void ReadHeader();
  virtual int32_t ReadRecordLength();
  virtual bool HandTagTo(TLink* object);
  virtual bool OfferTagTo(TLink* object);
  virtual void SkipRecord(int32_t length);
  virtual bool AtEnd();
  virtual double ReadDouble();
  // One integer item: a long in full mode, else a raw short.
  virtual int32_t ReadShort();
  virtual int32_t ReadLong();
  // A string item; all 255 characters a string can hold are kept.
  virtual void ReadPString(Str255& text);
  virtual void ReadExpression(TExpressionRecord& expression);
  virtual bool ReadBoolean() { return ReadShort() != 0; }
  virtual int32_t ReadByte() { return ReadShort(); }
  virtual int32_t ReadChar() { return ReadByte(); }
  virtual void ReadPoint(ZN_CPoint& point);
  virtual void ReadFrame(Transform2D& frame);
  virtual void ReadColor(RGBColor& colour);
  virtual void ReadTextStyle(TextStyle& style);
  // A formula field into the value, or read and dropped without one.
  virtual void ReadFormulaValue(TFormulaValue* field);
  virtual void SkipFormulaValue() { ReadFormulaValue(nullptr); }
  // A handle item into the handle (resized to fit), or left in the stream without one.
  virtual void ReadHandle(Handle handle);
  virtual void NoteGenericValue(int16_t /*size*/) {}
  // With a true condition, fails with the reader's format error.
  virtual void FailIf(bool condition);
  virtual uint32_t ReadUnitCode();
  virtual uint32_t ReadFourCharCode() { return static_cast<uint32_t>(ReadLong()); }
  virtual int16_t ReadRawShort();

  // The block that collects the kept records of the current object.
  virtual Handle KeptDataBlock() { return fKeptRecords; }
  // Skips one item of a variable list (a formula value).
  virtual void SkipItem() { SkipFormulaValue(); }
  virtual void ReadVersion(int16_t /*version*/) {}
  // Registers a reference of the holder, with the index, for the number.
  virtual void AddPendingReference(TLink* holder, int32_t index, int32_t number);
  virtual void ResolveReferences() { ResolveReferences(nullptr); }
  // The first and the second object noted become the target links.
  virtual void AddTargetLink(TLink* object);
  // Whether the rest of the current record can hold that many integer items.
  virtual bool CanHoldItems(int32_t count) const;
  virtual bool IsSnapshotRead() const { return false; }

  void ReadBytes(int32_t count, void* buffer);
  void ReadAt(int32_t position, int32_t count, void* buffer);
  void ReadString(Str255& text) { ReadPString(text); }
  Vector2D ReadPointPair();
  Pose2D ReadPointTriple();
  void ReadStringRecord(StringRecord& record);
  // Reads an object number and registers it as a reference with the index.
  void ReadObjectRef(TLink* holder, int32_t index) { AddPendingReference(holder, index, ReadShort()); }
  // A count of following items: negative or beyond the record is a format error.
  int32_t ReadCount();
  // Drops an object that goes away during reading from every list.
  void ForgetObject(TLink* object);
  // Notes an object field to set to the object of the number at completion.
  void AddPointerFixup(int32_t number, TLink** field);

  int16_t GetVersion() const { return fVersion; }
  TLink* GetTargetLink(int index) const { return fTargetLinks[index]; }
  TObjectSet* GetNewObjects() const { return fNewObjects; }
  int32_t GetObjectCount() const;

protected:
  // Sets version and flags from the stream's file type.
  void CheckFileType(const Str255& type);
  // Reads a number of the stream's format into the buffer; answers its size.
  int32_t ReadNumberBytes(unsigned char* bytes);
  // Fails unless count bytes are left in the stream.
  void CheckBytesLeft(int64_t count);
  // The marked text of an expression record, and the numbers that follow it.
  void ReadExpressionNumbers(TExpressionRecord& expression);
  void AddNewObject(TLink* object);
  // After a record: where records carry lengths the reader goes on at the
  // record's end; otherwise an unhandled record is skipped.
  virtual void EndRecord(bool handled, int32_t length);
  // Consumes an unhandled record as a generic one or skips it (a delete mark
  // is neither consumed nor skipped).
  void SkipUnhandledRecord(bool handled, int32_t length);
  bool HandleGenericTag(int16_t tag);
  // The expression read for a formula field goes to the field.
  static void InstallFormula(TFormulaValue* field, const TExpressionRecord& record);
  int32_t TagFieldSize() const { return fFullMode ? 4 : 2; }
  int32_t StreamPosition() const;

  TStream* fStream = nullptr;
  TLink* fTarget = nullptr;
  int16_t fCurrentTag = -1;
  int32_t fCurrentObjectNumber = -1;  // read at the head of the current object
  int32_t fRecordStart = 0;
  int32_t fRecordEnd = 0;  // where the current record's data ends (streams with lengths)
  int32_t fStreamLength = 0;
  int16_t fNumberFormat = 80;
  bool fLengths = false;
  bool fFullMode = false;
  bool fOwnsStream = true;
  Handle fKeptRecords = nullptr;

private:
  struct Reference {
    TLink* holder;
    int16_t tag;
    int32_t value;
    int32_t number;
  };
  struct PointerFixup {
    int32_t number;
    TLink** field;
  };
  struct FactoryEntry {
    int16_t tag;
    uint32_t code;
  };

  void Construct(TStream* stream, int16_t numberFormatCode, TLink* target, TObjectWriter* beforeWriter,
                 TObjectWriter* changeWriter);
  void ReadRecords(ReadProgressFunction progress);
  // Finds the record's owner and lets it read; answers whether one handled it.
  bool DispatchRecord();
  bool FindFactoryByTag();
  void LoadFactoryTable();
  // Moves to the end of a handled record; a record read past its end is a format error.
  void MoveToRecordEnd();
  void FlushKeptRecords();
  void ReportProgress(ReadProgressFunction progress);
  void ResolveObjectRefs();
  void ResolvePointerFixups();
  void Complete(ReadProgressFunction progress);
  // Hands the linked objects to the target, the post-read set and the
  // target's assembler.
  void EndCompletion();

  TObjectSet* fNewObjects = nullptr;
  std::unordered_map<int32_t, TLink*> fNewByNumber;
  std::vector<Reference> fReferences;
  std::vector<std::pair<int32_t, TLink*>> fRenumbered;
  std::vector<PointerFixup> fPointerFixups;
  std::vector<FactoryEntry> fFactories;
  bool fFactoriesLoaded = false;
  TObjectWriter* fBeforeWriter = nullptr;
  TObjectWriter* fChangeWriter = nullptr;
  TLink* fTargetLinks[2] = {nullptr, nullptr};
  TLink* fCurrentObject = nullptr;
  int16_t fVersion = 5;
  bool fPending = false;
  std::unique_ptr<TPostReadSet> fPostReadSet;
};
