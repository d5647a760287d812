// The member lists of the world-wide interactions: gravity, air resistance,
// electrostatics and the custom field act on the bodies their group names,
// and the collision group's pair list says which bodies collide. Each group
// writes its kind record first (so a template's reader knows the class), then
// the group record 1800 that the engine reads. The collision group's kind
// record 1802 is an engine record: it makes the engine create a collision
// group; the others are user-interface records and stay out of the engine.
#pragma once

#include "TGroup.h"

inline constexpr int16_t tagEngCollisionGroup = 1802, tagUIAirGroup = 5100, tagUIGravGroup = 5101,
                         tagUIElectGroup = 5102, tagUICustomGroup = 5103;
inline constexpr int16_t kCollideCommand = 1107, kNoCollideCommand = 1108;

class TFieldGroup : public TGroup {
  ZN_CLASS_ID(TGroup, 500)

public:
  virtual void ReadKindRecord(TObjectReader& /*reader*/) {}
  virtual void WriteKindRecord(TObjectWriter& /*writer*/) {}
  int16_t GetKindTag() const { return fKindTag; }

  void Initialize() override;
  bool HasReadableTag(int16_t tag) const override { return tag == fKindTag || TGroup::HasReadableTag(tag); }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;

protected:
  void SetKindTag(int16_t tag) { fKindTag = tag; }

private:
  int16_t fKindTag = 0;
};

class TCollisionGroup : public TFieldGroup {
  ZN_CLASS_ID(TFieldGroup, 505)

public:
  TModelRoot* GetWorld() const { return fWorld; }
  // The change of the collision commands: every pair of selected bodies of
  // the world is made to collide (1107) or not (1108), each pair once.
  void ApplyToSelectedBodies(int16_t command);

  void Initialize() override;
  void ReadKindRecord(TObjectReader& reader) override;
  void WriteKindRecord(TObjectWriter& writer) override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  void SetupMenus() override;
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;

private:
  TModelRoot* fWorld = nullptr;
};

class TGravGroup : public TFieldGroup {
  ZN_CLASS_ID(TFieldGroup, 501)

public:
  void Initialize() override;
};

class TAirGroup : public TFieldGroup {
  ZN_CLASS_ID(TFieldGroup, 502)

public:
  void Initialize() override;
};

class TElectGroup : public TFieldGroup {
  ZN_CLASS_ID(TFieldGroup, 504)

public:
  void Initialize() override;
};

class TCustomGroup : public TFieldGroup {
  ZN_CLASS_ID(TFieldGroup, 503)

public:
  void Initialize() override;
};
