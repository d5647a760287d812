// The reference frame of a drawn world: a named frame (scale, position and
// angle, each a formula value) that may move with a thing, through which the
// world is viewed. It maps world points to the view and back.
#pragma once

#include <cstdint>

#include "PString.h"
#include "TObject.h"
#include "Transform2D.h"
#include "Vector2D.h"

class DoubleCursor;
class TFormulaValue;
class TLink;
class TObjectReader;
class TObjectWriter;
class TThing;

class TRefFrameRecord : public TObject {
  ZN_CLASS_ID(TObject, 404)

public:
  using FormulaFunction = void (*)(TFormulaValue* value, void* data);

  TRefFrameRecord() = default;
  ~TRefFrameRecord() override;

  // Name "?", no flags, detached, then the four values; a failure frees the record.
  virtual void Initialize();
  virtual void CopyFrom(const TRefFrameRecord& other);
  // Moves with the thing, from its reference point, angle and name; an
  // absent or already attached thing only makes the name distinct.
  virtual void AttachTo(TThing* thing);
  // "Home" becomes "Home#2", "Home#2" becomes "Home#3"; the name is cut so that the suffix fits.
  virtual void MakeNameDistinct();
  virtual void GetTransform(Transform2D& transform);
  virtual void SetPosition(double x, double y);
  // Moves the position by the vector of the negated screen offset.
  virtual void OffsetBy(ZN_CPoint offset);
  virtual void SetAngle(double angle);
  virtual void ScaleAbout(const Vector2D& point, double factor);
  virtual void SetPositionAndScale(const Vector2D& point, double scale);
  // The fields of record 5010; changed is set when a value holds a formula
  // or went between constant and formula.
  virtual void ReadRecord(TObjectReader& reader, TLink* owner, int32_t index, bool& changed);
  virtual void WriteRecord(TObjectWriter& writer);
  virtual void Invalidate() { fTransformValid = fInverseValid = 0; }
  virtual void ToScreen(const Vector2D& point, ZN_CPoint& screenPoint);
  virtual void FromScreen(ZN_CPoint screenPoint, Vector2D& point);
  virtual void Recompute();
  virtual void GetUnrotatedTransform(Transform2D& transform);
  virtual int16_t CountFormulas() const;
  // Each formula value takes the cursor's double as its constant (a recorded frame's values).
  virtual void FreezeFormulas(DoubleCursor& cursor);
  virtual void WriteFormulas(TObjectWriter& writer);
  virtual void SetScale(double scale);
  virtual void ForEachFormulaValue(FormulaFunction function, void* data);

  TThing* GetAttachedThing() const { return fAttachedThing; }
  void SetAttachedThing(TThing* thing) { fAttachedThing = thing; }
  const Str255& GetName() const { return fName; }
  void SetName(const Str255& name) { fName = name; }
  TFormulaValue* Scale() const { return fValues[kScale]; }
  TFormulaValue* Angle() const { return fValues[kAngle]; }
  TFormulaValue* X() const { return fValues[kX]; }
  TFormulaValue* Y() const { return fValues[kY]; }
  bool FlagA() const { return fFlagA != 0; }
  bool FlagB() const { return fFlagB != 0; }

private:
  // The values in the order of the record.
  enum { kScale, kX, kY, kAngle, kValueCount };
  double ValueOf(int which) const;

  TThing* fAttachedThing = nullptr;
  TFormulaValue* fValues[kValueCount] = {};
  Transform2D fFrameTransform = gIdentityTransform;
  int16_t fTransformValid = 0;
  Transform2D fUnrotated = gIdentityTransform;
  Transform2D fInverse = gIdentityTransform;
  int16_t fInverseValid = 0;
  Str255 fName;
  int16_t fFlagA = 0, fFlagB = 0;
};
