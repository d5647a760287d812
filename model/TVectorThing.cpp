/*
 * Keeps up to kVectorCount vector displays for an object, one slot per index, and creates or
 * deletes them as the object's state changes. fShown holds the user's choice and fRequested holds
 * requests from other objects; a display stays while either is set. Displays are made by a global
 * factory and need the world's vector handler. That handler is looked up lazily through the owning
 * world, and when it is missing, building is put off through fRebuildPending until Connected or a
 * record read finds it. The displays' variables come first in the object's variable list, ahead of
 * the base class's.
 */
#include "TVectorThing.h"

#include <algorithm>

#include "QDDraw.h"
#include "Fonts.h"
#include "TGlobalVectorHandler.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// The world's velocity-vector setting.
constexpr uint32_t kShowVelocityVectorsCode = FourCC("svvP");

// Null until SetVectorDisplayFactory is called; while it is null, MakeDisplay returns null and
// NewVectorDisplay fails with -25007.
VectorDisplayFactory gDisplayFactory = nullptr;

// Index of the codes that address one vector on every vector thing.
int16_t CommonIndex(int16_t code) {
  // Only these three codes map to an index; kNoVectors also yields -1, so callers test for it
  // separately.
  switch (code) {
    case kVelocityVector: return 0;
    case kAccelerationVector: return 1;
    case kTotalForceVector: return 2;
    default: return -1;
  }
}

}  // namespace

void SetVectorDisplayFactory(VectorDisplayFactory factory) { gDisplayFactory = factory; }
VectorDisplayFactory GetVectorDisplayFactory() { return gDisplayFactory; }

TVectorThing::~TVectorThing() { RemoveAllVectorDisplays(false, true); }

// Deletes every display and clears the user's choices before the base class initializes; the
// handler pointer is reset so GetVectorHandler looks it up again.
void TVectorThing::Initialize() {
  RemoveAllVectorDisplays(true, true);
  fHandler = nullptr;
  fSuppressed = fForceVectorsChosen = fFormulasReady = fRebuildPending = 0;
  fVariableCount = 0;
  std::fill(std::begin(fRequested), std::end(fRequested), 0);
  std::fill(std::begin(fRequestedFirst), std::end(fRequestedFirst), 0);
  TThing::Initialize();
}

bool TVectorThing::IndexInUse(int16_t index) const {
  return fDisplays[index] != nullptr || fShown[index] || fRequested[index] || fRequestedFirst[index];
}

void TVectorThing::EachDisplay(void (*function)(TVectorDisplay*, void*), void* data) {
  for (TVectorDisplay* display : fDisplays)
    if (display) function(display, data);
}

int32_t TVectorThing::CountVectorVariables() {
  int32_t count = 0;
  for (TVectorDisplay* display : fDisplays)
    if (display) count += display->CountVariables();
  return count;
}

// With no displays installed nothing is notified and no redraw is requested.
void TVectorThing::VectorsChanged() {
  if (fDisplayCount == 0) return;
  EachDisplay([](TVectorDisplay* d, void*) { d->VectorsChanged(); }, nullptr);
  InvalidateCaches();
  RequestRedraw();
}

void TVectorThing::GetVectorFormula(int16_t, bool, int16_t& enabled, int16_t& ready, Str255& text) {
  text = Str255();
  enabled = fForceVectorsChosen;
  ready = fFormulasReady;
}

TVectorDisplay* TVectorThing::GetVectorDisplay(int16_t index) const {
  return ValidIndex(index) ? fDisplays[index] : nullptr;
}

void TVectorThing::GetVelocityFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) {
  x = y = r = nullptr;
}

TVectorDisplay* TVectorThing::MakeDisplay(int16_t kind, int16_t index) {
  return gDisplayFactory ? gDisplayFactory(kind, index, this, fHandler) : nullptr;
}

// The base class covers only indices 0 to 2; for any other index the display is null and
// Failure(-25007) is raised, so classes that use higher indices override this.
TVectorDisplay* TVectorThing::NewVectorDisplay(int16_t index) {
  TVectorDisplay* display = nullptr;
  if (index == 0) display = MakeDisplay(kVelocityDisplay, index);
  else if (index == 1 || index == 2) display = MakeDisplay(kForceDisplay, index);
  if (display == nullptr) Failure(-25007, 0);
  return display;
}

// Takes ownership of the display: one offered for an invalid index is deleted. An occupied slot is
// emptied first, so the decrement there and the increment below keep fDisplayCount equal to the
// number of non-null slots.
void TVectorThing::InstallVectorDisplay(int16_t index, TVectorDisplay* display) {
  if (!ValidIndex(index)) {
    delete display;
    return;
  }
  if (fDisplays[index]) RemoveVectorDisplay(index);
  fDisplays[index] = display;
  ++fDisplayCount;
}

void TVectorThing::RemoveVectorDisplay(int16_t index) {
  if (!ValidIndex(index) || fDisplays[index] == nullptr) return;
  delete fDisplays[index];
  fDisplays[index] = nullptr;
  --fDisplayCount;
}

// With all false, displays that another object requests are kept, although clearChoices still
// zeroes their shown flag.
void TVectorThing::RemoveAllVectorDisplays(bool clearChoices, bool all) {
  for (int16_t i = 0; i < kVectorCount; ++i) {
    if (all || !fRequested[i]) RemoveVectorDisplay(i);
    if (clearChoices) fShown[i] = 0;
  }
}

// Makes a display only for indices that are shown or requested and have none yet; existing
// displays are left as they are.
void TVectorThing::RebuildVectorDisplays() {
  if (GetVectorHandler() == nullptr) return;
  for (int16_t i = 0; i < kVectorCount; ++i) {
    if (!(fShown[i] || fRequested[i]) || fDisplays[i]) continue;
    TVectorDisplay* display = NewVectorDisplay(i);
    FailNIL(display);
    InstallVectorDisplay(i, display);
  }
  fRebuildPending = 0;
}

// GetVectorAlternative takes the index by reference and may change it, so the display is made and
// installed for whatever index it leaves. Only the first requester is recorded in fRequestedFirst.
// A user turning a vector on (requested 0) lifts the suppression set by kNoVectors. Turning off
// leaves the display in place while another object still requests it.
void TVectorThing::SetVectorState(int16_t index, int16_t on, int16_t requested, int16_t changeCode) {
  if (!ValidIndex(index)) return;
  if (on) {
    if (GetVectorHandler() == nullptr) Failure(-108, 0);
    if (!fRequestedFirst[index]) fRequestedFirst[index] = requested;
    int16_t available = 1, changed = 0;
    IsVectorAvailable(index, available);
    GetVectorAlternative(index, changed);
    TVectorDisplay* display = NewVectorDisplay(index);
    FailNIL(display);
    InstallVectorDisplay(index, display);
    if (!requested) fSuppressed = 0;
  } else if (!fRequested[index]) {
    RemoveVectorDisplay(index);
  }
  Changed(changeCode);
  RequestRedraw();
}

// Without a handler, or when a display already exists, the request is only marked for a later
// rebuild. When a request is dropped, the display is removed only if the user does not show the
// vector; fRequested is cleared first, so SetVectorState's off path does remove it.
void TVectorThing::SetVectorRequested(int16_t index, int16_t on) {
  if (!ValidIndex(index) || fRequested[index] == on) return;
  fRequested[index] = fRequestedFirst[index] = on;
  if (on) {
    if (GetVectorHandler() == nullptr || fDisplays[index]) fRebuildPending = 1;
    else SetVectorState(index, 1, 1, kSimulationChange);
  } else if (!fShown[index] && fDisplays[index]) {
    SetVectorState(index, 0, 1, kSimulationChange);
  }
}

// The result is cached once found; if the owner is not a TDrawWorld the result stays null and the
// lookup runs again on the next call.
TGlobalVectorHandler* TVectorThing::GetVectorHandler() {
  if (fHandler) return fHandler;
  auto* world = dynamic_cast<TDrawWorld*>(GetOwner());
  if (world) fHandler = dynamic_cast<TGlobalVectorHandler*>(world->GetWorldVectorHandler());
  return fHandler;
}

// Indices are tried in order, and the first shown display whose HitTest succeeds decides the
// result.
int16_t TVectorThing::HitVectorTip(ZN_CPoint point, int16_t& index) {
  if (fSuppressed || GetVectorHandler() == nullptr) return 0;
  ZN_CPoint anchor{0, 0};
  Vector2D origin{0, 0};
  GetVectorAnchor(anchor, origin);
  for (int16_t i = 0; i < kVectorCount; ++i) {
    int16_t part = 0;
    if (!fDisplays[i] || !fShown[i] || !fDisplays[i]->HitTest(point, anchor, origin, part)) continue;
    index = i;
    return part;
  }
  return 0;
}

void TVectorThing::GetVectorAnchor(ZN_CPoint& screen, Vector2D& world) {
  GetLabelPoint(screen);
  GetPosition(world);
}

int32_t TVectorThing::GetVectorProperty(int16_t code, int16_t& enabled, int16_t& value) {
  const int16_t index = CommonIndex(code);
  if (index < 0 && code != kNoVectors) return TThing::GetVectorProperty(code, enabled, value);
  enabled = 1;
  value = index < 0 ? 0 : fShown[index];
  return kHandled;
}

// The velocity vector of a body-like thing is reported as a display change, and every other vector
// as a simulation change. kNoVectors suppresses once: it deletes the displays no other object
// requests, clears every choice and ignores repeats until suppression is lifted.
void TVectorThing::SetVectorProperty(int16_t code, int16_t value) {
  const int16_t index = CommonIndex(code);
  if (index >= 0) {
    if (fShown[index] == value) return;
    fShown[index] = value;
    const int16_t changeCode = code == kVelocityVector && IsBodyLike() ? kDisplayChange : kSimulationChange;
    SetVectorState(index, value, 0, changeCode);
    return;
  }
  if (code != kNoVectors) return TThing::SetVectorProperty(code, value);
  if (fSuppressed) return;
  fSuppressed = 1;
  RemoveAllVectorDisplays(true, false);
  Changed(kSimulationChange);
}

// When the new link is the world and no handler is known yet, availability is refreshed and any
// deferred rebuild runs. The world's velocity-vector setting then becomes a request for index 0,
// but only when the low 16 bits of the property result are non-zero.
void TVectorThing::Connected(TLink* other) {
  TThing::Connected(other);
  auto* world = dynamic_cast<TDrawWorld*>(other);
  if (world == nullptr) return;
  if (fHandler == nullptr) {
    fHandler = dynamic_cast<TGlobalVectorHandler*>(world->GetWorldVectorHandler());
    if (fHandler) {
      UpdateVectorAvailability();
      if (fRebuildPending) RebuildVectorDisplays();
    }
  }
  int16_t value = 0, enabled = 0;
  if (world->GetBoolProperty(kShowVelocityVectorsCode, value, enabled) & 0xFFFF) SetVectorRequested(0, value);
}

void TVectorThing::Update(TLink* sender, int16_t code) {
  TThing::Update(sender, code);
  if (sender == this) EachDisplay([](TVectorDisplay* d, void*) { d->Update(); }, nullptr);
}

void TVectorThing::InvalidateCaches() {
  TThing::InvalidateCaches();
  EachDisplay([](TVectorDisplay* d, void*) { d->Update(); }, nullptr);
}

// Returns early when the record showed nothing. Otherwise the suppression read from the record is
// cleared, for example a record with suppressed 1 and shown {0,1,0} ends with suppression off.
void TVectorThing::AfterVectorRecord(bool anyOn) {
  GetVectorHandler();
  UpdateVectorAvailability();
  if (!anyOn) return;
  if (fHandler) RebuildVectorDisplays();
  else fRebuildPending = 1;
  fSuppressed = 0;
}

// The record holds the suppressed flag, shown flags for indices 0 to 2 only, the variable count,
// one short that is skipped, and version 3.
int32_t TVectorThing::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIVectorThing) return TThing::ReadTag(tag, reader);
  fSuppressed = reader.ReadBoolean();
  bool anyOn = false;
  for (int16_t i = 0; i < 3; ++i) anyOn |= (fShown[i] = reader.ReadBoolean()) != 0;
  fVariableCount = reader.ReadShort();
  reader.ReadShort();
  reader.ReadVersion(3);
  AfterVectorRecord(anyOn);
  return kHandled;
}

void TVectorThing::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIVectorThing) return TThing::WriteTag(tag, writer);
  writer.WriteShort(fSuppressed);
  for (int16_t i = 0; i < 3; ++i) writer.WriteShort(fShown[i]);
  // The count is taken again from the current displays so that ReadVarList knows how many leading
  // items belong to them.
  fVariableCount = CountVectorVariables();
  writer.WriteShort(fVariableCount);
  writer.WriteShort(0);
  writer.WriteVersion(3);
}

void TVectorThing::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIVectorThing);
  TThing::ListTags(writer);
}

// For example, a stored count of 4 with 10 items skips 4 and passes 6 on; a stored count of 12
// with 10 items skips all 10 and passes 0.
void TVectorThing::ReadVarList(int32_t count, TObjectReader& reader) {
  // The stored count comes from the file: only 0 to count items are the displays'.
  const int32_t own = std::clamp(fVariableCount, 0, std::max(count, 0));
  for (int32_t i = 0; i < own; ++i) reader.SkipItem();
  TThing::ReadVarList(count - own, reader);
}

// The count is what the displays actually wrote, in slot order, which is the order
// VarListItemChanged expects.
void TVectorThing::WriteVarList(TObjectWriter& writer) {
  int32_t written = 0;
  for (TVectorDisplay* display : fDisplays)
    if (display) written += display->WriteVariables(writer);
  fVariableCount = written;
  TThing::WriteVarList(writer);
}

// The displays' items come first, display by display in index order, as
// WriteVarList wrote them: each display takes its own, numbered from 0.
void TVectorThing::VarListItemChanged(int32_t index, TFormulaValue* value) {
  // For example, with 2 variables on slot 0 and 3 on slot 2, item 3 reaches the second display as
  // its item 1. The base class still receives the index unchanged.
  int32_t start = 0;
  for (TVectorDisplay* display : fDisplays) {
    if (!display) continue;
    const int32_t count = display->CountVariables();
    if (index >= start && index < start + count) display->VarListItemChanged(index - start, value);
    start += count;
  }
  TThing::VarListItemChanged(index, value);
}

void TVectorThing::Draw(const ZN_CRect& screenRect, int16_t flags) {
  TThing::Draw(screenRect, flags);
  DrawVectors(screenRect, flags);
}

void TVectorThing::DrawVectors(const ZN_CRect&, int16_t flags) {
  // Nothing is drawn when vectors are suppressed, no display exists, either of the low two flag
  // bits is set, TestMarkA holds or there is no handler.
  if (fSuppressed || fDisplayCount < 1 || (flags & 3) || TestMarkA() || GetVectorHandler() == nullptr) return;
  RGBColor fore;
  GetForeColor(fore);
  PenState pen;
  GetPenState(pen);
  fHandler->PrepareVectorPen();
  ZN_CPoint anchor{0, 0};
  Vector2D origin{0, 0};
  GetVectorAnchor(anchor, origin);
  const bool recorded = GetOwner() && GetOwner()->ShowsRecordedFrame();
  for (int16_t i = 0; i < kVectorCount; ++i) {
    if (!fDisplays[i] || !fShown[i]) continue;
    // Outside a recorded frame only the velocity of a body-like thing is drawn; in a recorded
    // frame every shown vector is drawn.
    if (recorded || (i == 0 && IsBodyLike())) fDisplays[i]->Draw(anchor, origin);
  }
  // The colour and pen saved above are restored so that other drawing is not affected.
  RGBForeColor(fore);
  SetPenState(pen);
  SelectSystemFont();
}
