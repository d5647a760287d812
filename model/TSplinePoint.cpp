/*
 * A body point that carries a curved slot's curve. It holds the curve type, a reference to the
 * control-point table, a back-pointer to the slot and three legacy formula values. Forward and
 * inverse rotation frames of its local pose are built lazily by UpdateFrames and dropped by
 * GeometryChanged, which SetCurrentAngle and changes to the legacy values also trigger. The engine
 * record stores type, table reference and version in that order. The table pointer is filled in
 * later by ResolveTagReference, and the slot pointer by NoOpHook after loading.
 */
#include "TSplinePoint.h"

#include "TCurvedSlot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TPointTable.h"

TSplinePoint::~TSplinePoint() {
  // Each legacy slot takes DisposeFormulaValue's return value.
  for (TFormulaValue*& v : fLegacy) v = DisposeFormulaValue(v);
  fSlot = nullptr;
  fTable = nullptr;
}

void TSplinePoint::Initialize() {
  fSlot = nullptr;
  fTable = nullptr;
  fCurveType = kOpenCurve;
  fInverse = fForward = gIdentityTransform;
  fFramesValid = 0;
  TPoint::Initialize();
  try {
    // The legacy values are created after the base Initialize; if any allocation throws, Free runs
    // and the exception is rethrown.
    for (TFormulaValue*& v : fLegacy) v = NewPlainFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
}

void TSplinePoint::SetCurveType(int32_t type) {
  // Setting the same type again skips cache invalidation.
  if (type == fCurveType) return;
  fCurveType = type;
  InvalidateCaches();
}

void TSplinePoint::UpdateFrames() {
  if (fFramesValid) return;
  fForward = MakeRotationFrame(GetLocalPose());
  // The inverse is always derived from the forward frame just built, so the two stay consistent.
  fInverse = fForward.Inverse();
  fFramesValid = 1;
}

void TSplinePoint::GetInverseFrame(Transform2D& frame) {
  UpdateFrames();
  frame = fInverse;
}

void TSplinePoint::GetForwardFrame(Transform2D& frame) {
  UpdateFrames();
  frame = fForward;
}

void TSplinePoint::LinkRemoved(TLink* object) {
  // Only the matching pointer is cleared, and the base still handles the removal.
  if (object == fTable) fTable = nullptr;
  else if (object == fSlot) fSlot = nullptr;
  TPoint::LinkRemoved(object);
}

void TSplinePoint::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagEngSplinePoint);
  TPoint::ListTags(writer);
}

void TSplinePoint::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagEngSplinePoint) return TPoint::WriteTag(tag, writer);
  // ReadTag reads these fields in the same order: type, table reference, then version.
  writer.WriteLong(fCurveType);
  writer.WriteObjectRef(fTable);
  writer.WriteVersion(2);
}

int32_t TSplinePoint::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == tagEngSplinePoint) {
    const int32_t type = reader.ReadLong();
    // Any stored value other than closed becomes open; for example, 7 is read as kOpenCurve.
    SetCurveType(type == kClosedCurve ? kClosedCurve : kOpenCurve);
    // Only the reference is read here; fTable is set when ResolveTagReference runs for this tag.
    reader.ReadObjectRef(this, 0);
    reader.ReadVersion(2);
    InvalidateCaches();
    return kHandled;
  }
  if (tag == tagUISplinePointLegacy) {
    for (TFormulaValue* v : fLegacy) reader.ReadFormulaValue(v);
    // Passing the first legacy value makes ValueChanged drop the frames and invalidate the
    // display.
    ValueChanged(fLegacy[0]);
    GeometryChanged();
    Changed(kDisplayChange);
    reader.ReadVersion(3);
    return kHandled;
  }
  return TPoint::ReadTag(tag, reader);
}

void TSplinePoint::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagEngSplinePoint) return TPoint::ResolveTagReference(reader, tag, index, object);
  // An object that is not a TPointTable is ignored and fTable keeps its value.
  if (!IsMemberOfClass(object, TPointTable::kClassId)) return;
  fTable = static_cast<TPointTable*>(ConnectIfNew(fTable, object));
}

void TSplinePoint::NoOpHook(TObjectReader& reader) {
  TPoint::NoOpHook(reader);
  // An existing slot pointer is kept; otherwise the first attached TCurvedSlot is taken, or null
  // when there is none.
  if (fSlot) return;
  fSlot = static_cast<TCurvedSlot*>(FirstAttachedThat(
      [](TLink* object, void*) { return IsMemberOfClass(object, TCurvedSlot::kClassId); }, nullptr));
}

void TSplinePoint::ForEachFormulaValue(FormulaFunction function, void* data) {
  TPoint::ForEachFormulaValue(function, data);
  for (TFormulaValue* v : fLegacy)
    if (v) function(v, data);
}

void TSplinePoint::ValueChanged(TFormulaValue* value) {
  // A change to any of the three legacy values rebuilds geometry and redraws, and the base does
  // not see it.
  if (value && (value == fLegacy[0] || value == fLegacy[1] || value == fLegacy[2])) {
    GeometryChanged();
    return InvalidateDisplay();
  }
  TPoint::ValueChanged(value);
}

void TSplinePoint::ListPositionTags(TagFunction function, void* data) {
  // The spline record is listed ahead of the base's position tags.
  function(tagEngSplinePoint, data);
  TPoint::ListPositionTags(function, data);
}

void TSplinePoint::ScreenToLocalPoint(ZN_CPoint screenPoint, Vector2D& point) {
  TPoint::ScreenToLocalPoint(screenPoint, point);
  UpdateFrames();
  // The base's local point is mapped through the inverse frame into this point's own frame, where
  // the control points live.
  point = ApplyTransformToVector(fInverse, point);
}

void TSplinePoint::GeometryChanged() {
  TPoint::GeometryChanged();
  // The base runs first; the frame flag is then cleared so the next frame request rebuilds from
  // the new pose.
  fFramesValid = 0;
}

void TSplinePoint::SetCurrentAngle(double angle) {
  TPoint::SetCurrentAngle(angle);
  GeometryChanged();
}

// Without a curved slot the count is 0.
int16_t TSplinePoint::VertexCount() const { return fSlot ? fSlot->VertexCount() : 0; }
