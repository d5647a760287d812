/*
 * Tracks the world's drawable objects in lists by kind. Each connected thing goes into fThings;
 * masses and gadgets also go into draw-order lists whose chains are rewritten after each change.
 * Marked objects are appended to fMarked. Connected and LinkRemoved keep these lists and the
 * reference frame's attached thing current. fBulkChange suppresses chain rebuilding in LinkRemoved
 * and changes AcceptsObject's answer. The file also holds the background colour with its white
 * test, the colour dialog, and the reference-frame record stored under tag 5010.
 */
#include "TDrawWorld.h"

#include <new>

#include "ModelColors.h"
#include "TCommand.h"
#include "TDrawOrderList.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TRefFrameRecord.h"
#include "TThing.h"
#include "ZNException.h"
#include "platform/color_dialog.h"

namespace {

template <class T>
T* MadeList() {
  // A failed allocation goes to FailNIL before IObjectList is called.
  T* list = new (std::nothrow) T;
  FailNIL(list);
  list->IObjectList();
  return list;
}

TDrawLink* AsDrawLink(TLink* object) {
  return IsMemberOfClass(object, TDrawLink::kClassId) ? static_cast<TDrawLink*>(object) : nullptr;
}

// A colour dialog channel (8 bits) as a 16-bit channel: 255 gives 65535.
uint16_t WidenChannel(uint16_t byteTimes256) { return static_cast<uint16_t>((byteTimes256 >> 8) * 257); }

}  // namespace

TDrawWorld::~TDrawWorld() {
  // Set before the lists go, so that any LinkRemoved call made during teardown skips
  // RebuildChains.
  fBulkChange = 1;
  delete fMarked;
  delete fMasses;
  delete fGadgets;
  delete fThings;
  delete fRefFrame;
}

void TDrawWorld::Initialize() {
  // The pointers are cleared before anything is made, so Free and the destructor see null for any
  // list not yet created.
  fGadgets = fMasses = nullptr;
  fThings = fMarked = nullptr;
  fRefFrame = nullptr;
  fVectorHandler = nullptr;
  fOptionE = fWhiteBackground = 1;
  fBackground = DefaultBackgroundColor();
  fBulkChange = 0;
  // The root frees the world itself when its own part fails.
  TModelRoot::Initialize();
  try {
    auto* frame = new (std::nothrow) TRefFrameRecord;
    FailNIL(frame);
    frame->Initialize();
    fRefFrame = frame;
    fMarked = MadeList<TObjectList>();
    fThings = MadeList<TObjectList>();
    fMasses = MadeList<TDrawOrderList>();
    fGadgets = MadeList<TDrawOrderList>();
    // Called only after fThings and fGadgets exist, since it walks them.
    ClearAllMarks();
  } catch (...) {
    // The partly built world is freed and the exception passed on.
    Free();
    throw;
  }
}

void TDrawWorld::Connected(TLink* object) {
  TModelRoot::Connected(object);
  TDrawLink* drawable = AsDrawLink(object);
  // Objects that are not drawable only reach the base class.
  if (!drawable) return;
  if (object->IsThing()) {
    fThings->InsertLast(object);
    if (object->IsMass()) {
      // A mass is inserted sorted by its chain, and then the mass chain is rewritten to follow the
      // new list order.
      fMasses->Insert(object);
      RebuildChains(false, true);
    }
    static_cast<TThing*>(object)->InvalidateCaches();
  }
  if (object->IsGadget()) {
    fGadgets->Insert(object);
    RebuildChains(true, false);
  }
}

void TDrawWorld::LinkRemoved(TLink* object) {
  // Cleared so GetForceScale stops calling a removed handler.
  if (object == fVectorHandler) fVectorHandler = nullptr;
  if (AsDrawLink(object)) {
    if (fMarked) fMarked->Delete(object);
    if (fThings) fThings->Delete(object);
    // Membership is tested before Delete, because RebuildChains must know which lists lost an
    // element.
    const bool wasMass = fMasses && fMasses->GetIndexOf(object) != -1;
    const bool wasGadget = fGadgets && fGadgets->GetIndexOf(object) != -1;
    if (wasMass) fMasses->Delete(object);
    if (wasGadget) fGadgets->Delete(object);
    if (fRefFrame && fRefFrame->GetAttachedThing() == object) fRefFrame->SetAttachedThing(nullptr);
    // Skipped during a bulk change.
    if (!fBulkChange && (wasMass || wasGadget)) RebuildChains(wasGadget, wasMass);
  }
  TModelRoot::LinkRemoved(object);
}

void TDrawWorld::RebuildChains(bool gadgets, bool masses) {
  for (TDrawOrderList* list : {gadgets ? fGadgets : nullptr, masses ? fMasses : nullptr}) {
    if (!list) continue;
    // Each list becomes one chain ending in null. For example, [A, B, C] gives A->B, B->C and
    // C->null.
    for (int32_t i = 1; i <= list->GetSize(); ++i)
      list->DrawLinkAt(i)->SetNextInChain(i < list->GetSize() ? list->DrawLinkAt(i + 1) : nullptr, 1);
  }
}

// Marks.

void TDrawWorld::MarkObject(TDrawLink* object) {
  object->SetMarkA(true);
  object->SetMarkB(true);
  // Appended on each call, with both mark bits set.
  fMarked->InsertLast(object);
}

void TDrawWorld::UnmarkAll() {
  fMarked->DeleteAll();
  ClearAllMarks();
}

void TDrawWorld::ClearAllMarks() {
  // Every mass is also in fThings, so these two lists reach every marked object.
  for (TObjectList* list : {static_cast<TObjectList*>(fThings), static_cast<TObjectList*>(fGadgets)})
    if (list) list->EachDo([](TObject* o) { static_cast<TDrawLink*>(o)->ClearMarks(); });
}

void TDrawWorld::EachMarked(TObjectList* list, bool markB, LinkFunction function, void* data) {
  list->EachDo([&](TObject* o) {
    auto* d = static_cast<TDrawLink*>(o);
    // markB picks which of the two mark bits is tested.
    if (markB ? d->TestMarkB() : d->TestMarkA()) function(d, data);
  });
}

void TDrawWorld::ForEachMarkedB(LinkFunction function, void* data) {
  // Gadgets are visited before things.
  ForEachMarkedBGadget(function, data);
  ForEachMarkedBThing(function, data);
}

void TDrawWorld::ForEachMarkedBThing(LinkFunction function, void* data) { EachMarked(fThings, true, function, data); }
void TDrawWorld::ForEachMarkedBGadget(LinkFunction function, void* data) { EachMarked(fGadgets, true, function, data); }
void TDrawWorld::ForEachMarkedAThing(LinkFunction function, void* data) { EachMarked(fThings, false, function, data); }

int16_t TDrawWorld::AcceptsObject(TDrawLink* object, int16_t flag) {
  // A nonzero flag refuses gadgets unless a bulk change is running. Everything else is accepted
  // with 1.
  return flag && object->IsGadget() && !fBulkChange ? 0 : 1;
}

int16_t TDrawWorld::CanHandleObject(TDrawLink* object, int16_t flag) {
  return object->IsDrawable() && AcceptsObject(object, flag) ? 1 : 0;
}

// 1.0 when no vector handler is set.
double TDrawWorld::GetForceScale() const { return fVectorHandler ? fVectorHandler->GetForceScale() : 1.0; }

int16_t TDrawWorld::GetFrameTransformFor(TThing* thing, Transform2D& transform) {
  // Only the frame's attached thing gets a transform. A null thing returns 0 even when nothing is
  // attached.
  if (!thing || thing != fRefFrame->GetAttachedThing()) return 0;
  fRefFrame->GetTransform(transform);
  return 1;
}

bool TDrawWorld::IsFrameRotated() const {
  TFormulaValue* angle = fRefFrame->Angle();
  // Any nonzero angle value counts as rotated.
  return angle->GetValue() != 0;
}

// Background.

void TDrawWorld::SetBackgroundColor(const RGBColor& colour) {
  fBackground = colour;
  // White only when all three channels are at least kWhiteChannel.
  fWhiteBackground = colour.red >= kWhiteChannel && colour.green >= kWhiteChannel && colour.blue >= kWhiteChannel;
  InvalidateObject(this);
}

int16_t TDrawWorld::ChooseBackgroundColor() {
  // Static, so custom colours persist across dialog calls.
  static platform::COLORREF custom[16] = {};
  platform::CHOOSECOLOR choice;
  choice.rgbResult = RGBColorToTrueRGB(fBackground);
  choice.lpCustColors = custom;
  choice.Flags = platform::CC_FULLOPEN | platform::CC_RGBINIT;
  // On cancel the colour stays unchanged.
  if (!platform::ChooseColor(&choice)) return 0;
  const RGBColor chosen = TrueRGBToRGBColor(choice.rgbResult);
  SetBackgroundColor({WidenChannel(chosen.red), WidenChannel(chosen.green), WidenChannel(chosen.blue)});
  // Only a TCommandDocument owner gets its change count raised.
  if (auto* document = dynamic_cast<TCommandDocument*>(GetOwnerDocument()))
    document->SetChangeCount(document->GetChangeCount() + 1);
  return 1;
}

// Records.

void TDrawWorld::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIDrawWorld);
  TModelRoot::ListTags(writer);
}

void TDrawWorld::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIDrawWorld)
    fRefFrame->WriteRecord(writer);
  else
    TModelRoot::WriteTag(tag, writer);
}

int32_t TDrawWorld::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIDrawWorld) return TModelRoot::ReadTag(tag, reader);
  bool changed = false;
  // The frame reports whether the record changed it, and only then is RefFrameRead called and the
  // world updated.
  fRefFrame->ReadRecord(reader, this, 0, changed);
  if (changed) {
    RefFrameRead();
    Update(this, kSimulationChange);
  }
  return kHandled;
}

void TDrawWorld::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagUIDrawWorld) {
    TModelRoot::ResolveTagReference(reader, tag, index, object);
    return;
  }
  // A null reference detaches the frame. An object that is not a thing is ignored.
  if (!object || object->IsThing()) fRefFrame->SetAttachedThing(static_cast<TThing*>(object));
}

void TDrawWorld::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Tag 5010 is reported for any value, ahead of the base's tags.
  function(tagUIDrawWorld, data);
  TModelRoot::EnumerateEngineObjects(value, function, data);
}

void TDrawWorld::ForEachFormulaValue(FormulaFunction function, void* data) {
  TModelRoot::ForEachFormulaValue(function, data);
  // The frame's formula values come after the base's.
  fRefFrame->ForEachFormulaValue(function, data);
}
