/*
 * Keeps the document-wide vector settings (which parts of a vector to draw, labels, colours and
 * scales for velocity, acceleration and forces, contact combining, tail placement and pen size)
 * and draws and hit-tests vectors with them. When linked to a draw world it registers itself as
 * the world's vector handler and looks up a field constraint of each kind, which it remembers so
 * that it hears of their changes. Field changes and setting changes reach every vector carrier in
 * the world. Properties map four-character codes to fields by their position in code tables, and
 * record tagUIVectorGlobalData stores the settings.
 */
#include "TGlobalVectorHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ClassRegistry.h"
#include "Fonts.h"
#include "GetResource.h"
#include "Handle.h"
#include "Menus.h"
#include "Numerics.h"
#include "QDDraw.h"
#include "TFieldCnstr.h"
#include "TFieldWorld.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TVectorDisplay.h"
#include "TVectorThing.h"
#include "VectorDrawing.h"
#include "ZNException.h"

namespace {

// Label texts come from this string list, items 1 to kVectorLabelCount.
constexpr int16_t kVectorLabelList = 1120;
// A stored pen size of 0 reads back as this.
constexpr int16_t kStoredPenSizeDefault = 2;
constexpr int16_t kVectorRecordStep = 3;
constexpr FormulaDimension kPerLength = 0x0F000000;
// Each table's order is the index its callers use: here x, y, resultant and labels, as in
// ShowFlag.
constexpr uint32_t kShowCodes[4] = {FourCC("vdCx"), FourCC("vdCy"), FourCC("vdCm"), FourCC("vdCn")};
// A code's position is its index into fColours, as the scale codes' is into fScales.
constexpr uint32_t kColourCodes[3] = {FourCC("Clrv"), FourCC("Clra"), FourCC("Clrf")};
constexpr uint32_t kScaleCodes[3] = {FourCC("vly "), FourCC("acc "), FourCC("frc ")};
constexpr uint32_t kPenSizeCode = FourCC("vd  ");
constexpr uint32_t kCombineCode = FourCC("d1  "), kSeparateCode = FourCC("d2  "), kTailCode = FourCC("d3  "),
                   kTipCode = FourCC("d4  ");
// The field-constraint classes, by field kind.
constexpr int16_t kFieldClasses[4] = {TAirCnstr::kClassId, TElectCnstr::kClassId, TGravCnstr::kClassId,
                                      TCustomCnstr::kClassId};
// The reach of a hit around a tip, in pixels, and of a barb.
constexpr int16_t kHitReach = 5, kShortVector = 5, kBarb = 4, kBarbLength = 6, kDotRadius = 2, kMarkRadius = 2;
// Where the labels sit beside the parts they name.
constexpr int16_t kLabelGap = 3, kXLabelDrop = 12;

// Null until RegisterVectorClasses and after FreeVectorGlobals; VectorLabel then answers an empty
// string.
Str255* gVectorLabels = nullptr;

// The position of code in the table, or -1, on which every property accessor hands the call to the
// base class.
template <size_t N>
int32_t CodePosition(uint32_t code, const uint32_t (&codes)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (codes[i] == code) return static_cast<int32_t>(i);
  return -1;
}

// Inclusive square of side 2 times kHitReach plus 1 around (h, v): for (100, 50) it spans h 95 to
// 105 and v 45 to 55.
bool InSquare(ZN_CPoint mouse, int16_t h, int16_t v) {
  const ZN_CRect r{static_cast<int16_t>(v - kHitReach), static_cast<int16_t>(h - kHitReach),
                   static_cast<int16_t>(v + kHitReach), static_cast<int16_t>(h + kHitReach)};
  return r.top <= mouse.v && mouse.v <= r.bottom && r.left <= mouse.h && mouse.h <= r.right;
}

// Calls function on each link of the world that is a vector carrier.
void ForEachCarrier(TDrawWorld* world, void (*function)(TVectorThing* carrier)) {
  world->EachLinkDo([&](TLink* object) {
    if (auto* carrier = dynamic_cast<TVectorThing*>(object)) function(carrier);
  });
}

}  // namespace

const Str255& VectorLabel(int16_t index) {
  static const Str255 kEmpty;
  // An index out of range, or a call before the labels load, gets a shared empty string.
  if (!gVectorLabels || index < 0 || index >= kVectorLabelCount) return kEmpty;
  return gVectorLabels[index];
}

void RegisterVectorClasses() {
  RegisterClass<TGlobalVectorHandler>("TGlobalVectorHandler", FourCC("svgd"));
  // A second registration reuses the array and reloads every label.
  if (!gVectorLabels) gVectorLabels = new Str255[kVectorLabelCount];
  for (int16_t i = 0; i < kVectorLabelCount; ++i) {
    gVectorLabels[i] = Str255();
    GetStringListItem(gVectorLabels[i], kVectorLabelList, static_cast<int16_t>(i + 1));
    // Any empty label frees all vector globals and fails as a missing resource.
    if (gVectorLabels[i].Length() == 0) {
      FreeVectorGlobals();
      FailNILResource(nullptr);
    }
  }
  MakeLabelScratch();
  SetVectorDisplayFactory(NewVectorDisplayOfKind);
}

void FreeVectorGlobals() {
  delete[] gVectorLabels;
  gVectorLabels = nullptr;
  FreeLabelScratch();
}

TObject* TGlobalVectorHandler::NewObject() { return new TGlobalVectorHandler; }

// Defaults: only the resultant and labels shown, black everywhere, scales 0.2 for velocity and
// 0.13 otherwise, pen 1, no field remembered; all of it set before the base class initialises.
void TGlobalVectorHandler::Initialize() {
  fRegistered = fFieldMissing = 0;
  fShowX = fShowY = 0;
  fShowResultant = fShowLabels = 1;
  for (RGBColor& colour : fColours) colour = RGBColor{0, 0, 0};
  fScales[kVelocityStyle] = 0.2;
  fScales[kAccelerationStyle] = fScales[kForceStyle] = 0.13;
  fCombineContacts = fTailAtPoint = 1;
  fPenSize = 1;
  for (TFieldCnstr*& field : fFields) field = nullptr;
  TWorldVectorHandler::Initialize();
}

// Styles and placement by vector index: 0 velocity, 1 acceleration, the rest forces.

void TGlobalVectorHandler::GetKindStyle(int16_t index, RGBColor& colour, double& scale) const {
  const int16_t kind = index == 0 ? kVelocityStyle : index == 1 ? kAccelerationStyle : kForceStyle;
  colour = fColours[kind];
  scale = fScales[kind];
}

void TGlobalVectorHandler::GetKindPlacement(int16_t index, int16_t& combine, int16_t& tail) const {
  // Only vectors 9 and 10 follow the combine setting; vectors 0 and 1 always start at the point,
  // the rest follow fTailAtPoint.
  const bool contact = index == 9 || index == 10;
  combine = contact ? fCombineContacts : 1;
  tail = index <= 1 ? 1 : fTailAtPoint;
}

void TGlobalVectorHandler::GetComponentFlags(int16_t& x, int16_t& y, int16_t& resultant, int16_t& labels) const {
  x = fShowX, y = fShowY, resultant = fShowResultant, labels = fShowLabels;
}

void TGlobalVectorHandler::SetComponentFlags(int16_t x, int16_t y, int16_t resultant, int16_t labels) {
  fShowX = x, fShowY = y, fShowResultant = resultant, fShowLabels = labels;
}

void TGlobalVectorHandler::SetScales(double velocity, double acceleration, double force) {
  const double scales[3] = {velocity, acceleration, force};
  // Each scale is held to [0, 1]: 1.5 becomes 1 and -0.2 becomes 0; the carriers then redraw.
  for (int i = 0; i < 3; ++i) fScales[i] = std::clamp(scales[i], 0.0, 1.0);
  SettingsChanged(0);
}

void TGlobalVectorHandler::UnscaleVector(int16_t index, const Vector2D& in, Vector2D& out) const {
  RGBColor colour;
  double scale = 0;
  GetKindStyle(index, colour, scale);
  // A zero scale leaves the vector as it is rather than dividing by it.
  out = scale == 0 ? in : Vector2D{DivideOrDefault(in.x, scale), DivideOrDefault(in.y, scale)};
}

// Field constraints: the first of each kind that reaches the handler is
// remembered until it is unlinked, and looked up again when it is asked for.

int16_t TGlobalVectorHandler::FieldKindOf(const TLink* object) {
  // The first class in kFieldClasses that the object belongs to gives its kind; -1 for anything
  // else.
  for (int16_t kind = 0; kind < kFieldKinds; ++kind)
    if (IsMemberOfClass(object, kFieldClasses[kind])) return kind;
  return -1;
}

int16_t TGlobalVectorHandler::FieldKindOfIndex(int16_t index) {
  // Vector indices 3 to 8 name field forces; 0, 1, 2 and anything above 8 have no field.
  switch (index) {
    case 3:
    case 6: return kGravityField;
    case 4: return kAirField;
    case 5:
    case 8: return kCustomField;
    case 7: return kElectField;
    default: return -1;
  }
}

// The handler links itself to the constraint it remembers, so that it hears
// of the constraint's changes and of its removal.
void TGlobalVectorHandler::Remember(int16_t kind, TFieldCnstr* field) {
  fFields[kind] = field;
  Connect(field);
}

TFieldCnstr* TGlobalVectorHandler::FindField(int16_t kind) {
  // A remembered constraint is answered without searching.
  if (fFields[kind]) return fFields[kind];
  TLink* found = nullptr;
  const auto search = [&](TLink* holder) {
    // Links are numbered from 1; the first field constraint of the kind wins.
    for (int32_t i = 1; holder && i <= holder->GetSize() && !found; ++i)
      if (IsMemberOfClass(holder->LinkAt(i), kFieldClasses[kind])) found = holder->LinkAt(i);
  };
  // The handler's own links first, then the world's, when there is a world.
  search(this);
  if (!found) search(World());
  if (!found) {
    // Each miss searches again next time, and marks that a kind was missing so a later link
    // broadcasts the change.
    fFieldMissing = 1;
    return nullptr;
  }
  Remember(kind, static_cast<TFieldCnstr*>(found));
  return fFields[kind];
}

TAirCnstr* TGlobalVectorHandler::FindAirField() { return static_cast<TAirCnstr*>(FindField(kAirField)); }
TCustomCnstr* TGlobalVectorHandler::FindCustomField() { return static_cast<TCustomCnstr*>(FindField(kCustomField)); }
TElectCnstr* TGlobalVectorHandler::FindElectField() { return static_cast<TElectCnstr*>(FindField(kElectField)); }
TGravCnstr* TGlobalVectorHandler::FindGravityField() { return static_cast<TGravCnstr*>(FindField(kGravityField)); }

bool TGlobalVectorHandler::HasAirField() { return FindAirField() != nullptr; }
bool TGlobalVectorHandler::HasCustomField() { return FindCustomField() != nullptr; }
bool TGlobalVectorHandler::HasElectField() { return FindElectField() != nullptr; }
bool TGlobalVectorHandler::HasGravityField() { return FindGravityField() != nullptr; }

// Reads only what is remembered, never searching: 0 when the kind is unknown or not yet found.
int16_t TGlobalVectorHandler::GetFieldNumber(int16_t index) const {
  const int16_t kind = FieldKindOfIndex(index);
  return kind >= 0 && fFields[kind] ? fFields[kind]->GetNumber() : 0;
}

bool TGlobalVectorHandler::IsFieldOn(int16_t index) const {
  const int16_t kind = FieldKindOfIndex(index);
  return kind >= 0 && fFields[kind] && fFields[kind]->IsFieldOn();
}

// Unlike the const readers this searches; kind is the gravity or custom constraint's own kind,
// otherwise 1 when its field is on and 0 when off.
bool TGlobalVectorHandler::GetFieldConstraint(int16_t index, int16_t& kind, int16_t& number) {
  const int16_t fieldKind = FieldKindOfIndex(index);
  TFieldCnstr* field = fieldKind >= 0 ? FindField(fieldKind) : nullptr;
  if (!field) return false;
  number = field->GetNumber();
  kind = 0;
  if (auto* gravity = dynamic_cast<TGravCnstr*>(field)) kind = static_cast<int16_t>(gravity->GetKind());
  else if (auto* custom = dynamic_cast<TCustomCnstr*>(field)) kind = static_cast<int16_t>(custom->GetKind());
  else kind = field->IsFieldOn() ? 1 : 0;
  return true;
}

// The world and its notices.

TDrawWorld* TGlobalVectorHandler::World() const {
  TModelRoot* owner = GetOwner();
  // The owner counts as the world only when it is a draw world.
  return IsMemberOfClass(owner, TDrawWorld::kClassId) ? static_cast<TDrawWorld*>(owner) : nullptr;
}

void TGlobalVectorHandler::BroadcastFieldChange() {
  TDrawWorld* world = World();
  // Without a world there is no one to tell; the flag lets a later connection broadcast.
  if (!world) {
    fFieldMissing = 1;
    return;
  }
  // Each carrier first checks which vectors it can show, then hears that its vectors changed.
  ForEachCarrier(world, [](TVectorThing* carrier) {
    carrier->UpdateVectorAvailability();
    carrier->VectorsChanged();
  });
}

// The code is ignored: every setting change reaches all carriers and refreshes the world's
// constraints through the field world, when there is one.
void TGlobalVectorHandler::SettingsChanged(int16_t /*code*/) {
  TDrawWorld* world = World();
  if (!world) return;
  ForEachCarrier(world, [](TVectorThing* carrier) { carrier->VectorsChanged(); });
  if (TFieldWorld* services = GetFieldWorld()) services->RefreshConstraints(world);
}

void TGlobalVectorHandler::Update(TLink* sender, int16_t code) {
  // The base class hears every update; only field constraints go further.
  TWorldVectorHandler::Update(sender, code);
  const int16_t kind = FieldKindOf(sender);
  if (kind < 0) return;
  // A sender of a kind not yet known becomes the remembered one, and every carrier hears the
  // change.
  if (!fFields[kind]) Remember(kind, static_cast<TFieldCnstr*>(sender));
  BroadcastFieldChange();
}

void TGlobalVectorHandler::Connected(TLink* object) {
  TWorldVectorHandler::Connected(object);
  // Only the first connection to a draw world registers the handler and looks up every kind; a
  // kind not found there leads to a broadcast.
  if (IsMemberOfClass(object, TDrawWorld::kClassId) && !fRegistered) {
    static_cast<TDrawWorld*>(object)->SetWorldVectorHandler(this);
    fRegistered = 1;
    for (int16_t kind = 0; kind < kFieldKinds; ++kind) FindField(kind);
    if (fFieldMissing) BroadcastFieldChange();
  }
  const int16_t kind = FieldKindOf(object);
  // A field constraint linked directly is remembered only when its kind has none yet; being linked
  // already, it needs no Connect.
  if (kind < 0 || fFields[kind]) return;
  fFields[kind] = static_cast<TFieldCnstr*>(object);
  if (World() && fFieldMissing) BroadcastFieldChange();
}

// An unlinked field constraint is forgotten, so that nothing reaches it once
// it is freed; the next look-up finds the world's current one.
void TGlobalVectorHandler::LinkRemoved(TLink* object) {
  const int16_t kind = FieldKindOf(object);
  if (kind >= 0 && fFields[kind] == object) {
    fFields[kind] = nullptr;
    // The carriers only mark their field vectors for rebuilding: a look-up
    // now would find the constraint that is leaving.
    if (TDrawWorld* world = World())
      (void)ErrorOfFailure([&] { ForEachCarrier(world, [](TVectorThing* carrier) { carrier->VectorsChanged(); }); });
  }
  // Unlinking the world withdraws the handler from it so the world keeps no pointer to it.
  if (object == World() && fRegistered) {
    static_cast<TDrawWorld*>(object)->SetWorldVectorHandler(nullptr);
    fRegistered = 0;
  }
  // The base class hears of the removal last, after the handler's own pointers are cleared.
  TWorldVectorHandler::LinkRemoved(object);
}

// Commands: the vector display dialog and the vector scales dialog.

TCommand* TGlobalVectorHandler::DoMenuCommand(int16_t command, int16_t& handled) {
  // Other commands go to the base class, as do these two when there is no field world to build the
  // dialog.
  if (command != kVectorDisplayDialog && command != kVectorScalesDialog)
    return TWorldVectorHandler::DoMenuCommand(command, handled);
  // Fails before anything is built when memory is low.
  FailSpaceIsLow();
  TFieldWorld* services = GetFieldWorld();
  if (!services) return TWorldVectorHandler::DoMenuCommand(command, handled);
  handled = 1;
  return services->NewSelectionDialogCommand(command, this);
}

void TGlobalVectorHandler::SetupMenus() {
  TWorldVectorHandler::SetupMenus();
  EnableCommand(kVectorDisplayDialog, true);
  EnableCommand(kVectorScalesDialog, true);
}

// Properties.

int16_t* TGlobalVectorHandler::ShowFlag(uint32_t code) {
  // Pointers in the order of kShowCodes; null for any other code.
  int16_t* flags[4] = {&fShowX, &fShowY, &fShowResultant, &fShowLabels};
  const int32_t i = CodePosition(code, kShowCodes);
  return i < 0 ? nullptr : flags[i];
}

// At least one part stays drawn: the last one shown of x, y and the resultant cannot be switched off.
int32_t TGlobalVectorHandler::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  int16_t* flag = ShowFlag(code);
  if (!flag) return TWorldVectorHandler::GetBoolProperty(code, value, enabled);
  value = *flag;
  const int16_t parts[3] = {fShowX, fShowY, fShowResultant};
  const int32_t i = CodePosition(code, kShowCodes);
  // Labels keep the enabled flag as given. Example: only y shown (0, 1, 0) and code y (i = 1)
  // gives parts[1] on and both others off, so y is disabled.
  if (i < 3) enabled = parts[i] && !parts[(i + 1) % 3] && !parts[(i + 2) % 3] ? 0 : 1;
  return kHandled;
}

void TGlobalVectorHandler::SetBoolProperty(uint32_t code, int16_t value) {
  int16_t* flag = ShowFlag(code);
  if (!flag) return TWorldVectorHandler::SetBoolProperty(code, value);
  *flag = value ? 1 : 0;
  SettingsChanged(0);
}

int32_t TGlobalVectorHandler::GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) {
  const int32_t i = CodePosition(code, kColourCodes);
  if (i < 0) return TWorldVectorHandler::GetColorProperty(code, colour, enabled);
  colour = fColours[i];
  enabled = 1;
  return kHandled;
}

void TGlobalVectorHandler::SetColorProperty(uint32_t code, const RGBColor& colour) {
  const int32_t i = CodePosition(code, kColourCodes);
  if (i < 0) return TWorldVectorHandler::SetColorProperty(code, colour);
  fColours[i] = colour;
  SettingsChanged(0);
}

int32_t TGlobalVectorHandler::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                                  FormulaDimension& dimension, int16_t& enabled) {
  const int32_t i = CodePosition(code, kScaleCodes);
  if (i < 0) return TWorldVectorHandler::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  value = fScales[i];
  // Minimum 0; the maximum is left as the caller passed it.
  minimum = 0;
  dimension = kPerLength;
  enabled = 1;
  return kHandled;
}

void TGlobalVectorHandler::SetComputedProperty(uint32_t code, double value) {
  const int32_t i = CodePosition(code, kScaleCodes);
  if (i < 0) return TWorldVectorHandler::SetComputedProperty(code, value);
  fScales[i] = value;
  SettingsChanged(0);
}

int32_t TGlobalVectorHandler::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  if (code != kPenSizeCode) return TWorldVectorHandler::GetPopupProperty(code, item, enabled);
  item = fPenSize;
  enabled = 1;
  return kHandled;
}

void TGlobalVectorHandler::SetPopupProperty(uint32_t code, int16_t item) {
  if (code != kPenSizeCode) return TWorldVectorHandler::SetPopupProperty(code, item);
  fPenSize = item;
  SettingsChanged(0);
}

int32_t TGlobalVectorHandler::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  // Each pair is one choice: with fCombineContacts 1 the combine code reads selected and the
  // separate code not; likewise tail against tip for fTailAtPoint.
  if (code == kCombineCode || code == kSeparateCode) selected = (code == kCombineCode) == (fCombineContacts != 0);
  else if (code == kTailCode || code == kTipCode) selected = (code == kTailCode) == (fTailAtPoint != 0);
  else return TWorldVectorHandler::GetChoiceProperty(code, selected, enabled);
  enabled = 1;
  return kHandled;
}

void TGlobalVectorHandler::SetChoiceProperty(uint32_t code) {
  if (code == kCombineCode || code == kSeparateCode) fCombineContacts = code == kCombineCode ? 1 : 0;
  else if (code == kTailCode || code == kTipCode) fTailAtPoint = code == kTailCode ? 1 : 0;
  else return TWorldVectorHandler::SetChoiceProperty(code);
  SettingsChanged(0);
}

// Record 5250.

void TGlobalVectorHandler::ListTags(TObjectWriter& writer) {
  // The record is listed before the base class's.
  writer.AddTag(this, tagUIVectorGlobalData);
  TWorldVectorHandler::ListTags(writer);
}

// The vector settings are kept in the preferences document too.
void TGlobalVectorHandler::ListPreferenceTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIVectorGlobalData);
  TWorldVectorHandler::ListPreferenceTags(writer);
}

void TGlobalVectorHandler::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIVectorGlobalData) return TWorldVectorHandler::WriteTag(tag, writer);
  // Layout: six booleans, the three colours, the three scales, the pen size; ReadTag reads them
  // back in exactly this order.
  for (int16_t flag : {fShowX, fShowY, fShowResultant, fShowLabels, fCombineContacts, fTailAtPoint})
    writer.WriteBoolean(flag != 0);
  for (const RGBColor& colour : fColours) writer.WriteColor(colour);
  for (double scale : fScales) writer.WriteDouble(scale);
  writer.WriteShort(fPenSize);
  writer.NullOperationA(kVectorRecordStep);
}

int32_t TGlobalVectorHandler::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIVectorGlobalData) return TWorldVectorHandler::ReadTag(tag, reader);
  for (int16_t* flag : {&fShowX, &fShowY, &fShowResultant, &fShowLabels, &fCombineContacts, &fTailAtPoint})
    *flag = reader.ReadBoolean() ? 1 : 0;
  for (RGBColor& colour : fColours) reader.ReadColor(colour);
  for (double& scale : fScales) scale = reader.ReadDouble();
  const int32_t pen = reader.ReadShort();
  // A pen size outside 0 to 255 fails the read; 0 becomes 2.
  reader.FailIf(pen < 0 || pen > 255);
  fPenSize = static_cast<int16_t>(pen == 0 ? kStoredPenSizeDefault : pen);
  reader.NoteGenericValue(kVectorRecordStep);
  // Carriers redraw with the settings just read.
  SettingsChanged(0);
  return kHandled;
}

// Drawing.

void TGlobalVectorHandler::SetUpVectorPen(PenState& saved) {
  // saved gets the pen as it was, for the caller to put back; labels take the default text style.
  GetPenState(saved);
  PenSize(fPenSize, fPenSize);
  SetPortTextStyle(&gDefaultTextStyle);
}

void TGlobalVectorHandler::PrepareVectorPen() {
  // Sets the vector pen for the drawing that follows, without keeping the old one.
  PenState saved;
  SetUpVectorPen(saved);
}

void TGlobalVectorHandler::MarkOrigin(ZN_CPoint anchor) {
  // A square outline from 2 pixels left of and above the anchor to 2 right of and below it.
  FrameRect(ZN_CRect{static_cast<int16_t>(anchor.v - kMarkRadius), static_cast<int16_t>(anchor.h - kMarkRadius),
                     static_cast<int16_t>(anchor.v + kMarkRadius), static_cast<int16_t>(anchor.h + kMarkRadius)});
}

bool TGlobalVectorHandler::IsVectorTooShort(ZN_CPoint a, ZN_CPoint b) const {
  // Too short when both offsets are within 5 pixels: (0,0) to (5,5) is short, (0,0) to (6,0) is
  // not.
  return std::abs(b.h - a.h) <= kShortVector && std::abs(b.v - a.v) <= kShortVector;
}

void TGlobalVectorHandler::DrawVectorDot(ZN_CPoint p) {
  // A filled circle of radius 2 about p.
  PaintOval(ZN_CRect{static_cast<int16_t>(p.v - kDotRadius), static_cast<int16_t>(p.h - kDotRadius),
                     static_cast<int16_t>(p.v + kDotRadius), static_cast<int16_t>(p.h + kDotRadius)});
}

void TGlobalVectorHandler::DrawVector(ZN_CPoint from, ZN_CPoint to, const Str255& label, bool dot) {
  DrawVectorParts(from, to, label, true, false, false, false, false, dot);
}

void TGlobalVectorHandler::DrawVectorParts(ZN_CPoint from, ZN_CPoint to, const Str255& label, bool useSettings,
                                           bool x, bool y, bool resultant, bool labels, bool dot) {
  // With useSettings the handler's show flags replace the ones passed.
  if (useSettings) x = fShowX, y = fShowY, resultant = fShowResultant, labels = fShowLabels;
  if (IsVectorTooShort(from, to)) {
    // A short vector draws no parts, only the dot when asked.
    if (dot) DrawVectorDot(from);
    return;
  }
  if (fPenSize > 1) {
    // Both ends move up and left by half the pen, so a thick line sits about the path: pen 3
    // shifts by 1.
    const int16_t shift = static_cast<int16_t>(fPenSize / 2);
    from = ZN_CPoint(static_cast<int16_t>(from.h - shift), static_cast<int16_t>(from.v - shift));
    to = ZN_CPoint(static_cast<int16_t>(to.h - shift), static_cast<int16_t>(to.v - shift));
  }
  const auto labelAt = [&](const Str255& text, int32_t h, int32_t v) {
    MoveTo(static_cast<int16_t>(h), static_cast<int16_t>(v));
    DrawVectorLabel(text, static_cast<int16_t>(h), static_cast<int16_t>(v));
  };
  const auto suffixed = [&](int16_t suffix) {
    Str255 text = label;
    text.AppendPString(VectorLabel(suffix));
    return text;
  };
  // The x part runs level from the tail to under the tip; its head is drawn where the pen stops,
  // at (to.h, from.v).
  if (x) {
    MoveTo(from.h, from.v);
    LineTo(to.h, from.v);
    DrawArrowHead(from, to, kXPart);
    // Its label sits 3 right of its end and 12 below, clear of the line.
    if (labels) labelAt(suffixed(kXSuffixLabel), to.h + kLabelGap, from.v + kXLabelDrop);
  }
  // The y part runs upright from the tail to level with the tip.
  if (y) {
    MoveTo(from.h, from.v);
    LineTo(from.h, to.v);
    DrawArrowHead(from, to, kYPart);
    if (labels) labelAt(suffixed(kYSuffixLabel), from.h + kLabelGap, to.v - kLabelGap);
  }
  if (resultant) {
    MoveTo(from.h, from.v);
    LineTo(to.h, to.v);
    // The resultant's head starts from the tip, where LineTo left the pen.
    DrawArrowHead(from, to, kResultantPart);
    if (labels) labelAt(label, to.h + kLabelGap, to.v - kLabelGap);
  }
}

void ComputeArrowBarbs(ZN_CPoint from, ZN_CPoint to, int16_t& a, int16_t& b) {
  const int32_t dx = to.h - from.h, dy = to.v - from.v;
  // Nearly upright (|dx| < 2): barbs of 4 both ways, a = 4 for a downward vector and -4 for an
  // upward one.
  if (std::abs(dx) < 2) {
    a = static_cast<int16_t>(dy > 0 ? kBarb : -kBarb);
    b = static_cast<int16_t>(-a);
    return;
  }
  // (dy - dx, -dx - dy) is the reversed direction turned by 45 degrees, then cut to length 6 with
  // integer division. Example: dx = 10, dy = 0 gives (-10, -10), length 14, so (-4, -4).
  int32_t x = dy - dx, y = -dx - dy;
  const int32_t length = static_cast<int32_t>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
  if (length != 0) x = kBarbLength * x / length, y = kBarbLength * y / length;
  a = static_cast<int16_t>(x), b = static_cast<int16_t>(y);
}

void TGlobalVectorHandler::DrawArrowHead(ZN_CPoint from, ZN_CPoint to, int16_t part) {
  if (part == kXPart) {
    // A rightward x part gets barbs back to the left (-4), a leftward one to the right; each
    // starts at the part's end.
    const int16_t back = from.h < to.h ? -kBarb : kBarb;
    Line(back, -kBarb);
    MoveTo(to.h, from.v);
    Line(back, kBarb);
    return;
  }
  if (part == kYPart) {
    // Same for the y part, back up (-4) for a downward one.
    const int16_t back = from.v < to.v ? -kBarb : kBarb;
    Line(-kBarb, back);
    MoveTo(from.h, to.v);
    Line(kBarb, back);
    return;
  }
  int16_t a = 0, b = 0;
  ComputeArrowBarbs(from, to, a, b);
  Line(a, b);
  MoveTo(to.h, to.v);
  // (b, -a) is the first barb turned by a right angle: for (-4, -4) it is (-4, 4), the other side
  // of the shaft.
  Line(b, static_cast<int16_t>(-a));
}

bool TGlobalVectorHandler::HitTestVector(ZN_CPoint mouse, ZN_CPoint from, ZN_CPoint to, int16_t& part) const {
  // Parts are tried in order x, y, resultant, only those shown, each by the square about its end;
  // the first hit wins.
  if (fShowX && InSquare(mouse, to.h, from.v)) return part = kXPart, true;
  if (fShowY && InSquare(mouse, from.h, to.v)) return part = kYPart, true;
  if (fShowResultant && InSquare(mouse, to.h, to.v)) return part = kResultantPart, true;
  return false;
}
