/*
 * Field constraints (gravity, air resistance, electrostatics and a custom field) keep a kind,
 * chosen through a set of choice codes, plus numeric settings or formulas. These are exposed as UI
 * properties, and each change calls FieldChanged. BuildEngineItems turns the current kind and
 * settings into formula texts on the goals that ClassGoal returns. Kind changes can switch the
 * linked group's mode, and GetGroundObject picks the background object or none by kind. Each
 * subclass saves its kind byte and values in a UI record. The custom field can also load sample
 * settings from resources.
 */
#include "TFieldCnstr.h"

#include <cstring>

#include "GetResource.h"
#include "Menus.h"
#include "TConstraintGoal.h"
#include "TFieldWorld.h"
#include "TGroup.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

constexpr int16_t kIDBracketList = 4003, kAirKindNames = 1122;
constexpr int16_t kFieldRecordStep = 2;
constexpr uint32_t kSampleType = FourCC("cfS1");
// The layout of a custom-field sample: a 16-bit kind, then three texts of 71
// bytes each (force x, force y, torque), NUL-terminated within their field.
constexpr int32_t kSampleKindBytes = 2, kSampleTextBytes = 71, kSampleBytes = kSampleKindBytes + 3 * kSampleTextBytes;

constexpr FormulaDimension kAcceleration = 0x01E00000, kGravitation = 0xF3E00000, kSpeedDrag = 0x1FF00000,
                           kSquaredSpeedDrag = 0x1E000000, kCoulomb = 0x13C0E000, kForce = 0x11E00000,
                           kTorque = 0x12E00001;
constexpr FormulaDimension kCustomDimensions[3] = {kForce, kForce, kTorque};
constexpr uint32_t kCustomCodes[3] = {FourCC("smFx"), FourCC("smFy"), FourCC("smT ")};
constexpr uint32_t kSampleCode = FourCC(" Smp");
// The choice codes of each field's kinds, in kind order.
constexpr uint32_t kGravityKindCodes[] = {FourCC("none"), FourCC("line"), FourCC("plan")};
constexpr uint32_t kAirKindCodes[] = {FourCC("airN"), FourCC("airV"), FourCC("air2")};
constexpr uint32_t kElectKindCodes[] = {FourCC("elof"), FourCC("elon")};
constexpr uint32_t kCustomKindCodes[] = {FourCC("cuRN"), FourCC("cuRP"), FourCC("cuRF")};

// Formats a constant as formula text so it can be spliced into engine formulas.
std::string NumberText(double value) {
  Str255 text;
  TFormulaValue::FormatConstantText(value, text);
  return std::string(text.Text(), static_cast<size_t>(text.Length()));
}

Str255 Text(const std::string& text) { return Str255::FromCString(text.c_str()); }

std::string TextOf(const TFormulaValue& value) {
  // A constant gives its formatted number and a formula gives its text, so either can be compared
  // with a sample's text.
  if (!value.IsFormula()) return NumberText(const_cast<TFormulaValue&>(value).GetValue());
  return std::string(value.TextPtr(), static_cast<size_t>(value.TextLength()));
}

// Only a formula with empty text counts as empty. A constant never does.
bool IsEmptyText(const TFormulaValue& value) { return value.IsFormula() && value.TextLength() == 0; }

// A kind byte of a record, as the field's 32-bit kind.
int32_t KindFromRecord(TObjectReader& reader, int32_t last) {
  // The byte is masked to 0 to 255, and the reader fails on any kind above `last`.
  const int32_t kind = reader.ReadByte() & 0xFF;
  reader.FailIf(kind > last);
  return kind;
}

}  // namespace

bool ParseCustomFieldSample(const unsigned char* bytes, int32_t size, CustomFieldSample& sample) {
  // Anything shorter than 2 + 3 × 71 = 215 bytes is rejected.
  if (!bytes || size < kSampleBytes) return false;
  // The kind is little-endian, so bytes 01 00 give kind 1.
  sample.kind = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  for (int32_t i = 0; i < 3; ++i) {
    const char* field = reinterpret_cast<const char*>(bytes + kSampleKindBytes + i * kSampleTextBytes);
    // strnlen caps the length at 71, so a text without a NUL takes all 71 bytes.
    sample.texts[i].assign(field, strnlen(field, kSampleTextBytes));
  }
  return true;
}

bool ReadCustomFieldSample(int16_t number, CustomFieldSample& sample) {
  Handle resource = GetResource(kSampleType, number);
  // A missing resource returns false. A found one is released whether or not it parses.
  if (!resource) return false;
  const bool read = ParseCustomFieldSample(reinterpret_cast<const unsigned char*>(*resource), GetHandleSize(resource), sample);
  ReleaseResource(resource);
  return read;
}

// The base.

void TFieldCnstr::Initialize() {
  TUICnstr::Initialize();
  fUITag = fWindowCommand = 0;
  fKind = 0;
  // No kind codes until a subclass calls SetTags.
  fKindCodes = {};
}

int32_t TFieldCnstr::KindOfCode(uint32_t code) const {
  // The position of the code in fKindCodes is the kind. Codes not in it give -1.
  for (size_t kind = 0; kind < fKindCodes.size(); ++kind)
    if (fKindCodes[kind] == code) return static_cast<int32_t>(kind);
  return -1;
}

void TFieldCnstr::ChooseKind(int32_t kind) {
  // Choosing the current kind again does not call FieldChanged.
  if (kind == fKind) return;
  fKind = kind;
  FieldChanged();
}

int32_t TFieldCnstr::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  const int32_t kind = KindOfCode(code);
  if (kind < 0) return TUICnstr::GetChoiceProperty(code, selected, enabled);
  selected = kind == fKind ? 1 : 0;
  enabled = 1;
  return kHandled;
}

void TFieldCnstr::SetChoiceProperty(uint32_t code) {
  const int32_t kind = KindOfCode(code);
  if (kind < 0) return TUICnstr::SetChoiceProperty(code);
  ChooseKind(kind);
}

int32_t TFieldCnstr::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                         FormulaDimension& dimension, int16_t& enabled) {
  const Setting setting = FindSetting(code);
  // FindSetting gives a null value for codes it does not know, and those go to the base.
  if (!setting.value) return TUICnstr::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  value = *setting.value;
  minimum = 0;
  dimension = setting.dimension;
  // Enabled only while the setting belongs to the current kind. Maximum is left untouched here.
  enabled = setting.used ? 1 : 0;
  return kHandled;
}

void TFieldCnstr::SetComputedProperty(uint32_t code, double value) {
  const Setting setting = FindSetting(code);
  if (!setting.value) return TUICnstr::SetComputedProperty(code, value);
  *setting.value = value;
  FieldChanged();
}

TGroup* TFieldCnstr::GetGroup() const {
  TLink* linked = GetLinkedObject();
  return IsMemberOfClass(linked, TGroup::kClassId) ? static_cast<TGroup*>(linked) : nullptr;
}

// The background is the owner's linked object numbered 0. It is null without an owner.
TLink* TFieldCnstr::Background() const { return GetOwner() ? GetOwner()->FindLinkedByNumber(0) : nullptr; }

void TFieldCnstr::GetIDText(Str255& text) const {
  Str255 open, close;
  GetStringListItem(open, kIDBracketList, 1);
  GetStringListItem(close, kIDBracketList, 2);
  // For example, the name, then item 1 of list 4003, the number 3, and item 2 of that list.
  text = Name();
  text.AppendPString(open);
  text.AppendLong(GetNumber());
  text.AppendPString(close);
}

TCommand* TFieldCnstr::DoMenuCommand(int16_t command, int16_t& handled) {
  TFieldWorld* services = GetFieldWorld();
  // Only the window command, with an owner that has a view, is taken here. Anything else goes to
  // the base.
  if (command != fWindowCommand || !services || !GetOwner() || !services->HasView(GetOwner()))
    return TUICnstr::DoMenuCommand(command, handled);
  // Any pending command on the owner is finished before the dialog command is made.
  services->FinishPendingCommand(GetOwner());
  handled = 1;
  return services->NewSelectionDialogCommand(command, this);
}

void TFieldCnstr::SetupMenus() {
  TUICnstr::SetupMenus();
  // Disabled while memory space is low.
  EnableCommand(fWindowCommand, !MemSpaceIsLow());
}

void TFieldCnstr::SetForceItem(int32_t item, uint8_t kind, const std::string& text) {
  TConstraintGoal* goal = ClassGoal(item);
  // A missing goal is skipped without error.
  if (!goal) return;
  // The goal's first number is kept and `kind` is passed as the second. The text is set with no
  // formula context.
  goal->SetNumbers(goal->fFirst, kind);
  goal->SetFormulaTextFor(Text(text), nullptr, 0);
}

// Gravity.

void TGravCnstr::Initialize() {
  TFieldCnstr::Initialize();
  // Registers the gravity tag, window command and kind codes, so "none", "line" and "plan" become
  // kinds 0, 1 and 2.
  SetTags(tagUIGravCnstr, kGravityWindow, kGravityKindCodes);
  fLinear = fPlanetary = 0;
}

void TGravCnstr::SetGravityKind(int32_t kind) {
  if (kind == fKind) return;
  fKind = kind;
  if (TGroup* group = GetGroup()) {
    // Linear uses single mode and planetary uses all pairs. Any other kind uses listed pairs, with
    // true as the second argument.
    if (kind == kLinear) group->SetMode(kGroupSingle, false);
    else if (kind == kPlanetary) group->SetMode(kGroupAllPairs, false);
    else group->SetMode(kGroupListedPairs, true);
  }
  FieldChanged();
}

TFieldCnstr::Setting TGravCnstr::FindSetting(uint32_t code) {
  // Each setting is enabled only under its own kind.
  if (code == FourCC("grLi")) return {&fLinear, kAcceleration, fKind == kLinear};
  if (code == FourCC("grPl")) return {&fPlanetary, kGravitation, fKind == kPlanetary};
  return TFieldCnstr::FindSetting(code);
}

void TGravCnstr::BuildEngineItems() {
  // The number goes in as text inside parentheses, so a negative constant still forms a valid
  // product. For example, "- self.mass * (9.81)" if FormatConstantText gives 9.81.
  if (fKind == kLinear) SetForceItem(1, 1, "- self.mass * (" + NumberText(fLinear) + ")");
  if (fKind == kPlanetary)
    SetForceItem(1, 0, "-self.mass*(" + NumberText(fPlanetary) + ")/sqr(self.p-other.p)*other.mass");
}

TLink* TGravCnstr::GetGroundObject() {
  // Linear gravity acts against the background object. Planetary gravity has no ground object.
  if (fKind == kLinear) return Background();
  if (fKind == kPlanetary) return nullptr;
  return TFieldCnstr::GetGroundObject();
}

void TGravCnstr::ReadUIRecord(TObjectReader& reader) {
  const int32_t kind = KindFromRecord(reader, kPlanetary);
  fLinear = reader.ReadDouble();
  fPlanetary = reader.ReadDouble();
  // The kind is applied after both values are read. If it equals the current kind, SetGravityKind
  // returns early and neither the group mode nor FieldChanged is touched.
  SetGravityKind(kind);
}

void TGravCnstr::WriteUIRecord(TObjectWriter& writer) {
  // The order must match ReadUIRecord: kind byte, linear value, planetary value.
  writer.WriteByte(fKind);
  writer.WriteDouble(fLinear);
  writer.WriteDouble(fPlanetary);
}

// Air resistance.

TAirCnstr::~TAirCnstr() { fDirection = DisposeFormulaValue(fDirection); }

void TAirCnstr::Initialize() {
  TFieldCnstr::Initialize();
  SetTags(tagUIAirCnstr, kAirWindow, kAirKindCodes);
  fSpeed = fSquaredSpeed = 0;
  // A formula value owned by this object, given a default formula text. The destructor disposes of
  // it.
  fDirection = NewFormulaValue();
  fDirection->SetFormulaText(Text("angle(self.v)"));
}

TFieldCnstr::Setting TAirCnstr::FindSetting(uint32_t code) {
  if (code == FourCC("aiV ")) return {&fSpeed, kSpeedDrag, fKind == kSpeed};
  if (code == FourCC("aiV2")) return {&fSquaredSpeed, kSquaredSpeedDrag, fKind == kSquaredSpeed};
  return TFieldCnstr::FindSetting(code);
}

int32_t TAirCnstr::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  if (code != FourCC("aST1")) return TFieldCnstr::GetStringProperty(code, text, enabled);
  text = Str255();
  // The item number of list 1122 is the kind itself. Kind none leaves the text empty.
  if (fKind != kNone) GetStringListItem(text, kAirKindNames, static_cast<int16_t>(fKind));
  enabled = 1;
  return kHandled;
}

void TAirCnstr::BuildEngineItems() {
  TConstraintGoal* item = ClassGoal(1);
  if (!item) return;
  // Keeps the goal's current third number as the kind passed to SetForceItem.
  const uint8_t kind = item->fThird;
  if (fKind == kSpeed) SetForceItem(1, kind, "-|self.v|*section(self,self.v)*(" + NumberText(fSpeed) + ")");
  if (fKind == kSquaredSpeed)
    SetForceItem(1, kind, "-sqr(self.v)*section(self,self.v)*(" + NumberText(fSquaredSpeed) + ")");
}

void TAirCnstr::ForEachFormulaValue(FormulaFunction function, void* data) {
  TFieldCnstr::ForEachFormulaValue(function, data);
  if (fDirection) function(fDirection, data);
}

void TAirCnstr::ReadUIRecord(TObjectReader& reader) {
  // Set directly, unlike gravity, so reading calls neither FieldChanged nor any group change.
  fKind = KindFromRecord(reader, kSquaredSpeed);
  fSpeed = reader.ReadDouble();
  fSquaredSpeed = reader.ReadDouble();
  // Paired with NullOperationA in WriteUIRecord with the same step.
  reader.NoteGenericValue(kFieldRecordStep);
}

void TAirCnstr::WriteUIRecord(TObjectWriter& writer) {
  writer.WriteByte(fKind);
  writer.WriteDouble(fSpeed);
  writer.WriteDouble(fSquaredSpeed);
  writer.NullOperationA(kFieldRecordStep);
}

// Electrostatics.

void TElectCnstr::Initialize() {
  TFieldCnstr::Initialize();
  SetTags(tagUIElectCnstr, kElectWindow, kElectKindCodes);
  fConstant = 0;
}

TFieldCnstr::Setting TElectCnstr::FindSetting(uint32_t code) {
  // Enabled whenever the field is on.
  if (code == FourCC("elEt")) return {&fConstant, kCoulomb, IsFieldOn()};
  return TFieldCnstr::FindSetting(code);
}

void TElectCnstr::BuildEngineItems() {
  if (IsFieldOn())
    SetForceItem(1, 0, "self.charge * (" + NumberText(fConstant) + ")/sqr(self.p-other.p) * other.charge");
}

void TElectCnstr::ReadUIRecord(TObjectReader& reader) {
  // The boolean is stored as kind 0 or 1.
  fKind = reader.ReadBoolean() ? 1 : 0;
  fConstant = reader.ReadDouble();
  reader.NoteGenericValue(kFieldRecordStep);
}

void TElectCnstr::WriteUIRecord(TObjectWriter& writer) {
  writer.WriteBoolean(IsFieldOn());
  writer.WriteDouble(fConstant);
  writer.NullOperationA(kFieldRecordStep);
}

// The custom field.

TCustomCnstr::~TCustomCnstr() {
  fForceX = DisposeFormulaValue(fForceX);
  fForceY = DisposeFormulaValue(fForceY);
  fTorque = DisposeFormulaValue(fTorque);
}

void TCustomCnstr::Initialize() {
  TFieldCnstr::Initialize();
  SetTags(tagUICustomCnstr, kCustomWindow, kCustomKindCodes);
  fSample = kNoSample;
  // All three formulas start with empty text, so GetItemCount is 0 until one is filled.
  for (TFormulaValue** value : {&fForceX, &fForceY, &fTorque}) {
    *value = NewFormulaValue();
    (*value)->SetFormulaText(Str255());
  }
}

TFormulaValue* TCustomCnstr::ValueOf(uint32_t code) const {
  if (code == kCustomCodes[0]) return fForceX;
  if (code == kCustomCodes[1]) return fForceY;
  if (code == kCustomCodes[2]) return fTorque;
  return nullptr;
}

void TCustomCnstr::SetCustomKind(int32_t kind, bool notify) {
  if (kind != fKind) {
    fKind = kind;
    if (TGroup* group = GetGroup()) {
      // Pairs use all-pairs mode and field uses single mode. Other kinds leave the group as it is.
      if (kind == kPairs) group->SetMode(kGroupAllPairs, false);
      if (kind == kField) group->SetMode(kGroupSingle, false);
    }
    // Switching to none clears all three formulas.
    if (kind == kNone)
      for (TFormulaValue* value : {fForceX, fForceY, fTorque}) value->SetFormulaText(Str255());
  }
  // Notifies even when the kind did not change, if asked to.
  if (notify) FieldChanged();
}

TFormulaValue* TCustomCnstr::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                               FormulaDimension& dimension, int16_t& enabled) {
  TFormulaValue* value = ValueOf(code);
  if (!value) return TFieldCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  dimension = value == fTorque ? kTorque : kForce;
  enabled = 1;
  return value;
}

void TCustomCnstr::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  TFormulaValue* target = ValueOf(code);
  if (!target) return TFieldCnstr::SetNumberProperty(code, value);
  // The target takes the new value's content.
  ReplaceFormulaValue(value, target);
  FieldChanged();
}

void TCustomCnstr::LoadSample(int16_t sample) {
  CustomFieldSample record;
  // A sample that cannot be read raises a resource failure before anything changes.
  if (!ReadCustomFieldSample(sample, record)) FailNILResource(nullptr);
  SetCustomKind(record.kind, false);
  TFormulaValue* values[3] = {fForceX, fForceY, fTorque};
  // The kind is set without notifying. Then each formula takes its sample text with its own
  // dimension, and FieldChanged runs once at the end.
  for (int32_t i = 0; i < 3; ++i) values[i]->SetFormulaTextFor(Text(record.texts[i]), GetFormulaContext(), kCustomDimensions[i]);
  FieldChanged();
}

void TCustomCnstr::SetPopupProperty(uint32_t code, int16_t item) {
  if (code != kSampleCode) return TFieldCnstr::SetPopupProperty(code, item);
  // Choosing no sample only records it and leaves the formulas as they are.
  if (item != kNoSample) LoadSample(item);
  fSample = item;
}

// The sample still shown is the one the kind and formulas match.
int32_t TCustomCnstr::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  if (code != kSampleCode) return TFieldCnstr::GetPopupProperty(code, item, enabled);
  CustomFieldSample record;
  const TFormulaValue* values[3] = {fForceX, fForceY, fTorque};
  bool matches = fSample != kNoSample && ReadCustomFieldSample(fSample, record) && record.kind == fKind;
  // Any difference in kind or text, or an unreadable sample, resets fSample. For example, editing
  // the force x formula makes the popup show no sample.
  for (int32_t i = 0; i < 3 && matches; ++i) matches = TextOf(*values[i]) == record.texts[i];
  if (!matches) fSample = kNoSample;
  item = fSample;
  enabled = 1;
  return kHandled;
}

void TCustomCnstr::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Any of the three formulas reports only the custom-field tag.
  if (value == fForceX || value == fForceY || value == fTorque) function(tagUICustomCnstr, data);
  else TFieldCnstr::EnumerateEngineObjects(value, function, data);
}

void TCustomCnstr::ForEachFormulaValue(FormulaFunction function, void* data) {
  TFieldCnstr::ForEachFormulaValue(function, data);
  for (TFormulaValue* value : {fForceX, fForceY, fTorque})
    if (value) function(value, data);
}

int32_t TCustomCnstr::GetItemCount() const {
  if (fKind == kNone) return 0;
  int32_t count = 0;
  // Counts the non-empty formulas, which is the number of goals BuildEngineItems fills.
  for (const TFormulaValue* value : {fForceX, fForceY, fTorque}) count += IsEmptyText(*value) ? 0 : 1;
  return count;
}

void TCustomCnstr::BuildEngineItems() {
  if (fKind == kNone) return;
  int32_t item = 1;
  const TFormulaValue* values[3] = {fForceX, fForceY, fTorque};
  // Kinds 0, 1 and 2 stand for force x, force y and torque. Goals are numbered with empty formulas
  // skipped: if only force y and torque are set, goals 1 and 2 get kinds 1 and 2.
  for (uint8_t kind = 0; kind < 3; ++kind) {
    if (IsEmptyText(*values[kind])) continue;
    TConstraintGoal* goal = ClassGoal(item++);
    // Stops at the first missing goal.
    if (!goal) return;
    goal->SetNumbers(goal->fFirst, kind);
    goal->Assign(*const_cast<TFormulaValue*>(values[kind]));
  }
}

TLink* TCustomCnstr::GetGroundObject() {
  if (fKind == kPairs) return nullptr;
  if (fKind == kField) return Background();
  return TFieldCnstr::GetGroundObject();
}

void TCustomCnstr::ReadUIRecord(TObjectReader& reader) {
  fKind = KindFromRecord(reader, kField);
  const int32_t sample = reader.ReadShort();
  // Values below kNoSample make the reader fail.
  reader.FailIf(sample < kNoSample);
  fSample = static_cast<int16_t>(sample);
  // The order x, y, torque must match WriteUIRecord.
  for (TFormulaValue* value : {fForceX, fForceY, fTorque}) reader.ReadFormulaValue(value);
  reader.NoteGenericValue(kFieldRecordStep);
}

void TCustomCnstr::WriteUIRecord(TObjectWriter& writer) {
  writer.WriteByte(fKind);
  writer.WriteShort(fSample);
  for (TFormulaValue* value : {fForceX, fForceY, fTorque}) writer.WriteFormulaValue(value);
  writer.NullOperationA(kFieldRecordStep);
}
