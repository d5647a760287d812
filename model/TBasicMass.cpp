/*
 * Gives rectangle-like bodies a width and height. The size sets local bounds centred on the
 * origin, is stored as two doubles under the shape tag, and is edited by dragging or through
 * dimension fields. Subclasses describe their dimensions through GetDimensions. The property,
 * indexed-field, control and tag-listing methods look a code, field or value up in that array
 * before falling back to TMass. A size change runs SetSize, ComputeBoundingRadius, then
 * ResetGeometry, which rebuilds derived state and reports each point as moved. Trackers come from
 * factories installed through SetBodyTrackerFactories.
 */
#include "TBasicMass.h"

#include <algorithm>
#include <cmath>

#include "QDDraw.h"
#include "TDXFWriter.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// Both stay null until SetBodyTrackerFactories runs; until then the Make...Tracker methods answer
// null.
BodyTrackerFactory gCreateTracker = nullptr, gResizeTracker = nullptr;

// Zero counts as positive, so a zero component takes sign +1.
double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

void SetBodyTrackerFactories(BodyTrackerFactory create, BodyTrackerFactory resize) {
  gCreateTracker = create;
  gResizeTracker = resize;
}

void TBasicMass::Initialize() {
  TMass::Initialize();
  fEqualSides = 0;
  fSize = {0, 0};
}

bool TBasicMass::IsComplete() const {
  // A body is complete only when both sides are positive; DrawOutline skips an incomplete body
  // when flag 2 is set.
  Vector2D size = const_cast<TBasicMass*>(this)->GetSize();
  return size.x > 0 && size.y > 0;
}

void TBasicMass::ComputeBoundingRadius() {
  const Vector2D size = GetSize();
  const double right = size.x / 2;
  // An equal-sided body uses half its width for both half-extents. For example, a 4 by 2 size
  // gives bounds from -2 to 2 on both axes.
  const double top = fEqualSides ? right : size.y / 2;
  SetLocalBounds({-right, top, right, -top});
  TMass::ComputeBoundingRadius();
}

void TBasicMass::ResetGeometry() {
  // Does nothing until the body has an owner, since each point is then reported to that owner.
  if (!GetOwner()) return;
  ComputeBoundingRadius();
  ResetDerived();
  InvalidateCaches();
  // The owner travels as the callback's data because the lambda captures nothing; each point is
  // reported with argument 1.
  ForEachPoint([](TLink* point, void* owner) { static_cast<TModelRoot*>(owner)->PointMoved(static_cast<TThing*>(point), 1); },
               GetOwner());
}

void TBasicMass::SetEqualSize(TModelRoot* world) {
  // Without a world the side defaults to 0.1.
  const double side = world ? world->DefaultSettingB() : 0.1;
  SetSize({side, side});
  ComputeBoundingRadius();
}

void TBasicMass::ApplySize(const Vector2D& size) {
  SetSize(size);
  ComputeBoundingRadius();
}

void TBasicMass::ResizeFromDrag(const Vector2D&, const Vector2D& dragged, const Transform2D& toAnchor,
                                const Transform2D& fromAnchor, bool snap) {
  // The drag vector is taken into the frame given by toAnchor. Its halves then give the new
  // centre, and its absolute components give the new size.
  Vector2D d = ApplyTransformToVector(toAnchor, dragged);
  double step = snap && GetOwner() ? GetOwner()->GetGridStep() : 0;
  // For an equal-sided body the longer component is cut to the shorter with its sign kept, and the
  // step doubles. For example, a drag of (3, -1) becomes (1, -1).
  if (fEqualSides) {
    step *= 2;
    if (std::fabs(d.x) > std::fabs(d.y)) d.x = Sign(d.x) * std::fabs(d.y);
    else d.y = Sign(d.y) * std::fabs(d.x);
  }
  RoundVectorToStep(d, step);
  Vector2D size = GetSize();
  Vector2D half{size.x / 2, size.y / 2};
  // A component that rounds below a nonzero step leaves that side unchanged. For example, with
  // step 0.5 a component of 0.2 rounds to 0 and keeps the old size. With no snapping the step is 0
  // and every component applies.
  if (std::fabs(d.x) >= step) half.x = d.x / 2, size.x = std::fabs(d.x);
  if (std::fabs(d.y) >= step) half.y = d.y / 2, size.y = std::fabs(d.y);
  Vector2D centre = ApplyTransformToVector(fromAnchor, half);
  // A zero step is replaced by a tiny one, so only centre coordinates within 1e-17 of zero are
  // cleared below.
  if (step == 0) step = 1e-16;
  if (std::fabs(centre.x) < step / 10) centre.x = 0;
  if (std::fabs(centre.y) < step / 10) centre.y = 0;
  SetPose({centre.x, centre.y, GetAngle()});
  SetSize(size);
  ComputeBoundingRadius();
  ResetGeometry();
}

bool TBasicMass::HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                                 int16_t& code) {
  // Inherited hot points win. Otherwise the edge midpoints are tested in the order top, bottom,
  // left, right, each within a square of the tolerance, giving codes 6 to 9. A miss falls to the
  // shape's own hot points.
  if (TMass::HitBodyHotPoint(tolerance, world, worldOut, localOut, code)) return true;
  Vector2D local = world;
  WorldToLocalPoint(local);
  const DRect& b = GetLocalBounds();
  const Vector2D midpoints[4] = {{0, b.top}, {0, b.bottom}, {b.left, 0}, {b.right, 0}};
  Vector2D hit{0, 0};
  code = 0;
  for (int16_t i = 0; i < 4 && code == 0; ++i)
    if (std::fabs(local.x - midpoints[i].x) <= tolerance && std::fabs(local.y - midpoints[i].y) <= tolerance)
      code = static_cast<int16_t>(6 + i), hit = midpoints[i];
  if (code == 0) code = HitShapeHotPoint(tolerance, local, hit);
  if (code == 0) return false;
  // Both outputs start from the local hit; the world one is then converted.
  localOut = hit;
  worldOut = hit;
  LocalToWorldPoint(worldOut);
  return true;
}

void TBasicMass::FinishOutline() {
  TMass::FinishOutline();
  CheckDimensions();
}

void TBasicMass::DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) {
  if ((flags & 2) && !IsComplete()) return;
  TMass::DrawOutline(screenRect, flags, frame, inset);
}

TCommand* TBasicMass::MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gCreateTracker ? gCreateTracker(this, command, a, b, c) : nullptr;
}

TCommand* TBasicMass::MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gResizeTracker ? gResizeTracker(this, command, a, b, c) : nullptr;
}

bool TBasicMass::CanDoObjectCommand(int16_t command) {
  // The export commands are offered only for bodies with an engine shape tag.
  if (command == kDXFExportA || command == kDXFExportB || command == kExportOther) return GetShapeTag() != 0;
  return TMass::CanDoObjectCommand(command);
}

void TBasicMass::DoObjectCommand(TObject* object, int16_t kind) {
  auto* writer = dynamic_cast<TDXFWriter*>(object);
  // A DXF writer in the entity pass gets the body's own DXF; any other object or pass goes to
  // TMass.
  if (writer && kind == kDXFEntityPass) return WriteDXF(*writer);
  TMass::DoObjectCommand(object, kind);
}

void TBasicMass::ListTags(TObjectWriter& writer) {
  // A plain body has no engine shape: it lists no shape record.
  if (GetShapeTag() != 0) writer.AddTag(this, GetShapeTag());
  // tagUISquare carries no data; reading it alone sets fEqualSides.
  if (fEqualSides) writer.AddTag(this, tagUISquare);
  TMass::ListTags(writer);
}

void TBasicMass::WriteTag(int16_t tag, TObjectWriter& writer) {
  // The size is two doubles, width then height, under the nonzero engine shape tag or tagUIShape.
  // ReadTag reads them in the same order.
  if ((tag == GetShapeTag() && tag != 0) || tag == tagUIShape) {
    const Vector2D size = GetSize();
    writer.WriteDouble(size.x);
    writer.WriteDouble(size.y);
    return;
  }
  if (tag == tagUISquare) return;
  TMass::WriteTag(tag, writer);
}

int32_t TBasicMass::ReadTag(int16_t tag, TObjectReader& reader) {
  if ((tag == GetShapeTag() && tag != 0) || tag == tagUIShape) {
    const double w = reader.ReadDouble();
    const double h = reader.ReadDouble();
    // A non-finite size fails the read before it reaches the bounds.
    reader.FailIf(!std::isfinite(w) || !std::isfinite(h));
    ApplySize({w, h});
    // Under tagUIShape, TMass also reads its own part of the record after the two doubles.
    if (tag == tagUIShape) TMass::ReadTag(tag, reader);
    return kHandled;
  }
  if (tag == tagUISquare) {
    fEqualSides = 1;
    return kHandled;
  }
  return TMass::ReadTag(tag, reader);
}

// The dimensions, shared by the shapes.

namespace {

// The angle field follows the dimensions: with two dimensions it is field 21.
constexpr int16_t kFirstDimensionField = 19, kAngleLabelList = 3449;

}  // namespace

TScriptObject* TBasicMass::GetScriptObject(TScriptObject* parent) {
  // A body without an engine shape offers no script object.
  return GetShapeTag() != 0 ? TMass::GetScriptObject(parent) : nullptr;
}

int16_t TBasicMass::DimensionIndexOf(uint32_t code) {
  // Rebuilds the array on each call; answers -1 for a code that is not a dimension.
  Dimension d[kMaxDimensions];
  const int16_t n = GetDimensions(d);
  for (int16_t i = 0; i < n; ++i)
    if (d[i].code == code) return i;
  return -1;
}

int16_t TBasicMass::DimensionIndexOf(const TFormulaValue* value) {
  Dimension d[kMaxDimensions];
  const int16_t n = GetDimensions(d);
  // A null value never matches, even an entry whose value is null.
  for (int16_t i = 0; value && i < n; ++i)
    if (d[i].value == value) return i;
  return -1;
}

int16_t TBasicMass::AngleField() {
  Dimension d[kMaxDimensions];
  return static_cast<int16_t>(kFirstDimensionField + GetDimensions(d));
}

bool TBasicMass::AffectsGeometry(uint32_t code) const {
  return const_cast<TBasicMass*>(this)->DimensionIndexOf(code) >= 0 || TMass::AffectsGeometry(code);
}

TFormulaValue* TBasicMass::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                             FormulaDimension& dimension, int16_t& enabled) {
  Dimension d[kMaxDimensions];
  GetDimensions(d);
  const int16_t i = DimensionIndexOf(code);
  if (i < 0) return TMass::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  // For a dimension only the dimension and enabled flag are set; minimum and maximum keep whatever
  // the caller passed.
  dimension = kLengthDimension, enabled = 1;
  return d[i].value;
}

int32_t TBasicMass::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                        FormulaDimension& dimension, int16_t& enabled) {
  const int16_t i = DimensionIndexOf(code);
  if (i < 0) return TMass::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  value = DimensionValue(i), dimension = kLengthDimension, enabled = 1;
  return kHandled;
}

void TBasicMass::SetComputedProperty(uint32_t code, double value) {
  const int16_t i = DimensionIndexOf(code);
  if (i < 0) return TMass::SetComputedProperty(code, value);
  // The new size is computed by SizeWithDimension from dimension i and the value, then follows the
  // usual bounds and geometry rebuild.
  BeforeEdit(6);
  SetSize(SizeWithDimension(i, value));
  ComputeBoundingRadius();
  ResetGeometry();
}

void TBasicMass::SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) {
  Dimension d[kMaxDimensions];
  GetDimensions(d);
  const int16_t i = DimensionIndexOf(code);
  if (i < 0) return TMass::SetNumberPropertyEx(code, value, solver);
  // The caller's formula replaces the stored one before its value is applied as the size; a null
  // value sets the dimension to 0.
  if (value) ReplaceFormulaValue(value, d[i].value);
  SetComputedProperty(code, value ? value->GetValue() : 0);
}

int32_t TBasicMass::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                    TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                    Str255& label, int16_t& flags) {
  Dimension d[kMaxDimensions];
  const int16_t n = GetDimensions(d);
  for (int16_t i = 0; i < n; ++i)
    if (d[i].field == index)
      return AnswerIndexedField(d[i].code, d[i].labelList, minimum, maximum, dimension, value, enabled, isSet,
                                number, label, flags);
  // The angle field exists only for bodies with at least one dimension, and it answers under
  // kAngleFieldCode.
  if (n > 0 && index == AngleField())
    return AnswerIndexedField(kAngleFieldCode, kAngleLabelList, minimum, maximum, dimension, value, enabled, isSet,
                              number, label, flags);
  return TMass::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
}

uint32_t TBasicMass::IndexedFieldKind(int16_t index) {
  Dimension d[kMaxDimensions];
  const int16_t n = GetDimensions(d);
  for (int16_t i = 0; i < n; ++i)
    if (d[i].field == index) return d[i].code;
  if (n > 0 && index == AngleField()) return kAngleFieldCode;
  return TMass::IndexedFieldKind(index);
}

void TBasicMass::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  uint32_t code = static_cast<uint32_t>(indexOrCode);
  // A field number from 19 up to the angle field is first turned into its code; any other argument
  // is taken as a code already. The angle code goes to TMass as a code, while other non-dimensions
  // keep the caller's argument.
  if (indexOrCode >= kFirstDimensionField && indexOrCode <= AngleField())
    code = IndexedFieldKind(static_cast<int16_t>(indexOrCode));
  if (DimensionIndexOf(code) >= 0) return SetNumberPropertyEx(code, value, 0);
  TMass::SetIndexedField(code == kAngleFieldCode ? static_cast<int32_t>(code) : indexOrCode, value);
}

int32_t TBasicMass::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value,
                                 double& lower, double& upper) {
  Dimension d[kMaxDimensions];
  const int16_t n = GetDimensions(d);
  int16_t hit = -1;
  // If several dimensions share the command, the last one wins.
  for (int16_t i = 0; i < n; ++i)
    if (d[i].controlCommand == command) hit = i;
  if (hit < 0) return TMass::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  double old = d[hit].value->GetValue();
  // An equal-sided body keeps its sides equal: the control sets them all.
  for (int16_t i = 0; i < n; ++i)
    if (i == hit || IsEqualSided()) SetFormulaText(d[i].value, firstText, old, kLengthDimension);
  value = old;
  ToDisplayValue(value, kLengthDimension);
  // The range runs from one grid step to the larger of ten steps and the dimension's share of the
  // field-range extent. For example, step 0.1 with extent 4 and share 0.5 gives 0.1 to 2.
  const double step = GetOwner() ? GetOwner()->GetGridStep() : 0.1;
  const double edge = FieldRangeExtent().right * d[hit].edgeShare;
  lower = step, upper = std::max(10 * step, edge);
  return 1;
}

void TBasicMass::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Enumeration gives the dimension tag before TMass's tags, while ListPositionTags adds it after
  // them.
  if (GetDimensionTag() != 0) function(GetDimensionTag(), data);
  TMass::EnumerateEngineObjects(value, function, data);
}

void TBasicMass::ListPositionTags(TagFunction function, void* data) {
  TMass::ListPositionTags(function, data);
  if (GetDimensionTag() != 0) function(GetDimensionTag(), data);
}

int32_t TBasicMass::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction,
                                     DoneFunction doneFunction, void* data) {
  if (DimensionIndexOf(code) < 0) return TMass::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  // Dimensions are covered by the position tags. The done callback's answer is returned, or 0 when
  // there is none.
  handled = 1;
  ListPositionTags(tagFunction, data);
  return doneFunction ? doneFunction(data) : 0;
}

void TBasicMass::ForEachFormulaValue(FormulaFunction function, void* data) {
  TMass::ForEachFormulaValue(function, data);
  Dimension d[kMaxDimensions];
  const int16_t n = GetDimensions(d);
  // Null dimension values are skipped.
  for (int16_t i = 0; i < n; ++i)
    if (d[i].value) function(d[i].value, data);
}

void TBasicMass::ValueChanged(TFormulaValue* value) {
  // A change to a dimension outside the world is ignored. Inside it, geometry is flagged as
  // changed, linked objects are updated, and then the geometry is rebuilt.
  if (DimensionIndexOf(value) < 0) return TMass::ValueChanged(value);
  if (!InWorld()) return;
  GeometryChanged();
  UpdateAllLinked();
  ResetGeometry();
}
