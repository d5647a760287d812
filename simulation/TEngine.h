// A document's binding to the engine: it owns the document's engine world
// (one of the engine's ten), wraps the world operations the world controller
// calls, and keeps the simulation settings, most of them filled in
// automatically from the model's size and speed. The settings are reached
// through the property protocol by four-character code and kept in the
// document's records.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "THandlerLink.h"
#include "qleng.h"

class TEngineWorld;

// Accuracy modes and integrators.
inline constexpr int32_t kFastMode = 0, kStandardMode = 1, kAccurateMode = 2, kCustomMode = 3;
inline constexpr int32_t kEulerIntegrator = 0, kKuttaMersonIntegrator = 3;
inline constexpr int16_t cmdSimulationSettings = 1039;
// The program's error for a malformed world description.
inline constexpr int16_t kMalformedData = -25002;
// Record numbers of the settings.
inline constexpr int16_t tagEngGeneral = 40, tagEngWorldSettings = 41;
inline constexpr int16_t tagUIEngineMode = 5206, tagUIOverlapWarning = 5407, tagUIEngineAutomatic = 5409;

// The settings, in the order the object keeps them.
struct EngineSettings {
  double frameStep = 0.0;
  int16_t warnInaccurate = 0;
  int16_t warnRedundant = 0;
  int16_t warnInconsistent = 0;
  int16_t reservedB = 0;
  int16_t warnOverlap = 0;
  int32_t integrator = kKuttaMersonIntegrator;
  int32_t mode = kAccurateMode;
  int16_t frameStepAutomatic = 0;
  double tolerance = 0.0;
  int16_t toleranceAutomatic = 0;
  int16_t variableStep = 0;
  int16_t stepsPerFrame = 0;
  int16_t overlapErrorAutomatic = 0;
  double overlapError = 0.0;
  int16_t assemblyErrorAutomatic = 0;
  double assemblyError = 0.0;
  int16_t digitsAutomatic = 0;
  int16_t significantDigits = 0;
  int16_t reservedA = 0;
};

class TEngine : public THandlerLink {
  ZN_CLASS_ID(THandlerLink, 406)

public:
  TEngine() = default;
  ~TEngine() override;

  // The world operations, each answering the engine's result mapped.
  virtual int16_t ClearWorld();
  virtual int16_t UnlockWorld();
  // Reader and memory errors of the engine answer kMalformedData.
  virtual int16_t ReadWorld(char* data, int32_t length);
  // The block is passed by its current address; the caller keeps it locked.
  virtual int16_t RunWorld(void* inputs, Handle history, int32_t historyBytes, qleng_progress_fn progress,
                           int32_t* status);
  virtual void SetAccuracyMode(int32_t mode);
  virtual void SetVariableStep(int16_t on) { fSettings.variableStep = on; }
  virtual double GetFrameStep();
  virtual void SetFrameStep(double step);
  virtual double GetAssemblyTolerance();
  virtual double GetErrorTolerance();
  virtual int16_t GetSignificantDigits();
  virtual void UpdateAutomaticValues();
  double GetIntegrationStep() const;

  // Makes the engine world; -108 (the object freed) when none is left.
  void Initialize() override;
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;

  int32_t HasCommandProperty(uint32_t code) override;
  int32_t GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetShortProperty(uint32_t code, int16_t value) override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  // "dt_/", "/dt/", "dtI/" and "err/" refuse values that are not positive and
  // finite with -50, leaving the setting as it was.
  int32_t GetComputedProperty(uint32_t code, double& value, double& second, double& unused,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;

  // The settings records: 5206 (mode and main settings), 5409 (automatic
  // switches, current format), 41 (world settings for the engine) or 40
  // (older format), 5407 (overlap warning). A record that fails to read
  // leaves every setting as it was.
  bool HasReadableTag(int16_t tag) const override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;

  // The world this engine serves, set by the world when the engine joins it.
  void SetEngineWorld(TEngineWorld* world) { fWorld = world; }
  const EngineSettings& Settings() const { return fSettings; }
  void* GetWorldHandle() const { return fEngineWorld; }

private:
  int16_t* SwitchOf(uint32_t code);
  // Items 1 to 12 of the world settings, in the older record's form when general.
  void WriteSettings(TObjectWriter& writer, bool general);
  int32_t ReadSettingsRecord(int16_t tag, TObjectReader& reader);
  void ReadModeRecord(TObjectReader& reader);
  static void SkipDoubles(TObjectReader& reader, int count);

  EngineSettings fSettings;
  void* fEngineWorld = nullptr;
  TEngineWorld* fWorld = nullptr;
};

// The class registry's factory.
TObject* NewEngine();
