/*
 * Implements the placed test object and its world. TPlacedObject writes and reads its value under
 * tag 100 and hands every other tag to TDrawLink. It owns the data handle it is configured with.
 * TPlacementWorld creates numbered objects and connects them to itself, then finds them again by
 * number or lists their numbers. TemplateData writes a list of fresh objects, numbered from 1, to
 * a handle and deletes the objects, so only the bytes survive.
 */
#include "PlacedObjects.h"

#include "ClassRegistry.h"
#include "ObjectSets.h"
#include "TObjectList.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

TPlacedObject::~TPlacedObject() { DisposeIfHandle(fData); }

// The placed tag is listed before the draw link's own tags, so it comes first in the written
// record.
void TPlacedObject::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagPlaced);
  TDrawLink::ListTags(writer);
}

void TPlacedObject::WriteTag(int16_t tag, TObjectWriter& writer) {
  // Any tag other than 100 belongs to the base class, which writes it.
  if (tag != tagPlaced) return TDrawLink::WriteTag(tag, writer);
  writer.WriteShort(fValue);
}

int32_t TPlacedObject::ReadTag(int16_t tag, TObjectReader& reader) {
  // Tags other than 100 are answered by the base class, so its result is returned unchanged.
  if (tag != tagPlaced) return TDrawLink::ReadTag(tag, reader);
  fValue = reader.ReadShort();
  return kHandled;
}

void TPlacedObject::ConfigureWithData(Handle data) {
  // A null handle, or one under four bytes, fails with -25002 before the old handle is touched, so
  // the object keeps its previous data.
  if (!data || GetHandleSize(data) < 4) Failure(-25002, 0);
  // The object owns its handle: the previous one is disposed before the new one is kept, and the
  // destructor disposes the last.
  DisposeIfHandle(fData);
  fData = data;
}

void RegisterPlacedObjects() {
  RegisterClass<TPlacedObject>("TPlacedObject", TPlacedObject::kCode);
  BuildClassTable();
}

TPlacementWorld::TPlacementWorld() {
  Initialize();
  SetNumber(-300);
}

TPlacementWorld::~TPlacementWorld() {
  while (GetSize() > 0) LinkAt(GetSize())->DisconnectAll();
}

// The object is connected to this world, so Numbers and Placed find it at once.
TPlacedObject* TPlacementWorld::Add(int16_t number, int32_t value) {
  auto* object = new TPlacedObject;
  object->Initialize();
  object->SetNumber(number);
  object->fValue = value;
  Connect(object);
  return object;
}

std::vector<int16_t> TPlacementWorld::Numbers() {
  std::vector<int16_t> numbers;
  EachLinkDo([&](TLink* o) {
    // Links that are not placed objects are skipped.
    if (dynamic_cast<TPlacedObject*>(o)) numbers.push_back(o->GetNumber());
  });
  return numbers;
}

TPlacedObject* TPlacementWorld::Placed(int16_t number) {
  return dynamic_cast<TPlacedObject*>(FindLinkedByNumber(number));
}

Handle TemplateData(const std::vector<int32_t>& values) {
  TObjectList list;
  list.IObjectList();
  // Numbering restarts at 1 for each template, whatever numbers the receiving world already uses.
  int16_t number = 1;
  for (int32_t value : values) {
    auto* object = new TPlacedObject;
    object->Initialize();
    object->SetNumber(number++);
    object->fValue = value;
    list.InsertLast(object);
  }
  // The writer holds the written bytes. Its handle is taken before the writer is freed, and the
  // caller owns the returned handle.
  TObjectWriter* writer = WriteObjectsWithList(&list, 1, nullptr, kBigEndianObjects, nullptr);
  Handle data = writer->TakeHandle();
  writer->Free();
  // The objects are deleted once written, so only the returned bytes stay behind.
  list.EachDo([](TObject* o) { delete o; });
  return data;
}
