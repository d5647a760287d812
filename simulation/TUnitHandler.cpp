/*
 * Maps dimension codes to units for display and conversion, and stores unit choices and number
 * format in documents. Quantity units are kept twice: keyed by dimension for lookup, and in an
 * order list that ComposeUnit searches. Dimensions with no quantity unit are built on demand, from
 * the special table or by greedy composition, and cached in the derived list. Each change of a
 * quantity unit or unit system clears that cache, because its names and factors come from the old
 * units, and then tells linked objects through UnitsChanged.
 */
#include "TUnitHandler.h"

#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "Handle.h"
#include "Menus.h"
#include "TEngineWorld.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "Numerics.h"
#include "UnitResources.h"
#include "ZNException.h"

namespace {

// Unit system loaded into the application handler at registration.
constexpr int16_t kApplicationUnitSystem = 1;
// Digits beyond what a double holds only add noise; the clamp also keeps
// digit counts read from documents from asking for absurd texts.
constexpr int16_t kLargestDigits = 17;
// Longest text a Str255 holds; longer fixed-point output falls back to exponential form.
constexpr size_t kLongestFormattedValue = 255;
// Starting best score; a candidate must score strictly lower to be taken.
constexpr int16_t kNoCandidate = 32767;

TUnitHandler* gApplicationUnitHandler = nullptr;

// Key function, so both keyed unit lists look units up by dimension.
uint32_t DimensionOfUnit(const TObject* unit) { return static_cast<const TUnit*>(unit)->fDimension; }

TKeyedObjectList* NewUnitList() {
  auto* list = new TKeyedObjectList;
  list->IKeyedObjectList(DimensionOfUnit);
  return list;
}

struct Component {
  DimensionCode dimension;
  int16_t power;
};

struct SpecialComposition {
  DimensionCode dimension;
  // Unused trailing components are zero, and a zero power ends the list in SpecialUnit.
  Component components[4];
};

// Spring and damper constants (linear and rotational), torque, and the
// gravitational and electrostatic constants.
constexpr SpecialComposition kSpecialUnits[] = {
    {0x10E00000, {{kForceDimension, 1}, {kLengthDimension, -1}}},
    {0x1FE00000, {{kForceDimension, 1}, {kLengthDimension, -2}}},
    {0x1EE00000, {{kForceDimension, 1}, {kLengthDimension, -3}}},
    {0x10F00000, {{kForceDimension, 1}, {kTimeDimension, 1}, {kLengthDimension, -1}}},
    {0x1F000000, {{kForceDimension, 1}, {kTimeDimension, 2}, {kLengthDimension, -2}}},
    {0x1E100000, {{kForceDimension, 1}, {kTimeDimension, 3}, {kLengthDimension, -3}}},
    {kTorqueDimension, {{kForceDimension, 1}, {kLengthDimension, 1}}},
    {0x12E20000, {{kEnergyDimension, 1}}},
    {0x13E00000, {{kForceDimension, 1}, {kLengthDimension, 2}}},
    {0x12EF0000, {{kForceDimension, 1}, {kLengthDimension, 1}, {kAngleDimension, -1}}},
    {0x12EE0000, {{kForceDimension, 1}, {kLengthDimension, 1}, {kAngleDimension, -2}}},
    {0x12FF0000, {{kForceDimension, 1}, {kLengthDimension, 1}, {kTimeDimension, 1}, {kAngleDimension, -1}}},
    {0x120E0000, {{kForceDimension, 1}, {kLengthDimension, 1}, {kTimeDimension, 2}, {kAngleDimension, -2}}},
    {0x121D0000, {{kForceDimension, 1}, {kLengthDimension, 1}, {kTimeDimension, 3}, {kAngleDimension, -3}}},
    {0x13C0E000, {{kForceDimension, 1}, {kLengthDimension, 2}, {kChargeDimension, -2}}},
    {0xF3E00000, {{kForceDimension, 1}, {kLengthDimension, 2}, {kMassDimension, -2}}},
};

// printf of one number into a string that grows to fit.
std::string FormatGrowing(const char* format, int digits, double value) {
  // The first call only measures the output; a negative result yields an empty string. The buffer
  // adds room for snprintf's terminating null, which pop_back then removes.
  const int length = std::snprintf(nullptr, 0, format, digits, value);
  std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, digits, value);
  text.pop_back();
  return text;
}

}  // namespace

// The order list holds the same quantity units as the keyed list; it is released with Free while
// FreeObjectList handles the keyed list, just as ClearAllUnits pairs DeleteAll with FreeAll.
TUnitHandler::~TUnitHandler() {
  if (fOrderedUnits != nullptr) fOrderedUnits->Free();
  FreeObjectList(fQuantityUnits);
  FreeObjectList(fDerivedUnits);
}

void TUnitHandler::IUnitHandler() {
  fUnitSystem = 0;
  fWrapAngles = 0;
  fDigits = 2;
  fNumberFormat = kAutomaticFormat;
  THandlerLink::Initialize();
  try {
    fQuantityUnits = NewUnitList();
    fOrderedUnits = NewEmptyObjectList();
    fDerivedUnits = NewUnitList();
  } catch (ZNException*) {
    FreeObjectList(fQuantityUnits);
    if (fOrderedUnits != nullptr) fOrderedUnits->Free();
    fQuantityUnits = nullptr, fOrderedUnits = nullptr;
    throw;
  }
}

TUnit* TUnitHandler::FindUnit(DimensionCode dimension) {
  AdjustDimension(dimension);
  // There is no unit for dimensionless or unknown values, so conversions leave the value unchanged
  // and the factor getters return 1.
  if (dimension == kDimensionless || dimension == kUnknownDimension) return nullptr;
  auto* quantity = static_cast<TQuantityUnit*>(fQuantityUnits->FindKey(dimension));
  // A quantity unit is used only if it is defined (nonzero number) and DimensionsMatch allows it.
  // Otherwise the cached derived unit is used, and failing that a newly built one, which joins the
  // cache.
  if (quantity != nullptr && DimensionsMatch(quantity->fDimension, dimension) && quantity->IsDefined()) return quantity;
  if (auto* derived = static_cast<TUnit*>(fDerivedUnits->FindKey(dimension))) return derived;
  return MakeUnit(dimension);
}

TUnit* TUnitHandler::MakeUnit(DimensionCode dimension) {
  if (TUnit* special = SpecialUnit(dimension)) return special;
  return ComposeUnit(dimension);
}

void TUnitHandler::ClearAllUnits() {
  ClearDerivedUnits();
  // The keyed list owns the quantity units; the order list only drops its references.
  fOrderedUnits->DeleteAll();
  fQuantityUnits->FreeAll();
}

void TUnitHandler::ClearDerivedUnits() { fDerivedUnits->FreeAll(); }

void TUnitHandler::GetUnitName(DimensionCode dimension, Str255& name) {
  const TUnit* unit = FindUnit(dimension);
  name = unit != nullptr ? unit->fName : Str255();
}

void TUnitHandler::ConvertToUser(DimensionCode dimension, double& value) {
  // Only the plain angle dimension wraps, taking the remainder of 2π in SI before conversion: 7
  // rad becomes about 0.717 rad, then degrees if that is the unit.
  if (fWrapAngles != 0 && dimension == kAngleDimension) value = RemainderWithQuotient(value, 2 * std::numbers::pi, nullptr);
  if (const TUnit* unit = FindUnit(dimension)) unit->ToUser(value);
}

void TUnitHandler::ConvertToSI(DimensionCode dimension, double& value) {
  if (const TUnit* unit = FindUnit(dimension)) unit->ToSI(value);
}

void TUnitHandler::AddDerivedUnit(TUnit* unit) { fDerivedUnits->Insert(unit); }

void TUnitHandler::AddQuantityUnit(TQuantityUnit* unit) {
  // Inserts into the order list first and undoes that if the keyed insert throws, so the two lists
  // stay in step; the caller keeps ownership on failure.
  fOrderedUnits->InsertLast(unit);
  try {
    fQuantityUnits->Insert(unit);
  } catch (ZNException*) {
    fOrderedUnits->Delete(unit);
    throw;
  }
}

void TUnitHandler::FormatValue(DimensionCode dimension, int16_t maximumDigits, double value, Str255& text) {
  ConvertToUser(dimension, value);
  // Digits are the smaller of the setting and the caller's limit, clamped to 0..17: setting 2 with
  // limit 6 gives 2, setting 30 with limit 40 gives 17.
  int16_t digits = fDigits < maximumDigits ? fDigits : maximumDigits;
  digits = digits < 0 ? 0 : digits > kLargestDigits ? kLargestDigits : digits;
  if (fNumberFormat == kAutomaticFormat) {
    FormatNumber(value, digits, text);
    return;
  }
  // Every format other than fixed prints with %e. Fixed output of a huge value such as 1e300 runs
  // past 255 characters and is redone in exponential form.
  std::string formatted = FormatGrowing(fNumberFormat == kFixedFormat ? "%.*f" : "%.*e", digits, value);
  if (formatted.size() > kLongestFormattedValue) formatted = FormatGrowing("%.*e", digits, value);
  text.AssignCString(formatted.c_str());
}

void TUnitHandler::SetNumberFormat(int16_t format) {
  fNumberFormat = format;
  NotifyFormatChanged();
}

void TUnitHandler::SetDigits(int16_t digits) {
  fDigits = digits;
  NotifyFormatChanged();
}

void TUnitHandler::SetWrapAngles(bool wrap) {
  fWrapAngles = wrap ? 1 : 0;
  NotifyFormatChanged();
}

void TUnitHandler::MoveToEndOfOrder(TQuantityUnit* unit) {
  // Moving a unit last makes it lose ties in ComposeUnit, which keeps the first candidate at a
  // given distance.
  if (fOrderedUnits->Last() == unit) return;
  fOrderedUnits->Delete(unit);
  fOrderedUnits->InsertLast(unit);
}

void TUnitHandler::SetUnitSystem(int16_t system) {
  std::vector<UnitSystemEntry> entries;
  // System 0, or a system that cannot be read, only clears the system number; units, cache and
  // links are left untouched.
  if (system == 0 || !ReadUnitSystem(system, entries)) {
    fUnitSystem = 0;
    return;
  }
  ClearDerivedUnits();
  for (const UnitSystemEntry& entry : entries) {
    // An existing unit of the entry's dimension is reloaded; otherwise a new one is made for the
    // entry's quantity. LoadUnit throws on a missing definition, and release comes only after
    // AddQuantityUnit, so a throw frees the new unit.
    if (auto* unit = static_cast<TQuantityUnit*>(fQuantityUnits->FindKey(entry.dimension))) {
      unit->LoadUnit(entry.unitNumber, true);
      MoveToEndOfOrder(unit);
      continue;
    }
    auto unit = std::make_unique<TQuantityUnit>();
    unit->SetQuantity(entry.quantity);
    unit->fDimension = entry.dimension;
    unit->LoadUnit(entry.unitNumber, true);
    AddQuantityUnit(unit.get());
    unit.release();
  }
  fUnitSystem = system;
  NotifyUnitsChanged();
}

double TUnitHandler::ToSIFactor(DimensionCode dimension) {
  const TUnit* unit = FindUnit(dimension);
  return unit != nullptr ? unit->fToSI : 1;
}

double TUnitHandler::ToUserFactor(DimensionCode dimension) {
  const TUnit* unit = FindUnit(dimension);
  return unit != nullptr ? unit->fToUser : 1;
}

TUnit* TUnitHandler::ComposeUnit(DimensionCode dimension) {
  // Greedy build. Each round picks the ordered quantity unit, or its inverse, whose dimension fits
  // inside what is still missing at the smallest distance. It takes that unit to the highest power
  // that still fits, then recomputes the remainder as the target divided by what has been built so
  // far.
  auto unit = std::make_unique<TUnit>();
  unit->fDimension = kDimensionless;
  DimensionCode target = dimension;
  AdjustDimension(target);
  DimensionCode remainder = target;
  while (remainder != kDimensionless) {
    const TUnit* best = nullptr;
    DimensionCode bestDimension = 0;
    int16_t bestScore = kNoCandidate;
    bool inverse = false;
    const auto improves = [&](const TUnit* candidate, DimensionCode d, bool inverted) {
      AdjustDimension(d);
      if (d == kDimensionless || !DimensionIsPartOf(d, remainder) || DimensionDistance(d, remainder) >= bestScore)
        return false;
      best = candidate, bestDimension = d, bestScore = DimensionDistance(d, remainder), inverse = inverted;
      return true;
    };
    for (int32_t i = 1; i <= fOrderedUnits->GetSize(); ++i) {
      const auto* candidate = static_cast<const TQuantityUnit*>(fOrderedUnits->At(i));
      // Candidates are checked with DimensionsMatch against the dimension as passed in, not the
      // adjusted target.
      if (!candidate->IsDefined() || candidate->fDimension == kDimensionless ||
          !DimensionsMatch(candidate->fDimension, dimension))
        continue;
      // The inverse is tried only when the direct dimension does not improve on the best so far.
      if (!improves(candidate, candidate->fDimension, false))
        improves(candidate, DimensionInverse(candidate->fDimension), true);
    }
    // When nothing fits what is left, the partial unit is freed and not cached, and callers get
    // null.
    if (best == nullptr) return nullptr;
    int16_t power = 1;
    // Counts repeats: with inverted seconds as the best and s^-2 in the remainder, s^-2 fits and
    // s^-3 does not. Power is then 2, and seconds are multiplied in at -2, giving "m/s^2" if
    // metres came first.
    for (DimensionCode p = DimensionProduct(bestDimension, bestDimension); DimensionIsPartOf(p, remainder);
         p = DimensionProduct(p, bestDimension))
      ++power;
    unit->MultiplyBy(*best, inverse ? static_cast<int16_t>(-power) : power);
    remainder = DimensionQuotient(target, unit->fDimension);
  }
  AddDerivedUnit(unit.get());
  return unit.release();
}

TUnit* TUnitHandler::SpecialUnit(DimensionCode dimension) {
  // Each component goes through FindUnit, so it uses the chosen quantity unit or is itself built;
  // a component with no unit fails with -108.
  for (const SpecialComposition& special : kSpecialUnits) {
    if (special.dimension != dimension) continue;
    auto unit = std::make_unique<TUnit>();
    unit->fDimension = kDimensionless;
    for (const Component& component : special.components) {
      if (component.power == 0) break;
      const TUnit* part = FindUnit(component.dimension);
      if (part == nullptr) Failure(-108, 0);
      unit->MultiplyBy(*part, component.power);
    }
    // Sets the torque marker, and gives energy times angle squared its own code.
    unit->fDimension = dimension;
    AddDerivedUnit(unit.get());
    return unit.release();
  }
  return nullptr;
}

bool TUnitHandler::DimensionsMatch(DimensionCode unitDimension, DimensionCode wanted) {
  // A unit of the energy dimension never serves a torque-marked request, and a frequency unit
  // serves only a request for frequency itself.
  if ((wanted & kTorqueMarker) != 0 && unitDimension == kEnergyDimension) return false;
  return !(unitDimension == kFrequencyDimension && wanted != kFrequencyDimension);
}

TQuantityUnit* TUnitHandler::QuantityUnitOf(OSType quantity) const {
  // Returns the first unit in order with that quantity code, or null if there is none.
  for (int32_t i = 1; i <= fOrderedUnits->GetSize(); ++i) {
    auto* unit = static_cast<TQuantityUnit*>(fOrderedUnits->At(i));
    if (unit->fQuantity == quantity) return unit;
  }
  return nullptr;
}

void TUnitHandler::LongNameOfUnit(OSType quantity, int16_t unitNumber, Str63& name) {
  const TQuantityUnit* unit = QuantityUnitOf(quantity);
  // Empty unless that quantity currently holds exactly that unit number.
  name = unit != nullptr && unit->fUnitNumber == unitNumber ? unit->fLongName : Str63();
}

void TUnitHandler::SelectUnitByName(OSType quantity, const Str255& name) {
  for (int32_t i = 1; i <= fOrderedUnits->GetSize(); ++i) {
    // The first unit of that quantity answers true even when no name matched, so the cache is
    // cleared and the system reset whenever the quantity exists.
    if (!static_cast<TQuantityUnit*>(fOrderedUnits->At(i))->SelectUnitByName(quantity, name)) continue;
    ClearDerivedUnits();
    NotifyUnitsChanged();
    fUnitSystem = 0;
    return;
  }
}

void TDefaultUnitHandler::InitSafely() {
  try {
    IUnitHandler();
  } catch (ZNException*) {
    // On failure the object deletes itself before rethrowing, so callers must not touch the
    // pointer after an exception.
    delete this;
    throw;
  }
}

TObject* NewUnitHandler() { return new TUnitHandler; }

void RegisterUnitHandler() {
  RegisterObjectClass(Str255::FromCString("TUnitHandler").AsStringPtr(), FourCC("unit"), TUnitHandler::kClassId,
                      NewUnitHandler, static_cast<int32_t>(sizeof(TUnitHandler)));
  auto* handler = new TDefaultUnitHandler;
  handler->InitSafely();
  // Stored before the system is loaded, so a throw from SetUnitSystem still leaves the handler for
  // DisposeUnitHandler to free.
  gApplicationUnitHandler = handler;
  handler->SetUnitSystem(kApplicationUnitSystem);
}

void DisposeUnitHandler() {
  delete gApplicationUnitHandler;
  gApplicationUnitHandler = nullptr;
}

TUnitHandler* ApplicationUnitHandler() { return gApplicationUnitHandler; }

void TUnitHandler::NotifyUnitsChanged() {
  EachLinkDo([](TLink* linked) { linked->UnitsChanged(); });
}

void TUnitHandler::NotifyFormatChanged() {
  EachLinkDo([](TLink* linked) { linked->FormatChanged(); });
}

void TUnitHandler::QuantityUnitChosen() {
  // Derived units were built from the old choice, and a hand-picked unit no longer follows any
  // system, so the system number drops to 0.
  ClearDerivedUnits();
  NotifyUnitsChanged();
  fUnitSystem = 0;
}

// Commands.

TCommand* TUnitHandler::DoMenuCommand(int16_t command, int16_t& handled) {
  // Only the units command with a linked world is handled here; FailNIL throws when the dialog
  // command could not be made.
  if (command != cmdUnits || !fWorld) return THandlerLink::DoMenuCommand(command, handled);
  fWorld->PrepareModelEdit();
  TCommand* dialog = fWorld->NewSelectionDialogCommand(cmdUnits, this);
  FailNIL(dialog);
  handled = 1;
  return dialog;
}

void TUnitHandler::SetupMenus() {
  // The units command is disabled while memory is low.
  EnableCommand(cmdUnits, !MemSpaceIsLow());
  THandlerLink::SetupMenus();
}

// Properties.

namespace {

constexpr uint32_t kDigitsCode = FourCC("  ##"), kAutomaticCode = FourCC("   A"), kFixedCode = FourCC("   X"),
                   kExponentialCode = FourCC("   L"), kWrapCode = FourCC("  WW"), kSystemCode = FourCC("DMSS"),
                   kMoreCode = FourCC("more");

int16_t FormatOfChoice(uint32_t code) {
  if (code == kAutomaticCode) return kAutomaticFormat;
  if (code == kFixedCode) return kFixedFormat;
  if (code == kExponentialCode) return kExponentialFormat;
  // -1 marks codes that are not format choices, which callers pass on to the base class.
  return -1;
}

}  // namespace

int32_t TUnitHandler::HasCommandProperty(uint32_t code) {
  if (code != kMoreCode) return THandlerLink::HasCommandProperty(code);
  // The 'more' command property counts as handled only while a unit system is chosen.
  return fUnitSystem != 0 ? kHandled : kNotHandled;
}

int32_t TUnitHandler::GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kDigitsCode) return THandlerLink::GetShortProperty(code, value, enabled);
  value = fDigits, enabled = 1;
  return kHandled;
}

void TUnitHandler::SetShortProperty(uint32_t code, int16_t value) {
  if (code == kDigitsCode)
    SetDigits(value);
  else
    THandlerLink::SetShortProperty(code, value);
}

int32_t TUnitHandler::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code == kWrapCode) {
    value = fWrapAngles, enabled = 1;
    return kHandled;
  }
  // A quantity code used as a property reads whether that quantity has a loaded unit, that is, a
  // number above 0.
  if (const TQuantityUnit* unit = QuantityUnitOf(code)) {
    value = unit->fUnitNumber > 0 ? 1 : 0, enabled = 1;
    return kHandled;
  }
  return THandlerLink::GetBoolProperty(code, value, enabled);
}

void TUnitHandler::SetBoolProperty(uint32_t code, int16_t value) {
  if (code == kWrapCode)
    SetWrapAngles(value != 0);
  else
    THandlerLink::SetBoolProperty(code, value);
}

int32_t TUnitHandler::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  const int16_t format = FormatOfChoice(code);
  if (format < 0) return THandlerLink::GetChoiceProperty(code, selected, enabled);
  // A format choice reads as selected only when it is the current format.
  selected = fNumberFormat == format ? 1 : 0, enabled = 1;
  return kHandled;
}

void TUnitHandler::SetChoiceProperty(uint32_t code) {
  const int16_t format = FormatOfChoice(code);
  if (format < 0)
    THandlerLink::SetChoiceProperty(code);
  else
    SetNumberFormat(format);
}

int32_t TUnitHandler::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  const TQuantityUnit* unit = QuantityUnitOf(code);
  if (!unit) return THandlerLink::GetStringProperty(code, text, enabled);
  // GetName gives an empty name while the unit number is 0.
  unit->GetName(text);
  enabled = 1;
  return kHandled;
}

int32_t TUnitHandler::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  if (code == kSystemCode) {
    item = fUnitSystem, enabled = 1;
    return kHandled;
  }
  const TQuantityUnit* unit = QuantityUnitOf(code);
  if (!unit) return THandlerLink::GetPopupProperty(code, item, enabled);
  // A negative unit number shows the popup disabled.
  item = unit->fUnitNumber, enabled = unit->fUnitNumber > -1 ? 1 : 0;
  return kHandled;
}

void TUnitHandler::SetPopupProperty(uint32_t code, int16_t item) {
  if (code == kSystemCode) {
    SetUnitSystem(item);
    return;
  }
  TQuantityUnit* unit = QuantityUnitOf(code);
  if (!unit) {
    THandlerLink::SetPopupProperty(code, item);
    return;
  }
  // Throws if the item has no definition; otherwise the new choice clears derived units and the
  // system number.
  unit->LoadUnit(item, true);
  QuantityUnitChosen();
}

// Records.

void TUnitHandler::ListTags(TObjectWriter& writer) {
  ListPreferenceTags(writer);
  THandlerLink::ListTags(writer);
}

void TUnitHandler::ListPreferenceTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIUnits);
  writer.AddTag(this, tagUIDerivedUnits);
}

bool TUnitHandler::HasReadableTag(int16_t tag) const {
  return tag == tagUIUnits || tag == tagUIDerivedUnits || THandlerLink::HasReadableTag(tag);
}

// The fast tag also goes through ReadUnits, which then reloads each unit from resources by number
// instead of reading its stored fields.
int32_t TUnitHandler::ReadTag(int16_t tag, TObjectReader& reader) {
  switch (tag) {
    case tagUIUnits:
    case tagUIResUnitsFast:
      ReadUnits(tag, reader);
      return kHandled;
    case tagUIDerivedUnits:
      ReadDerivedUnits(reader);
      return kHandled;
    default:
      return THandlerLink::ReadTag(tag, reader);
  }
}

void TUnitHandler::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIUnits)
    WriteUnits(writer);
  else if (tag == tagUIDerivedUnits)
    WriteDerivedUnits(writer);
  else
    THandlerLink::WriteTag(tag, writer);
}

void TUnitHandler::WriteUnits(TObjectWriter& writer) {
  writer.WriteShort(fDigits);
  // Only the low byte of the format is stored, matching the mask applied on reading.
  writer.WriteShort(fNumberFormat & 0xFF);
  constexpr int16_t kLastSystemOf25 = 7;
  // With the save-format flag set, systems above 7 are written as 0.
  writer.WriteShort(GetSaveFormatFlag() != 0 && fUnitSystem > kLastSystemOf25 ? 0 : fUnitSystem);
  writer.NullOperationA(1);
  // Each unit is written as code, number, dimension, name, then user and SI factors, the order
  // ReadUnitItem reads back; the long name is not stored.
  writer.WriteShort(fOrderedUnits->GetSize());
  for (int32_t i = 1; i <= fOrderedUnits->GetSize(); ++i) {
    const auto* unit = static_cast<const TQuantityUnit*>(fOrderedUnits->At(i));
    writer.WriteUnitCode(unit->fQuantity);
    writer.WriteShort(unit->fUnitNumber);
    writer.WriteLong(static_cast<int32_t>(unit->fDimension));
    writer.WriteString(unit->fName);
    writer.WriteDouble(unit->fToUser);
    writer.WriteDouble(unit->fToSI);
    writer.NullOperationA(2);
  }
}

void TUnitHandler::WriteDerivedUnits(TObjectWriter& writer) {
  writer.NullOperationA(3);
  // Each derived unit is written as dimension, name, then user and SI factors, the order
  // ReadDerivedUnits expects.
  writer.WriteShort(fDerivedUnits->GetSize());
  for (int32_t i = 1; i <= fDerivedUnits->GetSize(); ++i) {
    const auto* unit = static_cast<const TUnit*>(fDerivedUnits->At(i));
    writer.WriteLong(static_cast<int32_t>(unit->fDimension));
    writer.WriteString(unit->fName);
    writer.WriteDouble(unit->fToUser);
    writer.WriteDouble(unit->fToSI);
    writer.NullOperationA(2);
  }
}

void TUnitHandler::ReadUnits(int16_t tag, TObjectReader& reader) {
  const auto digits = static_cast<int16_t>(reader.ReadShort());
  const auto format = static_cast<int16_t>(reader.ReadShort() & 0xFF);
  const auto system = static_cast<int16_t>(reader.ReadShort());
  // The fast tag rebuilds all quantity units from scratch; otherwise existing units are updated in
  // place and only the cache is dropped.
  if (tag == tagUIResUnitsFast)
    ClearAllUnits();
  else
    ClearDerivedUnits();
  const int32_t count = reader.ReadCount();
  std::vector<CodeTranslation> pairs;
  // Stored quantity codes are mapped through a translation table, which is read only when there
  // are units.
  if (count > 0) ReadCodeTranslation(pairs);
  for (int32_t i = 0; i < count; ++i) ReadUnitItem(tag, TranslateQuantityCode(pairs, reader.ReadUnitCode()), reader);
  // Set may have changed the dimension, which is the key, of units already listed, so the keyed
  // list is sorted again.
  fQuantityUnits->Sort();
  // Digits are set without a notice; SetNumberFormat and the final NotifyUnitsChanged tell the
  // links. A nonzero system that can be read reloads its units over the ones just read.
  fDigits = digits;
  SetNumberFormat(format);
  SetUnitSystem(system);
  NotifyUnitsChanged();
}

void TUnitHandler::ReadUnitItem(int16_t tag, OSType quantity, TObjectReader& reader) {
  TQuantityUnit* unit = QuantityUnitOf(quantity);
  std::unique_ptr<TQuantityUnit> made;
  // Known and new units both end up last in the order, so the order follows the document.
  if (unit) {
    MoveToEndOfOrder(unit);
  } else {
    made = std::make_unique<TQuantityUnit>();
    made->SetQuantity(quantity);
    unit = made.get();
  }
  const auto number = static_cast<int16_t>(reader.ReadShort());
  if (tag == tagUIResUnitsFast) {
    unit->LoadUnit(number, true);
  } else {
    const auto dimension = static_cast<DimensionCode>(reader.ReadLong());
    Str255 name;
    reader.ReadString(name);
    const double toUser = reader.ReadDouble();
    double toSI = reader.ReadDouble();
    // Equal nonzero factors are made reciprocal: both read as 1000 give toSI 0.001, while both 1
    // stay 1.
    if (toSI == toUser && toUser != 0) toSI = 1 / toUser;
    unit->Set(dimension, name, toUser, toSI, Str63());
    // The number is set after Set, and the long name stays empty because documents do not store
    // it.
    unit->fUnitNumber = number;
  }
  // A new unit whose dimension is already keyed is dropped and freed by the unique_ptr.
  if (made && !fQuantityUnits->FindKey(unit->fDimension)) AddQuantityUnit(made.release());
}

void TUnitHandler::ReadDerivedUnits(TObjectReader& reader) {
  ClearDerivedUnits();
  const int32_t count = reader.ReadCount();
  for (int32_t i = 0; i < count; ++i) {
    auto unit = std::make_unique<TUnit>();
    unit->Reset();
    const auto dimension = static_cast<DimensionCode>(reader.ReadLong());
    Str255 name;
    reader.ReadString(name);
    // The dash of the Macintosh character set.
    unsigned char* bytes = name.LengthRef();
    // Byte 0 of the Pascal string is its length, so characters run from 1 to Length. The swap
    // makes names carry the '-' that MultiplyBy inserts and searches for.
    for (int c = 1; c <= name.Length(); ++c)
      if (bytes[c] == 0xD0) bytes[c] = '-';
    const double toUser = reader.ReadDouble();
    const double toSI = reader.ReadDouble();
    unit->Set(dimension, name, toUser, toSI, Str63());
    // The first unit read for a dimension is kept; later duplicates are freed.
    if (!fDerivedUnits->FindKey(dimension)) AddDerivedUnit(unit.release());
  }
}
