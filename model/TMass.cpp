/*
 * Implements a rigid body whose position, velocity, mass, moment, centre of mass, friction,
 * elasticity and charge are formula values, answered and set by four-character property code.
 * Area, density, mass and moment are derived on demand under valid flags, and a material resource
 * can fill several values at once until a hand edit turns the material off. Placement, its
 * inverse, the display transform, screen position and corners are caches that GeometryChanged and
 * InvalidateCaches clear, passing the change on to the body's attached points. The body also
 * writes and reads its records, feeds position goals to the geometry solver and walks the bodies
 * joined to it through constraints.
 */
#include "TMass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "ClassRegistry.h"
#include "ErrorAlert.h"
#include "GeomSolver.h"
#include "GetResource.h"
#include "Menus.h"
#include "QDDraw.h"
#include "TConstraint.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

// Property codes this class answers; kFrictionCode sets static and kinetic friction together and
// reads back as the kinetic friction.
constexpr uint32_t kPosX = FourCC("pM_x"), kPosY = FourCC("pM_y"), kPosR = FourCC("pM_r"), kVelX = FourCC("v__x"),
                   kVelY = FourCC("v__y"), kVelR = FourCC("v__r"), kMassCode = FourCC("m___"),
                   kMomentCode = FourCC("mome"), kComX = FourCC("comX"), kComY = FourCC("comY"),
                   kStaticCode = FourCC("sfri"), kKineticCode = FourCC("dfri"), kElasticCode = FourCC("elas"),
                   kChargeCode = FourCC("chrg"), kFrictionCode = FourCC("fri_"), kThickCode = FourCC("thik"),
                   kPatternCode = FourCC("fiPa"), kMaterialCode = FourCC("uMat"), kMomentModeCode = FourCC("uMom"),
                   kFillColourCode = FourCC("fiCo"), kTrackOutlineCode = FourCC("trkO"),
                   kShowCentreCode = FourCC("shwG"), kShowChargeCode = FourCC("shwc"), kComAuto = FourCC("comA"),
                   kComManual = FourCC("comM"), kAreaCode = FourCC("area"), kDensityCode = FourCC("dens"),
                   kHoldCode = FourCC("fTwx");
// Indexed-field numbers of the x and y fields; SetNumberPropertyEx also accepts them in place of
// the x and y position codes.
constexpr int16_t kFieldX = 17, kFieldY = 18;
constexpr uint32_t kMaterialType = FourCC("mate");

// The sixteen field labels of the coordinates bar and dialogs.
Str255 gFieldLabels[16];

// Keeps a pattern number within 1..kFillPatternCount, so 0 or a negative stored number reads as 1
// and a number past the end reads as the last pattern.
int16_t ClampPattern(int32_t n) { return static_cast<int16_t>(std::clamp(n, 1, static_cast<int32_t>(kFillPatternCount))); }

// Two bytes taken low byte first whatever the host's byte order: bytes 0x34, 0x12 give 0x1234.
uint16_t LittleWord(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// min and max of a range, so a negative value still gives lower <= upper, and
// a zero value gives a range around it.
void ScaledRange(double value, double& lower, double& upper) {
  // Zero would give the empty range 0..0, so a fixed -1..1 range is used instead.
  if (value == 0) {
    lower = -1, upper = 1;
    return;
  }
  // The range runs between value / 100 and value: 50 gives 0.5..50 and -50 gives -50..-0.5.
  lower = std::min(value / 100, value);
  upper = std::max(value / 100, value);
}

}  // namespace

// Rebuilds a double from five words, using only each word's low byte: word 0 nonzero makes it
// negative, word 1 is the exponent with bias 127, and words 2 to 4 hold the fraction bits from
// most to least significant, of which only seven bits of word 2 count. For example exponent 127
// with word 2 = 0x40 and the rest zero gives f = 0.5 and the result 1.5.
double DecodeMaterialNumber(const uint16_t words[5]) {
  const int s = words[0] & 0xFF, e = words[1] & 0xFF, m1 = words[2] & 0xFF, m2 = words[3] & 0xFF,
            m3 = words[4] & 0xFF;
  // A zero exponent and zero fraction give plain 0, whatever the sign byte.
  if (e == 0 && m1 == 0 && m2 == 0 && m3 == 0) return 0;
  // Exponent 0x55 with no fraction bits yields the largest finite double; the same exponent with
  // all three fraction bytes nonzero yields 0.
  if (e == 0x55 && m1 == 0 && m2 == 0 && m3 == 0) return 1.7976931348623157e308;
  if (e == 0x55 && m1 != 0 && m2 != 0 && m3 != 0) return 0;
  double f = 0;
  for (int n = 0; n < 7; ++n)
    if (m1 & (1 << n)) f += std::ldexp(1.0, n - 7);
  // Bit n of m2 weighs 2^(n-15) and of m3 2^(n-23), so m2's top bit (2^-8) sits just below m1's
  // lowest (2^-7).
  for (int n = 0; n < 8; ++n) {
    if (m2 & (1 << n)) f += std::ldexp(1.0, n - 15);
    if (m3 & (1 << n)) f += std::ldexp(1.0, n - 23);
  }
  const double magnitude = std::ldexp(1.0 + f, e - 127);
  return s ? -magnitude : magnitude;
}

// Fills material from material resource index and answers true only when the resource exists and
// holds at least 50 bytes, five numbers of 10 bytes each; otherwise material is left untouched. A
// found resource is released whether or not it was long enough.
bool LoadMaterialResource(int16_t index, TMaterial& material) {
  Handle resource = GetResource(kMaterialType, index);
  if (resource == nullptr) return false;
  const bool whole = GetHandleSize(resource) >= 50;
  if (whole) {
    // Locked while its bytes are read through the dereferenced handle, so the block cannot move
    // under the pointer.
    HLock(resource);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*resource);
    double numbers[5];
    for (int i = 0; i < 5; ++i) {
      uint16_t words[5];
      for (int w = 0; w < 5; ++w) words[w] = LittleWord(bytes + 10 * i + 2 * w);
      numbers[i] = DecodeMaterialNumber(words);
    }
    // Aggregate initialisation: the five decoded numbers land in TMaterial's members in their
    // declared order.
    material = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]};
    HUnlock(resource);
  }
  ReleaseResource(resource);
  return whole;
}

// Placement, display transform and their inverses all start as identity transforms.
TMass::TMass() {
  fPlacement.SetIdentity();
  fInversePlacement.SetIdentity();
  fDisplay.SetIdentity();
  fInverseDisplay.SetIdentity();
}

// Each formula value is disposed and its field set to what DisposeFormulaValue answers; the point
// list is freed only when Initialize got far enough to create it.
TMass::~TMass() {
  for (TFormulaValue** value : {&fEngineA, &fEngineB, &fPosX, &fPosY, &fPosR, &fVelX, &fVelY, &fVelR, &fMass,
                                &fMoment, &fComX, &fComY, &fStaticFriction, &fKineticFriction, &fElasticity, &fCharge})
    *value = DisposeFormulaValue(*value);
  if (fPoints) fPoints->Free();
}

// Loads one string from each of sixteen consecutive string lists starting at 3438; FieldLabel maps
// a list number back into this array.
void TMass::SetFieldLabels() {
  for (int16_t i = 0; i < 16; ++i) GetIndString(gFieldLabels[i], static_cast<int16_t>(3438 + i), 1);
}

// Defaults are set before the base Initialize runs and the formula values are created after it. On
// any failure the partly built object frees itself and the exception is rethrown.
void TMass::Initialize() {
  fMaterial = 1;
  fMomentMode = 2;
  fThickness = 1;
  fFillOn = 1;
  fCentreAutomatic = fCentreComputed = 1;
  fChargeSign = 1;
  fArea = fDensity = 1.0;
  fFillPattern = 1;
  TVectorMass::Initialize();
  try {
    // The three position fields get plain formula values; every other field gets an ordinary one.
    for (TFormulaValue** plain : {&fPosX, &fPosY, &fPosR}) *plain = NewPlainFormulaValue();
    for (TFormulaValue** value : {&fVelX, &fVelY, &fVelR, &fMass, &fMoment, &fComX, &fComY, &fStaticFriction,
                                  &fKineticFriction, &fElasticity, &fCharge, &fEngineA, &fEngineB})
      *value = NewFormulaValue();
    fPoints = NewEmptyObjectList();
    FailNIL(fPoints);
  } catch (...) {
    Free();
    throw;
  }
}

bool TMass::IsKindOfCode(uint32_t code) const { return code == FourCC("mass") || TVectorMass::IsKindOfCode(code); }

// This class's code is written before the base classes' codes, so the most specific kind comes
// first.
void TMass::WriteTypeCode(TObjectWriter& writer) {
  writer.WriteClassCode(FourCC("mass"));
  TVectorMass::WriteTypeCode(writer);
}

// Puts the body's reference text in the first alert parameter, blanks the other three, then throws
// through Failure; it never returns.
[[noreturn]] void TMass::FailWithReference(int16_t error, int32_t message) {
  Str255 reference;
  GetReferenceText(reference);
  const Str255 none;
  SetParamText(reference.AsStringPtr(), none.AsStringPtr(), none.AsStringPtr(), none.AsStringPtr());
  Failure(error, message);
}

// Material, mass and moment.

void TMass::SetMaterialState() {
  // Marks the body as having no material and a mass given by hand, so a later shape change keeps
  // the mass and recomputes the density from it.
  fMaterial = 0;
  fMassGiven = 1;
}

// Copies the material into the body as constants: density, the two frictions, elasticity and
// charge, then mass = area × density, e.g. area 2 and density 3 give mass 6; the moment is left to
// be recomputed.
void TMass::ApplyMaterial(const TMaterial& material) {
  // Cleared first: with a material in force, mass is derived from area and density rather than
  // kept.
  fMassGiven = 0;
  SetDensity(material.density);
  fStaticFriction->SetConstant(material.staticFriction);
  fKineticFriction->SetConstant(material.kineticFriction);
  fElasticity->SetConstant(material.elasticity);
  fCharge->SetConstant(material.charge);
  SetMassConstant(GetArea() * material.density);
  fMomentValid = 0;
}

// Does nothing while no material is chosen (0).
void TMass::LoadMaterial(int16_t index) {
  if (fMaterial == 0) return;
  TMaterial material{};
  // A missing or short resource turns the material off instead of leaving the old values marked as
  // coming from it.
  if (!LoadMaterialResource(index, material)) return SetMaterialState();
  ApplyMaterial(material);
}

// Answers the material number still in force, or 0. A hand-given mass or a missing resource
// answers 0 at once.
int16_t TMass::MatchMaterial() {
  TMaterial material{};
  if (fMassGiven || !LoadMaterialResource(fMaterial, material)) return fMaterial = 0;
  const auto same = [](TFormulaValue* v, double n) { return !v->IsFormula() && v->GetValue() == n; };
  // The material counts only while the density and the constant frictions, elasticity and charge
  // all equal the resource's numbers exactly and the mass is not a formula; any difference turns
  // the material off.
  const bool matches = GetDensity() == material.density && !fMass->IsFormula() &&
                       same(fStaticFriction, material.staticFriction) &&
                       same(fKineticFriction, material.kineticFriction) && same(fElasticity, material.elasticity) &&
                       same(fCharge, material.charge);
  if (!matches) SetMaterialState();
  return fMaterial;
}

// Only kMomentGiven marks the moment both valid and given by hand; any other mode clears both
// flags, so the next GetMomentMode or GetMomentFormula recomputes the moment.
void TMass::SetMomentMode(int32_t mode) {
  fMomentMode = mode;
  fMomentValid = fMomentGiven = mode == kMomentGiven;
}

// Reading the mode may first recompute the moment, which can itself switch the mode to
// kMomentGiven.
int32_t TMass::GetMomentMode() {
  if (!fMomentValid) ComputeMoment();
  return fMomentMode;
}

double TMass::GetArea() {
  if (!fAreaValid) ComputeArea();
  return fArea;
}

double TMass::GetDensity() {
  if (!fDensityValid) ComputeDensity();
  return fDensity;
}

// Keeps the current density unless the mass is a given constant and the area is non-zero; then
// density = mass / area, e.g. mass 6 over area 3 gives 2.
void TMass::ComputeDensity() {
  double density = fDensity;
  if (fMassGiven && !fMass->IsFormula() && GetArea() != 0) density = GetMassValue() / GetArea();
  SetDensity(density);
}

// A mass formula always counts as given. Otherwise a derived mass is area × density, e.g. area 2
// and density 1.5 give 3.
void TMass::ComputeMass() {
  if (fMass->IsFormula()) fMassGiven = 1;
  fMassValid = 1;
  if (!fMassGiven) SetMassConstant(GetArea() * GetDensity());
}

// A moment formula counts as given. Modes 2, 3 and 4 compute the moment from the shape, and any
// other mode keeps the moment as given.
void TMass::ComputeMoment() {
  if (fMoment->IsFormula()) fMomentGiven = 1;
  // While the mass is a formula the mode becomes kMomentGiven and the valid flag stays clear, so
  // this runs again on every read.
  if (fMass->IsFormula()) {
    fMomentMode = kMomentGiven;
    return;
  }
  if (!fMomentGiven) {
    switch (fMomentMode) {
      case 2: SetMomentConstant(MomentMode2()); break;
      case 3: SetMomentConstant(MomentMode3()); break;
      case 4: SetMomentConstant(MomentMode4()); break;
      default: fMomentGiven = 1;
    }
  }
  if (fMomentGiven) fMomentMode = kMomentGiven;
  fMomentValid = 1;
}

TFormulaValue* TMass::GetMassFormula() {
  if (!fMassValid) ComputeMass();
  return fMass;
}

TFormulaValue* TMass::GetMomentFormula() {
  if (!fMomentValid) ComputeMoment();
  return fMoment;
}

void TMass::SetMassFormula(TFormulaValue* value) {
  // Valid first: the change it broadcasts may already ask for the mass.
  fMassValid = 1;
  // value goes into fMass through ReplaceFormulaValue; null, or fMass itself as ReadTag passes,
  // skips that step and only marks the mass valid.
  if (value && value != fMass) ReplaceFormulaValue(value, fMass);
}

void TMass::SetMassText(const Str255& text) {
  fMass->SetFormulaText(text);
  fMassValid = 1;
}

void TMass::SetMassConstant(double value) {
  fMass->SetConstant(value);
  fMassValid = 1;
}

// The moment takes value by Assign rather than ReplaceFormulaValue; null or fMoment itself only
// marks the moment valid.
void TMass::SetMomentFormula(TFormulaValue* value) {
  if (value && value != fMoment) fMoment->Assign(*value);
  fMomentValid = 1;
}

void TMass::SetMomentText(const Str255& text) {
  fMoment->SetFormulaText(text);
  fMomentValid = 1;
}

void TMass::SetMomentConstant(double value) {
  fMoment->SetConstant(value);
  fMomentValid = 1;
}

// Run when the shape changes: area and moment are recomputed on next use, and so is either the
// density (mass given by hand) or the mass (mass from material), so the quantity the user fixed
// stays put.
void TMass::ResetDerived() {
  fAreaValid = fMomentValid = 0;
  if (fMassGiven) fDensityValid = 0;
  else fMassValid = 0;
  InvalidateCaches();
  Changed(kSimulationChange);
}

// fChargeSign is 2 for a positive, 0 for a negative and 1 for a zero or formula charge; DrawMarks
// picks the plus or minus icon from it.
void TMass::UpdateChargeSign() {
  if (fCharge->IsFormula()) {
    fChargeSign = 1;
    return;
  }
  const double q = fCharge->GetValue();
  fChargeSign = q > 0 ? 2 : (q < 0 ? 0 : 1);
}

// Clears the frame caches and the cached screen point of the centre mark before broadcasting a
// simulation change.
void TMass::CentreOfMassMoved() {
  GeometryChanged();
  fCentreScreenValid = 0;
  Changed(kSimulationChange);
}

Vector2D TMass::GetLocalCentreOfMass() { return {fComX->GetValue(), fComY->GetValue()}; }

// Stores constants, replacing any formula in the two centre fields; callers broadcast the move
// afterwards.
void TMass::SetCentreOfMassOffset(const Vector2D& offset) {
  fComX->SetConstant(offset.x);
  fComY->SetConstant(offset.y);
}

void TMass::GetCentreOfMassFormulas(TFormulaValue*& x, TFormulaValue*& y) {
  EnsureCentreOfMass();
  x = fComX, y = fComY;
}

Vector2D TMass::GetCentreOfMassOffset() {
  EnsureCentreOfMass();
  return GetLocalCentreOfMass();
}

Pose2D TMass::GetVelocityPose() { return {fVelX->GetValue(), fVelY->GetValue(), fVelR->GetValue()}; }

void TMass::GetPositionFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) {
  x = fPosX, y = fPosY, r = fPosR;
}

Pose2D TMass::GetInitialPose() { return {fPosX->GetValue(), fPosY->GetValue(), fPosR->GetValue()}; }

void TMass::GetVelocityFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) {
  x = fVelX, y = fVelY, r = fVelR;
}

void TMass::SetVelocity(const Vector2D& velocity) {
  fVelX->SetConstant(velocity.x);
  fVelY->SetConstant(velocity.y);
}

// Writes a solver result: pose and velocity go in as cached values, keeping any formulas, and the
// placement is built from the given cosine and sine instead of recomputing them.
void TMass::SetState(const Pose2D& pose, const Pose2D& velocity, const Vector2D& cosSin) {
  // Must come first, because it clears the placement's valid flag that FillPlacement then sets.
  GeometryChanged();
  FillPlacement(pose, cosSin.x, cosSin.y);
  fPosX->SetCachedValue(pose.x);
  fPosY->SetCachedValue(pose.y);
  fPosR->SetCachedValue(pose.angle);
  fVelX->SetCachedValue(velocity.x);
  fVelY->SetCachedValue(velocity.y);
  fVelR->SetCachedValue(velocity.angle);
}

// Properties.

TFormulaValue* TMass::ValueOf(uint32_t code) const {
  // Maps a property code to the field that stores it; null means the code belongs to a base class.
  switch (code) {
    case kPosX: return fPosX;
    case kPosY: return fPosY;
    case kPosR: return fPosR;
    case kVelX: return fVelX;
    case kVelY: return fVelY;
    case kVelR: return fVelR;
    case kMassCode: return fMass;
    case kMomentCode: return fMoment;
    case kComX: return fComX;
    case kComY: return fComY;
    case kStaticCode: return fStaticFriction;
    case kKineticCode:
    case kFrictionCode: return fKineticFriction;
    case kElasticCode: return fElasticity;
    case kChargeCode: return fCharge;
    default: return nullptr;
  }
}

FormulaDimension TMass::DimensionOf(uint32_t code) const {
  // Codes with no dimension here, such as friction and elasticity, answer 0.
  switch (code) {
    case kPosX:
    case kPosY:
    case kComX:
    case kComY: return kLengthDimension;
    case kPosR: return kAngleDimension;
    case kVelX:
    case kVelY: return kSpeedDimension;
    case kVelR: return kAngularSpeedDimension;
    case kMassCode: return kMassDimension;
    case kMomentCode: return kMomentDimension;
    case kChargeCode: return kChargeDimension;
    default: return 0;
  }
}

// Answers the field for a stored code, with its dimension and enabled; any other code goes to the
// base class.
TFormulaValue* TMass::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                        FormulaDimension& dimension, int16_t& enabled) {
  TFormulaValue* value = ValueOf(code);
  if (value == nullptr) return TVectorMass::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  // Mass and moment go through their getters so a stale derived value is recomputed before it is
  // handed out.
  if (code == kMassCode) value = GetMassFormula();
  if (code == kMomentCode) value = GetMomentFormula();
  dimension = DimensionOf(code);
  enabled = 1;
  // For mass, moment, elasticity and the frictions the maximum is set to 0 and the minimum is left
  // as the caller passed it.
  switch (code) {
    case kMassCode:
    case kMomentCode:
    case kElasticCode:
    case kStaticCode:
    case kKineticCode:
    case kFrictionCode: maximum = 0; break;
    default: break;
  }
  return value;
}

void TMass::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  TFormulaValue* field = ValueOf(code);
  // A null value also falls through to the base class, even for codes this class stores.
  if (field == nullptr || value == nullptr) return TVectorMass::SetNumberProperty(code, value);
  switch (code) {
    // A new mass turns the material off and leaves density and moment to be recomputed from it.
    case kMassCode:
      SetMaterialState();
      SetMassFormula(value);
      fDensityValid = fMomentValid = 0;
      ValueChanged(fMass);
      return;
    // A moment set here is always given by hand, whatever mode was chosen before.
    case kMomentCode:
      SetMomentFormula(value);
      fMomentGiven = 1;
      fMomentMode = kMomentGiven;
      ValueChanged(fMoment);
      return;
    // One value sets both friction coefficients and turns the material off.
    case kFrictionCode:
      ReplaceFormulaValue(value, fStaticFriction);
      ReplaceFormulaValue(value, fKineticFriction);
      SetMaterialState();
      return;
    default: break;
  }
  // Every other stored code copies value in; editing elasticity, a friction or the charge turns
  // the material off, and a non-zero centre offset fixes the moment mode at kMomentGiven.
  ReplaceFormulaValue(value, field);
  if (code == kElasticCode || code == kStaticCode || code == kKineticCode || code == kChargeCode) SetMaterialState();
  if ((code == kComX || code == kComY) && field->GetValue() != 0) SetMomentMode(kMomentGiven);
}

// Adds one goal for coordinate 0, 1 or 2 (x, y, angle): the current pose and the placement's a and
// b fill a frame, and the field's value is the target. A non-zero answer from the solver is thrown
// through FailOSErr.
void TMass::AddPositionGoal(TGeometrySolver* solver, int16_t coordinate) {
  using Term = int16_t (*)(TGeometrySolver*, int32_t, const Frame2D*, double);
  static constexpr Term kTerms[3] = {GeomSolverAddBodyTerm1, GeomSolverAddBodyTerm2, GeomSolverAddBodyTerm3};
  TFormulaValue* values[3] = {fPosX, fPosY, fPosR};
  Pose2D pose;
  GetPose(pose);
  Frame2D frame;
  frame.SetValues(pose.x, pose.y, pose.angle, fPlacement.a, fPlacement.b);
  FailOSErr(kTerms[coordinate](solver, GetNumber(), &frame, values[coordinate]->GetValue()));
}

// Only coordinates given by formulas become goals here.
void TMass::AddToGeometrySolver(TGeometrySolver* solver) {
  TFormulaValue* values[3] = {fPosX, fPosY, fPosR};
  for (int16_t i = 0; i < 3; ++i)
    if (values[i]->IsFormula()) AddPositionGoal(solver, i);
}

void TMass::SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) {
  // extra is read back as a pointer to the solver; 0 means no solver.
  auto* geometry = reinterpret_cast<TGeometrySolver*>(static_cast<intptr_t>(solver));
  int16_t coordinate = -1;
  if (code == kPosX || code == kFieldX) coordinate = 0;
  else if (code == kPosY || code == kFieldY) coordinate = 1;
  else if (code == kPosR) coordinate = 2;
  if (coordinate >= 0) {
    TFormulaValue* fields[3] = {fPosX, fPosY, fPosR};
    if (value) ReplaceFormulaValue(value, fields[coordinate]);
    // After the new value is in, a coordinate that is now a constant becomes a solver goal at that
    // value; a formula coordinate adds no goal here.
    if (!fields[coordinate]->IsFormula() && geometry) AddPositionGoal(geometry, coordinate);
    return;
  }
  // The hold code is accepted and ignored.
  if (code == kHoldCode) return;
  // Centre offsets go through SetComputedProperty with the value's number, or 0 for null, which
  // also makes the centre manual.
  if (code == kComX || code == kComY) return SetComputedProperty(code, value ? value->GetValue() : 0);
  TVectorMass::SetNumberPropertyEx(code, value, solver);
}

int32_t TMass::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  enabled = 1;
  switch (code) {
    case kThickCode: item = fThickness; return kHandled;
    // Item 0 stands for no fill; otherwise the stored pattern number is shown.
    case kPatternCode: item = fFillOn ? fFillPattern : 0; return kHandled;
    // Reading the material may turn it off when the body's values no longer match the resource,
    // answering 0.
    case kMaterialCode: item = MatchMaterial(); return kHandled;
    case kMomentModeCode: item = static_cast<int16_t>(GetMomentMode()); return kHandled;
    default: return TVectorMass::GetPopupProperty(code, item, enabled);
  }
}

void TMass::SetPopupProperty(uint32_t code, int16_t item) {
  switch (code) {
    case kThickCode: fThickness = item; break;
    case kPatternCode:
      // Item 0 switches the fill off but keeps the last pattern for when fill is switched on
      // again.
      fFillOn = item > 0;
      if (item > 0) fFillPattern = ClampPattern(item);
      break;
    // Material and moment mode change the simulation, so they broadcast a change instead of only
    // redrawing.
    case kMaterialCode:
      fMaterial = item;
      LoadMaterial(item);
      Changed(kSimulationChange);
      return;
    case kMomentModeCode:
      SetMomentMode(item);
      Changed(kSimulationChange);
      return;
    default: return TVectorMass::SetPopupProperty(code, item);
  }
  RequestRedraw();
}

int32_t TMass::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  enabled = 1;
  switch (code) {
    case kTrackOutlineCode: value = fTrackOutline; return kHandled;
    case kShowCentreCode: value = fShowCentre; return kHandled;
    case kShowChargeCode: value = fShowChargeSign; return kHandled;
    default: return TVectorMass::GetBoolProperty(code, value, enabled);
  }
}

void TMass::SetBoolProperty(uint32_t code, int16_t value) {
  switch (code) {
    case kTrackOutlineCode:
      fTrackOutline = value != 0;
      // Switching outline tracking on also tells the model root.
      if (value && GetOwner()) GetOwner()->TrackingSwitchedOn();
      break;
    case kShowCentreCode: fShowCentre = value != 0; break;
    case kShowChargeCode: fShowChargeSign = value != 0; break;
    default: return TVectorMass::SetBoolProperty(code, value);
  }
  RequestRedraw();
}

int32_t TMass::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  if (code != kComAuto && code != kComManual) return TVectorMass::GetChoiceProperty(code, selected, enabled);
  enabled = 1;
  // The two codes form a radio pair: exactly one of them answers selected.
  selected = code == kComAuto ? fCentreAutomatic : !fCentreAutomatic;
  return kHandled;
}

void TMass::SetChoiceProperty(uint32_t code) {
  // Automatic centre resets the offset to zero and recomputes the geometry and derived values;
  // manual keeps the current offset and only changes the display.
  if (code == kComAuto) {
    fCentreAutomatic = 1;
    fComX->SetConstant(0);
    fComY->SetConstant(0);
    fCentreScreenValid = 0;
    ResetGeometry();
    Changed(kSimulationChange);
  } else if (code == kComManual) {
    fCentreAutomatic = 0;
    Changed(kDisplayChange);
  } else {
    TVectorMass::SetChoiceProperty(code);
  }
}

int32_t TMass::GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) {
  if (code != kFillColourCode) return TVectorMass::GetColorProperty(code, colour, enabled);
  colour = fFillColour;
  enabled = 1;
  return kHandled;
}

void TMass::SetColorProperty(uint32_t code, const RGBColor& colour) {
  if (code != kFillColourCode) return TVectorMass::SetColorProperty(code, colour);
  fFillColour = colour;
  RequestRedraw();
}

int32_t TMass::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                   FormulaDimension& dimension, int16_t& enabled) {
  switch (code) {
    case kAreaCode:
      value = GetArea(), dimension = kAreaDimension, enabled = 1;
      return kHandled;
    case kDensityCode:
      // Density is disabled while the mass is a formula, since ComputeDensity does not derive it
      // then.
      value = GetDensity(), dimension = kDensityDimension, enabled = !fMass->IsFormula();
      return kHandled;
    case kComX:
    case kComY: {
      const Vector2D offset = GetCentreOfMassOffset();
      value = code == kComX ? offset.x : offset.y;
      // Magnitudes up to 1e-18 read as 0, so rounding noise does not show as a tiny offset.
      if (std::fabs(value) <= 1e-18) value = 0;
      dimension = kLengthDimension, enabled = !fCentreAutomatic;
      return kHandled;
    }
    default: return TVectorMass::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  }
}

// Changes one centre coordinate and keeps the other; a non-zero value fixes the moment mode at
// kMomentGiven, and the centre becomes manual.
void TMass::SetComputedProperty(uint32_t code, double value) {
  if (code != kComX && code != kComY) return TVectorMass::SetComputedProperty(code, value);
  Vector2D offset = GetCentreOfMassOffset();
  (code == kComX ? offset.x : offset.y) = value;
  SetCentreOfMassOffset(offset);
  if (value != 0) SetMomentMode(kMomentGiven);
  fCentreAutomatic = 0;
  CentreOfMassMoved();
}

// Sets the field a control command edits: take hands the field and its text to
// TakeFieldForControl, which leaves the field's previous value in old, and most cases answer it
// with a slider range in lower and upper. Answers 1 for every command handled here.
int32_t TMass::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                            double& upper) {
  double old = 0, second = 0;
  const auto take = [&](TFormulaValue* field, const Str255& text, FormulaDimension dimension) {
    TakeFieldForControl(field, text, old, dimension);
  };
  const DRect extent = FieldRangeExtent();
  switch (command) {
    case 5201:
      take(fPosX, firstText, kLengthDimension);
      // The range spans at least -6..6 and widens to the field-range extent, e.g. extent left -10
      // and right 3 give -10..6.
      value = old, lower = std::min(-6.0, extent.left), upper = std::max(6.0, extent.right);
      break;
    case 5202:
      take(fPosY, firstText, kLengthDimension);
      value = old, lower = std::min(-6.0, extent.bottom), upper = std::max(6.0, extent.top);
      break;
    case 5203:
      take(fPosR, firstText, kAngleDimension);
      value = old, lower = 0, upper = 2 * std::numbers::pi;
      break;
    case 5204:
      take(fVelX, firstText, kSpeedDimension);
      value = old;
      take(fVelY, secondText, kSpeedDimension);
      break;
    case 5205: {
      // Speed and direction: the answered value is the speed |v| in display units, and the
      // velocity fields get formula text built from the first text as speed and the second as
      // direction, e.g. "3" and "0.5" give "3 * cos(0.5)" and "3 * sin(0.5)".
      const Pose2D v = GetVelocityPose();
      value = std::hypot(v.x, v.y);
      ToDisplayValue(value, kSpeedDimension);
      second = std::atan2(v.y, v.x);
      const std::string speed(firstText.Text(), static_cast<size_t>(firstText.Length())),
          direction(secondText.Text(), static_cast<size_t>(secondText.Length()));
      take(fVelX, Str255::FromCString((speed + " * cos(" + direction + ")").c_str()), kSpeedDimension);
      take(fVelY, Str255::FromCString((speed + " * sin(" + direction + ")").c_str()), kSpeedDimension);
      lower = 0, upper = 10;
      (void)second;
      break;
    }
    case 5206:
    case 5207:
      take(command == 5206 ? fVelX : fVelY, firstText, kSpeedDimension);
      // At least -10..10, widened to include the old value, e.g. old 25 gives -10..25.
      value = old, lower = std::min(-10.0, old), upper = std::max(10.0, old);
      break;
    case 5210:
      take(fVelR, firstText, kAngularSpeedDimension);
      value = old, lower = -2 * std::numbers::pi, upper = 2 * std::numbers::pi;
      break;
    case 5211:
      // Mass goes through GetMassFormula so a derived mass is brought up to date first; editing it
      // turns the material off.
      take(GetMassFormula(), firstText, kMassDimension);
      fMomentMode = kMomentGiven;
      SetMaterialState();
      value = old;
      ScaledRange(old, lower, upper);
      Changed(kSimulationChange);
      break;
    case 5212:
      take(GetMomentFormula(), firstText, kMomentDimension);
      fMomentGiven = 1, fMomentMode = kMomentGiven;
      value = old;
      ScaledRange(old, lower, upper);
      Changed(kSimulationChange);
      break;
    case 5213:
    case 5214:
    case 5215:
      // Static friction, kinetic friction or elasticity by command number; none of them has a
      // dimension.
      take(command == 5213 ? fStaticFriction : command == 5214 ? fKineticFriction : fElasticity, firstText,
           kNoDimensionGiven);
      value = old;
      SetMaterialState();
      break;
    case 5216:
      take(fCharge, firstText, kChargeDimension);
      value = old;
      ScaledRange(old, lower, upper);
      SetMaterialState();
      break;
    case 5217:
      // One text sets both frictions; old ends up as the kinetic friction's previous value.
      take(fStaticFriction, firstText, kNoDimensionGiven);
      take(fKineticFriction, firstText, kNoDimensionGiven);
      value = old;
      SetMaterialState();
      break;
    default: return TVectorMass::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  }
  return 1;
}

// Records.

void TMass::ListTags(TObjectWriter& writer) {
  // The body's own records are listed ahead of the base classes'.
  writer.AddTag(this, tagUIMass);
  writer.AddTag(this, tagEngBody);
  writer.AddTag(this, tagUICentreOfMass);
  TVectorMass::ListTags(writer);
}

// Whatever value is asked about, the engine body record is reported first, then the base class
// adds its own.
void TMass::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  function(tagEngBody, data);
  TVectorMass::EnumerateEngineObjects(value, function, data);
}

// Bodies report no owned objects.
void TMass::EnumerateOwnedObjects(LinkFunction, void*) {}

int32_t TMass::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                                void* data) {
  switch (code) {
    // Position, hold and centre codes map to the records ListPositionTags names; the done
    // function's answer, or 0 without one, is returned.
    case kPosX:
    case kPosY:
    case kPosR:
    case kHoldCode:
    case kComX:
    case kComY:
      handled = 1;
      ListPositionTags(tagFunction, data);
      return doneFunction ? doneFunction(data) : 0;
    // These display properties live in the tagUIMass record.
    case kFillColourCode:
    case kTrackOutlineCode:
    case kShowCentreCode:
    case kThickCode:
      handled = 1;
      tagFunction(tagUIMass, data);
      return doneFunction ? doneFunction(data) : 0;
    default: return TVectorMass::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  }
}

// Each position field is written with its formula; a formula field also writes its current number,
// so a reader gets the value without evaluating it.
void TMass::WritePositionRecord(TObjectWriter& writer) {
  for (TFormulaValue* value : {fPosX, fPosY, fPosR}) {
    writer.WriteFormulaValue(value);
    if (value->IsFormula()) writer.WriteDouble(value->GetValue());
  }
  writer.WriteVersion(1);
}

// Mirrors WritePositionRecord: a formula field's number comes back as its cached value, and one
// ValueChanged on x refreshes the geometry for all three.
void TMass::ReadPositionRecord(TObjectReader& reader) {
  for (TFormulaValue* value : {fPosX, fPosY, fPosR}) {
    reader.ReadFormulaValue(value);
    if (value->IsFormula()) value->SetCachedValue(reader.ReadDouble());
  }
  reader.ReadVersion(1);
  ValueChanged(fPosX);
}

void TMass::WriteTag(int16_t tag, TObjectWriter& writer) {
  switch (tag) {
    // Sixteen formula values in a fixed order, then the engine word and the low 16 bits of the
    // anchor mode, version 3; ReadTag reads them back in the same order. Mass and moment are
    // written through their getters so derived values are current.
    case tagEngBody:
      for (TFormulaValue* value : {fPosX, fPosY, fPosR, fVelX, fVelY, fVelR, GetMassFormula(), GetMomentFormula(),
                                   fComX, fComY, fStaticFriction, fKineticFriction, fElasticity, fCharge, fEngineA,
                                   fEngineB})
        writer.WriteFormulaValue(value);
      writer.WriteShort(fEngineWord);
      writer.WriteShort(static_cast<int16_t>(fAnchorMode & 0xFFFF));
      writer.WriteVersion(3);
      return;
    case tagUIMass:
      writer.WriteShort(fThickness);
      writer.WriteShort(fFillOn);
      writer.WriteShort(fFillPattern);
      writer.WriteColor(fFillColour);
      writer.WriteShort(fShowChargeSign);
      writer.WriteShort(fShowCentre);
      {
        // The track-line and tracking flags live in the base TThing; they are packed with the
        // outline flag into one byte, bit 0 outline, bit 1 track line, bit 2 tracking, so outline
        // with tracking gives 5.
        int16_t tracking = 0, trackLine = 0, enabled = 0;
        TThing::GetBoolProperty(kTrackingCode, tracking, enabled);
        TThing::GetBoolProperty(kTrackLineCode, trackLine, enabled);
        writer.WriteByte((fTrackOutline ? 1 : 0) | (trackLine ? 2 : 0) | (tracking ? 4 : 0));
      }
      writer.WriteShort(fMaterial);
      writer.WriteShort(fMomentMode);
      writer.WriteVersion(1);
      return;
    case tagUIPosition: return WritePositionRecord(writer);
    case tagUICentreOfMass: writer.WriteShort(fCentreAutomatic); return;
    // The shape record carries no data from here; reading it only triggers a recompute.
    case tagUIShape: return;
    case tagUIVelocity:
      for (TFormulaValue* value : {fVelX, fVelY, fVelR}) writer.WriteFormulaValue(value);
      writer.WriteVersion(1);
      return;
    default: TVectorMass::WriteTag(tag, writer);
  }
}

int32_t TMass::ReadTag(int16_t tag, TObjectReader& reader) {
  switch (tag) {
    // Each value is announced with ValueChanged as it is read, mass and moment through their
    // setters instead; the linked objects are told once after all are in.
    case tagEngBody:
      for (TFormulaValue* value : {fPosX, fPosY, fPosR, fVelX, fVelY, fVelR}) {
        reader.ReadFormulaValue(value);
        ValueChanged(value);
      }
      // fMass itself is passed to SetMassFormula, which then only marks the mass valid.
      reader.ReadFormulaValue(fMass);
      SetMassFormula(fMass);
      reader.ReadFormulaValue(fMoment);
      SetMomentFormula(fMoment);
      for (TFormulaValue* value : {fComX, fComY, fStaticFriction, fKineticFriction, fElasticity, fCharge, fEngineA,
                                   fEngineB}) {
        reader.ReadFormulaValue(value);
        ValueChanged(value);
      }
      fEngineWord = static_cast<int16_t>(reader.ReadShort());
      SetAnchorMode(static_cast<int16_t>(reader.ReadShort()));
      reader.ReadVersion(3);
      UpdateAllLinked();
      return kHandled;
    case tagUIMass: {
      fThickness = static_cast<int16_t>(reader.ReadShort());
      fFillOn = reader.ReadBoolean();
      // Clamped so a bad number in the file cannot index past the pattern table later.
      fFillPattern = ClampPattern(reader.ReadShort());
      reader.ReadColor(fFillColour);
      fShowChargeSign = reader.ReadBoolean();
      fShowCentre = reader.ReadBoolean();
      const int32_t flags = reader.ReadByte();
      fTrackOutline = flags & 1;
      TThing::SetBoolProperty(kTrackLineCode, (flags & 2) ? 1 : 0);
      TThing::SetBoolProperty(kTrackingCode, (flags & 4) ? 1 : 0);
      fMaterial = static_cast<int16_t>(reader.ReadShort());
      // A record without a material keeps its mass as given.
      if (fMaterial == 0) fMassGiven = 1;
      const int32_t mode = reader.ReadShort();
      // A stored mode 0 is read as kMomentGiven.
      fMomentMode = mode == 0 ? kMomentGiven : mode;
      reader.ReadVersion(1);
      RequestRedraw();
      return kHandled;
    }
    case tagUIPosition: ReadPositionRecord(reader); return kHandled;
    case tagUICentreOfMass: fCentreAutomatic = reader.ReadBoolean(); return kHandled;
    // The shape has changed: the bounding radius and the derived values are recomputed from it.
    case tagUIShape:
      ComputeBoundingRadius();
      TMass::ResetDerived();
      InvalidateCaches();
      return kHandled;
    case tagUIVelocity:
      for (TFormulaValue* value : {fVelX, fVelY, fVelR}) reader.ReadFormulaValue(value);
      reader.ReadVersion(1);
      ValueChanged(fVelX);
      return kHandled;
    default: return TVectorMass::ReadTag(tag, reader);
  }
}

// After reading, a material still chosen is applied again from its resource, overwriting the read
// constants, and the moment flags are reset from the read mode.
void TMass::NoOpHook(TObjectReader& reader) {
  TVectorMass::NoOpHook(reader);
  LoadMaterial(fMaterial);
  SetMomentMode(fMomentMode);
  fCentreScreenValid = 0;
}

// The base values come first; null fields are skipped.
void TMass::ForEachFormulaValue(FormulaFunction function, void* data) {
  TVectorMass::ForEachFormulaValue(function, data);
  for (TFormulaValue* value : {fEngineA, fEngineB, fPosX, fPosY, fPosR, fVelX, fVelY, fVelR, fMass, fMoment, fComX,
                               fComY, fStaticFriction, fKineticFriction, fElasticity, fCharge})
    if (value) function(value, data);
}

// A position change refreshes the geometry and the linked objects without the base broadcast; a
// centre change goes through CentreOfMassMoved. Charge updates the sign mark, and mass or moment
// reread the moment mode, recomputing it if needed, before the base broadcast.
void TMass::ValueChanged(TFormulaValue* value) {
  if (value == fPosX || value == fPosY || value == fPosR) {
    GeometryChanged();
    UpdateAllLinked();
    return;
  }
  if (value == fComX || value == fComY) return CentreOfMassMoved();
  if (value == fCharge) UpdateChargeSign();
  if (value == fMass || value == fMoment) GetMomentMode();
  TVectorMass::ValueChanged(value);
}

// A charge formula adds one entry to the variable list, written last as the reference text
// followed by ".charge".
int32_t TMass::CountVarList() { return TVectorMass::CountVarList() + (fCharge->IsFormula() ? 1 : 0); }

void TMass::WriteVarList(TObjectWriter& writer) {
  TVectorMass::WriteVarList(writer);
  if (!fCharge->IsFormula()) return;
  Str255 reference;
  GetReferenceText(reference);
  const std::string text = std::string(reference.Text(), static_cast<size_t>(reference.Length())) + ".charge";
  writer.WriteFormulaText(Str255::FromCString(text.c_str()));
}

// The body's own entry is the last one: the base reads count - 1 and the charge entry is skipped,
// e.g. count 3 with a charge formula gives the base 2.
void TMass::ReadVarList(int32_t count, TObjectReader& reader) {
  const int32_t own = fCharge->IsFormula() && count > 0 ? 1 : 0;
  TVectorMass::ReadVarList(count - own, reader);
  if (own) reader.SkipItem();
}

// While the charge is a formula, value's number becomes its cached value and the sign is set as in
// UpdateChargeSign.
void TMass::VarListItemChanged(int32_t index, TFormulaValue* value) {
  TVectorMass::VarListItemChanged(index, value);
  if (!fCharge->IsFormula() || value == nullptr) return;
  const double q = value->GetValue();
  fCharge->SetCachedValue(q);
  fChargeSign = q > 0 ? 2 : (q < 0 ? 0 : 1);
}

// Frames and caches.

void TMass::FillPlacement(const Pose2D& pose, double cosine, double sine) {
  // Builds the placement from the pose with the given cosine and sine, and marks the inverse stale
  // since it depends on the placement.
  fPlacement = Transform2D{cosine, sine, pose.x, pose.y, pose.angle, 1, 0};
  fPlacementValid = 1;
  fInversePlacementValid = 0;
}

// Recomputes the placement from the position fields only when it is stale.
void TMass::UpdateFrame() {
  if (fPlacementValid) return;
  const double angle = fPosR->GetValue();
  FillPlacement({fPosX->GetValue(), fPosY->GetValue(), angle}, std::cos(angle), std::sin(angle));
}

void TMass::SetPlacement(const Pose2D& pose, double cosine, double sine) {
  SetPose(pose);
  FillPlacement(pose, cosine, sine);
}

void TMass::GetFrame(Transform2D& frame) {
  UpdateFrame();
  frame = fPlacement;
}

// Rebuilt when either the inverse or the placement is stale; GetFrame brings the placement up to
// date first.
void TMass::UpdateInversePlacement() {
  if (fInversePlacementValid && fPlacementValid) return;
  Transform2D frame;
  GetFrame(frame);
  fInversePlacement = frame.Inverse();
  fInversePlacementValid = 1;
}

void TMass::GetFrameB(Transform2D& frame) {
  UpdateInversePlacement();
  frame = fInversePlacement;
}

// Rebuilds the display transform: the model root may supply one for this body, otherwise the
// placement is used. A new display makes its inverse and the corner cache stale. An attached
// gadget is moved so its rectangle is centred on the label point, e.g. a 40-by-20 gadget at label
// (100, 50) goes to (80, 40).
void TMass::UpdateScreenOutline(int16_t /*flag*/) {
  if (fDisplayValid) return;
  Transform2D placement;
  GetFrame(placement);
  Transform2D own;
  TModelRoot* owner = GetOwner();
  if (owner && owner->GetFrameTransformFor(this, own)) {
    fDisplay = own;
  } else {
    // Body coordinates to the view: y upward, as the screen conversion expects.
    fDisplay = placement;
  }
  fDisplayValid = 1;
  fInverseDisplayValid = fCornersValid = 0;
  if (fGadget) {
    ZN_CPoint label;
    GetLabelPoint(label);
    const ZN_CRect r = fGadget->GetRect();
    fGadget->MoveTo(ZN_CPoint(static_cast<int16_t>(label.h - std::abs(r.right - r.left) / 2),
                              static_cast<int16_t>(label.v - std::abs(r.bottom - r.top) / 2)));
  }
}

void TMass::GetScreenFrame(Transform2D& frame) {
  UpdateScreenOutline(0);
  frame = fDisplay;
}

// The display transform is brought up to date first, since rebuilding it clears the inverse's
// valid flag.
void TMass::UpdateInverseDisplayTransform() {
  UpdateScreenOutline(0);
  if (fInverseDisplayValid) return;
  fInverseDisplay = fDisplay.Inverse();
  fInverseDisplayValid = 1;
}

void TMass::GetViewTransform(Transform2D& transform) {
  UpdateInverseDisplayTransform();
  transform = fInverseDisplay;
}

// The screen position comes from the display transform's translation, converted with the identity
// transform.
void TMass::UpdateScreenPosition() {
  if (fScreenPositionValid) return;
  UpdateScreenOutline(0);
  fViewPosition = {fDisplay.tx, fDisplay.ty};
  fScreenPosition = TransformToScreenPoint(gIdentityTransform, fViewPosition);
  fScreenPositionValid = 1;
}

// The bounds are the single point at the body's view position.
void TMass::GetBounds(DRect& rect) {
  UpdateScreenPosition();
  rect = {fViewPosition.x, fViewPosition.y, fViewPosition.x, fViewPosition.y};
}

ZN_CPoint TMass::GetScreenPosition() {
  UpdateScreenPosition();
  return fScreenPosition;
}

ZN_CPoint TMass::GetCentreOfMassScreenPoint() {
  // Converted from the local centre of mass only when the cache is stale; CentreOfMassMoved and
  // InvalidateCaches clear it.
  if (!fCentreScreenValid) {
    LocalToScreenPoint(GetLocalCentreOfMass(), fCentreScreen);
    fCentreScreenValid = 1;
  }
  return fCentreScreen;
}

Vector2D TMass::GetWorldCentreOfMass() {
  Transform2D frame;
  GetFrame(frame);
  return ApplyTransformToVector(frame, GetLocalCentreOfMass());
}

// Corners are cached in the order top-left, bottom-right, top-right, bottom-left of the local
// bounds; HandleAt and IsTooSmallOnScreen rely on that order.
void TMass::GetScreenCorners(ZN_CPoint corners[4]) {
  if (!fCornersValid) {
    UpdateScreenOutline(0);
    const DRect& b = fLocalBounds;
    const Vector2D local[4] = {{b.left, b.top}, {b.right, b.bottom}, {b.right, b.top}, {b.left, b.bottom}};
    for (int i = 0; i < 4; ++i) fCorners[i] = TransformToScreenPoint(fDisplay, local[i]);
    fCornersValid = 1;
  }
  std::copy(fCorners, fCorners + 4, corners);
}

void TMass::GetPose(Pose2D& pose) {
  UpdateFrame();
  pose.Set(fPlacement.tx, fPlacement.ty, fPlacement.angle);
}

void TMass::GetPosition(Vector2D& position) {
  UpdateFrame();
  position.Set(fPlacement.tx, fPlacement.ty);
}

void TMass::LocalToWorldPose(Pose2D& pose) {
  UpdateFrame();
  pose = ApplyTransformToPose(fPlacement, pose);
}

void TMass::LocalToWorldPoint(Vector2D& point) {
  UpdateFrame();
  point = ApplyTransformToVector(fPlacement, point);
}

void TMass::WorldToLocalPose(Pose2D& pose) {
  UpdateInversePlacement();
  pose = ApplyTransformToPose(fInversePlacement, pose);
}

void TMass::WorldToLocalPoint(Vector2D& point) {
  UpdateInversePlacement();
  point = ApplyTransformToVector(fInversePlacement, point);
}

// Sets the position fields' cached values, keeping any formulas, then drops the frame caches.
void TMass::SetPose(const Pose2D& pose) {
  fPosX->SetCachedValue(pose.x);
  fPosY->SetCachedValue(pose.y);
  fPosR->SetCachedValue(pose.angle);
  GeometryChanged();
}

// Only the translation is applied. A valid placement is shifted in place, keeping its rotation,
// instead of being rebuilt; a stale one just has its caches cleared.
void TMass::OffsetPose(const Pose2D& delta) {
  fPosX->SetCachedValue(fPosX->GetValue() + delta.x);
  fPosY->SetCachedValue(fPosY->GetValue() + delta.y);
  if (!fPlacementValid) return GeometryChanged();
  fPlacement.tx += delta.x;
  fPlacement.ty += delta.y;
  fInversePlacementValid = 0;
  InvalidateCaches();
}

void TMass::SetCurrentAngle(double angle) {
  fPosR->SetCachedValue(angle);
  GeometryChanged();
}

// Clears the placement caches and all screen caches, then passes the change on to each attached
// point.
void TMass::GeometryChanged() {
  fPlacementValid = fInversePlacementValid = 0;
  InvalidateCaches();
  if (fPoints) fPoints->EachDo([](TObject* p) { static_cast<TThing*>(p)->GeometryChanged(); });
}

// The display caches and the points' caches are cleared only while the display is valid, so
// repeated calls stop early.
void TMass::InvalidateCaches() {
  TVectorMass::InvalidateCaches();
  fScreenPositionValid = fCentreScreenValid = 0;
  if (!fDisplayValid) return;
  fDisplayValid = fInverseDisplayValid = fCornersValid = 0;
  if (fPoints) fPoints->EachDo([](TObject* p) { static_cast<TThing*>(p)->InvalidateCaches(); });
}

// Stores the square of the largest distance from the body origin to any side of the local bounds,
// e.g. left -2, right 3, bottom -1, top 1 give 9.
void TMass::ComputeBoundingRadius() {
  const DRect& b = fLocalBounds;
  const double extent = std::max({-b.bottom, b.top, -b.left, b.right});
  fExtentSquared = extent * extent;
}

// Centre and area are marked stale before ResetDerived, which clears the rest and broadcasts.
void TMass::ResetGeometry() {
  fCentreComputed = fAreaValid = 0;
  ComputeBoundingRadius();
  ResetDerived();
  InvalidateCaches();
}

// A rectangle at the origin as wide and tall as the local bounds.
void TMass::GetEmptyRect(DRect& rect) {
  rect = {0, 0, std::fabs(fLocalBounds.right - fLocalBounds.left), std::fabs(fLocalBounds.bottom - fLocalBounds.top)};
}

// A square around the body's position whose half-side is the largest bound magnitude, with top at
// c.y + h.
void TMass::GetPositionRect(DRect& rect) {
  Vector2D c;
  GetPosition(c);
  const DRect& b = fLocalBounds;
  const double h = std::max({std::fabs(b.left), std::fabs(b.top), std::fabs(b.right), std::fabs(b.bottom)});
  rect = {c.x - h, c.y + h, c.x + h, c.y - h};
}

bool TMass::AffectsGeometry(uint32_t code) const {
  return code == kPosX || code == kPosY || code == kPosR || code == kComX || code == kComY;
}

// Hit testing.

bool TMass::ContainsLocalPoint(const Vector2D& point) {
  const DRect& b = fLocalBounds;
  // The bounds are widened by 0.5% of twice the smaller of right and top, e.g. right 2 and top 1
  // give a margin of 0.01.
  const double c = 0.005 * std::min(2 * b.right, 2 * b.top);
  return b.left - c <= point.x && point.x <= b.right + c && b.bottom - c <= point.y && point.y <= b.top + c;
}

// An attached gadget decides alone; otherwise a quick screen test runs first and the exact test
// runs in body coordinates.
bool TMass::ContainsPoint(ZN_CPoint point) {
  if (fGadget) return fGadget->ContainsPoint(point);
  if (!QuickHitTest(point)) return false;
  Vector2D local;
  ScreenToLocalPoint(point, local);
  return ContainsLocalPoint(local);
}

// Points are searched from last to first, so the most recently added point wins, before the body
// itself.
bool TMass::FindObjectAt(ZN_CPoint point, TDrawLink*& found) {
  for (int32_t i = fPoints->GetSize(); i >= 1; --i)
    if (static_cast<TDrawLink*>(fPoints->At(i))->FindObjectAt(point, found)) return true;
  return TVectorMass::FindObjectAt(point, found);
}

// A hit needs the label point inside rect, left and top inclusive, right and bottom exclusive, and
// HitTestScreen to agree.
bool TMass::IntersectsRect(const ZN_CRect& rect) {
  if (fGadget) return fGadget->IntersectsRect(rect);
  ZN_CPoint label;
  GetLabelPoint(label);
  return rect.left <= label.h && label.h < rect.right && rect.top <= label.v && label.v < rect.bottom &&
         HitTestScreen(rect);
}

// A handle is hit within 3 pixels of a corner on both axes; the table turns the corner order of
// GetScreenCorners into handle numbers, e.g. the bottom-right corner gives handle 3. Answers -1
// when no corner is near.
int16_t TMass::HandleAt(ZN_CPoint point) {
  ZN_CPoint corners[4];
  GetScreenCorners(corners);
  static constexpr int16_t kHandles[4] = {0, 3, 1, 2};
  for (int i = 0; i < 4; ++i)
    if (std::abs(point.h - corners[i].h) <= 3 && std::abs(point.v - corners[i].v) <= 3) return kHandles[i];
  return -1;
}

// Too small when the other corners lie within 8 pixels of the first; HitVectorTip then answers 0
// for a hit on the body instead of testing the vector tips.
bool TMass::IsTooSmallOnScreen() {
  ZN_CPoint c[4];
  GetScreenCorners(c);
  return std::abs(c[0].h - c[1].h) <= 8 && std::abs(c[0].v - c[1].v) <= 8 && std::abs(c[0].h - c[3].h) <= 8 &&
         std::abs(c[0].v - c[2].v) <= 8;
}

// Only the body origin is a hot point: the point must lie within tolerance of it on both body
// axes. A hit answers the origin in world and local coordinates and code 1.
bool TMass::HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                            int16_t& code) {
  Vector2D local = world;
  WorldToLocalPoint(local);
  if (std::fabs(local.x) > tolerance || std::fabs(local.y) > tolerance) return false;
  GetPosition(worldOut);
  localOut = {0, 0};
  code = 1;
  return true;
}

// Drawing.

bool TMass::MarkedByCharge(int16_t& sign) const {
  sign = static_cast<int16_t>(fChargeSign);
  return fShowChargeSign != 0;
}

// Charge marks come first: a shown non-zero charge draws a plus or minus icon at the centre of
// mass, and the centre icon is drawn only for a zero charge or while charge marks are off.
void TMass::DrawMarks() {
  const char* icon = nullptr;
  int16_t sign = 1;
  if (MarkedByCharge(sign)) {
    if (sign == 0) icon = "MinusIcon";
    else if (sign == 2) icon = "PlusIcon";
    else if (fShowCentre) icon = "COMIcon";
  } else if (fShowCentre) {
    icon = "COMIcon";
  }
  if (icon == nullptr) return;
  const ZN_CPoint c = GetCentreOfMassScreenPoint();
  PlotIconAt(GetIconByName(icon), c.h, c.v);
}

void TMass::DrawAttached(const ZN_CRect& screenRect) {
  if (fGadget) fGadget->DrawFrame(screenRect);
}

// The fill colour becomes the back colour only while fill is on.
void TMass::SetDrawColor(int16_t flags) {
  TVectorMass::SetDrawColor(flags);
  if (fFillOn) RGBBackColor(fFillColour);
}

// Flag bit 0 draws the plain outline; without bit 1 an attached gadget draws instead; otherwise
// the outline uses the chosen pen, a thickness n above 1 offset by -(n / 2), e.g. 4 gives -2.
// Marks are drawn only when neither of the two low bits is set.
void TMass::DrawShape(const ZN_CRect& screenRect, int16_t flags) {
  if (flags & 1) {
    DrawOutline(screenRect, flags, 1, 0);
  } else if (!(flags & 2) && fGadget) {
    DrawAttached(screenRect);
  } else if (fThickness < 1) {
    DrawOutline(screenRect, flags, 0, 0);
  } else {
    PenSize(fThickness, fThickness);
    DrawOutline(screenRect, flags, 1, static_cast<int16_t>(fThickness == 1 ? 0 : -(fThickness / 2)));
    PenSize(1, 1);
  }
  if (flags & 3) return;
  DrawMarks();
}

// Draws a grey line from screenPoint to the label point, then puts the black pen pattern back.
void TMass::DrawLeaderLine(TThing*, ZN_CPoint screenPoint, int16_t draw, int16_t, int16_t) {
  if (!draw) return;
  ZN_CPoint label;
  GetLabelPoint(label);
  PenPat(kGrayPattern);
  MoveTo(screenPoint.h, screenPoint.v);
  LineTo(label.h, label.v);
  PenPat(kBlackPattern);
}

// Attaching detaches any previous gadget and links the body to the gadget's link object, so
// LinkRemoved later clears fGadget; detaching acts only on the gadget now attached.
void TMass::SetAttachedGadget(TGadget* gadget, bool on) {
  if (on && gadget != fGadget) {
    if (fGadget) fGadget->AttachToBody(this, false);
    fGadget = gadget;
    gadget->AttachToBody(this, true);
    InvalidateCaches();
    RequestRedraw();
    Update(this, 0);
    if (TLink* link = gadget->GetGadgetLink()) Connect(link);
  } else if (!on && gadget == fGadget && gadget) {
    fGadget = nullptr;
    gadget->AttachToBody(this, false);
    RequestRedraw();
    Update(this, 0);
  }
}

// Vectors start at the centre of mass, both on screen and in the world.
void TMass::GetVectorAnchor(ZN_CPoint& screen, Vector2D& world) {
  screen = GetCentreOfMassScreenPoint();
  world = GetWorldCentreOfMass();
}

// Points, chains and joins.

void TMass::AddPoint(TThing* point) {
  // A duplicate point is ignored; a new one is linked and appended, so removing the link reaches
  // LinkRemoved.
  if (fPoints->Contains(point)) return;
  Connect(point);
  fPoints->InsertLast(point);
}

// DropPoint runs only for points in the list.
void TMass::RemovePoint(TThing* point) {
  if (fPoints->Contains(point)) DropPoint(point);
}

void TMass::ForEachPoint(LinkFunction function, void* data) {
  for (int32_t i = 1; i <= fPoints->GetSize(); ++i) function(static_cast<TLink*>(fPoints->At(i)), data);
}

// Only bodies, or null, join the chain; any other object is ignored. ConnectIfNew links the new
// body only when it differs from the old one.
void TMass::SetNextInChain(TDrawLink* object, int16_t flag) {
  if (object && !object->IsMass()) return;
  fNextInChain = static_cast<TMass*>(ConnectIfNew(fNextInChain, object));
  TVectorMass::SetNextInChain(object, flag);
}

// Answers whether this body comes anywhere after body along fNextInChain; body itself does not
// count.
bool TMass::FollowsInChain(TMass* body) {
  for (TMass* m = body ? body->fNextInChain : nullptr; m; m = m->fNextInChain)
    if (m == this) return true;
  return false;
}

void TMass::ClearMarks() {
  TVectorMass::ClearMarks();
  fJoinParent = nullptr;
}

// An anchored body that is not selected counts only a body numbered 0 as in its chain; otherwise
// the walk starts at this body and follows the join parents.
bool TMass::IsInJoinChain(TMass* body) {
  if (fAnchorMode != 0 && !IsSelected()) return body != nullptr && body->GetNumber() == 0;
  for (TMass* m = this; m; m = m->fJoinParent)
    if (m == body) return true;
  return false;
}

void TMass::SetJoinParent(TMass* body) {
  if (body == nullptr) {
    fJoinParent = nullptr;
    return;
  }
  // Anchored bodies take no parent, and a parent whose chain already contains this body is
  // refused, which keeps the parent links free of cycles.
  if (IsAnchored() || body->IsInJoinChain(this)) return;
  if (body == this) {
    fJoinParent = nullptr;
    return;
  }
  Connect(body);
  fJoinParent = body;
}

// Walks up the join parents; meeting an anchored body answers the model root's linked object
// numbered 0 when it is a body, otherwise the top of the chain is answered.
TMass* TMass::GetJoinRoot() {
  TMass* last = this;
  for (TMass* m = this; m; m = m->fJoinParent) {
    if (m->IsAnchored() && GetOwner()) {
      TLink* background = GetOwner()->FindLinkedByNumber(0);
      if (background && background->IsMass()) return static_cast<TMass*>(background);
    }
    last = m;
  }
  return last;
}

void TMass::SetAnchorMode(int32_t mode) {
  if (fAnchorMode == mode) return;
  fAnchorMode = mode;
  Changed(kSimulationChange);
}

// Anchor kinds: 0 unanchored, 2 for mode 1, 3 for mode 2, 1 for any other mode.
int16_t TMass::GetAnchorKind() const {
  if (!IsAnchored()) return 0;
  return fAnchorMode == 1 ? 2 : fAnchorMode == 2 ? 3 : 1;
}

// For each constraint linked to one of this body's points, skipping those active in assembly and
// those test rejects, finds the body whose point list holds each end point and calls function on
// it; a true answer stops the walk and is returned.
bool TMass::ForEachConstraintNeighbour(BodyFunction function, ConstraintTest test, void* data) {
  for (int32_t i = 1; i <= fPoints->GetSize(); ++i) {
    auto* point = static_cast<TLink*>(fPoints->At(i));
    for (int32_t j = 1; j <= point->GetSize(); ++j) {
      TLink* link = point->LinkAt(j);
      auto* constraint = link->IsConstraint() ? static_cast<TConstraint*>(link) : nullptr;
      if (!constraint || constraint->IsActiveInAssembly() || (test && !test(constraint, data))) continue;
      TObjectList* ends = constraint->GetPointList();
      for (int32_t k = 1; ends && k <= ends->GetSize(); ++k) {
        auto* end = static_cast<TLink*>(ends->At(k));
        TMass* other = nullptr;
        for (int32_t n = 1; n <= end->GetSize() && !other; ++n) {
          TLink* candidate = end->LinkAt(n);
          if (candidate->IsMass() && static_cast<TMass*>(candidate)->fPoints->Contains(end))
            other = static_cast<TMass*>(candidate);
        }
        if (other && other != this && function(other, data)) return true;
      }
    }
  }
  return false;
}

bool TMass::ForEachNeighbourBody(BodyFunction function, void* data) {
  struct Walk {
    BodyFunction function;
    void* data;
  } walk{function, data};
  const bool stopped = ForEachConstraintNeighbour(
      [](TMass* body, void* d) {
        auto* w = static_cast<Walk*>(d);
        // Reaching the body numbered 0 also stops the walk.
        return w->function(body, w->data) || body->GetNumber() == 0;
      },
      [](TLink* constraint, void*) { return static_cast<TConstraint*>(constraint)->LinksNeighbours(); }, &walk);
  if (stopped) return true;
  // Only when the walk did not stop, a body with any position formula also counts the body
  // numbered 0 as a neighbour.
  if ((fPosX->IsFormula() || fPosY->IsFormula() || fPosR->IsFormula()) && GetOwner()) {
    TLink* background = GetOwner()->FindLinkedByNumber(0);
    if (background && background->IsMass() && background != this)
      return function(static_cast<TMass*>(background), data);
  }
  return false;
}

// Depth-first search with an explicit stack, so long chains of bodies need
// no deep recursion.
TMass* TMass::FindConnectedBodyFrom(SearchFunction function, TObjectList* visited, void* data) {
  std::vector<TMass*> stack{this};
  while (!stack.empty()) {
    TMass* body = stack.back();
    stack.pop_back();
    // A body can be pushed more than once before it is visited, so the check is repeated here.
    if (visited->Contains(body)) continue;
    visited->InsertLast(body);
    int16_t goOn = 1;
    if (function(body, goOn, data)) return body;
    // goOn 0 keeps the search from expanding past this body.
    if (!goOn) continue;
    // The collecting callback never stops the walk itself, though reaching the body numbered 0
    // still ends the collection.
    std::vector<TMass*> neighbours;
    body->ForEachNeighbourBody(
        [](TMass* m, void* d) {
          static_cast<std::vector<TMass*>*>(d)->push_back(m);
          return false;
        },
        &neighbours);
    // Pushed in reverse so the neighbours are visited in the order ForEachNeighbourBody gave them.
    for (auto it = neighbours.rbegin(); it != neighbours.rend(); ++it)
      if (!visited->Contains(*it)) stack.push_back(*it);
  }
  return nullptr;
}

// The visited list is freed on both the normal and the exception path.
TMass* TMass::FindConnectedBody(SearchFunction function, void* data) {
  TObjectList* visited = NewEmptyObjectList();
  FailNIL(visited);
  try {
    TMass* found = FindConnectedBodyFrom(function, visited, data);
    visited->Free();
    return found;
  } catch (...) {
    visited->Free();
    throw;
  }
}

// Clears each reference the body keeps to other, point, gadget, chain and join parent, before the
// base class drops the link.
void TMass::LinkRemoved(TLink* other) {
  if (fPoints && fPoints->Contains(other)) RemovePoint(static_cast<TThing*>(other));
  if (fGadget && other == fGadget->GetGadgetLink()) {
    fGadget = nullptr;
    try {
      RequestRedraw();
    } catch (ZNException* failure) {
      delete failure;
    }
  }
  if (other == fNextInChain) fNextInChain = nullptr;
  if (other == fJoinParent) SetJoinParent(nullptr);
  TVectorMass::LinkRemoved(other);
}

// Each body is added once; its points carry the walk on to the constraints and bodies they reach.
void TMass::CollectRigidCluster(TLink*, TObjectList* bodies, TObjectList* constraints) {
  if (bodies->Contains(this)) return;
  bodies->InsertLast(this);
  for (int32_t i = 1; i <= fPoints->GetSize(); ++i)
    static_cast<TLink*>(fPoints->At(i))->CollectRigidCluster(this, bodies, constraints);
}

// Points are tested before the base class search.
TLink* TMass::FindThis(LinkTest test, void* data) {
  for (int32_t i = 1; i <= fPoints->GetSize(); ++i)
    if (test(static_cast<TLink*>(fPoints->At(i)), data)) return static_cast<TLink*>(fPoints->At(i));
  return TVectorMass::FindThis(test, data);
}

// Coordinates-bar fields and the pattern table.

namespace {

constexpr int16_t kFirstFieldLabelList = 3438;
constexpr int16_t kXFieldLabelList = 3443, kYFieldLabelList = 3444;

// Entry i of the fill-pattern table holds pattern number i + 11.
constexpr auto kFillPatternTable = [] {
  std::array<int16_t, kFillPatternCount> table{};
  for (int16_t i = 0; i < kFillPatternCount; ++i) table[static_cast<size_t>(i)] = static_cast<int16_t>(kFirstBitmapPattern + i);
  return table;
}();

}  // namespace

// List numbers outside the sixteen loaded ones give an empty label.
const Str255& TMass::FieldLabel(int16_t list) {
  static const Str255 none;
  const int index = list - kFirstFieldLabelList;
  return index >= 0 && index < 16 ? gFieldLabels[index] : none;
}

// Clamped again, so the table index stays within 0..kFillPatternCount - 1.
int16_t TMass::GetFillPatternNumber() const {
  return kFillPatternTable[static_cast<size_t>(ClampPattern(fFillPattern) - 1)];
}

int32_t TMass::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                               TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                               int16_t& flags) {
  // Fields 17 and 18 answer through the x and y field codes, each with its own label list.
  if (index != 17 && index != 18)
    return TVectorMass::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  return AnswerIndexedField(IndexedFieldKind(index), index == 17 ? kXFieldLabelList : kYFieldLabelList, minimum,
                            maximum, dimension, value, enabled, isSet, number, label, flags);
}

// Looks the code up as a number property; a handled field is always reported set and enabled, with
// no flags.
int32_t TMass::AnswerIndexedField(uint32_t code, int16_t labelList, double& minimum, double& maximum,
                                  FormulaDimension& dimension, TFormulaValue*& value, int16_t& enabled,
                                  int16_t& isSet, double& number, Str255& label, int16_t& flags) {
  value = GetNumberProperty(code, minimum, maximum, dimension, enabled);
  if (!value) return kNotHandled;
  number = value->GetValue();
  isSet = 1, enabled = 1, flags = 0;
  label = FieldLabel(labelList);
  return kHandled;
}

uint32_t TMass::IndexedFieldKind(int16_t index) {
  if (index == 17) return kXFieldCode;
  if (index == 18) return kYFieldCode;
  return TVectorMass::IndexedFieldKind(index);
}

// indexOrCode is either field number 17 or 18 or a property code; the three coordinate field codes
// go through SetNumberProperty.
void TMass::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  uint32_t code = static_cast<uint32_t>(indexOrCode);
  if (indexOrCode == 17 || indexOrCode == 18) code = IndexedFieldKind(static_cast<int16_t>(indexOrCode));
  if (code == kXFieldCode || code == kYFieldCode || code == kAngleFieldCode) return SetNumberProperty(code, value);
  TVectorMass::SetIndexedField(indexOrCode, value);
}

// Marks, redraws and menus.

void TMass::SetMarks(bool markB, bool ignored, bool markA) {
  // Each point is then marked with SetMarks(false, false, true), whatever the body's arguments.
  TVectorMass::SetMarks(markB, ignored, markA);
  ForEachPoint([](TLink* point, void*) { static_cast<TDrawLink*>(point)->SetMarks(false, false, true); }, nullptr);
}

// Points are asked to redraw with the body first; the base class's answer is returned.
TLink* TMass::RequestRedraw() {
  ForEachPoint([](TLink* point, void* body) { point->RedrawWith(static_cast<TLink*>(body)); }, this);
  return TVectorMass::RequestRedraw();
}

platform::HMENU TMass::GetInMenu() { return LoadMenuByName("InMassMenu"); }
platform::HMENU TMass::GetOutMenu() { return LoadMenuByName("OutMassMenu"); }

// Two body commands are enabled only while the body is selected.
void TMass::SetupMenus() {
  TVectorMass::SetupMenus();
  if (!IsSelected()) return;
  EnableCommand(kSelectedBodyCommandA, true);
  EnableCommand(kSelectedBodyCommandB, true);
}

// Selection handles: 5-by-5 squares inverted at the screen corners, each
// place once; a body shown by a gadget has the gadget's handles over its
// outline instead.
void TMass::DrawHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState) {
  TVectorMass::DrawHandles(screenRect, oldState, newState);
  // Nothing is drawn when the state stays the same.
  if (oldState == newState) return;
  if (fGadget) {
    // With a gadget, the outline is drawn in XOR mode over an unlimited rectangle, then the gadget
    // draws its own handles.
    PenMode(platform::R2_XORPEN);
    DrawOutline(ZN_CRect{-32767, -32767, 32767, 32767}, 5, 0, 0);
    PenMode(platform::R2_COPYPEN);
    fGadget->DrawHandles(screenRect);
    return;
  }
  if (!IsComplete()) return;
  ZN_CPoint corners[4];
  GetScreenCorners(corners);
  for (int i = 0; i < 4; ++i) {
    // A corner equal to an earlier one is skipped, since inverting twice would erase the handle.
    if (std::find(corners, corners + i, corners[i]) != corners + i) continue;
    // A 5-by-5 square from 2 pixels before to 3 pixels after the corner on each axis.
    InvertRect(ZN_CRect{static_cast<int16_t>(corners[i].v - 2), static_cast<int16_t>(corners[i].h - 2),
                        static_cast<int16_t>(corners[i].v + 3), static_cast<int16_t>(corners[i].h + 3)});
  }
}

// Tracks and references.

void TMass::DrawTrackDots(const ZN_CRect& screenRect, int16_t flags) {
  // Outline tracking draws the whole body with flag 8; otherwise tracking draws only its vectors.
  TVectorMass::DrawTrackDots(screenRect, flags);
  int16_t tracking = 0, enabled = 0;
  TThing::GetBoolProperty(kTrackingCode, tracking, enabled);
  if (fTrackOutline)
    Draw(screenRect, 8);
  else if (tracking)
    DrawVectors(screenRect, 8);
}

int16_t TMass::HitVectorTip(ZN_CPoint point, int16_t& index) {
  if (ContainsPoint(point) && IsTooSmallOnScreen()) return 0;
  return TVectorMass::HitVectorTip(point, index);
}

// Answers false as soon as a point is not linked to object; only when every point is linked does
// the base class decide.
bool TMass::IsUnreferenced(TLink* object) {
  for (int32_t i = 1; i <= fPoints->GetSize(); ++i)
    if (!static_cast<TLink*>(fPoints->At(i))->IsLinkedTo(object)) return false;
  return TVectorMass::IsUnreferenced(object);
}

// The hold property goes to every point with the changed object instead of to the base class.
void TMass::PropertyChanged(uint32_t code, TLink* object) {
  if (code != kHoldCode) return TVectorMass::PropertyChanged(code, object);
  ForEachPoint([](TLink* point, void* changed) { point->PropertyChanged(kHoldCode, static_cast<TLink*>(changed)); },
               object);
}
