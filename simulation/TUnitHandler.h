// The keeper of a document's units and number display: the unit system, the
// unit chosen for each of the twelve quantities, the units built for compound
// dimensions, the number format and digits, and angle wrapping. Every value
// shown or typed is converted and formatted here, and formula texts take
// their unit factors from here. The application keeps one more handler, a
// TDefaultUnitHandler on the si radians system, for objects without a document.
#pragma once

#include <cstdint>

#include "DimensionCode.h"
#include "PString.h"
#include "TFormulaValue.h"
#include "TFourCC.h"
#include "TKeyedObjectList.h"
#include "TObject.h"
#include "TUnit.h"

constexpr int16_t kExponentialFormat = 0;
constexpr int16_t kFixedFormat = 1;
constexpr int16_t kAutomaticFormat = 2;

class TUnitHandler : public TObject, public TFormulaContext {
  ZN_CLASS_ID(TObject, 384)

public:
  TUnitHandler() = default;
  ~TUnitHandler() override;
  void IUnitHandler();

  virtual TUnit* FindUnit(DimensionCode dimension);
  virtual TUnit* MakeUnit(DimensionCode dimension);
  virtual void ClearAllUnits();
  virtual void ClearDerivedUnits();
  virtual void GetUnitName(DimensionCode dimension, Str255& name);
  virtual void ConvertToUser(DimensionCode dimension, double& value);
  virtual void ConvertToSI(DimensionCode dimension, double& value);
  virtual void AddDerivedUnit(TUnit* unit);
  virtual void AddQuantityUnit(TQuantityUnit* unit);
  virtual void FormatValue(DimensionCode dimension, int16_t maximumDigits, double value, Str255& text);
  virtual void NotifyUnitsChanged() {}
  virtual void SetNumberFormat(int16_t format);
  virtual void SetWrapAngles(bool wrap);
  virtual void SetUnitSystem(int16_t system);
  virtual double ToSIFactor(DimensionCode dimension);
  virtual double ToUserFactor(DimensionCode dimension);
  virtual void NotifyFormatChanged() {}
  virtual TUnit* ComposeUnit(DimensionCode dimension);
  virtual TUnit* SpecialUnit(DimensionCode dimension);
  virtual void AdjustDimension(DimensionCode&) {}
  virtual bool DimensionsMatch(DimensionCode unitDimension, DimensionCode wanted);
  virtual int16_t FieldWidth() const { return static_cast<int16_t>(fDigits + 4); }
  virtual void LongNameOfUnit(OSType quantity, int16_t unitNumber, Str63& name);
  virtual void SelectUnitByName(OSType quantity, const Str255& name);

  // The handler as formula values and the model see it. The conversions
  // only add derived units to the handler's cache.
  void ToDisplayUnits(double& value, FormulaDimension dimension) const override {
    const_cast<TUnitHandler*>(this)->ConvertToUser(dimension, value);
  }
  void ToInternalUnits(double& value, FormulaDimension dimension) const override {
    const_cast<TUnitHandler*>(this)->ConvertToSI(dimension, value);
  }
  void FormatValue(double value, FormulaDimension dimension, int16_t maxDigits, Str255& text) const override {
    const_cast<TUnitHandler*>(this)->FormatValue(dimension, maxDigits, value, text);
  }

  // The quantity unit of a code among the units in order, or null.
  TQuantityUnit* QuantityUnitOf(OSType quantity) const;
  int16_t GetUnitSystem() const { return fUnitSystem; }
  int16_t GetDigits() const { return fDigits; }
  void SetDigits(int16_t digits);
  int16_t GetNumberFormat() const { return fNumberFormat; }
  bool GetWrapAngles() const { return fWrapAngles != 0; }

protected:
  int16_t fUnitSystem = 0;
  TKeyedObjectList* fQuantityUnits = nullptr;  // owning, by dimension
  TObjectList* fOrderedUnits = nullptr;        // the same units in written order
  TKeyedObjectList* fDerivedUnits = nullptr;   // owning, by dimension
  int32_t fNumberFormat = kAutomaticFormat;
  int16_t fDigits = 0;
  int16_t fWrapAngles = 0;

private:
  void MoveToEndOfOrder(TQuantityUnit* unit);
};

class TDefaultUnitHandler : public TUnitHandler {
  ZN_CLASS_ID(TUnitHandler, 388)

public:
  // Initialises the handler; a failure frees it and passes on.
  void InitSafely();
};

TObject* NewUnitHandler();
// Registers the class, makes the application's handler on system 1.
void RegisterUnitHandler();
void DisposeUnitHandler();
// The application's handler (null before RegisterUnitHandler).
TUnitHandler* ApplicationUnitHandler();
