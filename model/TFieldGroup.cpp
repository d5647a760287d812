/*
 * Routes each field group's own kind tag to its kind record and every other tag to TGroup. Each
 * subclass sets that tag in Initialize after the base has reset it. ListTags puts the kind tag
 * ahead of the group's tags. The collision group remembers the world it is connected to. From the
 * pairs among the world's selected bodies it enables and marks the collide commands. It hands
 * those commands to the installed TFieldWorld as an undoable command, and ApplyToSelectedBodies
 * adds or removes every such pair.
 */
#include "TFieldGroup.h"

#include <vector>

#include "Menus.h"
#include "TDrawWorld.h"
#include "TFieldWorld.h"
#include "TMass.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

constexpr int16_t kCollisionKindStep = 4;
// The mark shown on both collide commands when some selected pairs collide and others do not.
constexpr int16_t kMixedMark = '-';

// The selected bodies of the world, in its object order.
std::vector<TLink*> SelectedBodiesOf(TModelRoot* world) {
  std::vector<TLink*> bodies;
  world->EachLinkDo([&](TLink* object) {
    // Only selected TMass members count, so points, constraints or meters in the selection never
    // form pairs.
    if (IsMemberOfClass(object, TMass::kClassId) && static_cast<TMass*>(object)->IsSelected()) bodies.push_back(object);
  });
  return bodies;
}

}  // namespace

void TFieldGroup::Initialize() {
  TGroup::Initialize();
  // Cleared here and set by each subclass's Initialize, which calls this first.
  fKindTag = 0;
}

int32_t TFieldGroup::ReadTag(int16_t tag, TObjectReader& reader) {
  // Only the kind tag is read by ReadKindRecord, which reads nothing unless a subclass overrides
  // it.
  if (tag != fKindTag) return TGroup::ReadTag(tag, reader);
  ReadKindRecord(reader);
  return kHandled;
}

void TFieldGroup::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != fKindTag) return TGroup::WriteTag(tag, writer);
  WriteKindRecord(writer);
}

void TFieldGroup::ListTags(TObjectWriter& writer) {
  // Listed before the base's tags so the kind record is written ahead of the group record.
  writer.AddTag(this, fKindTag);
  TGroup::ListTags(writer);
}

void TGravGroup::Initialize() {
  TFieldGroup::Initialize();
  SetKindTag(tagUIGravGroup);
}

void TAirGroup::Initialize() {
  TFieldGroup::Initialize();
  SetKindTag(tagUIAirGroup);
}

void TElectGroup::Initialize() {
  TFieldGroup::Initialize();
  SetKindTag(tagUIElectGroup);
}

void TCustomGroup::Initialize() {
  TFieldGroup::Initialize();
  SetKindTag(tagUICustomGroup);
}

// The collision group.

void TCollisionGroup::Initialize() {
  TFieldGroup::Initialize();
  SetKindTag(tagEngCollisionGroup);
  // Stays null until a TDrawWorld is connected, and both the menus and the commands check for it.
  fWorld = nullptr;
}

// Reading and writing pass the same step value, so the kind record's two sides stay paired.
void TCollisionGroup::ReadKindRecord(TObjectReader& reader) { reader.NoteGenericValue(kCollisionKindStep); }
void TCollisionGroup::WriteKindRecord(TObjectWriter& writer) { writer.NullOperationA(kCollisionKindStep); }

void TCollisionGroup::Connected(TLink* object) {
  TFieldGroup::Connected(object);
  // Only a TDrawWorld link is taken as the world.
  if (IsMemberOfClass(object, TDrawWorld::kClassId)) fWorld = static_cast<TModelRoot*>(object);
}

void TCollisionGroup::LinkRemoved(TLink* object) {
  TFieldGroup::LinkRemoved(object);
  // Forgetting a removed world disables the commands instead of letting them act on it.
  if (object == fWorld) fWorld = nullptr;
}

void TCollisionGroup::SetupMenus() {
  TFieldGroup::SetupMenus();
  // Marks are cleared first so a mixed mark from an earlier selection does not remain.
  for (int16_t command : {kCollideCommand, kNoCollideCommand}) SetItemMark(command, 0);
  const std::vector<TLink*> bodies = fWorld ? SelectedBodiesOf(fWorld) : std::vector<TLink*>{};
  // With fewer than two selected bodies there is no pair to change.
  if (bodies.size() < 2) {
    EnableCommand(kCollideCommand, false);
    EnableCommand(kNoCollideCommand, false);
    return;
  }
  bool someIn = false, someOut = false;
  // Each unordered pair is checked once: three bodies give (0,1), (0,2) and (1,2).
  for (size_t i = 0; i < bodies.size(); ++i)
    for (size_t j = i + 1; j < bodies.size(); ++j) (PairInGroup(bodies[i], bodies[j]) ? someIn : someOut) = true;
  // A mixed selection enables both commands and marks them with the mixed mark instead of a check.
  if (someIn && someOut) {
    for (int16_t command : {kCollideCommand, kNoCollideCommand}) {
      EnableCommand(command, true);
      SetItemMark(command, kMixedMark);
    }
    return;
  }
  // A uniform selection checks exactly one command: collide when every pair is in the group,
  // no-collide otherwise.
  EnableCheckCommand(kCollideCommand, true, someIn);
  EnableCheckCommand(kNoCollideCommand, true, !someIn);
}

TCommand* TCollisionGroup::DoMenuCommand(int16_t command, int16_t& handled) {
  if (command != kCollideCommand && command != kNoCollideCommand) return TFieldGroup::DoMenuCommand(command, handled);
  TFieldWorld* services = GetFieldWorld();
  // Without installed services or a world the command is left to the base and is not marked
  // handled.
  if (!services || !fWorld) return TFieldGroup::DoMenuCommand(command, handled);
  handled = 1;
  return services->NewCollisionCommand(command, this, fWorld);
}

// Only bodies collide: the pairs are made of the selected bodies, whatever
// else (points, constraints, meters) the selection holds.
void TCollisionGroup::ApplyToSelectedBodies(int16_t command) {
  if (!fWorld) return;
  // The command in progress is finished before the pairs change.
  if (TFieldWorld* services = GetFieldWorld()) services->FinishPendingCommand(fWorld);
  const std::vector<TLink*> bodies = SelectedBodiesOf(fWorld);
  // The loops take i downward and every j below it, so three bodies give (2,1), (2,0) and (1,0),
  // each pair once.
  for (size_t i = bodies.size(); i-- > 0;)
    for (size_t j = i; j-- > 0;) {
      if (command == kCollideCommand) AddPair(bodies[i], bodies[j]);
      else RemovePair(bodies[i], bodies[j]);
    }
  // One simulation-change update follows all the pair changes.
  fWorld->Update(this, kSimulationChange);
}
