/*
 * AddObject fills the command's set, and BeforeSnapshot notes each object of the set in the undo
 * and redo snapshots. DoChange applies the property to each object and then lets the world react.
 * The object command also decides, from the code, whether the change needs an assembly. When it
 * does, it notes the geometry manager's dependents and every world object, and wraps the change in
 * the manager's begin and end calls. Undo and redo run the base step and then AfterUndoRedo.
 */
#include "TPropertyCommand.h"

#include <new>

#include "TModelRoot.h"
#include "TObjectSet.h"
#include "TPropertyWorld.h"
#include "TSnapshotWriter.h"
#include "TThing.h"
#include "ZNException.h"

// TPropertyCommand

TPropertyCommand::~TPropertyCommand() {
  // A command whose set was never allocated has nothing to disconnect or free.
  if (!fObjects) return;
  fObjects->DisconnectAll();
  delete fObjects;
}

void TPropertyCommand::IPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots) {
  ISnapshotCommand(number, nullptr, target, snapshots);
  fObjects = new (std::nothrow) TObjectSet;
  if (!fObjects) {
    Free();
    Failure(kMemoryFull, 0);
  }
  fObjects->Initialize();
}

void TPropertyCommand::AddObject(TLink* object) { fObjects->Connect(object); }

void TPropertyCommand::NoteWholeObject(TLink* object) {
  if (fUndoWriter) fUndoWriter->NoteObject(object, false);
  if (fRedoWriter) fRedoWriter->NoteObject(object, false);
}

void TPropertyCommand::NoteObject(TLink* object) { NoteWholeObject(object); }

void TPropertyCommand::ApplyToAll() {
  fObjects->EachLinkDo([&](TLink* object) { ApplyTo(object); });
}

void TPropertyCommand::BeforeSnapshot() {
  fObjects->EachLinkDo([&](TLink* object) { NoteObject(object); });
  TSnapshotCommand::BeforeSnapshot();
}

TPropertyWorld* TPropertyCommand::World() const { return dynamic_cast<TPropertyWorld*>(fTarget); }

void TPropertyCommand::DoChange() {
  ApplyToAll();
  // Only a target that is a TPropertyWorld is told of the change, with code 0.
  if (TPropertyWorld* world = World()) world->AfterPropertyChange(0);
}

// TObjectPropertyCommand

void TObjectPropertyCommand::IObjectPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots,
                                                    uint32_t code) {
  fGeometryManager = nullptr;
  fChange = nullptr;
  fNeedsAssembly = 0;
  IPropertyCommand(number, target, snapshots);
  fCode = code;
  // With no target there is no manager, and BeforeSnapshot and DoChange then skip the manager's
  // steps.
  if (target)
    fGeometryManager = dynamic_cast<TPropertyGeometryManager*>(target->FindFirstOfClass(kGeometryManagerCode));
}

void TObjectPropertyCommand::AddObject(TLink* object) {
  TPropertyCommand::AddObject(object);
  // The object is told the code and the whole set after it has joined the set.
  object->NotePropertyCommand(fCode, fObjects);
}

int32_t TObjectPropertyCommand::NoteTagOf(int16_t tag, void* data) {
  auto* note = static_cast<TagNote*>(data);
  if (!note->command->WantsSnapshots()) return 0;
  if (tag == kWholeObjectTag)
    note->command->NoteWholeObject(note->object);
  else
    note->command->NoteTagChanged(note->object, tag);
  return 0;
}

void TObjectPropertyCommand::NoteObject(TLink* object) {
  TagNote note{this, object};
  int16_t found = 0;
  // The assembly lambda reads its data as this command, so the last argument must stay this.
  // NoteTagOf gets the note with the object.
  object->ResolveFormulaName(
      fCode, found, NoteTagOf,
      [](TLink* requesting, void* data) { static_cast<TObjectPropertyCommand*>(data)->RequestAssembly(requesting); },
      &note, this);
}

bool TObjectPropertyCommand::InSet(const TLink* object) const { return fObjects->IsLinkedTo(object); }

bool TObjectPropertyCommand::NeedsAssembly(uint32_t code) {
  // The placement code never needs an assembly here. Fields 17 to 21 always do. Any other code
  // needs one only when some thing in the set reports that the code affects its geometry.
  if (code == kPlacementCode) return false;
  if (static_cast<int32_t>(code) >= kFirstPositionField && static_cast<int32_t>(code) <= kLastPositionField)
    return true;
  bool affects = false;
  fObjects->EachLinkDo([&](TLink* object) {
    if (IsMemberOfClass(object, TThing::kClassId) && static_cast<TThing*>(object)->AffectsGeometry(code))
      affects = true;
  });
  return affects;
}

void TObjectPropertyCommand::NoteMovingObjects() {
  if (!fTarget) return;
  fTarget->EachLinkDo([&](TLink* object) {
    // Objects in the set are noted whole. Others are noted through the tags they list, and whole
    // only when handled stays zero.
    if (InSet(object)) return NoteWholeObject(object);
    TagNote note{this, object};
    int16_t handled = 0;
    object->ListObjectTags(handled, NoteTagOf, &note);
    if (!handled) NoteWholeObject(object);
  });
}

void TObjectPropertyCommand::BeforeSnapshot() {
  TPropertyCommand::BeforeSnapshot();
  // Decided after the base step has noted the set, so the flag is fixed before DoChange reads it.
  // Without snapshots or an assembly, dependents and moving objects are not noted.
  fNeedsAssembly = NeedsAssembly(fCode) ? 1 : 0;
  if (!WantsSnapshots() || !fNeedsAssembly) return;
  if (fGeometryManager) fGeometryManager->NoteDependents(fObjects, this);
  NoteMovingObjects();
}

void TObjectPropertyCommand::DoChange() {
  // The change record is begun before the values change and ended after. It is cleared so the next
  // DoChange begins a new one. Without a manager it stays null and no end call is made.
  if (fNeedsAssembly && fGeometryManager) fChange = fGeometryManager->BeginPropertyChange(fObjects, fTarget);
  TPropertyCommand::DoChange();
  if (fNeedsAssembly && fChange) {
    fGeometryManager->EndPropertyChange(fChange);
    fChange = nullptr;
  }
}

void TObjectPropertyCommand::UndoIt() {
  TPropertyCommand::UndoIt();
  AfterUndoRedo();
}

void TObjectPropertyCommand::RedoIt() {
  TPropertyCommand::RedoIt();
  AfterUndoRedo();
}

// TTargetPushButtonCommand

void TTargetPushButtonCommand::ApplyToAll() {
  // Replaces the per-object loop: the set's objects get nothing, and only the target receives the
  // push-button code, once.
  if (fTarget) fTarget->DoCommandProperty(fCode);
}

// TNullPropertyCommand

void TNullPropertyCommand::INullPropertyCommand(int16_t number, TModelRoot* target, int16_t snapshots,
                                                int16_t value) {
  IPropertyCommand(number, target, snapshots);
  fCode = FourCC("    ");
  fValue = value;
}

void TNullPropertyCommand::ApplyTo(TLink* object) { object->SetShortProperty(fCode, fValue); }
