/*
 * Holds the program's private clipboard data in a handle. The subclass adds two format slots and a
 * picture record that the view owns. IScrapView either adopts the given handle or reads the
 * private format from the clipboard. IMultiScrapView allocates the picture record before calling
 * it. AddFormat fills the slot of the same type, else the first free one. PutAll clears the
 * clipboard, then puts the private data and each filled slot. A picture slot points at fPicture
 * itself, so only the destructor disposes that handle.
 */
#include "TScrapView.h"

#include <cstring>

#include "ZNException.h"

TScrapView::~TScrapView() { DisposeIfHandle(fData); }

void TScrapView::IScrapView(Handle data, int32_t value) {
  fValue = value;
  fType = kScrapPrivate;
  try {
    if (data) {
      fData = data;
      return;
    }
    fData = NewHandle(0);
    // Failure raises; the handler below frees the view and passes the failure on, so a caller must
    // not use the view afterwards.
    if (!fData) Failure(kMemoryFull, 0);
    // The scrap calls answer the same error for a clipboard without the
    // private format and one that cannot be opened: the first leaves the
    // data empty, only a failed read of a present format is raised.
    if (GetScrap(nullptr, kScrapPrivate) != 0) return;
    FailOSErr(GetScrap(fData, kScrapPrivate));
  } catch (ZNException*) {
    Free();
    throw;
  }
}

int32_t TScrapView::GetScrapData(Handle destination, OSType type) {
  if (type != kScrapPrivate) return GetScrap(destination, type);
  // Without a data handle, the private type answers kNoPrivateData rather than a length.
  if (!fData) return kNoPrivateData;
  const int32_t length = GetHandleSize(fData);
  if (destination) {
    // A null destination only answers the length, for example so a caller can size a buffer before
    // copying.
    SetHandleSizeOrFail(destination, length);
    std::memcpy(*destination, *fData, static_cast<size_t>(length));
  }
  return length;
}

void TScrapView::PutPrivateData() {
  if (fData) FailOSErr(PutScrap(kScrapPrivate, fData));
}

void TScrapView::PutAll() { PutPrivateData(); }

TMultiScrapView::~TMultiScrapView() {
  for (Slot& slot : fSlots) FreeSlot(slot);
  // The metafile kept for the picture record is deleted before its handle is disposed.
  if (fPicture) DeleteScrapMetafile(reinterpret_cast<ScrapPicture*>(*fPicture)->metafile);
  DisposeIfHandle(fPicture);
}

void TMultiScrapView::FreeSlot(Slot& slot) {
  // The picture record is shared with a slot and is disposed once, in the destructor.
  if (slot.data != fPicture) DisposeIfHandle(slot.data);
  slot = Slot{};
}

void TMultiScrapView::IMultiScrapView(Handle data, int32_t value) {
  for (Slot& slot : fSlots) slot = Slot{};
  fUnusedA = fUnusedB = 0;
  fPicture = NewHandle(sizeof(ScrapPicture));
  if (!fPicture) {
    Free();
    Failure(kMemoryFull, 0);
  }
  // Zeroed so a metafile field of 0 means none, which AddFormat checks before deleting.
  std::memset(*fPicture, 0, sizeof(ScrapPicture));
  IScrapView(data, value);
}

bool TMultiScrapView::HasType(OSType type) const {
  return TScrapView::HasType(type) || fSlots[0].type == type || fSlots[1].type == type;
}

void TMultiScrapView::AddFormat(OSType type, Handle data) {
  Handle held = data;
  if (type == kScrapPicture) {
    ScrapPicture given{};
    // Data shorter than a ScrapPicture leaves the zeroed record, so no metafile is copied.
    if (data && GetHandleSize(data) >= static_cast<int32_t>(sizeof given)) std::memcpy(&given, *data, sizeof given);
    auto* picture = reinterpret_cast<ScrapPicture*>(*fPicture);
    if (picture->metafile) DeleteScrapMetafile(picture->metafile);
    const platform::HMETAFILE source = ScrapMetafile(given.metafile);
    // The metafile is copied, so the caller keeps its own.
    const platform::HMETAFILE copy = source ? platform::CopyMetaFile(source, nullptr) : nullptr;
    *picture = ScrapPicture{kIsotropic, given.xExtent, given.yExtent, copy ? KeepScrapMetafile(copy) : 0u};
    held = fPicture;
  }
  for (Slot& slot : fSlots) {
    // With slots TEXT and free, adding TEXT again frees and reuses the first slot instead of
    // filling the second.
    if (slot.type != kFreeSlot && slot.type != type) continue;
    if (slot.type == type) FreeSlot(slot);
    slot.type = type;
    slot.data = held;
    return;
  }
  // Both slots hold other formats: the data is the view's all the same.
  if (held != fPicture) DisposeIfHandle(held);
}

void TMultiScrapView::PutAll() {
  // When ZeroScrap answers false, nothing is put.
  if (!ZeroScrap()) return;
  PutPrivateData();
  for (const Slot& slot : fSlots)
    if (slot.type != kFreeSlot) FailOSErr(PutScrap(slot.type, slot.data));
}
