/*
 * Reads a tagged object stream into new links and hands them to a target. ReadAll checks the
 * header and walks the records: each object number opens a run of tag records, and each tag goes
 * to the object already reading, to a new object of that number, to the target or its linked
 * objects, or to a factory that makes a link from the tag. References to other objects are queued
 * by number and resolved in FinishAndFree, after which numbers are made unique and the new objects
 * are connected to the target. Until then the new objects are pending, and ReleasePending or the
 * destructor disconnects them. Progress reports are throttled through one process-wide state.
 */
#include "TObjectReader.h"

#include <cstring>
#include <string>

#include "ClassRegistry.h"
#include "Fonts.h"
#include "GetFileTypeOf.h"
#include "GetResource.h"
#include "OldFormat25.h"
#include "TFormulaValue.h"
#include "TLink.h"
#include "TObjectSet.h"
#include "TModelRoot.h"
#include "TObjectWriter.h"
#include "TReadObjectsAssembler.h"
#include "TStream.h"
#include "TaggedFormat.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

// The factory table resource is a 16-bit count followed by 6-byte entries, each a tag and a
// four-character class code.
constexpr uint32_t kFactoryType = FourCC("FACT");
constexpr int16_t kFactoryId = 10;
// A tag reader raising -1 drops only its record and the read goes on; -25007 with message 0
// becomes a binary format failure; every other failure propagates.
constexpr int16_t kAbandonRecord = -1;
constexpr int16_t kUninterpretable = -25007;
// Raised when the progress callback asks to cancel.
constexpr int16_t kCancelled = -25008;
constexpr int32_t kProgressInterval = 10;  // ticks
constexpr int16_t tagTableSuite = 5301, tagExternalDoc = 5303, tagExternalTableDoc = 5304, tagExternalLink = 5305,
                  tagTableWorld = 5306;
constexpr int16_t kStringLength = 255;
// Bounds the codes read before the blank code of a full-mode object head, so a head without a
// blank fails instead of running on.
constexpr int16_t kMaxTypeCodes = 64;  // type codes of one object head

// Progress throttling is process-wide: one read at a time.
struct ProgressState {
  // Tick before which an unchanged object count is not reported again.
  int32_t nextTime = 0;
  // Starts at -1, which no object count equals, so the first report always goes out.
  int32_t lastCount = -1;
  // Forces the final report of a read through the throttle.
  bool finished = false;
} gProgress;

// Drops the markers {, #, } and ` from formula text; "a{b}#" becomes "ab".
std::string StripMarkup(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '{' && c != '#' && c != '}' && c != '`') plain += c;
  return plain;
}

void ResetProgress() { gProgress = ProgressState{}; }

}  // namespace

TObjectReader::~TObjectReader() {
  // Pending objects are released first, so they are forgotten and disconnected before the set is
  // emptied and deleted.
  if (fPending) ReleasePending();
  if (fNewObjects != nullptr) {
    fNewObjects->DisconnectAll();
    delete fNewObjects;
  }
  DisposeHandle(fKeptRecords);
  if (fOwnsStream) delete fStream;
}

void TObjectReader::IObjectReader(TStream* stream, int16_t numberFormatCode, TLink* target, TObjectWriter* beforeWriter,
                                  TObjectWriter* changeWriter) {
  // If Construct fails, the reader frees itself with Free and rethrows the failure.
  try {
    Construct(stream, numberFormatCode, target, beforeWriter, changeWriter);
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TObjectReader::Construct(TStream* stream, int16_t numberFormatCode, TLink* target, TObjectWriter* beforeWriter,
                              TObjectWriter* changeWriter) {
  // Default version, kept unless the file type lookup supplies one.
  fVersion = 5;
  SetNumberFormat(numberFormatCode);
  fTargetLinks[0] = fTargetLinks[1] = nullptr;
  // -1 means that no object number has been read yet.
  fCurrentObjectNumber = -1;
  fCurrentTag = kEndTag;
  ResetProgress();
  fStream = stream;
  fTarget = target;
  fBeforeWriter = beforeWriter;
  fChangeWriter = changeWriter;
  fNewObjects = new TObjectSet;
  fNewObjects->Initialize();
  fKeptRecords = NewHandle(0);
  FailNIL(fKeptRecords);
}

void TObjectReader::SetNumberFormat(int16_t code) {
  // Maps code 0 to the 32-bit format, 2 to the 80-bit and 3 to the 96-bit format; 1 and every
  // other code pick the 64-bit format.
  fNumberFormat = code == 0 ? kFormat32 : code == 2 ? kFormat80 : code == 3 ? kFormat96 : kFormat64;
}

// Clears all per-read state so that ReadAll can run again on the same reader.
void TObjectReader::Reset() {
  fTargetLinks[0] = fTargetLinks[1] = nullptr;
  fReferences.clear();
  fRenumbered.clear();
  fNewByNumber.clear();
  fNewObjects->DisconnectAll();
  SetHandleSize(fKeptRecords, 0);
  fCurrentObjectNumber = -1;
  fCurrentObject = nullptr;
  ResetProgress();
}

void TObjectReader::ReadAll(ReadProgressFunction progress) {
  // Objects left pending by an earlier read are released before Reset, so that they are forgotten
  // as well as disconnected.
  if (fPending) ReleasePending();
  Reset();
  fStream->SetPosition(0);
  fStreamLength = fStream->GetLength();
  ReadHeader();
  fCurrentObject = nullptr;
  fCurrentTag = kEndTag;
  // Set before the records are read, so objects made by a read that fails stay releasable.
  fPending = true;
  ReadRecords(progress);
}

// The header holds a magic number and a type name; full mode adds two strings, the second naming
// the number format, and then kIgnoredHeaderStrings more.
void TObjectReader::ReadHeader() {
  uint32_t magic = 0;
  CheckBytesLeft(4);
  ReadBytes(4, &magic);
  FailIf(magic != kStreamMagic);
  Str255 type;
  ReadPString(type);
  CheckFileType(type);
  if (!fFullMode) return;
  Str255 ignored, format;
  ReadPString(ignored);
  ReadPString(format);
  const int16_t bits = NumberFormatOfName(format);
  // A format name that maps to 0 bits fails the read.
  FailIf(bits == 0);
  fNumberFormat = bits;
  for (int i = 0; i < kIgnoredHeaderStrings; ++i) ReadPString(ignored);
}

void TObjectReader::CheckFileType(const Str255& type) {
  // Both flags are cleared first, so an unknown type reads as a stream with short tags and no
  // record lengths.
  fLengths = fFullMode = false;
  FileTypeInfo info;
  if (LookupFileType(type, info)) {
    fVersion = info.version;
    fLengths = info.lengths;
    fFullMode = info.fullMode;
    // The type's number format replaces the current one only when it is non-zero.
    if (info.numberFormat != 0) fNumberFormat = info.numberFormat;
  }
  gUntypedStreamFlag = type.IsEmpty() ? 1 : 0;
}

// When the previous object has ended, the loop reads an object number (and in full mode its type
// codes) and then a tag; each record is then dispatched, positioned past by EndRecord, and
// followed by the next tag head.
void TObjectReader::ReadRecords(ReadProgressFunction progress) {
  gProgress.finished = false;
  while (!AtEnd()) {
    if (fCurrentTag == kEndTag) {
      // Kept records belong to the object just finished, so they are flushed before the next
      // number is read.
      FlushKeptRecords();
      fCurrentObjectNumber = ReadShort();
      // In full mode an end tag in place of an object number ends the stream.
      if (fFullMode && fCurrentObjectNumber == kEndTag) break;
      if (fFullMode) {
        int16_t codes = 0;
        while (ReadFourCharCode() != kBlankCode) FailIf(++codes > kMaxTypeCodes);
      }
      ReadTagHead();
      if (fCurrentTag == kEndTag) continue;  // an object without records
    }
    // The length is -1 when the stream has no record lengths.
    const int32_t length = ReadRecordLength();
    if (progress != nullptr) ReportProgress(progress);
    bool handled = false;
    try {
      handled = DispatchRecord();
    } catch (ZNException* failure) {
      const int16_t error = failure->fError;
      const int32_t message = failure->fMessage;
      if (error == kAbandonRecord) {
        delete failure;
      } else if (error == kUninterpretable && message == 0) {
        delete failure;
        FailIf(true);
      } else {
        throw;
      }
    }
    // Runs for abandoned records too, so that the stream is positioned at the next tag.
    EndRecord(handled, length);
    ReadTagHead();
  }
  FlushKeptRecords();
  gProgress.finished = true;
  // The finished flag makes this last report pass the throttle.
  if (progress != nullptr) ReportProgress(progress);
}

void TObjectReader::EndRecord(bool handled, int32_t length) {
  // With record lengths the stream always jumps to the recorded end; without them, a record that
  // is unhandled, not generic and not a delete mark fails the read, because SkipRecord needs
  // lengths.
  if (fLengths)
    MoveToRecordEnd();
  else
    SkipUnhandledRecord(handled, length);
}

void TObjectReader::SkipUnhandledRecord(bool handled, int32_t length) {
  if (!handled && !HandleGenericTag(fCurrentTag) && fCurrentTag != tagDeleteMark) SkipRecord(length);
}

// Once an object has taken a tag it gets every later tag of the same object, even those it
// declines; only otherwise are the new object of that number, the target, the target's linked
// objects (from index 1) and the factories tried, in that order.
bool TObjectReader::DispatchRecord() {
  if (fCurrentObject != nullptr) return HandTagTo(fCurrentObject);
  const auto found = fNewByNumber.find(fCurrentObjectNumber);
  if (found != fNewByNumber.end() && OfferTagTo(found->second)) return true;
  if (fTarget != nullptr) {
    if (OfferTagTo(fTarget)) return true;
    for (int32_t i = 1; i <= fTarget->GetSize(); ++i)
      if (OfferTagTo(fTarget->LinkAt(i))) return true;
  }
  return FindFactoryByTag();
}

void TObjectReader::ReadTagHead() {
  fRecordStart = StreamPosition();
  const int32_t tag = fFullMode ? ReadLong() : ReadRawShort();
  // 32-bit values outside -32766..32767 become kUnknownTag instead of wrapping into a real tag;
  // 70000 reads as unknown.
  fCurrentTag = tag > 32767 || tag < -32766 ? kUnknownTag : static_cast<int16_t>(tag);
}

int32_t TObjectReader::ReadRecordLength() {
  if (!fLengths || fCurrentTag == kEndTag) return -1;
  const int32_t length = ReadLong();
  // The sum is taken in 64 bits so a huge length cannot wrap past the check against the stream
  // length.
  const int64_t end = static_cast<int64_t>(StreamPosition()) + length;
  FailIf(length < 0 || end > fStreamLength);
  fRecordEnd = static_cast<int32_t>(end);
  return length;
}

bool TObjectReader::HandTagTo(TLink* object) {
  const bool handled = object->ReadTag(fCurrentTag, *this) != 0;
  // The object that takes a tag becomes current, so later tags of the same object go straight to
  // it.
  if (handled) fCurrentObject = object;
  return handled;
}

bool TObjectReader::OfferTagTo(TLink* object) {
  if (!object->HasReadableTag(fCurrentTag)) return false;
  bool accepted;
  // With writers present, the object's state is recorded before the read and the change is noted
  // after it, and the tag counts as accepted even if ReadTag declines it.
  if (fBeforeWriter == nullptr && fChangeWriter == nullptr) {
    accepted = HandTagTo(object);
  } else {
    if (fBeforeWriter != nullptr) fBeforeWriter->AddTag(object, fCurrentTag);
    HandTagTo(object);
    if (fChangeWriter != nullptr) fChangeWriter->NoteTag(object, fCurrentTag);
    accepted = true;
  }
  // An object read under another number than the stream's is remembered, so later references to
  // stream number 7 still find it, even if that object is now number 3.
  if (accepted && object->GetNumber() != fCurrentObjectNumber) fRenumbered.emplace_back(fCurrentObjectNumber, object);
  return accepted;
}

void TObjectReader::LoadFactoryTable() {
  // Set before loading, so a table that fails to load is not tried again for later records.
  fFactoriesLoaded = true;
  Handle table = GetResource(kFactoryType, kFactoryId);
  FailNILResource(table);
  const int32_t size = GetHandleSize(table);
  int16_t count = 0;
  if (size >= 2) std::memcpy(&count, *table, 2);
  // Only entries that lie wholly inside the handle are read; a 14-byte table yields at most two
  // entries even if its count says 5.
  for (int32_t i = 0; i < count && 2 + (i + 1) * 6 <= size; ++i) {
    FactoryEntry entry;
    std::memcpy(&entry.tag, *table + 2 + i * 6, 2);
    std::memcpy(&entry.code, *table + 4 + i * 6, 4);
    fFactories.push_back(entry);
  }
  ReleaseResource(table);
}

bool TObjectReader::FindFactoryByTag() {
  if (!fFactoriesLoaded) LoadFactoryTable();
  for (const FactoryEntry& entry : fFactories) {
    if (entry.tag != fCurrentTag) continue;
    TObject* made = NewObjectByFourCC(entry.code);
    FailNIL(made);
    // A class code that makes no link frees the object and fails the read.
    if (!IsMemberOfClass(made, TLink::kClassId)) {
      made->Free();
      FailIf(true);
    }
    TLink* object = static_cast<TLink*>(made);
    object->Initialize();
    // The object takes the stream's number; it is made unique only in Complete.
    object->SetNumber(static_cast<int16_t>(fCurrentObjectNumber));
    try {
      AddNewObject(object);
    } catch (ZNException*) {
      // Nothing holds the object yet, so it is freed before the failure goes on.
      object->Free();
      throw;
    }
    fCurrentObject = object;
    // The record counts as handled even if the new object's ReadTag declines the tag.
    HandTagTo(object);
    return true;
  }
  return false;
}

void TObjectReader::AddNewObject(TLink* object) {
  fNewObjects->Connect(object);
  fNewByNumber.emplace(object->GetNumber(), object);
}

// Consumes the payload of table and external-document records that no object took, so that reading
// continues at the next tag.
bool TObjectReader::HandleGenericTag(int16_t tag) {
  StringRecord record;
  switch (tag) {
    case tagTableSuite:
      ReadShort();
      break;
    case tagExternalDoc:
      ReadStringRecord(record);
      break;
    case tagExternalTableDoc:
      ReadBoolean();
      break;
    case tagExternalLink:
    case tagTableWorld:
      ReadStringRecord(record);
      ReadBoolean();
      break;
    default:
      return false;
  }
  NoteGenericValue(2);
  return true;
}

void TObjectReader::SkipRecord(int32_t length) {
  FailIf(!fLengths);
  // The next record starts after the tag field, the 4-byte length and the payload; with a 2-byte
  // tag field, start 100 and length 20 give 126.
  const int64_t target = static_cast<int64_t>(fRecordStart) + TagFieldSize() + 4 + length;
  FailIf(length < 0 || target < 0 || target > fStreamLength);
  fStream->SetPosition(static_cast<int32_t>(target));
}

void TObjectReader::MoveToRecordEnd() {
  // A handler that read past the recorded end fails the read; any part of the record left unread
  // is skipped.
  FailIf(StreamPosition() > fRecordEnd);
  fStream->SetPosition(fRecordEnd);
}

// The stream ends when not even one tag or number item fits; between objects it also ends at an
// end tag, which is peeked at without moving the stream.
bool TObjectReader::AtEnd() {
  const int32_t position = StreamPosition();
  const int32_t itemSize = fFullMode ? 4 : 2;
  // With a stream length of 10, position 9 in short mode gives 9 + 2 > 10, which counts as the
  // end.
  if (position + itemSize > fStreamLength) return true;
  if (fCurrentTag != kEndTag) return false;
  int32_t next = 0;
  if (fFullMode) {
    ReadAt(position, 4, &next);
  } else {
    int16_t shortValue = 0;
    ReadAt(position, 2, &shortValue);
    next = shortValue;
  }
  return next == kEndTag;
}

int32_t TObjectReader::ReadNumberBytes(unsigned char* bytes) {
  const int32_t size = NumberFormatBytes(fNumberFormat);
  ReadBytes(size, bytes);
  return size;
}

double TObjectReader::ReadDouble() {
  // Twelve bytes hold the widest, 96-bit, number format.
  unsigned char bytes[12];
  ReadNumberBytes(bytes);
  return NumberFromBytes(bytes, fNumberFormat);
}

// In full mode a "short" is stored as 32 bits.
int32_t TObjectReader::ReadShort() { return fFullMode ? ReadLong() : ReadRawShort(); }

int32_t TObjectReader::ReadLong() {
  int32_t value = 0;
  ReadBytes(4, &value);
  return value;
}

int16_t TObjectReader::ReadRawShort() {
  int16_t value = 0;
  ReadBytes(2, &value);
  return value;
}

void TObjectReader::ReadPString(Str255& text) {
  // The length is 16 bits; a zero or negative length gives an empty string, and a longer text is
  // read in full but only its first 255 characters are kept.
  const int16_t length = ReadRawShort();
  text = Str255();
  if (length <= 0) return;
  CheckBytesLeft(length);
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  ReadBytes(length, bytes.data());
  const int16_t kept = length < kStringLength ? length : kStringLength;
  SwapMacCharacters(bytes.data(), kept);
  pstr::SetText(text.AsStringPtr(), kStringLength, reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(kept));
}

void TObjectReader::ReadExpression(TExpressionRecord& expression) {
  Str255 text;
  ReadPString(text);
  expression = TExpressionRecord();
  expression.text.assign(text.Text(), static_cast<size_t>(text.Length()));
  ReadExpressionNumbers(expression);
}

void TObjectReader::ReadExpressionNumbers(TExpressionRecord& expression) {
  std::string& text = expression.text;
  // The first marker decides which numbers follow the text; it is then rewritten as ` in the text.
  const size_t markerAt = text.find_first_of("`@#");
  if (markerAt == std::string::npos) return;
  char marker = text[markerAt];
  text[markerAt] = '`';
  int32_t terms = CountTermMarkers(text);
  // For `, a kind value chooses the layout: 1 means #, 2 means @, 3 keeps `, and any other value
  // means that no numbers follow.
  if (marker == '`') {
    const int32_t kind = ReadShort();
    if (kind == 1) marker = '#';
    else if (kind == 2) marker = '@';
    else if (kind != 3) return;
  }
  // ` carries two factors, @ one factor and a skipped double, # one factor; each then has a
  // dimension, and # reads one term fewer than counted, so three term markers give two terms.
  expression.factor = ReadDouble();
  if (marker == '`') expression.secondFactor = ReadDouble();
  if (marker == '@') ReadDouble();
  expression.dimension = static_cast<FormulaDimension>(ReadLong());
  if (marker == '#') terms = terms > 0 ? terms - 1 : 0;
  for (int32_t i = 0; i < terms; ++i) {
    TExpressionRecordTerm term;
    term.factor = ReadDouble();
    term.dimension = static_cast<FormulaDimension>(ReadLong());
    expression.terms.push_back(term);
  }
}

// Four raw bytes, with no byte-order conversion.
void TObjectReader::ReadPoint(ZN_CPoint& point) { ReadBytes(4, &point); }

void TObjectReader::ReadFrame(Transform2D& frame) {
  frame.a = ReadDouble();
  frame.b = ReadDouble();
  frame.tx = ReadDouble();
  frame.ty = ReadDouble();
  frame.angle = ReadDouble();
  frame.scale = ReadDouble();
  frame.hasScale = ReadBoolean() ? 1 : 0;
}

void TObjectReader::ReadColor(RGBColor& colour) {
  uint16_t fields[3];
  ReadBytes(6, fields);
  colour.red = fields[0];
  colour.green = fields[1];
  colour.blue = fields[2];
}

void TObjectReader::ReadTextStyle(TextStyle& style) {
  // The face is the high byte of the stored short; 512 gives face 2.
  style.tsFace = static_cast<uint8_t>(ReadShort() / 256);
  style.tsSize = static_cast<int16_t>(ReadShort());
  ReadColor(style.tsColor);
  Str255 name;
  ReadPString(name);
  // An empty font name with size 0 takes the default style's size; if that is 0 too, the default
  // font size is used.
  if (name.IsEmpty() && style.tsSize == 0) style.tsSize = gDefaultTextStyle.tsSize;
  std::string font(name.Text(), static_cast<size_t>(name.Length()));
  MapImportFontName(font);
  style.tsFont = GetFontNumber(font.c_str());
  if (style.tsSize == 0) style.tsSize = GetDefaultFontSize();
}

void TObjectReader::ReadFormulaValue(TFormulaValue* field) {
  // A true flag means a constant follows, otherwise an expression; with a null field the bytes are
  // still consumed, so the stream stays aligned.
  if (ReadBoolean()) {
    const double value = ReadDouble();
    if (field != nullptr) field->SetConstant(value);
    return;
  }
  TExpressionRecord record;
  ReadExpression(record);
  InstallFormula(field, record);
}

void TObjectReader::InstallFormula(TFormulaValue* field, const TExpressionRecord& record) {
  if (field == nullptr) return;
  // Only text with a marker gets an evaluator expression; other text installs a null expression,
  // and the text is always stored without markup.
  const bool marked = record.text.find_first_of("`@#") != std::string::npos;
  TFormulaEvaluator* evaluator = GetFormulaEvaluator();
  TFormulaExpression* expression = marked && evaluator != nullptr ? evaluator->NewExpression() : nullptr;
  if (expression != nullptr) expression->SetRecord(record);
  field->InstallExpression(expression);
  field->SetFormulaText(Str255::FromCString(StripMarkup(record.text).c_str()));
}

void TObjectReader::ReadHandle(Handle handle) {
  const int32_t length = ReadLong();
  FailIf(length < 0);
  CheckBytesLeft(length);
  if (handle == nullptr) return;
  try {
    // If the resize fails, the payload is skipped so the stream sits past it before the failure
    // goes on.
    SetHandleSizeOrFail(handle, length);
  } catch (ZNException*) {
    fStream->SetPosition(StreamPosition() + length);
    throw;
  }
  // The handle stays locked while bytes are read into its block.
  HLock(handle);
  try {
    ReadBytes(length, *handle);
  } catch (ZNException*) {
    HUnlock(handle);
    throw;
  }
  HUnlock(handle);
}

void TObjectReader::FailIf(bool condition) {
  if (condition) Failure(kBinaryFormatError, 0);
}

// Codes keep their character order in every byte order.
uint32_t TObjectReader::ReadUnitCode() {
  uint32_t code = 0;
  ReadBytes(4, &code);
  // Old unit codes are mapped to the current ones.
  return OldUnitCodeToNew(code);
}

void TObjectReader::AddPendingReference(TLink* holder, int32_t index, int32_t number) {
  // The reference is resolved by number after the read, together with the tag that was current
  // when it was added.
  fReferences.push_back(Reference{holder, fCurrentTag, index, number});
}

void TObjectReader::AddTargetLink(TLink* object) {
  // Only the first two target links are kept; later ones are ignored.
  if (fTargetLinks[0] == nullptr)
    fTargetLinks[0] = object;
  else if (fTargetLinks[1] == nullptr)
    fTargetLinks[1] = object;
}

bool TObjectReader::CanHoldItems(int32_t count) const {
  // Space is bounded by the record end when there are lengths, else by the stream end, counting
  // each item at the tag field size; 10 bytes left with a 2-byte field hold 5 items but not 6.
  const int32_t end = fLengths ? fRecordEnd : fStreamLength;
  const int64_t left = static_cast<int64_t>(end) - StreamPosition();
  return count >= 0 && static_cast<int64_t>(count) * TagFieldSize() <= left;
}

void TObjectReader::ReadBytes(int32_t count, void* buffer) {
  // Yields to the system on every read, so long reads keep it responsive.
  SystemTask();
  fStream->Read(count, buffer);
}

void TObjectReader::ReadAt(int32_t position, int32_t count, void* buffer) { fStream->ReadAt(position, count, buffer); }

void TObjectReader::ReadStringRecord(StringRecord& record) {
  record.kind = static_cast<int16_t>(ReadShort());
  record.value = ReadLong();
  ReadString(record.text);
}

Vector2D TObjectReader::ReadPointPair() {
  Vector2D v;
  v.x = ReadDouble();
  v.y = ReadDouble();
  return v;
}

Pose2D TObjectReader::ReadPointTriple() {
  Pose2D p;
  p.x = ReadDouble();
  p.y = ReadDouble();
  p.angle = ReadDouble();
  return p;
}

int32_t TObjectReader::ReadCount() {
  const int32_t count = ReadShort();
  // Negative counts and counts that the remaining bytes cannot hold fail the read before the
  // caller uses them.
  FailIf(count < 0 || !CanHoldItems(count));
  return count;
}

// Removes every trace of the object, including references it holds and references to its number,
// so that resolution never reaches it.
void TObjectReader::ForgetObject(TLink* object) {
  for (TLink*& link : fTargetLinks)
    if (link == object) link = nullptr;
  std::erase_if(fReferences, [&](const Reference& r) { return r.holder == object || r.number == object->GetNumber(); });
  std::erase_if(fRenumbered, [&](const auto& pair) { return pair.second == object; });
  std::erase_if(fNewByNumber, [&](const auto& pair) { return pair.second == object; });
  if (fCurrentObject == object) fCurrentObject = nullptr;
}

void TObjectReader::AddPointerFixup(int32_t number, TLink** field) { fPointerFixups.push_back(PointerFixup{number, field}); }

int32_t TObjectReader::GetObjectCount() const { return fNewObjects->GetSize(); }

void TObjectReader::CheckBytesLeft(int64_t count) {
  if (count < 0 || StreamPosition() + count > fStream->GetLength()) Failure(-39, 0);
}

int32_t TObjectReader::StreamPosition() const { return fStream->GetPosition(); }

// Kept bytes that no object took are given to a plain link made under the stream's number; the
// current object is always cleared afterwards.
void TObjectReader::FlushKeptRecords() {
  if (GetHandleSize(fKeptRecords) > 0) {
    if (fCurrentObject == nullptr) {
      TLink* holder = new TLink;
      holder->Initialize();
      holder->SetNumber(static_cast<int16_t>(fCurrentObjectNumber));
      try {
        AddNewObject(holder);
      } catch (ZNException*) {
        holder->Free();
        throw;
      }
      fCurrentObject = holder;
    }
    fCurrentObject->SetDataHandle(fKeptRecords);
    SetHandleSize(fKeptRecords, 0);
  }
  fCurrentObject = nullptr;
}

void TObjectReader::ReportProgress(ReadProgressFunction progress) {
  const int32_t count = GetObjectCount();
  const int32_t now = TickCount();
  // A report is skipped only within the interval, with an unchanged count and while not finished,
  // so a new object count is reported at once.
  if (now < gProgress.nextTime && count == gProgress.lastCount && !gProgress.finished) return;
  gProgress.nextTime = now + kProgressInterval;
  gProgress.lastCount = count;
  bool cancel = false;
  // The fraction is position over length; an empty stream reports 1.0.
  progress(cancel, count, fStreamLength > 0 ? static_cast<double>(StreamPosition()) / fStreamLength : 1.0);
  if (cancel) Failure(kCancelled, 0);
}

// Looks in the new objects by number first, then in the renumbered ones, then among the target's
// linked objects, and last at the target itself.
TLink* TObjectReader::FindObjectByNumber(int32_t number) {
  const auto found = fNewByNumber.find(number);
  if (found != fNewByNumber.end()) return found->second;
  for (const auto& [streamNumber, object] : fRenumbered)
    if (streamNumber == number) return object;
  if (fTarget == nullptr) return nullptr;
  // The root bears a number too (1 unless set): an object of the world with
  // the same number is the one a record refers to, as after an undo the body
  // of a point made again is.
  if (TLink* linked = fTarget->FindLinkedByNumber(number)) return linked;
  return fTarget->GetNumber() == number ? fTarget : nullptr;
}

void TObjectReader::MakeNumbersUnique() {
  for (int32_t i = 1; i <= fNewObjects->GetSize(); ++i) fNewObjects->LinkAt(i)->MakeNumberUnique(fTarget, fNewObjects);
}

void TObjectReader::ResolveObjectRefs() {
  std::vector<Reference> references;
  // Swapping first means that references added during resolution stay in fReferences and are not
  // walked here.
  references.swap(fReferences);
  for (const Reference& r : references)
    r.holder->ResolveTagReference(*this, r.tag, r.value, FindObjectByNumber(r.number));
}

void TObjectReader::ResolvePointerFixups() {
  for (PointerFixup& fixup : fPointerFixups) {
    *fixup.field = FindObjectByNumber(fixup.number);
    // An unresolved fixup leaves its field null and its number set to 0.
    if (*fixup.field == nullptr) fixup.number = 0;
  }
  fPointerFixups.clear();
}

void TObjectReader::ResolveReferences(ReadProgressFunction progress) {
  ResolveObjectRefs();
  ResolvePointerFixups();
  for (int32_t i = 1; i <= fNewObjects->GetSize(); ++i) fNewObjects->LinkAt(i)->NoOpHook(*this);
  Complete(progress);
}

void TObjectReader::Complete(ReadProgressFunction /*progress*/) {
  // Numbers are made unique only now: the references above were resolved by
  // the numbers the stream gave.
  MakeNumbersUnique();
  if (fTarget != nullptr) {
    // The post-read set may be null, in which case its begin and end steps are skipped.
    fPostReadSet.reset(NewPostReadSet(fTarget));
    if (fPostReadSet) fPostReadSet->BeginRead();
    try {
      for (int32_t i = 1; i <= fNewObjects->GetSize(); ++i) fTarget->Connect(fNewObjects->LinkAt(i));
    } catch (ZNException*) {
      // If connecting fails, the new objects are released before the failure goes on.
      ReleasePending();
      throw;
    }
  }
  // Without a target the objects stay pending for the caller; once connected to a target they are
  // no longer pending.
  fPending = fTarget == nullptr;
  if (fTarget != nullptr) EndCompletion();
}

void TObjectReader::EndCompletion() {
  // The root is told first, then the post-read set ends, then only the first assembler among the
  // target's links gets the new objects.
  if (auto* root = dynamic_cast<TModelRoot*>(fTarget)) root->ObjectsRead(*fNewObjects);
  if (fPostReadSet) {
    fPostReadSet->EndRead(*fNewObjects, fVersion);
    fPostReadSet.reset();
  }
  for (int32_t i = 1; i <= fTarget->GetSize(); ++i) {
    if (auto* assembler = dynamic_cast<TReadObjectsAssembler*>(fTarget->LinkAt(i))) {
      assembler->AssembleReadObjects(*fNewObjects);
      break;
    }
  }
}

// The reader is freed on both paths; on failure the pending objects are released first.
void TObjectReader::FinishAndFree(ReadProgressFunction progress) {
  try {
    ResolveReferences(progress);
  } catch (ZNException*) {
    ReleasePending();
    Free();
    throw;
  }
  Free();
}

void TObjectReader::ReleasePending() {
  fPending = false;
  // Objects are taken from the last to the first, and each is forgotten before its own links are
  // cut, so no table keeps pointing at it.
  while (fNewObjects->GetSize() > 0) {
    TLink* object = fNewObjects->LinkAt(fNewObjects->GetSize());
    fNewObjects->Disconnect(object);
    ForgetObject(object);
    object->DisconnectAll();
  }
  fNewByNumber.clear();
}
