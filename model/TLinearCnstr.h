// A two-point constraint with one formula-valued number, "a___": the length
// of a rope or rod, the coefficient of a spring or damper, the ratio of a
// gear. It is stored after the lock in the kind's user-interface record;
// values read from documents of the older format, and values that follow
// the current length after an edit, are adjusted by an offset.
#pragma once

#include <string>

#include "TTwoPointCnstr.h"

inline constexpr uint32_t kValueCode = FourCC("a___");
inline constexpr int16_t kValueFieldCommand = 5397;

class TLinearCnstr : public TTwoPointCnstr {
  ZN_CLASS_ID(TTwoPointCnstr, 671)

public:
  ~TLinearCnstr() override;

  virtual FormulaDimension GetCoefficientDimension() const { return 0; }
  // The tag of the user-interface record while a document is saved in the older format; 0 for none.
  virtual int16_t GetAlternateUITag() const { return 0; }
  virtual bool HasLengthValue() const { return false; }
  virtual bool DrivesPosition() const { return false; }
  virtual bool SkipsLengthAdjust(double /*difference*/) const { return true; }
  // The length or angle that the value follows after an edit.
  virtual double CurrentDrivenValue() {
    double length = 0;
    CurrentLength(length);
    return length;
  }
  // After a read in the older format: the value follows the current length.
  void AdjustLengthAfterAlternateRead();
  // After an edit: a position value follows the current length.
  void AdjustValueToCurrent();
  // The text "(old)+d" of a formula moved by d; an offset already there is folded into the new one.
  static std::string OffsetFormulaText(const std::string& old, double offset, TFormulaContext* context,
                                       FormulaDimension dimension);

  TFormulaValue* GetValue() const { return fValue; }
  bool AdjustmentPending() const { return fAlternateRead != 0; }

  // Overrides.
  void Initialize() override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

protected:
  // The class's tag, or the alternate one while the older format is saved.
  int16_t UITagFor(int16_t tag) const;

private:
  // Moves the value by d unless it agrees with the current length within the tolerance.
  void MoveValueBy(double d, double tolerance);

  TFormulaValue* fValue = nullptr;
  int16_t fAlternateRead = 0;
};
