/*
 * Creates the writer or reader that matches a set's kind and drives it through a whole set.
 * Writing sets interface tags, writes the header, the single object, then each list object, and
 * finishes. Reading reads everything and answers the reader for the caller to complete. When a
 * ZNException passes through, each driver frees its writer or reader and raises the exception
 * again, so a caller gets either a usable object or the exception. Template loading picks the
 * resource and keeps it locked, then unlocks and releases it after the read.
 */
#include "ObjectSets.h"

#include <new>

#include "GetResource.h"
#include "TBigEndianObjectReader.h"
#include "TBigEndianObjectWriter.h"
#include "TEngineDataWriter.h"
#include "TFourCC.h"
#include "THandleStream.h"
#include "TLink.h"
#include "TObjectWriter.h"
#include "TTextObjectReader.h"
#include "ZNException.h"

namespace {

constexpr int16_t kBinaryFormatError = -25002;
constexpr int16_t kTextSyntaxError = -25001;
constexpr int16_t kTemplateNumberFormat = 2;

// Interface tags of 0 choose the engine data writer whatever the kind; otherwise kind 2 gives
// big-endian, kind 1 native, and any other kind fails.
TObjectWriter* NewWriter(int16_t interfaceTags, int16_t kind, TStream* stream) {
  if (interfaceTags == 0) {
    auto* writer = new TEngineDataWriter;
    writer->IEngineDataWriter(stream);
    return writer;
  }
  TObjectWriter* writer = nullptr;
  if (kind == kBigEndianObjects)
    writer = new TBigEndianObjectWriter;
  else if (kind == kNativeObjects)
    writer = new TObjectWriter;
  else
    Failure(kBinaryFormatError, 0);
  writer->IObjectWriter(stream);
  return writer;
}

TObjectReader* NewReader(int16_t kind, Handle handle, int16_t numberFormatCode, TLink* target,
                         TObjectWriter* beforeWriter, TObjectWriter* changeWriter) {
  // Every kind other than the two binary ones, kTextObjects included, is read as text.
  if (kind != kBigEndianObjects && kind != kNativeObjects) {
    auto* reader = new (std::nothrow) TTextObjectReader;
    TStream* stream = NewHandleStream(0, handle);
    // The reader is allocated without throwing so that the stream already made can be deleted
    // before the memory failure is raised.
    if (!reader) {
      delete stream;
      Failure(kMemoryFull, 0);
    }
    reader->ITextObjectReader(stream, target, beforeWriter, changeWriter);
    return reader;
  }
  TObjectReader* reader = kind == kBigEndianObjects ? new TBigEndianObjectReader : new TObjectReader;
  reader->IObjectReader(NewHandleStream(1, handle), numberFormatCode, target, beforeWriter, changeWriter);
  return reader;
}

}  // namespace

TObjectWriter* WriteObjects(TObjectList* list, int16_t interfaceTags, TLink* single, int16_t kind,
                            WriteObjectFunction function, TStream* stream, void* data) {
  TObjectWriter* writer = NewWriter(interfaceTags, kind, stream);
  try {
    writer->SetInterfaceTags(interfaceTags);
    writer->WriteHeader();
    if (single) function(single, *writer, data);
    // List members are passed on as TLink, so the list must hold only links; the single object is
    // always written before them.
    if (list) list->EachDo([&](TObject* o) { function(static_cast<TLink*>(o), *writer, data); });
    writer->Finish();
  } catch (ZNException*) {
    writer->Free();
    throw;
  }
  return writer;
}

TObjectWriter* WriteObjectsWithList(TObjectList* list, int16_t interfaceTags, TLink* single, int16_t kind,
                                    TStream* stream) {
  return WriteObjects(
      list, interfaceTags, single, kind,
      [](TLink* object, TObjectWriter& writer, void*) { object->ListTagsFor(writer, false); }, stream, nullptr);
}

TObjectReader* ReadObjects(Handle handle, int16_t kind, int16_t numberFormatCode, TLink* target,
                           TObjectWriter* beforeWriter, TObjectWriter* changeWriter, ReadProgressFunction progress) {
  TObjectReader* reader = NewReader(kind, handle, numberFormatCode, target, beforeWriter, changeWriter);
  try {
    reader->ReadAll(progress);
  } catch (ZNException*) {
    // Objects read before the failure are given up before the reader itself is freed.
    reader->ReleasePending();
    reader->Free();
    throw;
  }
  return reader;
}

TObjectReader* LoadTemplateObjects(int16_t number, TLink* target, TObjectWriter* beforeWriter,
                                   TObjectWriter* changeWriter) {
  // The text resource is tried first; only when it is absent is the big-endian one used.
  int16_t kind = kTextObjects;
  Handle resource = GetResource(FourCC("KMOX"), number);
  if (!resource) {
    kind = kBigEndianObjects;
    resource = GetResource(FourCC("FzzX"), number);
  }
  FailNILResource(resource);
  // The handle stays locked while the reader's stream reads from it, and it is unlocked and
  // released on both the success and the failure path.
  HLock(resource);
  try {
    TObjectReader* reader =
        ReadObjects(resource, kind, kTemplateNumberFormat, target, beforeWriter, changeWriter, nullptr);
    HUnlock(resource);
    ReleaseResource(resource);
    return reader;
  } catch (ZNException* failure) {
    HUnlock(resource);
    ReleaseResource(resource);
    if (failure->fError == kBinaryFormatError || failure->fError == kTextSyntaxError) failure->fError = kTemplateError;
    throw;
  }
}

void LoadTemplate(int16_t number, TLink* target) {
  TObjectReader* reader = LoadTemplateObjects(number, target, nullptr, nullptr);
  // A null reader is raised as a memory failure; otherwise FinishAndFree completes the read.
  if (!reader) Failure(kMemoryFull, 0);
  reader->FinishAndFree(nullptr);
}
