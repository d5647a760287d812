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
#include "THandlerLink.h"
#include "TObject.h"
#include "TUnit.h"

class TEngineWorld;

inline constexpr int16_t tagUIUnits = 5015, tagUIDerivedUnits = 5016, tagUIResUnitsFast = 5017;
inline constexpr int16_t cmdUnits = 1015;

constexpr int16_t kExponentialFormat = 0;
constexpr int16_t kFixedFormat = 1;
constexpr int16_t kAutomaticFormat = 2;

class TUnitHandler : public THandlerLink, public TFormulaContext {
  ZN_CLASS_ID(THandlerLink, 384)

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
  // Tells every object linked to the handler.
  virtual void NotifyUnitsChanged();
  virtual void SetNumberFormat(int16_t format);
  virtual void SetWrapAngles(bool wrap);
  virtual void SetUnitSystem(int16_t system);
  virtual double ToSIFactor(DimensionCode dimension);
  virtual double ToUserFactor(DimensionCode dimension);
  // Tells every object linked to the handler.
  virtual void NotifyFormatChanged();
  virtual TUnit* ComposeUnit(DimensionCode dimension);
  virtual TUnit* SpecialUnit(DimensionCode dimension);
  virtual void AdjustDimension(DimensionCode&) {}
  virtual bool DimensionsMatch(DimensionCode unitDimension, DimensionCode wanted);
  virtual int16_t FieldWidth() const { return static_cast<int16_t>(fDigits + 4); }
  virtual void LongNameOfUnit(OSType quantity, int16_t unitNumber, Str63& name);
  virtual void SelectUnitByName(OSType quantity, const Str255& name);

  void Initialize() override { IUnitHandler(); }
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;

  int32_t HasCommandProperty(uint32_t code) override;
  int32_t GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetShortProperty(uint32_t code, int16_t value) override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;

  // The unit records: 5015 (system, format and quantity units), 5016
  // (derived units) and, read only, 5017 (system and unit numbers).
  void ListTags(TObjectWriter& writer) override;
  bool HasReadableTag(int16_t tag) const override;
  // The preferences document keeps the unit records 5015 and 5016.
  void ListPreferenceTags(TObjectWriter& writer) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;

  // The world whose document the handler serves (it checks that a change may be made now).
  void SetUnitWorld(TEngineWorld* world) { fWorld = world; }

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
  void ReadUnits(int16_t tag, TObjectReader& reader);
  void ReadUnitItem(int16_t tag, OSType quantity, TObjectReader& reader);
  void ReadDerivedUnits(TObjectReader& reader);
  void WriteUnits(TObjectWriter& writer);
  void WriteDerivedUnits(TObjectWriter& writer);
  // The unit of the quantity was chosen by hand: the system becomes custom.
  void QuantityUnitChosen();

  TEngineWorld* fWorld = nullptr;
};

class TDefaultUnitHandler : public TUnitHandler {
  ZN_CLASS_ID(TUnitHandler, 388)

public:
  // Initialises the handler; a failure frees it and passes on.
  void InitSafely();
  // Lives until DisposeUnitHandler, whatever is unlinked from it.
  void DisposeNow() override {}
};

TObject* NewUnitHandler();
// Registers the class, makes the application's handler on system 1.
void RegisterUnitHandler();
void DisposeUnitHandler();
// The application's handler (null before RegisterUnitHandler).
TUnitHandler* ApplicationUnitHandler();
