/*
 * A frame stores scale, x, y and angle as four owned formula values and caches the transforms
 * built from them. Recompute builds the unrotated transform (scale and translation) and the
 * rotated frame transform only when fTransformValid is clear. The setters, CopyFrom,
 * FreezeFormulas and ReadRecord clear both validity flags through Invalidate. FromScreen keeps a
 * separate inverse, rebuilt on first use after invalidation. ReadRecord and WriteRecord share one
 * field order: thing reference, name, flag bits, the four values, version 2.
 */
#include "TRefFrameRecord.h"

#include <cstdlib>
#include <string>

#include "TFormulaValue.h"
#include "TFrameHistory.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TThing.h"

TRefFrameRecord::~TRefFrameRecord() {
  // Each slot is set to what DisposeFormulaValue returns.
  for (TFormulaValue*& v : fValues) v = DisposeFormulaValue(v);
}

void TRefFrameRecord::Initialize() {
  fName = Str255::FromCString("?");
  fFlagA = fFlagB = 0;
  fAttachedThing = nullptr;
  Invalidate();
  try {
    for (TFormulaValue*& v : fValues) v = NewFormulaValue();
  } catch (...) {
    // Frees the partly built record and rethrows the same failure.
    Free();
    throw;
  }
}

// A missing value reads as 0.
double TRefFrameRecord::ValueOf(int which) const { return fValues[which] ? fValues[which]->GetValue() : 0; }

void TRefFrameRecord::CopyFrom(const TRefFrameRecord& other) {
  for (int i = 0; i < kValueCount; ++i)
    if (fValues[i] && other.fValues[i]) fValues[i]->Assign(*other.fValues[i]);
  fName = other.fName;
  fAttachedThing = other.fAttachedThing;
  fFlagA = other.fFlagA;
  fFlagB = other.fFlagB;
  Invalidate();
}

void TRefFrameRecord::AttachTo(TThing* thing) {
  // Null, or the thing already attached, keeps the position and angle and changes only the name.
  if (!thing || thing == fAttachedThing) {
    MakeNameDistinct();
    return;
  }
  fAttachedThing = thing;
  DRect bounds;
  thing->GetBounds(bounds);
  // The frame's origin becomes the left and top corner of the thing's bounds.
  SetPosition(bounds.left, bounds.top);
  Pose2D pose;
  thing->GetPose(pose);
  SetAngle(pose.angle);
  fName = thing->Name();
}

void TRefFrameRecord::MakeNameDistinct() {
  // PosCString gives a 1-based position, 0 without a '#'. For "Arm#7" the mark is 4, the digits
  // after it give 7 + 1, the suffix is "#8", and the base is characters 1 to 3, "Arm".
  const int mark = fName.PosCString("#");
  Str255 suffix = Str255::FromCString("#");
  suffix.AppendLong(mark == 0 ? 2 : std::atol(fName.CharPtr(mark + 1)) + 1);
  Str255 base = fName.Copy(1, mark == 0 ? fName.Length() : mark - 1);
  // Cuts the base so that base plus suffix stay within 255 characters.
  if (base.Length() + suffix.Length() > 255) base = base.Copy(1, 255 - suffix.Length());
  base.AppendPString(suffix);
  fName = base;
}

void TRefFrameRecord::Recompute() {
  if (fTransformValid) return;
  // The scale fills the linear part and x, y the translation; the angle is applied only to the
  // copy, and not at all when it is 0, so fUnrotated never rotates.
  fUnrotated.SetFromDouble(ValueOf(kScale));
  fUnrotated.tx = ValueOf(kX);
  fUnrotated.ty = ValueOf(kY);
  fFrameTransform = fUnrotated;
  if (const double angle = ValueOf(kAngle); angle != 0) fFrameTransform.RotateBy(angle);
  fTransformValid = 1;
}

void TRefFrameRecord::GetTransform(Transform2D& transform) {
  Recompute();
  transform = fFrameTransform;
}

void TRefFrameRecord::GetUnrotatedTransform(Transform2D& transform) {
  Recompute();
  transform = fUnrotated;
}

void TRefFrameRecord::SetPosition(double x, double y) {
  fValues[kX]->SetConstant(x);
  fValues[kY]->SetConstant(y);
  Invalidate();
}

void TRefFrameRecord::SetAngle(double angle) {
  fValues[kAngle]->SetConstant(angle);
  Invalidate();
}

void TRefFrameRecord::SetScale(double scale) {
  fValues[kScale]->SetConstant(scale);
  Invalidate();
}

void TRefFrameRecord::OffsetBy(ZN_CPoint offset) {
  const Vector2D d = VectorFromScreenPoint(SetPt(static_cast<int16_t>(-offset.h), static_cast<int16_t>(-offset.v)));
  SetPosition(ValueOf(kX) + d.x, ValueOf(kY) + d.y);
}

void TRefFrameRecord::ScaleAbout(const Vector2D& point, double factor) {
  // Scales the position about point: x = 4 scaled by 2 about x = 2 gives (4 − 2)·2 + 2 = 6, and
  // the scale doubles.
  SetPosition((ValueOf(kX) - point.x) * factor + point.x, (ValueOf(kY) - point.y) * factor + point.y);
  SetScale(ValueOf(kScale) * factor);
}

void TRefFrameRecord::SetPositionAndScale(const Vector2D& point, double scale) {
  SetPosition(point.x, point.y);
  SetScale(scale);
}

void TRefFrameRecord::ToScreen(const Vector2D& point, ZN_CPoint& screenPoint) {
  Transform2D t;
  GetTransform(t);
  screenPoint = TransformToScreenPoint(t, point);
}

void TRefFrameRecord::FromScreen(ZN_CPoint screenPoint, Vector2D& point) {
  // The inverse is computed from the current transform on first use and kept until the next
  // Invalidate.
  if (!fInverseValid) {
    Transform2D t;
    GetTransform(t);
    fInverse = t.Inverse();
    fInverseValid = 1;
  }
  point = ApplyTransformToVector(fInverse, VectorFromScreenPoint(SetPt(screenPoint.h, screenPoint.v)));
}

int16_t TRefFrameRecord::CountFormulas() const {
  int16_t n = 0;
  // Counts only values that hold formulas, in the scale, x, y, angle order that FreezeFormulas and
  // WriteFormulas also follow.
  for (TFormulaValue* v : fValues) n = static_cast<int16_t>(n + (v && v->IsFormula() ? 1 : 0));
  return n;
}

void TRefFrameRecord::FreezeFormulas(DoubleCursor& cursor) {
  for (TFormulaValue* v : fValues) {
    if (!v || !v->IsFormula()) continue;
    // Each formula takes the next double as a constant; constants and missing values take nothing
    // from the cursor.
    v->SetConstant(cursor.Current());
    cursor.Next();
  }
  Invalidate();
}

void TRefFrameRecord::WriteFormulas(TObjectWriter& writer) {
  for (TFormulaValue* v : fValues)
    if (v && v->IsFormula()) writer.WriteFormulaValue(v);
}

void TRefFrameRecord::ForEachFormulaValue(FormulaFunction function, void* data) {
  for (TFormulaValue* v : fValues)
    if (v) function(v, data);
}

void TRefFrameRecord::ReadRecord(TObjectReader& reader, TLink* owner, int32_t index, bool& changed) {
  // The reference is read against owner and index; fAttachedThing is not assigned here.
  reader.ReadObjectRef(owner, index);
  reader.ReadPString(fName);
  const int32_t flags = reader.ReadShort();
  // Bit 0 of the short is fFlagA and bit 1 fFlagB, the packing WriteRecord uses.
  fFlagA = static_cast<int16_t>(flags & 1);
  fFlagB = static_cast<int16_t>((flags >> 1) & 1);
  changed = false;
  // Each value is read in place and dereferenced, so all four must already exist from Initialize.
  for (TFormulaValue* v : fValues) {
    const bool wasFormula = v->IsFormula();
    reader.ReadFormulaValue(v);
    changed = changed || v->IsFormula() || wasFormula != v->IsFormula();
  }
  Invalidate();
  reader.ReadVersion(2);
}

void TRefFrameRecord::WriteRecord(TObjectWriter& writer) {
  writer.WriteObjectRef(fAttachedThing);
  writer.WritePString(fName.AsStringPtr());
  writer.WriteShort(fFlagA | fFlagB << 1);
  for (TFormulaValue* v : fValues) writer.WriteFormulaValue(v);
  writer.WriteVersion(2);
}
