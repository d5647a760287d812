// A placeable test object (a drawn, named link that can be configured with a
// data handle, record 100 holding a value), a world of them that snapshots
// read back into, and template data written in big-endian form.
#pragma once

#include <cstdint>
#include <vector>

#include "Handle.h"
#include "TDrawLink.h"
#include "TModelRoot.h"
#include "TPlaceDataTracker.h"
#include "TSnapshotWorld.h"

class TPlacedObject : public TDrawLink, public TConfigurableObject {
  ZN_CLASS_ID(TDrawLink, 30001)

public:
  static constexpr int16_t tagPlaced = 100;
  static constexpr uint32_t kCode = FourCC("tPlc");

  ~TPlacedObject() override;
  void ListTags(TObjectWriter& writer) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  // Data of fewer than four bytes is malformed.
  void ConfigureWithData(Handle data) override;
  void FinishConfigure() override { ++fFollowUps; }

  int32_t fValue = 0;
  Handle fData = nullptr;
  int fFollowUps = 0;
};

void RegisterPlacedObjects();

class TPlacementWorld : public TModelRoot, public TSnapshotWorld {
public:
  TPlacementWorld();
  ~TPlacementWorld() override;
  int16_t* CommandPhase() override { return fPhase; }
  void RefreshViews(int16_t) override {}
  TPlacedObject* Add(int16_t number, int32_t value);
  // The numbers of the placed objects, in link order.
  std::vector<int16_t> Numbers();
  TPlacedObject* Placed(int16_t number);

  int16_t fPhase[2] = {0, 0};
};

// Template data of objects with these values, in big-endian form.
Handle TemplateData(const std::vector<int32_t>& values);
