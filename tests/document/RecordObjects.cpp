/*
 * Implements writing and reading for the test objects. A TRecordObject keeps (tag, items) pairs.
 * ListTags offers each tag, WriteTag writes each item by its kind, and ReadTag overwrites the
 * values in place by the same kinds. A reader therefore needs an object with the same kinds in the
 * same order. References are set afterwards through ResolveTagReference by item index. TNoteObject
 * does the same for its single record. The other helpers register classes for the reader, keep
 * formula text unparsed, and turn a writer's output into bytes.
 */
#include "RecordObjects.h"

#include "ClassRegistry.h"
#include "TaggedFormat.h"
#include "ZNException.h"

Item Short(int32_t v) { return Item{'S', v}; }
Item Long(int32_t v) { return Item{'L', v}; }
// Double and Constant both keep the value in number. Only the kind decides whether it is written
// as a double or as a formula constant.
Item Double(double v) { return Item{'D', 0, v}; }
Item String(const std::string& s) { return Item{'P', 0, 0, s}; }
Item Constant(double v) { return Item{'C', 0, v}; }
// The code's four characters are kept as the integer bits of integer.
Item UnitCode(const char* code) { return Item{'U', static_cast<int32_t>(StrToFourCC(code))}; }

TRecordObject::TRecordObject(int16_t number, std::vector<std::pair<int16_t, std::vector<Item>>> records)
    : fRecords(std::move(records)) {
  Initialize();
  SetNumber(number);
}

// A linear search that answers the first record with this tag, or null. Later records with the
// same tag are never found.
std::vector<Item>* TRecordObject::Find(int16_t tag) {
  for (auto& [t, items] : fRecords)
    if (t == tag) return &items;
  return nullptr;
}

// The const overload reuses the non-const search without changing anything.
const std::vector<Item>* TRecordObject::Find(int16_t tag) const { return const_cast<TRecordObject*>(this)->Find(tag); }

// This object's tags are listed before TLink's, in record order.
void TRecordObject::ListTags(TObjectWriter& writer) {
  for (const auto& [tag, items] : fRecords) writer.AddTag(this, tag);
  TLink::ListTags(writer);
}

void TRecordObject::WriteTag(int16_t tag, TObjectWriter& writer) {
  std::vector<Item>* items = Find(tag);
  // Tags this object has no record for go to TLink.
  if (items == nullptr) return TLink::WriteTag(tag, writer);
  for (Item& item : *items) {
    // An item whose kind matches no case writes nothing.
    switch (item.kind) {
      case 'S': writer.WriteShort(item.integer); break;
      case 'L': writer.WriteLong(item.integer); break;
      case 'D': writer.WriteDouble(item.number); break;
      case 'P': writer.WriteString(Str255::FromCString(item.text.c_str())); break;
      case 'U': writer.WriteUnitCode(static_cast<uint32_t>(item.integer)); break;
      case 'F': writer.WriteFrame(item.frame); break;
      case 'R': writer.WriteColor(item.colour); break;
      case 'V': writer.WriteFormulaValue(item.formula); break;
      case 'C': writer.WriteFormulaConstant(item.number); break;
      case 'O': writer.WriteObjectRef(item.object); break;
    }
  }
}

int32_t TRecordObject::ReadTag(int16_t tag, TObjectReader& reader) {
  std::vector<Item>* items = Find(tag);
  if (items == nullptr) return TLink::ReadTag(tag, reader);
  // fReads counts the records this object has read, one per tag.
  ++fReads;
  for (size_t i = 0; i < items->size(); ++i) {
    Item& item = (*items)[i];
    switch (item.kind) {
      case 'S': item.integer = reader.ReadShort(); break;
      case 'L': item.integer = reader.ReadLong(); break;
      case 'D': item.number = reader.ReadDouble(); break;
      case 'P': {
        Str255 text;
        reader.ReadPString(text);
        item.text.assign(text.Text(), static_cast<size_t>(text.Length()));
        break;
      }
      case 'U': item.integer = static_cast<int32_t>(reader.ReadUnitCode()); break;
      case 'F': reader.ReadFrame(item.frame); break;
      case 'R': reader.ReadColor(item.colour); break;
      case 'V': reader.ReadFormulaValue(item.formula); break;
      // A formula constant is read as a full formula value, and only its number is kept.
      case 'C': {
        TFormulaValue value;
        reader.ReadFormulaValue(&value);
        item.number = value.GetValue();
        break;
      }
      // The item's index goes with the reference, so resolving it later lands on this same item.
      case 'O': reader.ReadObjectRef(this, static_cast<int32_t>(i)); break;
    }
  }
  return kHandled;
}

// index is the item position that ReadTag passed, so it names the reference item of that record.
void TRecordObject::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  std::vector<Item>* items = Find(tag);
  if (items == nullptr) return TLink::ResolveTagReference(reader, tag, index, object);
  (*items)[static_cast<size_t>(index)].object = object;
}

void TNoteObject::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagNote);
  TLink::ListTags(writer);
}

void TNoteObject::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagNote) return TLink::WriteTag(tag, writer);
  // Written as a short and then the reference, the order in which ReadTag reads them.
  writer.WriteShort(fValue);
  writer.WriteObjectRef(fOther);
}

int32_t TNoteObject::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagNote) return TLink::ReadTag(tag, reader);
  fValue = reader.ReadShort();
  // Index 0 stands for the note's only reference, which resolves into fOther.
  reader.ReadObjectRef(this, 0);
  return kHandled;
}

void TNoteObject::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag == tagNote) fOther = object;
  else TLink::ResolveTagReference(reader, tag, index, object);
}

// The class table is built after both registrations, so it includes both classes.
void RegisterTestClasses() {
  RegisterClass<TNoteObject>("TNoteObject", TNoteObject::kCode);
  RegisterClass<TNewKind>("TNewKind", FourCC("tNew"));
  BuildClassTable();
}

// Keeps the text, with a leading backtick, and the dimension, without compiling it.
// TRecordExpression hands back exactly this record.
void TRecordEvaluator::Parse(TFormulaExpression& expression, const Str255& text, TFormulaContext*,
                             FormulaDimension dimension) {
  TExpressionRecord record;
  record.text = std::string("`") + text.Text();
  record.dimension = dimension;
  expression.SetRecord(record);
}

// Copies GetHandleSize bytes, so zero bytes inside the data are kept.
std::string Bytes(Handle handle) { return std::string(*handle, static_cast<size_t>(GetHandleSize(handle))); }

std::string WriteWith(TObjectWriter* writer, const std::vector<TLink*>& objects) {
  // On a ZNException the writer is freed before rethrowing. On success the handle is taken out
  // before the writer is freed, and disposed of once it has been copied.
  try {
    writer->WriteHeader();
    for (TLink* object : objects) object->ListTagsFor(*writer, false);
    writer->Finish();
  } catch (ZNException*) {
    writer->Free();
    throw;
  }
  Handle handle = writer->TakeHandle();
  writer->Free();
  std::string bytes = Bytes(handle);
  DisposeHandle(handle);
  return bytes;
}
