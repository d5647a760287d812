/*
 * Holds a world's simulation settings and the engine's world handle, maps settings-dialog property
 * codes onto the settings, and reads and writes them as document records. Choosing an accuracy
 * mode resets a group of switches, and changing most single switches moves the mode to Custom. The
 * automatic frame step, tolerance, overlap error and assembly error are derived on demand by
 * UpdateAutomaticValues from the world's extent through suggest_external_dt, so the getters call
 * it before answering. Engine calls go through EngineFunction, and their codes through
 * EngineToAppError.
 */
#include "TEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "EngineServices.h"
#include "EngineToAppError.h"
#include "GetFileTypeOf.h"
#include "Menus.h"
#include "TEngineWorld.h"
#include "TFourCC.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// Dimension codes of the computed settings.
constexpr FormulaDimension kTime = 0x100000, kInverseTime = 0xF00000, kLength = 0x1000000;
// A size, speed or mass this close to zero counts as none and is taken as 1.
constexpr double kNegligible = 1e-17;
// Automatic significant digits.
constexpr int16_t kAutomaticDigits = 7;
// Kutta-Merson with a variable step keeps its accuracy over a longer frame.
constexpr double kVariableStepFrameFactor = 2.5;
// SetComputedProperty raises this for a step, rate or tolerance that is not positive and finite.
constexpr int16_t kParameterError = -50;

// These are the codes of the computed settings; the overlap and assembly codes are also the off
// codes of their switch choices.
constexpr uint32_t pFrameStep = FourCC("dt_/"), pFrameRate = FourCC("/dt/"), pTolerance = FourCC("err/"),
                   pIntegrationStep = FourCC("dtI/"), pOverlapError = FourCC("fixd"),
                   pAssemblyError = FourCC("asfx");

// A pair of choices that set one switch on and off; "custom" ones also switch to Custom mode.
struct SwitchChoice {
  uint32_t on, off;
  // This points to the int16_t member of EngineSettings that the pair toggles.
  int16_t EngineSettings::*field;
  bool custom;
};
// FindSwitchChoice searches this table and the first matching entry wins.
constexpr SwitchChoice kSwitchChoices[] = {
    {FourCC("erA/"), FourCC("erM/"), &EngineSettings::toleranceAutomatic, false},
    {FourCC("dtA/"), FourCC("dtM/"), &EngineSettings::frameStepAutomatic, false},
    {FourCC("VrT/"), FourCC("LkT/"), &EngineSettings::variableStep, true},
    {FourCC("vari"), FourCC("fixd"), &EngineSettings::overlapErrorAutomatic, true},
    {FourCC("asvr"), FourCC("asfx"), &EngineSettings::assemblyErrorAutomatic, true},
    {FourCC("siga"), FourCC("sigm"), &EngineSettings::digitsAutomatic, true},
};

// The index of a code here is the mode value compared with fSettings.mode and passed to
// SetAccuracyMode.
constexpr uint32_t kModeChoices[] = {FourCC("Fas/"), FourCC("Std/"), FourCC("Acc/"), FourCC("Cus/")};

const SwitchChoice* FindSwitchChoice(uint32_t code) {
  for (const SwitchChoice& c : kSwitchChoices)
    if (c.on == code || c.off == code) return &c;
  return nullptr;
}

int32_t ModeOfChoice(uint32_t code) {
  for (int32_t mode = 0; mode < 4; ++mode)
    if (kModeChoices[mode] == code) return mode;
  return -1;
}

// Magnitudes below 1e-17 are replaced by 1, so a zero size, speed or largest mass reaches the
// engine as 1.
double OneIfNegligible(double value) { return std::fabs(value) < kNegligible ? 1.0 : value; }

// NaN and the infinities fail isfinite, so they are rejected along with zero and negative values.
bool IsPositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

// Returns null instead of throwing when memory runs out.
TObject* NewEngine() { return new (std::nothrow) TEngine; }

TEngine::~TEngine() {
  // Never raise here: a library already unloaded leaves the entry null.
  if (fEngineWorld && EngineServices().free_world) EngineServices().free_world(fEngineWorld);
}

// Sets defaults before the base initialization and the engine world's creation. The final
// SetAccuracyMode then overrides several of them with the accurate-mode switches.
void TEngine::Initialize() {
  fSettings.integrator = kKuttaMersonIntegrator;
  fSettings.frameStep = 1.0;
  fSettings.tolerance = 1.0;
  fSettings.stepsPerFrame = 1;
  fSettings.assemblyErrorAutomatic = 1;
  fSettings.assemblyError = 1.0;
  fSettings.overlapErrorAutomatic = 1;
  fSettings.overlapError = 1.0;
  fSettings.digitsAutomatic = 1;
  fSettings.significantDigits = 0;
  THandlerLink::Initialize();
  fEngineWorld = EngineFunction(&EngineFunctionTable::new_world)();
  if (!fEngineWorld) {
    // Free is called first because Failure raises and does not return.
    Free();
    Failure(-108, 0);
  }
  SetAccuracyMode(kAccurateMode);
}

// World operations.

int16_t TEngine::ClearWorld() {
  return EngineToAppError(EngineFunction(&EngineFunctionTable::clear_world)(fEngineWorld));
}

int16_t TEngine::UnlockWorld() {
  return EngineToAppError(EngineFunction(&EngineFunctionTable::unlock_world)(fEngineWorld));
}

int16_t TEngine::ReadWorld(char* data, int32_t length) {
  const int16_t error = EngineToAppError(EngineFunction(&EngineFunctionTable::read_world)(fEngineWorld, data, length));
  // Engine reader codes -28999..-28900 and memory codes -28799..-28700 all become kMalformedData;
  // for example, -28950 is reported as malformed data.
  const bool readerError = error >= -28999 && error <= -28900;
  const bool memoryError = error >= -28799 && error <= -28700;
  return readerError || memoryError ? kMalformedData : error;
}

int16_t TEngine::RunWorld(void* inputs, Handle history, int32_t historyBytes, qleng_progress_fn progress,
                          int32_t* status) {
  // The handle is dereferenced here, so the engine receives the block's address, not the handle.
  return EngineToAppError(EngineFunction(&EngineFunctionTable::run_world)(fEngineWorld, inputs, *history,
                                                                          historyBytes, nullptr, progress, status));
}

// Settings.

void TEngine::SetAccuracyMode(int32_t mode) {
  EngineSettings& s = fSettings;
  // Standard is stored as Accurate. Custom then keeps every switch as it is.
  s.mode = mode == kStandardMode ? kAccurateMode : mode;
  if (s.mode == kCustomMode) return;
  s.frameStepAutomatic = 1;
  s.toleranceAutomatic = 1;
  // Any mode other than Fast or Accurate stops here, after only turning the automatic frame step
  // and tolerance on.
  if (s.mode != kFastMode && s.mode != kAccurateMode) return;
  const bool fast = s.mode == kFastMode;
  // Fast means fixed-step Euler with the inaccurate warning; Accurate means variable-step
  // Kutta-Merson with the inconsistency warning.
  s.variableStep = fast ? 0 : 1;
  s.integrator = fast ? kEulerIntegrator : kKuttaMersonIntegrator;
  s.reservedA = s.reservedB = 0;
  s.warnRedundant = 0;
  s.warnInconsistent = fast ? 0 : 1;
  s.assemblyErrorAutomatic = s.overlapErrorAutomatic = s.digitsAutomatic = 1;
  s.warnInaccurate = fast ? 1 : 0;
  s.warnOverlap = 1;
}

double TEngine::GetFrameStep() {
  UpdateAutomaticValues();
  return fSettings.frameStep;
}

// A manual frame step resets steps per frame to 1 and turns the automatic frame step off.
void TEngine::SetFrameStep(double step) {
  fSettings.frameStep = step;
  fSettings.stepsPerFrame = 1;
  fSettings.frameStepAutomatic = 0;
  Changed(kSimulationChange);
}

double TEngine::GetAssemblyTolerance() {
  if (!fSettings.assemblyErrorAutomatic) return fSettings.assemblyError;
  UpdateAutomaticValues();
  // The automatic assembly tolerance is a tenth of the error tolerance: 0.002 gives 0.0002.
  return fSettings.tolerance * 0.1;
}

double TEngine::GetErrorTolerance() {
  UpdateAutomaticValues();
  return fSettings.tolerance;
}

int16_t TEngine::GetSignificantDigits() {
  // While digits are automatic, every read overwrites the stored count with 7.
  if (fSettings.digitsAutomatic) fSettings.significantDigits = kAutomaticDigits;
  return fSettings.significantDigits;
}

double TEngine::GetIntegrationStep() const {
  // A count of zero or less is treated as one step per frame; frame step 0.1 with 4 steps gives
  // 0.025.
  return fSettings.stepsPerFrame > 0 ? fSettings.frameStep / fSettings.stepsPerFrame : fSettings.frameStep;
}

void TEngine::UpdateAutomaticValues() {
  // Without a world the stored values stay as they are, and the digits are not refreshed either.
  if (!fWorld) return;
  EngineSettings& s = fSettings;
  if (s.frameStepAutomatic || s.toleranceAutomatic || s.overlapErrorAutomatic || s.assemblyErrorAutomatic) {
    const WorldExtent extent = fWorld->GetWorldExtent();
    const double size = OneIfNegligible(extent.size);
    const double speed = OneIfNegligible(extent.speed);
    const double largest = OneIfNegligible(extent.largestMass);
    const double smallest = extent.smallestMass;
    // At least one body is reported to the engine, even for an empty world.
    const int32_t count = extent.count < 1 ? 1 : extent.count;
    double frameStep = 0.0, tolerance = 0.0;
    // A failing suggestion raises through FailOSErr before any setting is changed.
    FailOSErr(EngineToAppError(EngineFunction(&EngineFunctionTable::suggest_external_dt)(
        &size, count, &speed, &largest, &smallest, &frameStep, &tolerance)));
    if (s.frameStepAutomatic) {
      const bool variableKuttaMerson = s.variableStep && s.integrator == kKuttaMersonIntegrator;
      // Variable-step Kutta-Merson uses 2.5 times the suggestion: 0.04 becomes 0.1.
      s.frameStep = variableKuttaMerson ? frameStep * kVariableStepFrameFactor : frameStep;
    }
    // Fast takes the suggested tolerance; other modes take a fifth of it, so 0.01 becomes 0.002.
    if (s.toleranceAutomatic) s.tolerance = s.mode == kFastMode ? tolerance : tolerance * 0.2;
    // Overlap and assembly error follow the tolerance just set, so these lines must come after it.
    if (s.overlapErrorAutomatic) s.overlapError = s.tolerance;
    if (s.assemblyErrorAutomatic) s.assemblyError = s.tolerance * 0.1;
  }
  GetSignificantDigits();
}

// Commands.

TCommand* TEngine::DoMenuCommand(int16_t command, int16_t& handled) {
  // Only the settings command, and only with a world, is handled here; the world prepares the
  // model edit before the dialog command is built.
  if (command != cmdSimulationSettings || !fWorld) return THandlerLink::DoMenuCommand(command, handled);
  fWorld->PrepareModelEdit();
  handled = 1;
  return fWorld->NewSelectionDialogCommand(cmdSimulationSettings, this);
}

void TEngine::SetupMenus() {
  THandlerLink::SetupMenus();
  // The settings command is disabled while memory is low.
  EnableCommand(cmdSimulationSettings, !MemSpaceIsLow());
}

// Properties.

int32_t TEngine::HasCommandProperty(uint32_t code) {
  // The 'more' command property exists only outside Custom mode.
  return code == FourCC("more") && fSettings.mode != kCustomMode ? kHandled : kNotHandled;
}

int32_t TEngine::GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code == FourCC("spfr")) {
    // With variable step the steps-per-frame field shows 1 and is disabled.
    value = fSettings.variableStep ? 1 : fSettings.stepsPerFrame;
    enabled = fSettings.variableStep ? 0 : 1;
  } else if (code == FourCC("sigm")) {
    value = GetSignificantDigits();
    enabled = fSettings.digitsAutomatic ? 0 : 1;
  } else {
    return THandlerLink::GetShortProperty(code, value, enabled);
  }
  return kHandled;
}

void TEngine::SetShortProperty(uint32_t code, int16_t value) {
  if (code == FourCC("spfr")) {
    // Counts below 1 are stored as 1, and editing the count switches to Custom.
    fSettings.stepsPerFrame = value < 1 ? 1 : value;
    SetAccuracyMode(kCustomMode);
  } else if (code == FourCC("sigm")) {
    // This does not turn automatic digits off, so while they are automatic GetSignificantDigits
    // replaces this value with 7.
    fSettings.significantDigits = value;
  } else {
    return THandlerLink::SetShortProperty(code, value);
  }
  Changed(kSimulationChange);
}

// Null means the code is not a switch handled here, so the base class answers it.
int16_t* TEngine::SwitchOf(uint32_t code) {
  if (code == FourCC("lV^/")) return &fSettings.warnInaccurate;
  if (code == FourCC("lO^/")) return &fSettings.warnOverlap;
  if (code == FourCC("R#C/")) return &fSettings.warnRedundant;
  if (code == FourCC("I#C/")) return &fSettings.warnInconsistent;
  if (code == FourCC("erA/")) return &fSettings.toleranceAutomatic;
  if (code == FourCC("dtA/")) return &fSettings.frameStepAutomatic;
  return nullptr;
}

int32_t TEngine::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  const int16_t* sw = SwitchOf(code);
  if (!sw) return THandlerLink::GetBoolProperty(code, value, enabled);
  value = *sw ? 1 : 0;
  enabled = 1;
  return kHandled;
}

void TEngine::SetBoolProperty(uint32_t code, int16_t value) {
  int16_t* sw = SwitchOf(code);
  if (!sw) return THandlerLink::SetBoolProperty(code, value);
  const int16_t on = value ? 1 : 0;
  // Only a real change of state moves to Custom, and changing the automatic tolerance or
  // frame-step switch never does.
  const bool changed = (*sw != 0) != (on != 0);
  *sw = on;
  if (changed && code != FourCC("erA/") && code != FourCC("dtA/")) SetAccuracyMode(kCustomMode);
  Changed(kSimulationChange);
}

int32_t TEngine::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  enabled = 1;
  // Mode choices are tested first, then the integrators, then the switch pairs.
  if (const int32_t mode = ModeOfChoice(code); mode >= 0) {
    selected = fSettings.mode == mode ? 1 : 0;
  } else if (code == FourCC("Eul/") || code == FourCC("KT/M")) {
    const int32_t integrator = code == FourCC("Eul/") ? kEulerIntegrator : kKuttaMersonIntegrator;
    selected = fSettings.integrator == integrator ? 1 : 0;
  } else if (const SwitchChoice* c = FindSwitchChoice(code)) {
    const bool on = fSettings.*(c->field) != 0;
    // A choice is selected when it names the current state: the on code while the field is set,
    // the off code while it is clear.
    selected = (code == c->on) == on ? 1 : 0;
    // Variable step is offered only with a non-Euler integrator.
    if (code == FourCC("VrT/")) enabled = fSettings.integrator != kEulerIntegrator ? 1 : 0;
  } else {
    return THandlerLink::GetChoiceProperty(code, selected, enabled);
  }
  return kHandled;
}

void TEngine::SetChoiceProperty(uint32_t code) {
  if (const int32_t mode = ModeOfChoice(code); mode >= 0) {
    SetAccuracyMode(mode);
  } else if (code == FourCC("Eul/") || code == FourCC("KT/M")) {
    // Choosing Euler also turns variable step off.
    if (code == FourCC("Eul/")) fSettings.variableStep = 0;
    fSettings.integrator = code == FourCC("Eul/") ? kEulerIntegrator : kKuttaMersonIntegrator;
    SetAccuracyMode(kCustomMode);
  } else if (const SwitchChoice* c = FindSwitchChoice(code)) {
    // Choosing a pair's off code clears the field; only the custom pairs move to Custom, so the
    // automatic tolerance and frame-step choices leave the mode alone.
    fSettings.*(c->field) = code == c->on ? 1 : 0;
    if (c->custom) SetAccuracyMode(kCustomMode);
  } else {
    return THandlerLink::SetChoiceProperty(code);
  }
  Changed(kSimulationChange);
}

int32_t TEngine::GetComputedProperty(uint32_t code, double& value, double& second, double& unused,
                                     FormulaDimension& dimension, int16_t& enabled) {
  const EngineSettings& s = fSettings;
  // Frame step, rate and tolerance are always refreshed; overlap and assembly error are refreshed
  // only while automatic.
  if (code == pFrameStep || code == pFrameRate || code == pTolerance) UpdateAutomaticValues();
  if (code == pFrameStep) {
    value = s.frameStep, dimension = kTime, enabled = s.frameStepAutomatic ? 0 : 1;
  } else if (code == pFrameRate) {
    // The rate is the reciprocal of the step: a step of 0.04 gives 25 per time unit.
    value = 1.0 / s.frameStep, dimension = kInverseTime, enabled = s.frameStepAutomatic ? 0 : 1;
  } else if (code == pTolerance) {
    value = s.tolerance, dimension = kLength, enabled = s.toleranceAutomatic ? 0 : 1;
  } else if (code == pIntegrationStep) {
    UpdateAutomaticValues();
    // With variable step the whole frame step is reported and the field is disabled.
    value = s.variableStep ? s.frameStep : GetIntegrationStep();
    dimension = kTime, enabled = s.variableStep ? 0 : 1;
  } else if (code == pOverlapError) {
    if (s.overlapErrorAutomatic) UpdateAutomaticValues();
    value = s.overlapError, dimension = kLength, enabled = s.overlapErrorAutomatic ? 0 : 1;
  } else if (code == pAssemblyError) {
    if (s.assemblyErrorAutomatic) UpdateAutomaticValues();
    value = s.assemblyError, dimension = kLength, enabled = s.assemblyErrorAutomatic ? 0 : 1;
  } else {
    return THandlerLink::GetComputedProperty(code, value, second, unused, dimension, enabled);
  }
  // Every code handled here reports second as 0.
  second = 0.0;
  return kHandled;
}

void TEngine::SetComputedProperty(uint32_t code, double value) {
  EngineSettings& s = fSettings;
  const bool stepOrTolerance =
      code == pFrameStep || code == pFrameRate || code == pTolerance || code == pIntegrationStep;
  // Failure raises before anything is stored, so a rejected value leaves the settings unchanged.
  if (stepOrTolerance && !IsPositiveFinite(value)) Failure(kParameterError, 0);
  if (code == pFrameStep) {
    s.frameStep = value;
  } else if (code == pFrameRate) {
    // A tiny rate can make the reciprocal overflow to infinity, and that is rejected too.
    if (!IsPositiveFinite(1.0 / value)) Failure(kParameterError, 0);
    s.frameStep = 1.0 / value;
  } else if (code == pTolerance) {
    s.tolerance = value;
  } else if (code == pIntegrationStep) {
    s.frameStepAutomatic = 0;
    // The frame step is rebuilt from the integration step: 3 steps per frame at 0.01 gives 0.03.
    s.frameStep = s.stepsPerFrame * value;
  } else if (code == pOverlapError || code == pAssemblyError) {
    (code == pOverlapError ? s.overlapError : s.assemblyError) = value;
    // This moves to Custom but leaves the automatic switch as it was, so an automatic value is
    // recomputed over this one on the next refresh.
    SetAccuracyMode(kCustomMode);
  } else {
    return THandlerLink::SetComputedProperty(code, value);
  }
  Changed(kSimulationChange);
}

// Records.

namespace {

// Item 1 of the world settings: which constraint warnings the engine gives.
double ConstraintWarnings(const EngineSettings& s) {
  // Both warnings give 1, inconsistent alone 2, redundant alone 3, and none 0.
  if (s.warnRedundant && s.warnInconsistent) return 1.0;
  if (s.warnInconsistent) return 2.0;
  if (s.warnRedundant) return 3.0;
  return 0.0;
}

double Switch(int16_t on) { return on ? 1.0 : 0.0; }

constexpr int16_t kMaxStepsPerFrame = 32767;

}  // namespace

// Only the general and mode records count as readable tags here.
bool TEngine::HasReadableTag(int16_t tag) const { return tag == tagEngGeneral || tag == tagUIEngineMode; }

void TEngine::ListTags(TObjectWriter& writer) {
  // This refresh comes first, so the records listed next carry current automatic values.
  UpdateAutomaticValues();
  writer.AddTag(this, tagUIEngineMode);
  // The save format flag selects the general record; otherwise the automatic-settings and
  // world-settings records are written.
  if (GetSaveFormatFlag()) {
    writer.AddTag(this, tagEngGeneral);
  } else {
    writer.AddTag(this, tagUIEngineAutomatic);
    writer.AddTag(this, tagEngWorldSettings);
  }
  writer.AddTag(this, tagUIOverlapWarning);
  THandlerLink::ListTags(writer);
}

// The general record stores one combined warning switch and a 0 or 1 integrator, while the
// world-settings record stores the warning code and the integrator itself. Both write twelve
// fields, in the positions that ReadSettingsRecord reads or skips.
void TEngine::WriteSettings(TObjectWriter& writer, bool general) {
  const EngineSettings& s = fSettings;
  const bool anyWarning = s.warnRedundant || s.warnInconsistent;
  writer.WriteDouble(general ? Switch(anyWarning) : ConstraintWarnings(s));
  // With variable step the integration step is written as 0.
  writer.WriteDouble(s.variableStep ? 0.0 : GetIntegrationStep());
  writer.WriteShort(general ? (s.integrator != kEulerIntegrator ? 1 : 0) : s.integrator);
  writer.WriteDouble(0.0);
  writer.WriteDouble(0.0);
  writer.WriteDouble(s.frameStep);
  writer.WriteDouble(0.0);
  writer.WriteDouble(Switch(s.warnInaccurate));
  writer.WriteDouble(Switch(s.variableStep));
  writer.WriteDouble(s.tolerance);
  writer.WriteDouble(1.0);
  writer.WriteDouble(Switch(s.warnOverlap));
}

void TEngine::WriteTag(int16_t tag, TObjectWriter& writer) {
  EngineSettings& s = fSettings;
  switch (tag) {
    case tagEngGeneral:
      WriteSettings(writer, true);
      break;
    case tagEngWorldSettings:
      WriteSettings(writer, false);
      writer.WriteDouble(s.overlapError);
      // While digits are automatic this writes 7.
      writer.WriteLong(GetSignificantDigits());
      break;
    case tagUIEngineMode:
      writer.WriteByte(s.mode);
      writer.WriteDouble(s.frameStep);
      writer.WriteBoolean(s.frameStepAutomatic);
      writer.WriteDouble(s.tolerance);
      writer.WriteBoolean(s.toleranceAutomatic);
      // Records for modes other than Custom stop after the tolerance switch, and ReadModeRecord
      // stops at the same place.
      if (s.mode != kCustomMode) break;
      writer.WriteDouble(GetIntegrationStep());
      // These are nine shorts in the order ReadModeRecord reads them; the sixth is the field it
      // reads as the keep-inaccurate flag.
      for (const int16_t value : {s.variableStep, int16_t{0}, int16_t{0}, s.reservedA, s.warnInaccurate, int16_t{0},
                                  s.warnRedundant, s.warnInconsistent, s.reservedB})
        writer.WriteShort(value);
      break;
    case tagUIOverlapWarning:
      writer.WriteBoolean(s.warnOverlap);
      for (int i = 0; i < 4; ++i) writer.WriteShort(0);
      break;
    case tagUIEngineAutomatic:
      // Only an automatic assembly error needs refreshing before it is written.
      if (s.assemblyErrorAutomatic) UpdateAutomaticValues();
      writer.WriteBoolean(s.assemblyErrorAutomatic);
      writer.WriteBoolean(s.overlapErrorAutomatic);
      writer.WriteBoolean(s.digitsAutomatic);
      writer.WriteShort(s.stepsPerFrame);
      writer.WriteDouble(s.assemblyError);
      break;
    default:
      THandlerLink::WriteTag(tag, writer);
      break;
  }
}

void TEngine::SkipDoubles(TObjectReader& reader, int count) {
  for (int i = 0; i < count; ++i) (void)reader.ReadDouble();
}

void TEngine::ReadModeRecord(TObjectReader& reader) {
  EngineSettings& s = fSettings;
  // Setting the mode first applies its defaults, and the record's own frame step and tolerance
  // then override them.
  SetAccuracyMode(reader.ReadByte());
  // For documents flagged old, the overlap warning starts off, and the inaccurate warning survives
  // only when the keep flag read below is non-zero.
  const bool oldest = gOldDocumentFlag != 0;
  if (oldest) s.warnOverlap = 0;
  s.frameStep = reader.ReadDouble();
  s.frameStepAutomatic = reader.ReadBoolean() ? 1 : 0;
  s.tolerance = reader.ReadDouble();
  s.toleranceAutomatic = reader.ReadBoolean() ? 1 : 0;
  if (s.mode != kCustomMode) return;
  const double integrationStep = reader.ReadDouble();
  // A zero or negative integration step leaves the current steps per frame unchanged.
  if (integrationStep > 0.0) {
    // A frame step far above the integration step would not fit the 16-bit count.
    const double steps = std::floor(s.frameStep / integrationStep + 0.99);
    // NaN becomes 1, and any other result is kept within 1..32767.
    s.stepsPerFrame = static_cast<int16_t>(std::isnan(steps) ? 1 : std::clamp(steps, 1.0, double{kMaxStepsPerFrame}));
  }
  s.variableStep = reader.ReadBoolean() ? 1 : 0;
  (void)reader.ReadShort();
  (void)reader.ReadShort();
  s.reservedA = static_cast<int16_t>(reader.ReadShort());
  s.warnInaccurate = reader.ReadBoolean() ? 1 : 0;
  const bool keepInaccurate = reader.ReadShort() != 0;
  s.warnRedundant = reader.ReadBoolean() ? 1 : 0;
  s.warnInconsistent = reader.ReadBoolean() ? 1 : 0;
  s.reservedB = static_cast<int16_t>(reader.ReadShort());
  if (oldest && !keepInaccurate) s.warnInaccurate = 0;
}

int32_t TEngine::ReadTag(int16_t tag, TObjectReader& reader) {
  // If a read fails, the settings go back to their state before the record, so a partly read
  // record leaves nothing applied.
  const EngineSettings saved = fSettings;
  try {
    return ReadSettingsRecord(tag, reader);
  } catch (ZNException*) {
    fSettings = saved;
    throw;
  }
}

int32_t TEngine::ReadSettingsRecord(int16_t tag, TObjectReader& reader) {
  EngineSettings& s = fSettings;
  switch (tag) {
    case tagEngGeneral:
      SkipDoubles(reader, 2);
      // A general record holds the integrator as 0 or 1, and non-zero means Kutta-Merson.
      s.integrator = reader.ReadShort() != 0 ? kKuttaMersonIntegrator : kEulerIntegrator;
      SkipDoubles(reader, 9);
      return kHandled;
    case tagEngWorldSettings:
      SkipDoubles(reader, 2);
      // The world-settings record keeps the integrator in the low byte.
      s.integrator = reader.ReadShort() & 0xFF;
      SkipDoubles(reader, 9);
      s.overlapError = reader.ReadDouble();
      s.significantDigits = static_cast<int16_t>(reader.ReadLong());
      return kHandled;
    case tagUIEngineMode:
      ReadModeRecord(reader);
      return kHandled;
    case tagUIOverlapWarning:
      s.warnOverlap = reader.ReadBoolean() ? 1 : 0;
      for (int i = 0; i < 4; ++i) (void)reader.ReadShort();
      return kHandled;
    case tagUIEngineAutomatic: {
      s.assemblyErrorAutomatic = reader.ReadBoolean() ? 1 : 0;
      s.overlapErrorAutomatic = reader.ReadBoolean() ? 1 : 0;
      s.digitsAutomatic = reader.ReadBoolean() ? 1 : 0;
      const int32_t steps = reader.ReadShort();
      // Out-of-range step counts are clamped to 1..32767, so a stored 0 becomes 1.
      s.stepsPerFrame = static_cast<int16_t>(std::clamp<int32_t>(steps, 1, kMaxStepsPerFrame));
      s.assemblyError = reader.ReadDouble();
      return kHandled;
    }
    default:
      return THandlerLink::ReadTag(tag, reader);
  }
}
