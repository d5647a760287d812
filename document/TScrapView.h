// The clipboard content the program owns: TScrapView holds the private data
// ("KMOX": objects in the native tagged format); TMultiScrapView holds it
// with up to two further formats ("PICT", "TEXT") and puts all of them on
// the clipboard. The view's drawing and sizing belong to the window toolkit.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "Scrap.h"
#include "TObject.h"

class TScrapView : public TObject {
  ZN_CLASS_ID(TObject, 364)

public:
  static constexpr int16_t kNoPrivateData = -102;

  TScrapView() = default;
  ~TScrapView() override;

  // Takes the data, or reads the private data from the clipboard without
  // one (empty when the clipboard has none). A failure frees the view.
  void IScrapView(Handle data, int32_t value);
  virtual bool HasType(OSType type) const { return type == kScrapPrivate; }
  // The private data's length, copied into the handle when one is given;
  // other types are read from the clipboard.
  virtual int32_t GetScrapData(Handle destination, OSType type);
  virtual void PutAll();

  Handle GetData() const { return fData; }

protected:
  void PutPrivateData();

  Handle fData = nullptr;
  OSType fType = kScrapPrivate;
  int32_t fValue = 0;
};

class TMultiScrapView : public TScrapView {
  ZN_CLASS_ID(TScrapView, 365)

public:
  static constexpr OSType kFreeSlot = FourCC("    ");
  static constexpr int32_t kIsotropic = 7;

  ~TMultiScrapView() override;

  void IMultiScrapView(Handle data, int32_t value);
  bool HasType(OSType type) const override;
  void PutAll() override;
  // Adds or replaces a format; a "PICT" picture is copied into the view's
  // picture record, any other data is the view's from then on.
  void AddFormat(OSType type, Handle data);

  OSType SlotType(int index) const { return fSlots[index].type; }
  Handle SlotData(int index) const { return fSlots[index].data; }

private:
  struct Slot {
    OSType type = kFreeSlot;
    Handle data = nullptr;
  };
  void FreeSlot(Slot& slot);

  Slot fSlots[2];
  int16_t fUnusedA = 0, fUnusedB = 0;
  Handle fPicture = nullptr;
};
