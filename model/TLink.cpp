/*
 * Each link is itself a list, counted from 1, of the objects it is connected to, and every
 * connection is kept on both sides. Connect and Disconnect call the other object's counterpart and
 * stop once the pair is already joined or already apart. A separate dependents list holds the
 * objects that formulas refer to by number. It grows from formula references, is trimmed when
 * formulas change or a dependent goes away, and is renamed in formulas when a dependent's number
 * changes. Display, editing and formula-context requests go up the owner chain, and tags save the
 * variable list, kept data and dependents.
 */
#include "TLink.h"

#include "ClassRegistry.h"
#include "ErrorAlert.h"
#include "ModelColors.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TScriptObject.h"
#include "TSnapshotNotes.h"
#include "ZNException.h"

namespace {

int16_t gSaveFormatFlag = 0;
// Set once the user agreed to save without the records the older format cannot keep.
bool gDropAccepted = false;

// Runs the reaction and swallows its failure, so that a disconnection always completes.
template <class F>
void Swallowing(F&& reaction) {
  (void)ErrorOfFailure(reaction);
}

}  // namespace

int16_t GetSaveFormatFlag() { return gSaveFormatFlag; }

// Resetting the consent makes the first dropped record after each format change ask again.
int16_t SetSaveFormatFlag(int16_t value) {
  gSaveFormatFlag = value;
  gDropAccepted = false;
  return value;
}

void ReportTagDropped() {
  if (gDropAccepted) return;
  // A refusal raises a failure that aborts the save; after a yes, later calls return at once.
  if (!AskYesNo(kTagDroppedAlert)) Failure(0, 0);
  gDropAccepted = true;
}

TLink::~TLink() {
  fKeptData = DisposeIfHandle(fKeptData);
  delete fDependents;
  if (fScriptObject) fScriptObject->ObjectDeleted();
}

TScriptObject* TLink::GetScriptObject(TScriptObject* parent) {
  // The script object is made only on the first call that passes a parent while a factory exists,
  // and it is retained once; without a parent, the call answers the existing object or null.
  if (!fScriptObject && parent && GetScriptObjectFactory()) {
    fScriptObject = GetScriptObjectFactory()->MakeLinkObject(this, parent);
    if (fScriptObject) fScriptObject->AddRef();
  }
  return fScriptObject;
}

void TLink::Initialize() {
  fDisposable = 1;
  fOwner = nullptr;
  fDependents = nullptr;
  fNumber = 1;
  fNumberText = NumToString(1);
  fKeptData = nullptr;
  IObjectList();
  fScriptObject = nullptr;
}

void TLink::SetDataHandle(Handle handle) {
  // The old data is disposed first, so a null handle, or a failed copy, leaves no kept data.
  fKeptData = DisposeIfHandle(fKeptData);
  if (!handle) return;
  Handle copy = handle;
  FailOSErr(HandToHand(&copy));
  fKeptData = copy;
}

// Links.

void TLink::Connect(TLink* other) {
  // The IsLinkedTo check ends the mutual recursion: A inserts B and calls B->Connect(A), B inserts
  // A and calls A->Connect(B), which returns. B's Connected therefore runs before A's. Each
  // failure undoes what was already linked.
  if (!other || IsLinkedTo(other)) return;
  InsertLast(other);
  try {
    other->Connect(this);
  } catch (...) {
    Delete(other);
    throw;
  }
  try {
    Connected(other);
  } catch (...) {
    Disconnect(other);
    throw;
  }
}

void TLink::Disconnect(TLink* other) {
  if (!other || !IsLinkedTo(other)) return;
  const int16_t otherDisposable = other->fDisposable;
  // While other is held non-disposable, a DisconnectAll reached on it from these reactions returns
  // at once; the saved value is restored afterwards.
  other->fDisposable = 0;
  Delete(other);
  other->Disconnect(this);
  Swallowing([&] { LinkRemoved(other); });
  other->fDisposable = otherDisposable;
}

TLink* TLink::ConnectIfNew(TLink* previous, TLink* object) {
  // Answers the object, so that the call can be assigned straight to a field.
  if (object && object != previous) Connect(object);
  return object;
}

void TLink::ConnectPair(TLink* first, TLink* second, TSnapshotNotes* command) {
  bool linked = false;
  for (TLink* object : {first, second}) {
    // Null, self and already-linked objects are skipped, and notification goes out only when at
    // least one new connection was made.
    if (!object || object == this || IsLinkedTo(object)) continue;
    Connect(object);
    linked = true;
  }
  if (!linked) return;
  NotifyLinked(this, first, second, command);
  EachLinkDo([&](TLink* o) { o->NotifyLinked(this, first, second, command); });
}

void TLink::NotifyLinked(TLink* changed, TLink* /*first*/, TLink* second, TSnapshotNotes* command) {
  // Works only when a command records the change and changed is one of this object's dependents.
  // Every engine tag that uses a formula referring to changed is noted, followed by the dependents
  // tag.
  if (!second || changed == this || !HasDependent(changed) || !command) return;
  struct Notes {
    TLink* self;
    TSnapshotNotes* command;
  } notes{this, command};
  const int32_t number = changed->GetNumber();
  bool any = false;
  EachFormulaValueDo([&](TFormulaValue* value) {
    if (!value->RefersToObject(number)) return;
    any = true;
    EnumerateEngineObjects(
        value,
        [](int16_t tag, void* data) {
          auto* n = static_cast<Notes*>(data);
          n->command->NoteTagChanged(n->self, tag);
          return int32_t{0};
        },
        &notes);
  });
  if (any) command->NoteTagChanged(this, tagUIDependents);
}

void TLink::LinkRemoved(TLink* other) {
  // Only a dependent is dropped from the list; its formulas are then cleared, and a failure in
  // that step is swallowed.
  if (!HasDependent(other)) return;
  fDependents->Delete(other);
  Swallowing([&] { DependentRemoved(other); });
}

void TLink::DisconnectAll() {
  // The fDisposable guard stops re-entry from the disconnections. Links go from the last, so each
  // removal leaves the others' indices valid, and the object is disposed once it is unlinked.
  if (!fDisposable) return;
  fDisposable = 0;
  while (GetSize() > 0) Disconnect(LinkAt(GetSize()));
  fDisposable = 1;
  DisposeNow();
}

void TLink::DetachAllLinked() {
  while (GetSize() > 0) {
    TLink* last = LinkAt(GetSize());
    last->DisconnectAll();
    // An object that does not let itself be deleted is still unlinked, so the loop ends.
    Disconnect(last);
  }
}

void TLink::Changed(int16_t code) {
  EachLinkDo([&](TLink* o) { o->Update(this, code); });
}

void TLink::UpdateAllLinked() {
  EachLinkDo([&](TLink* o) { o->LinkedObjectChanged(this); });
}

// Numbers and names.

void TLink::SetNumber(int16_t number) {
  if (number == fNumber) return;
  const int16_t old = fNumber;
  fNumber = number;
  fNumberText = NumToString(number);
  EachLinkDo([&](TLink* o) { o->NumberChanged(this, old); });
}

// Only a dependent's renumbering matters. References indexed by the old number under the
// lowercased kind name are rewritten to the new number.
void TLink::NumberChanged(TLink* object, int16_t oldNumber) {
  if (!HasDependent(object)) return;
  Str255 kind;
  object->GetKindName(kind);
  kind.LowerCase();
  EachFormulaValueDo([&](TFormulaValue* v) { v->RenameIndexedReference(oldNumber, object->GetNumber(), kind); });
}

void TLink::MakeNumberUnique(TLink* containerA, TLink* containerB) {
  // A number is taken by containerA itself or by any other object in either container; containerB
  // itself is not checked.
  auto taken = [&](int32_t n) {
    auto inList = [&](TLink* container) {
      return container && container->FirstThatDo([&](TObject* o) { return o != this && static_cast<TLink*>(o)->fNumber == n; });
    };
    return (containerA && containerA != this && containerA->fNumber == n) || inList(containerA) || inList(containerB);
  };
  int32_t candidate = fNumber;
  while (candidate < INT16_MAX && taken(candidate)) ++candidate;
  if (candidate != fNumber) SetNumber(static_cast<int16_t>(candidate));
}

void TLink::GetReferenceText(Str255& text) const {
  GetKindName(text);
  text.AppendChar('[');
  text.AppendPString(fNumberText);
  text.AppendChar(']');
}

TLink* TLink::FindLinkedByNumber(int32_t number) const {
  for (int32_t i = 1; i <= GetSize(); ++i)
    if (LinkAt(i)->fNumber == number) return LinkAt(i);
  return nullptr;
}

TLink* TLink::FindObjectByNumber(int32_t number) {
  // Climbs owners until an object owns itself, then searches that object's links; a chain ending
  // in a null owner answers null.
  TLink* owner = GetOwner();
  if (owner == this) return FindLinkedByNumber(number);
  return owner ? owner->FindObjectByNumber(number) : nullptr;
}

TLink* TLink::FindFirstOfClass(uint32_t code) {
  const int16_t id = ClassIdOfFourCC(code);
  for (int32_t i = 1; i <= GetSize(); ++i)
    if (LinkAt(i)->GetClassId() == id) return LinkAt(i);
  return nullptr;
}

bool TLink::IsKindOfCode(uint32_t code) const {
  const int16_t id = ClassIdOfFourCC(code);
  return id != -1 && DescendsFrom(id);
}

// Dependents.

void TLink::AddDependent(TLink* object) {
  if (!object) return;
  // The list is made on first use and duplicates are ignored. An object other than this one is
  // also connected, so that its removal reaches LinkRemoved.
  if (!fDependents) fDependents = NewEmptyObjectList();
  if (fDependents->Contains(object)) return;
  if (object != this) Connect(object);
  fDependents->InsertLast(object);
}

void TLink::ForEachDependent(LinkFunction function, void* data) {
  if (fDependents) fDependents->Each(reinterpret_cast<ObjectFunction>(function), data);
}

void TLink::DependentRemoved(TLink* object) {
  const int32_t number = object->GetNumber();
  EachFormulaValueDo([&](TFormulaValue* v) {
    // Each formula that names the removed number is cleared to a plain value and reported changed.
    if (!v->IsFormula() || !v->RefersToObject(number)) return;
    v->ClearFormula();
    ValueChanged(v);
  });
}

bool TLink::AnyFormulaRefersTo(int32_t number) {
  bool refers = false;
  EachFormulaValueDo([&](TFormulaValue* v) { refers = refers || v->RefersToObject(number); });
  return refers;
}

void TLink::DropUnreferencedDependents() {
  if (!fDependents) return;
  // Walking backwards keeps AtDelete from shifting entries not yet visited. Dropped dependents
  // stay connected.
  for (int32_t i = fDependents->GetSize(); i >= 1; --i) {
    auto* dependent = static_cast<TLink*>(fDependents->At(i));
    if (!AnyFormulaRefersTo(dependent->GetNumber())) fDependents->AtDelete(i);
  }
}

void TLink::AddReferencedDependents(TFormulaValue* value) {
  value->ForEachObjectReference(
      [](int32_t number, void* data) {
        auto* self = static_cast<TLink*>(data);
        // A number that resolves to no object gives null, which AddDependent ignores.
        self->AddDependent(self->FindObjectByNumber(number));
      },
      this);
}

void TLink::ReplaceFormulaValue(TFormulaValue* source, TFormulaValue* target) {
  if (source == target) {
    ValueChanged(target);
    return;
  }
  // Only an old formula can have left dependents behind, so a constant target skips the trim; the
  // new value's references are then added.
  const bool wasFormula = target->IsFormula();
  target->Assign(*source);
  ValueChanged(target);
  if (wasFormula) DropUnreferencedDependents();
  AddReferencedDependents(target);
}

void TLink::SetFormulaConstant(double value, TFormulaValue* target) {
  // An unchanged constant triggers no change notice.
  if (!target->IsFormula() && target->GetValue() == value) return;
  const bool wasFormula = target->IsFormula();
  target->SetConstant(value);
  ValueChanged(target);
  if (wasFormula) DropUnreferencedDependents();
}

bool TLink::IsUnreferenced(TLink* object) {
  return !FirstThatDo([&](TObject* o) { return static_cast<TLink*>(o)->HasDependent(object); });
}

TLink* TLink::FindThis(LinkTest test, void* data) {
  // Searches this object and its dependents, not its linked objects.
  if (test(this, data)) return this;
  if (!fDependents) return nullptr;
  return static_cast<TLink*>(fDependents->FirstThat(reinterpret_cast<TestFunction>(test), data));
}

// Owner forwarding.

TObject* TLink::GetOwnerDocument() { return fOwner ? fOwner->GetOwnerDocument() : nullptr; }

// Each forwarding method below does nothing, or answers null, once the owner chain ends.
void TLink::CheckEditAllowed() {
  if (fOwner) fOwner->CheckEditAllowed();
}

void TLink::InvalidateDisplay() {
  if (fOwner) fOwner->InvalidateDisplay();
}

void TLink::InvalidateObject(TLink* object) {
  if (fOwner) fOwner->InvalidateObject(object);
}

void TLink::InvalidateRectA(const ZN_CRect& rect) {
  if (fOwner) fOwner->InvalidateRectA(rect);
}

void TLink::InvalidateRectB(const ZN_CRect& rect) {
  if (fOwner) fOwner->InvalidateRectB(rect);
}

GrafPort* TLink::GetDrawPort() { return fOwner ? fOwner->GetDrawPort() : nullptr; }

void TLink::InvalidateCursor() {
  if (fOwner) fOwner->InvalidateCursor();
}

TFormulaContext* TLink::GetFormulaContext() { return fOwner ? fOwner->GetFormulaContext() : nullptr; }

void TLink::GetDefaultColor(RGBColor& colour) { colour = DefaultObjectColor(); }

// Properties.

int32_t TLink::GetStringProperty(uint32_t code, Str255& text, int16_t& /*enabled*/) {
  if (code == kIDTextCode) {
    GetIDText(text);
    return kHandled;
  }
  // Any other code clears the text and reports the property not handled.
  text = Str255();
  return kNotHandled;
}

int32_t TLink::ListPropertyTags(uint32_t /*code*/, int16_t& handled, TagFunction tagFunction,
                                DoneFunction doneFunction, void* data) {
  // Whatever the code, the whole object is listed, and the done function's result is answered.
  tagFunction(kWholeObjectTag, data);
  handled = 1;
  return doneFunction(data);
}

int32_t TLink::ListObjectTags(int16_t& handled, TagFunction tagFunction, void* data) {
  return ListPropertyTags(FourCC("    "), handled, tagFunction, [](void*) { return int32_t{0}; }, data);
}

// Tags.

bool TLink::ListTagsFor(TObjectWriter& writer, bool deleteMark) {
  // True means the object was already written and nothing was added; a delete mark replaces all
  // other tags.
  if (writer.AlreadyWritten(this)) return true;
  if (deleteMark)
    writer.AddTag(this, tagDeleteMark);
  else
    ListTags(writer);
  return false;
}

void TLink::ListTagsOrMark(TObjectWriter& writer) {
  if (!writer.AlreadyWritten(this)) NoteNotSaved(writer);
}

void TLink::ListTags(TObjectWriter& writer) {
  // Only tags with content are listed, and WriteTag and ReadTag must use the same layouts.
  if (CountVarList() > 0) writer.AddTag(this, tagEngVarList);
  if (fDependents) writer.AddTag(this, tagUIDependents);
  if (fKeptData) writer.AddTag(this, tagUIKeptData);
}

void TLink::WriteTag(int16_t tag, TObjectWriter& writer) {
  switch (tag) {
    case tagEngVarList:
      writer.WriteShort(CountVarList());
      WriteVarList(writer);
      break;
    case tagUIKeptData:
      writer.WriteHandle(fKeptData);
      break;
    case tagUIDependents:
      // Dependents are written as a count followed by one object reference each.
      writer.WriteShort(fDependents ? fDependents->GetSize() : 0);
      if (fDependents) fDependents->EachDo([&](TObject* o) { writer.WriteObjectRef(static_cast<TLink*>(o)); });
      break;
    default:
      break;
  }
}

void TLink::WriteTypeCode(TObjectWriter& writer) { writer.WriteClassCode(FourCC("LINK")); }

int32_t TLink::ReadTag(int16_t tag, TObjectReader& reader) {
  switch (tag) {
    case tagDeleteMark:
      // Only an undo snapshot may delete the object that reads it; in any
      // other read the reader still holds the object.
      reader.FailIf(!reader.IsSnapshotRead());
      DisconnectAll();
      return kHandled;
    case tagEngVarList:
      ReadVarList(reader.ReadCount(), reader);
      return kHandled;
    case tagUIKeptData:
      reader.ReadHandle(reader.KeptDataBlock());
      return kHandled;
    case tagUIDependents: {
      if (!fDependents) fDependents = NewEmptyObjectList();
      // The list is emptied before reading. Each reference is resolved later through
      // ResolveTagReference, which adds the dependent and connects it.
      fDependents->DeleteAll();
      const int32_t count = reader.ReadCount();
      for (int32_t i = 0; i < count; ++i) reader.ReadObjectRef(this, tagUIDependents);
      return kHandled;
    }
    case tagMacTargetLink:
      reader.AddTargetLink(this);
      return kHandled;
    default:
      return kNotHandled;
  }
}

void TLink::ReadVarList(int32_t count, TObjectReader& reader) {
  // A negative count fails the read; each value is read with no target.
  reader.FailIf(count < 0);
  for (int32_t i = 0; i < count; ++i) reader.ReadFormulaValue(nullptr);
}

void TLink::ResolveTagReference(TObjectReader& /*reader*/, int16_t tag, int32_t /*index*/, TLink* object) {
  if (tag == tagUIDependents && object) AddDependent(object);
}
