/*
 * A polygonal body whose vertices are the rows of a linked point table, stored in the body's local
 * frame. Area, moment and centroid come from the engine's area_cofm over those rows.
 * EnsureCentreOfMass and ResizeFromSnapshot shift the rows so the local origin sits on the
 * centroid and move the pose so the world outline stays put. Vertex property keys read and write
 * one coordinate at a time in world, vertex or local form, and each table edit is followed by
 * ResetGeometry or cache invalidation. The screen outline, hit tests, handles, clipboard lists and
 * DXF output all read the same rows, and the pose setters do nothing while the position is
 * suspended.
 */
#include "TPolygon.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "EngineServices.h"
#include "ErrorAlert.h"
#include "GetResource.h"
#include "IsPointNearRay.h"
#include "QDDraw.h"
#include "QDRect.h"
#include "Scrap.h"
#include "TDXFWriter.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TPointText.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"
#include "platform/gdi.h"
#include "platform/message_box.h"

namespace {

// Vertex and edit keys are matched on two characters only; KeyVertex and KeyIsX read the vertex
// number and the axis from the rest of the code.
constexpr uint32_t kWorldKey = FourCC("pp__"), kVertexFormKey = FourCC("hp__"), kLocalKey = FourCC("lp__"),
                   kQuietKey = FourCC("hq__"), kInsertKey = FourCC("NS__"), kDeleteKey = FourCC("DL__");
constexpr uint32_t kReformCode = FourCC("Rfor"), kCopyTableCode = FourCC("cpTb"), kPasteTableCode = FourCC("paTb"),
                   kTableCode = FourCC("pptb"), kTitle1Code = FourCC("ppt1"), kTitle2Code = FourCC("ppt2");
constexpr uint32_t kScrapTextType = FourCC("TEXT");
// Coordinates smaller than this read as exactly 0.
constexpr double kNegligibleCoordinate = 1e-18;
// Half-side of a vertex handle, and how far a click may miss it.
constexpr int16_t kHandleHalf = 3, kVertexSlack = 4, kEdgeEndSlack = 2;

// Matching only the shared part lets one key stand for every vertex and both axes.
bool IsKey(uint32_t code, uint32_t key) { return SameTwoCharCode(code, key); }
// Labels of the coordinates bar: plain x and y, and the angle.
constexpr int16_t kPolygonXLabelList = 3447, kPolygonYLabelList = 3448, kPolygonAngleLabelList = 3449;

// The vertex number is the low 15 bits of the key's word, and the sign bit picks x over y.
int16_t KeyVertex(uint32_t code) { return TAttrKey::WordOf(code).Low15(); }
bool KeyIsX(uint32_t code) { return TAttrKey::WordOf(code).IsNegative(); }

// Rejects NaN and infinite coordinates read from a record.
bool IsFinitePoint(const Vector2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// These stay null until SetPolygonTrackerFactories runs; until then the Make*Tracker methods
// answer null.
PolygonTrackerFactory gCreatePolygonTracker = nullptr, gResizePolygonTracker = nullptr,
                      gSketchPolygonTracker = nullptr;

}  // namespace

void SetPolygonTrackerFactories(PolygonTrackerFactory create, PolygonTrackerFactory resize,
                                PolygonTrackerFactory sketch) {
  gCreatePolygonTracker = create;
  gResizePolygonTracker = resize;
  gSketchPolygonTracker = sketch;
}

TPolygon::TPolygon() { fLastKey.SetCode(FourCC("ppLV")); }

TPolygon::~TPolygon() {
  DisposeFormulaValue(fLegacyX);
  DisposeFormulaValue(fLegacyY);
  DisposeFormulaValue(fLegacyR);
  delete fResize;
}

// Fields are reset before TMass::Initialize. If allocating any of the three legacy formula values
// fails, Free releases what exists and the error is rethrown.
void TPolygon::Initialize() {
  fTable = nullptr;
  fEdgesCross = 0;
  fSelectedVertex = 0;
  fLastKey.SetCode(FourCC("ppLV"));
  fReferenceOffset = {0, 0};
  fSuspendPosition = fVertexEditing = 0;
  TMass::Initialize();
  try {
    fLegacyX = NewPlainFormulaValue();
    fLegacyY = NewPlainFormulaValue();
    fLegacyR = NewPlainFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
  // An empty outline with size 10, the same state UpdateScreenOutline leaves when there are no
  // vertices.
  fOutline.SetSize(0);
  fOutline.polySize = 10;
}

void TPolygon::SetVertexTable(TPointTable* table) {
  fTable = static_cast<TPointTable*>(ConnectIfNew(fTable, table));
}

std::vector<Vector2D> TPolygon::OutlinePoints() { return fTable ? fTable->Points() : std::vector<Vector2D>{}; }

// ---- Area, moment and centroid

PolygonProperties TPolygon::ComputeProperties() {
  // Starting from the cached area and moment means a table with fewer than 3 rows answers those
  // unchanged.
  PolygonProperties result;
  result.area = CachedArea();
  result.moment = CachedMoment();
  std::vector<Vector2D> points = OutlinePoints();
  if (points.size() < 3) return result;
  // The flag is cleared on each computation and set again only when the engine reports a
  // self-crossing outline.
  fEdgesCross = 0;
  double area = 0, moment = 0, centroid[2] = {0, 0};
  // The vertex vector goes to the engine as consecutive x, y doubles.
  const int32_t status = EngineFunction(&EngineFunctionTable::area_cofm)(
      reinterpret_cast<double*>(points.data()), static_cast<int32_t>(points.size()), &area, &moment, centroid);
  // A self-crossing outline is not a failure: the flag is set and the centroid falls back to the
  // origin, while area and moment are still kept.
  if (status == kEngineSelfCrossing) {
    fEdgesCross = 1;
    centroid[0] = centroid[1] = 0;
  } else if (status != 0) {
    // Any other nonzero status becomes a failure, with the engine offset taken off.
    Failure(status - kEngineErrorOffset, 0);
  }
  // Only the magnitude is kept, so either vertex order gives the same area.
  result.area = std::fabs(area);
  result.moment = moment;
  // Vertices on one line enclose nothing and have no centroid: keep the origin.
  result.centroid = std::isfinite(centroid[0]) && std::isfinite(centroid[1]) ? Vector2D{centroid[0], centroid[1]}
                                                                             : Vector2D{0, 0};
  return result;
}

void TPolygon::ComputeArea() { SetArea(ComputeProperties().area); }

// The engine's moment is multiplied by the density to give a mass moment.
double TPolygon::MomentMode2() { return GetDensity() * ComputeProperties().moment; }

// Moves the local origin to the centroid, keeping every vertex where it is
// in the world: the vertices move by -g in the body frame and the position
// by g turned by the body angle.
void TPolygon::EnsureCentreOfMass() {
  // With no table, or a centre already computed, the base class does all the work.
  if (!fTable || CentreComputed()) return TMass::EnsureCentreOfMass();
  const Vector2D g = ComputeProperties().centroid;
  // A centre of mass the user placed stays at the same spot on the body: because the vertices move
  // by −g, the fields move by −g too.
  if (!CentreOfMassAutomatic()) {
    TFormulaValue *comX = nullptr, *comY = nullptr;
    GetCentreOfMassFields(comX, comY);
    SetFormulaConstant(comX->GetValue() - g.x, comX);
    SetFormulaConstant(comY->GetValue() - g.y, comY);
  }
  if (g.x != 0 || g.y != 0) {
    for (int16_t i = 1; i <= fTable->CountRows(); ++i) {
      const Vector2D v = fTable->GetRow(i);
      fTable->SetRow(i, {v.x - g.x, v.y - g.y});
    }
    const double angle = GetAngle(), c = std::cos(angle), s = std::sin(angle);
    // The position moves by g turned by the body angle. At 90° with g = (1, 0), the offset is (0,
    // 1, 0).
    OffsetPose({c * g.x - s * g.y, s * g.x + c * g.y, 0});
  }
  TMass::EnsureCentreOfMass();
  // Called last, because the rows and the pose both changed above.
  InvalidateCaches();
}

// Only the two field pointers are wanted; the limits, dimension and enabled flag are discarded.
void TPolygon::GetCentreOfMassFields(TFormulaValue*& x, TFormulaValue*& y) {
  double minimum = 0, maximum = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 0;
  x = TMass::GetNumberProperty(FourCC("comX"), minimum, maximum, dimension, enabled);
  y = TMass::GetNumberProperty(FourCC("comY"), minimum, maximum, dimension, enabled);
}

Vector2D TPolygon::GetLocalCentreOfMass() {
  EnsureCentreOfMass();
  return TMass::GetLocalCentreOfMass();
}

// The base reset runs first, then the fresh centroid is used if the centre is automatic. Attached
// points are rechecked after the geometry settles.
void TPolygon::ResetGeometry() {
  TMass::ResetGeometry();
  const PolygonProperties p = ComputeProperties();
  if (CentreOfMassAutomatic()) SetCentreOfMassOffset(p.centroid);
  TMass::EnsureCentreOfMass();
  CheckAttachedObjects();
}

void TPolygon::CheckAttachedObjects() {
  TModelRoot* world = GetOwner();
  if (!world) return;
  // The owner travels as the data pointer, so the capture-free lambda can serve as a plain
  // function.
  ForEachPoint([](TLink* point, void* owner) { static_cast<TModelRoot*>(owner)->ReattachPoint(static_cast<TThing*>(point)); },
               world);
}

// The box starts at the first vertex, with top as the largest y and bottom as the smallest. The
// extent is the squared distance of the vertex farthest from the local origin. An empty table
// gives a zero box and extent.
void TPolygon::ComputeBoundingRadius() {
  DRect bounds{0, 0, 0, 0};
  double extent = 0;
  const std::vector<Vector2D> points = fTable ? fTable->Points() : std::vector<Vector2D>{};
  for (size_t i = 0; i < points.size(); ++i) {
    const Vector2D& v = points[i];
    if (i == 0) bounds = {v.x, v.y, v.x, v.y};
    bounds.left = std::min(bounds.left, v.x);
    bounds.right = std::max(bounds.right, v.x);
    bounds.top = std::max(bounds.top, v.y);
    bounds.bottom = std::min(bounds.bottom, v.y);
    extent = std::max(extent, v.x * v.x + v.y * v.y);
  }
  SetLocalBounds(bounds);
  SetExtentSquared(extent);
}

// ---- Hit tests

bool TPolygon::ContainsLocalPoint(const Vector2D& point) {
  // The base test must pass first. After that, the point is inside if it falls within the outline,
  // near a vertex, or near an edge.
  if (!fTable || !TMass::ContainsLocalPoint(point)) return false;
  const std::vector<Vector2D> points = OutlinePoints();
  if (PolygonContainsPoint(points.data(), static_cast<int32_t>(points.size()), point)) return true;
  const DRect& b = GetLocalBounds();
  // The tolerance is 0.5% of twice the smaller of top and right: top 10 and right 20 give 0.1.
  const double tol = 0.005 * std::min(2 * b.top, 2 * b.right);
  const int16_t n = VertexCount();
  for (int16_t i = 1; i <= n; ++i) {
    Vector2D v;
    GetVertex(i, v);
    if (std::fabs(point.x - v.x) <= tol && std::fabs(point.y - v.y) <= tol) return true;
  }
  for (int16_t i = 1; i <= n; ++i)
    if (EdgeContainsLocalPoint(point, i, static_cast<int16_t>(i == n ? 1 : i + 1), tol)) return true;
  return false;
}

bool TPolygon::EdgeContainsLocalPoint(const Vector2D& point, int16_t a, int16_t b, double tol) {
  Vector2D va, vb;
  if (!GetVertex(a, va) || !GetVertex(b, vb)) return false;
  // Quick reject: the point must lie within the edge's box widened by tol.
  if (point.x < std::min(va.x, vb.x) - tol || point.x > std::max(va.x, vb.x) + tol ||
      point.y < std::min(va.y, vb.y) - tol || point.y > std::max(va.y, vb.y) + tol)
    return false;
  const Vector2D r{point.x - va.x, point.y - va.y}, e{vb.x - va.x, vb.y - va.y};
  // For an axis-parallel edge, the widened box test already bounds the distance.
  if (e.x == 0 || e.y == 0) return true;
  // Takes the smaller of the vertical miss at the point's x and the horizontal miss at its y. Edge
  // (0,0)–(4,2) with the point at (2, 1.05) gives a vertical miss of 0.05.
  return tol > std::min(std::fabs(e.y * r.x / e.x - r.y), std::fabs(e.x * r.y / e.y - r.x));
}

bool TPolygon::HitTestScreen(const ZN_CRect& rect) {
  // An empty outline counts as inside any rectangle.
  if (fOutline.GetSize() == 0) return true;
  const ZN_CRect& box = fOutline.polyBBox;
  // True only if the whole outline box lies within rect.
  return box.left >= rect.left && box.right <= rect.right && box.top >= rect.top && box.bottom <= rect.bottom;
}

bool TPolygon::VertexScreenPoint(int16_t vertex, ZN_CPoint& point) {
  Vector2D v;
  if (!GetVertex(vertex, v)) return false;
  LocalToScreenPoint(v, point);
  return true;
}

bool TPolygon::HitTestEdge(ZN_CPoint point, int16_t a, int16_t b) {
  ZN_CPoint pa, pb;
  if (!VertexScreenPoint(a, pa) || !VertexScreenPoint(b, pb)) return false;
  return ScreenSegmentHit(point, pa, pb);
}

bool TPolygon::ScreenSegmentHit(ZN_CPoint point, ZN_CPoint pa, ZN_CPoint pb) {
  auto near = [&](ZN_CPoint end) {
    return std::abs(point.h - end.h) <= kEdgeEndSlack && std::abs(point.v - end.v) <= kEdgeEndSlack;
  };
  // Clicks within the slack of either end are left to the vertex handles.
  if (near(pb) || near(pa)) return false;
  if (point.h < std::min(pa.h, pb.h) - kEdgeEndSlack || point.h > std::max(pa.h, pb.h) + kEdgeEndSlack ||
      point.v < std::min(pa.v, pb.v) - kEdgeEndSlack || point.v > std::max(pa.v, pb.v) + kEdgeEndSlack)
    return false;
  // The segment test uses offsets from pa, after a box check widened by the end slack.
  return IsPointNearRay(point - pa, pb - pa);
}

// Answers 1 for a vertex, or 2 for an edge (with vertex set to the edge's first vertex), or 0.
// Vertices are tried before edges, and only while the polygon is selected and has a table.
int16_t TPolygon::HitTestVertices(ZN_CPoint point, int16_t& vertex) {
  vertex = 0;
  if (!IsSelected() || !fTable) return 0;
  const int16_t n = VertexCount();
  for (int16_t i = 1; i <= n; ++i) {
    ZN_CPoint p;
    if (VertexScreenPoint(i, p) && std::abs(point.h - p.h) <= kHandleHalf + kVertexSlack &&
        std::abs(point.v - p.v) <= kHandleHalf + kVertexSlack) {
      vertex = i;
      return 1;
    }
  }
  for (int16_t i = 1; i <= n; ++i) {
    if (HitTestEdge(point, i, static_cast<int16_t>(i == n ? 1 : i + 1))) {
      vertex = i;
      return 2;
    }
  }
  return 0;
}

// ---- Screen outline and drawing

void TPolygon::UpdateScreenOutline(int16_t flag) {
  // The outline is built in screen points through DisplayTransform and closed by repeating the
  // first point.
  TMass::UpdateScreenOutline(flag);
  const std::vector<Vector2D> points = OutlinePoints();
  fOutline.SetSize(0);
  if (points.empty()) {
    fOutline.polySize = 10;
    fOutline.polyBBox = {0, 0, 0, 0};
    return;
  }
  // The outline is kept without the record's 16-bit size limit: any number of vertices fits.
  fOutline.Reserve(static_cast<int>(points.size()) + 1);
  for (const Vector2D& v : points) {
    const ZN_CPoint p = TransformToScreenPoint(DisplayTransform(), v);
    fOutline.Append({p.h, p.v});
  }
  fOutline.Append(fOutline.GetPoint(0));
  const platform::POINT first = fOutline.GetPoint(0);
  const auto v = static_cast<int16_t>(first.y), h = static_cast<int16_t>(first.x);
  // The box starts as a point at the first vertex and grows over every outline point, the closing
  // one included.
  ZN_CRect box{v, h, v, h};
  for (const platform::POINT& p : fOutline.points) {
    box.left = static_cast<int16_t>(std::min<int32_t>(box.left, p.x));
    box.right = static_cast<int16_t>(std::max<int32_t>(box.right, p.x));
    box.top = static_cast<int16_t>(std::min<int32_t>(box.top, p.y));
    box.bottom = static_cast<int16_t>(std::max<int32_t>(box.bottom, p.y));
  }
  fOutline.polyBBox = box;
  // The size is 8 per outline point plus 10, capped at 32767: 5 vertices give 6 points and a size
  // of 58.
  fOutline.polySize = static_cast<int16_t>(std::min<int32_t>(32767, 8 * fOutline.GetSize() + 10));
}

void TPolygon::DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) {
  UpdateScreenOutline(0);
  const int n = fOutline.GetSize();
  if (n > 1 && frame) {
    auto point = [&](int i) {
      const platform::POINT p = fOutline.GetPoint(i);
      return ZN_CPoint(static_cast<int16_t>(p.x + inset), static_cast<int16_t>(p.y + inset));
    };
    // The open form leaves the closing edge out.
    const int last = (flags & 2) ? n - 2 : n - 1;
    MoveTo(point(0).h, point(0).v);
    for (int i = 1; i <= last; ++i) LineTo(point(i).h, point(i).v);
  }
  TMass::DrawOutline(screenRect, flags, frame, inset);
}

// ---- Suspending the position while a sketch lasts

int16_t TPolygon::BeginSuspendPosition() {
  // Answers the previous flag so calls can nest; only the end paired with the outermost begin (old
  // 0) clears it.
  const int16_t old = fSuspendPosition;
  fSuspendPosition = 1;
  return old;
}

void TPolygon::EndSuspendPosition(int16_t old) {
  if (old == 0) fSuspendPosition = 0;
}

// While suspended, every pose change is dropped, including those from EnsureCentreOfMass and
// SetVerticesFromList.
void TPolygon::SetPose(const Pose2D& pose) {
  if (!fSuspendPosition) TMass::SetPose(pose);
}

void TPolygon::OffsetPose(const Pose2D& delta) {
  if (!fSuspendPosition) TMass::OffsetPose(delta);
}

void TPolygon::SetCurrentAngle(double angle) {
  if (!fSuspendPosition) TMass::SetCurrentAngle(angle);
}

void TPolygon::SetPlacement(const Pose2D& pose, double cosine, double sine) {
  if (!fSuspendPosition) TMass::SetPlacement(pose, cosine, sine);
}

// ---- Records

void TPolygon::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagEngPoly);
  TMass::ListTags(writer);
}

bool TPolygon::ListTagsFor(TObjectWriter& writer, bool deleteMark) {
  if (fTable) fTable->ListTagsFor(writer, deleteMark);
  return TMass::ListTagsFor(writer, deleteMark);
}

void TPolygon::WriteTag(int16_t tag, TObjectWriter& writer) {
  // The engine record carries only the table reference; the shape record writes nothing here.
  if (tag == tagEngPoly) return writer.WriteObjectRef(fTable);
  if (tag == tagUIShape) return;
  TMass::WriteTag(tag, writer);
}

int32_t TPolygon::ReadTag(int16_t tag, TObjectReader& reader) {
  switch (tag) {
    // The reference is linked later, in ResolveTagReference.
    case tagEngPoly: reader.ReadObjectRef(this, 0); return kHandled;
    case tagUIPolyLegacyA:
      // The legacy point pair is read and dropped.
      reader.ReadPointPair();
      Changed(kDisplayChange);
      return kHandled;
    case tagUIPolyOffset: {
      // The triple is read and dropped. The offset is kept only if finite; otherwise the reader
      // fails.
      reader.ReadPointTriple();
      const Vector2D offset = reader.ReadPointPair();
      reader.FailIf(!IsFinitePoint(offset));
      fReferenceOffset = offset;
      InvalidateCaches();
      Changed(kDisplayChange);
      return kHandled;
    }
    case tagUIPolyPosition:
      // The legacy position values are kept only as formula values and are listed in
      // ForEachFormulaValue.
      reader.ReadFormulaValue(fLegacyX);
      reader.ReadFormulaValue(fLegacyY);
      reader.ReadFormulaValue(fLegacyR);
      GeometryChanged();
      Changed(kDisplayChange);
      return kHandled;
    case tagUIPolyCentre:
      // The stored short is discarded; clearing the flag makes the centre be recomputed.
      reader.ReadShort();
      ClearCentreComputed();
      return kHandled;
    default: return TMass::ReadTag(tag, reader);
  }
}

void TPolygon::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  TMass::ResolveTagReference(reader, tag, index, object);
  // Only a point table under the engine tag becomes the vertex table.
  if (tag != tagEngPoly || !IsMemberOfClass(object, TPointTable::kClassId)) return;
  SetVertexTable(static_cast<TPointTable*>(object));
  // The new rows invalidate the area, and the density too when the mass is given. The centre and
  // bounds are then rebuilt from the rows.
  ClearAreaValid();
  if (MassGiven()) ClearDensityValid();
  if (!CentreComputed()) EnsureCentreOfMass();
  ComputeBoundingRadius();
}

void TPolygon::ForEachFormulaValue(FormulaFunction function, void* data) {
  TMass::ForEachFormulaValue(function, data);
  for (TFormulaValue* v : {fLegacyX, fLegacyY, fLegacyR})
    if (v) function(v, data);
}

void TPolygon::LinkRemoved(TLink* other) {
  // Dropping the pointer keeps later calls from reaching a table that has gone.
  if (other == fTable) fTable = nullptr;
  TMass::LinkRemoved(other);
}

void TPolygon::NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command) {
  // Only when this polygon is the changed link does its table connect the pair too.
  if (changed == this && fTable) fTable->ConnectPair(first, second, command);
  TMass::NotifyLinked(changed, first, second, command);
}

void TPolygon::Update(TLink* sender, int16_t code) {
  TMass::Update(sender, code);
  // Any change reported by the vertex table invalidates the cached geometry.
  if (sender && sender == fTable) InvalidateCaches();
}

void TPolygon::EnumerateOwnedObjects(LinkFunction function, void* data) {
  TMass::EnumerateOwnedObjects(function, data);
  if (fTable) function(fTable, data);
}

// ---- Properties

bool TPolygon::IsVertexKey(uint32_t code, bool forSet) const {
  // forSet adds the quiet key, which can be written but is never read as a property.
  return IsKey(code, kWorldKey) || IsKey(code, kVertexFormKey) || IsKey(code, kLocalKey) ||
         (forSet && IsKey(code, kQuietKey));
}

Vector2D TPolygon::KeyFormOf(uint32_t key, const Vector2D& local) {
  Vector2D p = local;
  // World keys go through the body pose, vertex and quiet keys through the vertex form, and local
  // keys pass unchanged.
  if (IsKey(key, kWorldKey)) LocalToWorldPoint(p);
  else if (IsKey(key, kVertexFormKey) || IsKey(key, kQuietKey)) LocalToVertexForm(p);
  return p;
}

Vector2D TPolygon::LocalOfKeyForm(uint32_t key, const Vector2D& value) {
  Vector2D p = value;
  if (IsKey(key, kWorldKey)) WorldToLocalPoint(p);
  else if (IsKey(key, kVertexFormKey) || IsKey(key, kQuietKey)) VertexFormToLocal(p);
  return p;
}

FormulaDimension TPolygon::VertexFormDimension(bool /*second*/) const { return kLengthDimension; }

int32_t TPolygon::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                      FormulaDimension& dimension, int16_t& enabled) {
  if (!IsVertexKey(code, false)) return TMass::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  fLastKey.SetCode(code);
  const bool x = KeyIsX(code);
  // Only the second vertex-form coordinate may have its own dimension; here every choice answers
  // length.
  dimension = IsKey(code, kVertexFormKey) ? VertexFormDimension(!x) : kLengthDimension;
  enabled = 1;
  Vector2D v;
  value = 0;
  // A missing vertex still answers handled, with value 0.
  if (GetVertex(KeyVertex(code), v)) {
    const Vector2D p = KeyFormOf(code, v);
    value = x ? p.x : p.y;
    // Values below 1e-18 read as exactly 0.
    if (std::fabs(value) < kNegligibleCoordinate) value = 0;
  }
  return kHandled;
}

// Converts the vertex into the key's form, replaces one axis, and converts back. The table is
// written only if the local point changed.
void TPolygon::SetComputedProperty(uint32_t code, double value) {
  if (!IsVertexKey(code, true)) return TMass::SetComputedProperty(code, value);
  const int16_t vertex = KeyVertex(code);
  Vector2D saved;
  // A missing vertex writes nothing, but the edit, recheck and change notices still run.
  const bool existed = GetVertex(vertex, saved);
  BeforeEdit(kActionReshape);
  if (existed) {
    Vector2D p = KeyFormOf(code, saved);
    (KeyIsX(code) ? p.x : p.y) = value;
    const Vector2D local = LocalOfKeyForm(code, p);
    if (local.x != saved.x || local.y != saved.y) {
      fTable->SetRow(vertex, local);
      ResetGeometry();
    }
  }
  // The owner rechecks points attached to the body after a possible reshape.
  if (GetOwner()) GetOwner()->RecheckPoints(1, 1);
  fLastKey.SetCode(code);
  Changed(kSimulationChange);
  // The quiet key skips the self-crossing warning.
  if (IsKey(code, kQuietKey)) return;
  try {
    WarnIfEdgesCross(existed);
  } catch (ZNException* failure) {
    // Only the cancel failure (error 0) is handled here; any other error propagates.
    if (failure->fError != 0) throw;
    delete failure;
    // Cancel puts the vertex back and the geometry with it.
    fTable->SetRow(vertex, saved);
    ResetGeometry();
    Changed(kSimulationChange);
  }
}

void TPolygon::SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) {
  if (!IsVertexKey(code, false)) return TMass::SetNumberPropertyEx(code, value, solver);
  SetComputedProperty(code, value ? value->GetValue() : 0);
}

// A vertex edit changes the position record and, through the vertex table, the whole object.
int32_t TPolygon::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction,
                                   DoneFunction doneFunction, void* data) {
  if (!IsVertexKey(code, false)) return TMass::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  handled = 1;
  // A vertex edit lists both the position record and the whole-object tag.
  tagFunction(tagUIPosition, data);
  tagFunction(kWholeObjectTag, data);
  return doneFunction ? doneFunction(data) : 0;
}

int32_t TPolygon::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  if (code != kTitle1Code && code != kTitle2Code) return TMass::GetStringProperty(code, text, enabled);
  // Title 1 and title 2 are entries 1 and 2 of the vertex title list.
  GetIndString(text, kVertexTitleList, code == kTitle1Code ? 1 : 2);
  enabled = 1;
  return kHandled;
}

int32_t TPolygon::HasTableProperty(uint32_t code) {
  return code == kTableCode ? kHandled : TMass::HasTableProperty(code);
}

int32_t TPolygon::GetTableProperty(uint32_t code, int32_t& rows, int32_t& columns, int16_t& enabled) {
  if (code != kTableCode) return TMass::GetTableProperty(code, rows, columns, enabled);
  rows = VertexCount();
  // Without a table, the answer is 0 rows and 2 columns.
  columns = fTable ? fTable->ColumnCount() : 2;
  enabled = 1;
  return kHandled;
}

bool TPolygon::AffectsGeometry(uint32_t code) const {
  // Vertex keys, insert, delete and paste all reshape the body, as well as whatever the base
  // reports.
  return IsVertexKey(code, false) || IsKey(code, kInsertKey) || IsKey(code, kDeleteKey) ||
         code == kPasteTableCode || TMass::AffectsGeometry(code);
}

// ---- Commands

int32_t TPolygon::HasCommandProperty(uint32_t code) {
  const int16_t n = VertexCount(), i = KeyVertex(code);
  // Insert needs an existing vertex. Delete also needs at least 4 vertices, so 3 remain.
  if (IsKey(code, kInsertKey)) return i >= 1 && i <= n ? kHandled : kNotHandled;
  if (IsKey(code, kDeleteKey)) return i >= 1 && i <= n && n >= 4 ? kHandled : kNotHandled;
  if (code == kReformCode || code == kCopyTableCode) return kHandled;
  // Paste is offered only when the clipboard holds text.
  if (code == kPasteTableCode) return GetScrap(nullptr, kScrapTextType) >= 0 ? kHandled : kNotHandled;
  return TMass::HasCommandProperty(code);
}

void TPolygon::DoCommandProperty(uint32_t code) {
  const int16_t n = VertexCount(), i = KeyVertex(code);
  if (IsKey(code, kInsertKey)) {
    BeforeEdit(kActionAddPoint);
    if (i < 1 || i > n) return;
    // Duplicating vertex i leaves the new vertex i+1 on top of it until moved.
    fTable->DuplicateRow(i, 1);
    InvalidateCaches();
    return ResetGeometry();
  }
  if (IsKey(code, kDeleteKey)) {
    BeforeEdit(kActionDeletePoint);
    if (i < 1 || i > n || n < 4) return;
    DeleteVertex(i);
    return ResetGeometry();
  }
  // The reform command is accepted but does nothing here.
  if (code == kReformCode) return;
  if (code == kCopyTableCode) return CopyVertexListToClipboard(*this);
  if (code == kPasteTableCode) {
    BeforeEdit(kActionReshape);
    // Changed is sent only when the clipboard points were read and applied.
    if (PasteClipboardPoints(*this, [&](TPointSource& source) { SetVerticesFromList(source); }))
      Changed(kSimulationChange);
    return;
  }
  TMass::DoCommandProperty(code);
}

// ---- Vertex lists

int16_t TPolygon::VertexCount() const { return fTable ? fTable->CountRows() : 0; }

// An out-of-range vertex answers (0, 0) and false.
bool TPolygon::GetVertex(int16_t vertex, Vector2D& point) {
  point = {0, 0};
  if (!fTable || vertex < 1 || vertex > fTable->CountRows()) return false;
  point = fTable->GetRow(vertex);
  return true;
}

void TPolygon::AppendVertex(const Vector2D& point) {
  if (fTable) fTable->AppendPoint(point);
  InvalidateCaches();
}

DRect TPolygon::RemoveLastVertex() {
  Vector2D last{0, 0};
  if (fTable && fTable->CountRows() > 0) last = fTable->RemoveLastPoint();
  InvalidateCaches();
  // The removed point comes back as a zero-size rectangle, or at (0, 0) when the table is empty.
  return {last.x, last.y, last.x, last.y};
}

// The world point is converted to local before it replaces the last row.
void TPolygon::SetLastVertex(const Vector2D& world) {
  const int16_t n = VertexCount();
  if (n == 0) return;
  Vector2D local = world;
  WorldToLocalPoint(local);
  fTable->SetRow(n, local);
  InvalidateCaches();
}

// Duplicates a row, then overwrites the copy. For vertex 3, row 3 is duplicated and row 4 takes
// the point. For vertex ≤ 0, row 1 is duplicated and overwritten, so the new point comes first.
void TPolygon::InsertVertexAfter(int16_t vertex, const Vector2D& world) {
  if (fTable && fTable->CountRows() > 0) {
    const int16_t row = vertex > 0 ? vertex : 1;
    fTable->DuplicateRow(row, 1);
    InvalidateCaches();
    Vector2D local = world;
    WorldToLocalPoint(local);
    fTable->SetRow(vertex > 0 ? static_cast<int16_t>(vertex + 1) : 1, local);
  }
  ClearAreaValid();
}

void TPolygon::DeleteVertex(int16_t vertex) {
  if (fTable) fTable->DeleteRows(vertex, 1);
  ClearAreaValid();
  InvalidateCaches();
}

void TPolygon::ClearVertices() {
  if (fTable) fTable->DeleteRows(1, fTable->CountRows());
  ClearAreaValid();
}

// One closing point equal to the first is removed; fewer than 3 vertices then fails.
void TPolygon::FinishOutline() {
  const int16_t n = VertexCount();
  if (n >= 2) {
    const Vector2D first = fTable->GetRow(1), last = fTable->GetRow(n);
    if (first.x == last.x && first.y == last.y) fTable->DeleteRows(n, 1);
  }
  if (VertexCount() < 3) FailWithReference(kTooFewVertices, MessageNumber(kActionList, kActionFromLines));
}

int16_t TPolygon::ValidateVertices() {
  FinishOutline();
  // The flag comes from the last ComputeProperties.
  return fEdgesCross ? kEdgesCross : 0;
}

void TPolygon::VertexFormToLocalInUnits(Vector2D& point, const TFormulaContext* context) {
  // Without a context, the point stays unchanged.
  if (!context) return;
  context->ToInternalUnits(point.x, kLengthDimension);
  context->ToInternalUnits(point.y, kLengthDimension);
}

// Reads the whole list before anything changes: a failure keeps the old vertices.
void TPolygon::SetVerticesFromList(TPointSource& source) {
  const TFormulaContext* context = GetFormulaContext();
  // The last vertex key picks the form of the pasted list: world, vertex form, or local with no
  // conversion.
  const bool world = IsKey(fLastKey.GetCode(), kWorldKey), vertexForm = IsKey(fLastKey.GetCode(), kVertexFormKey);
  // Every point is read and converted before the table is touched.
  const std::vector<Vector2D> points = ReadPointList(source, [&](Vector2D& p) {
    if (world && context) {
      context->ToInternalUnits(p.x, kLengthDimension);
      context->ToInternalUnits(p.y, kLengthDimension);
    } else if (vertexForm) {
      VertexFormToLocalInUnits(p, context);
    }
  });
  // Without a table, the points are read and then discarded.
  if (!fTable) return;
  ClearVertices();
  for (const Vector2D& p : points) fTable->AppendPoint(p);
  InvalidateCaches();
  ResetGeometry();
  // World points were stored as local ones, so the pose goes to the origin first. Clearing the
  // computed flag makes EnsureCentreOfMass shift the rows to the centroid and move the pose there.
  if (world) {
    SetPose({0, 0, 0});
    ClearCentreComputed();
    EnsureCentreOfMass();
    ResetGeometry();
    ComputeBoundingRadius();
  }
}

void TPolygon::WriteVerticesToList(TPointTextWriter& writer) {
  const uint32_t key = fLastKey.GetCode();
  const bool world = IsKey(key, kWorldKey), vertexForm = IsKey(key, kVertexFormKey);
  const int16_t n = VertexCount();
  for (int16_t i = 1; i <= n; ++i) {
    Vector2D p = fTable->GetRow(i);
    if (world) LocalToWorldPoint(p);
    else if (vertexForm) LocalToVertexForm(p);
    // A vertex form whose second coordinate is not a length is written as two tab-separated
    // numbers; otherwise as a point.
    if (vertexForm && VertexFormDimension(true) != kLengthDimension) {
      writer.WriteNumber(p.x, kLengthDimension);
      writer.WriteTabs(1);
      writer.WriteNumber(p.y, VertexFormDimension(true));
    } else {
      writer.WritePoint(p, kLengthDimension);
    }
    writer.WriteLineEnd();
  }
}

void TPolygon::DeleteSelection() {
  if (fSelectedVertex != 0 && fTable) {
    BeforeEdit(kActionDeletePoint);
    // At least 4 vertices are required before deleting, so 3 remain.
    if (VertexCount() < 4) FailWithReference(kTooFewVertices, MessageNumber(kActionList, kActionDeletePoint));
    DeleteVertex(static_cast<int16_t>(fSelectedVertex));
    fSelectedVertex = 0;
    ResetGeometry();
  }
  TMass::DeleteSelection();
}

void TPolygon::SelectVertex(int16_t vertex) {
  TMass::SelectVertex(vertex);
  fSelectedVertex = vertex;
  InvalidateDisplay();
}

void TPolygon::DrawVertexHandle(int16_t vertex) {
  ZN_CPoint p;
  if (vertex < 1 || !VertexScreenPoint(vertex, p)) return;
  // The handle is a 7-pixel square around the vertex, from p − 3 up to p + 4.
  const ZN_CRect handle{static_cast<int16_t>(p.v - kHandleHalf), static_cast<int16_t>(p.h - kHandleHalf),
                        static_cast<int16_t>(p.v + kHandleHalf + 1), static_cast<int16_t>(p.h + kHandleHalf + 1)};
  // The selected vertex is inverted; the others are framed.
  if (vertex == fSelectedVertex) InvertRect(handle);
  else FrameRect(handle);
}

// The handles are drawn (switching on) or taken away (switching off) in
// the inverting pen, with the flag set while they are drawn.
void TPolygon::SetVertexEditing(int16_t on) {
  // No change is asked for, so nothing is drawn.
  if ((on != 0) == (fVertexEditing != 0)) return;
  TModelRoot* world = GetOwner();
  if (world && world->BeginViewDrawing()) {
    PenMode(platform::R2_NOTXORPEN);
    // Switching on sets the flag first, so DrawVertexHandles draws. Switching off draws with the
    // flag still set, erasing through the XOR pen, and clears it afterwards.
    if (on) fVertexEditing = 1;
    ZN_CRect box{0, 0, 0, 0};
    GetScreenRect(0, box);
    InsetRect(box, -1, -1);
    DrawVertexHandles(box, 0, 0);
    world->EndViewDrawing();
  }
  // The flag follows the request even when view drawing could not begin.
  fVertexEditing = on ? 1 : 0;
}

void TPolygon::DrawVertexHandles(const ZN_CRect& /*screenRect*/, int16_t /*oldState*/, int16_t /*newState*/) {
  if (!fVertexEditing) return;
  // In the sketch tool, DrawHandles already draws every vertex, so only the centre mark is added.
  if (!GetOwner() || !GetOwner()->InSketchTool()) DrawVertexHandle(SelectedVertex());
  DrawCentreMark(GetCentreOfMassScreenPoint());
}

void TPolygon::DrawHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState) {
  if (GetOwner() && GetOwner()->InSketchTool()) {
    PenMode(platform::R2_NOTXORPEN);
    // Every vertex gets a handle in the XOR pen while sketching.
    for (int16_t i = 1; i <= VertexCount(); ++i) DrawVertexHandle(i);
  } else {
    TMass::DrawHandles(screenRect, oldState, newState);
  }
  DrawVertexHandles(screenRect, oldState, newState);
}

void TPolygon::SetupMenus() {
  TMass::SetupMenus();
  EnableConversionCommands();
}

// Coordinates bar: the selected vertex in the sketch tool, else the body's angle as field 19.
int32_t TPolygon::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                  TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                  Str255& label, int16_t& flags) {
  // A nonzero sketch key claims the field; 17 uses the x labels and any other index the y labels.
  if (const uint32_t key = SketchFieldKey(index))
    return AnswerSketchField(key, FieldLabel(index == 17 ? kPolygonXLabelList : kPolygonYLabelList), minimum, maximum,
                             dimension, value, enabled, isSet, number, label, flags);
  // In the sketch tool, fields other than the sketch ones are not shown.
  if (GetOwner() && GetOwner()->InSketchTool()) return kNotHandled;
  if (index == 19)
    return AnswerIndexedField(kAngleFieldCode, kPolygonAngleLabelList, minimum, maximum, dimension, value, enabled, isSet,
                              number, label, flags);
  return TMass::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
}

uint32_t TPolygon::IndexedFieldKind(int16_t index) {
  if (const uint32_t key = SketchFieldKey(index)) return key;
  if (GetOwner() && GetOwner()->InSketchTool()) return 0;
  return index == 19 ? kAngleFieldCode : TMass::IndexedFieldKind(index);
}

void TPolygon::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  // Only 17 and 18 can be sketch fields; 19 sets the angle, but only outside the sketch tool.
  if (indexOrCode == 17 || indexOrCode == 18) {
    if (const uint32_t key = SketchFieldKey(static_cast<int16_t>(indexOrCode))) return SetSketchField(key, value);
  }
  if (indexOrCode == 19 && !(GetOwner() && GetOwner()->InSketchTool())) return SetNumberProperty(kAngleFieldCode, value);
  TMass::SetIndexedField(indexOrCode, value);
}

void TPolygon::SelectionChanged(int16_t on, int16_t flag) {
  TMass::SelectionChanged(on, flag);
  // Deselecting also ends vertex editing.
  if (!on) SetVertexEditing(0);
}

void TPolygon::CompleteOutlineEdit(bool allowCancel) {
  TMass::FinishVertexEdit();
  // The centre flag is cleared first so EnsureCentreOfMass recomputes from the edited rows.
  // Bounds, derived values and fill follow, and the crossing warning comes last.
  ClearCentreComputed();
  EnsureCentreOfMass();
  ComputeBoundingRadius();
  ResetDerived();
  GeometryChanged();
  SetStandardFill(false);
  WarnIfEdgesCross(allowCancel);
}

TCommand* TPolygon::MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gCreatePolygonTracker ? gCreatePolygonTracker(this, command, a, b, c) : nullptr;
}

TCommand* TPolygon::MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gResizePolygonTracker ? gResizePolygonTracker(this, command, a, b, c) : nullptr;
}

TCommand* TPolygon::MakeSketchTracker(int16_t command, int32_t vertex, int32_t edge) {
  return gSketchPolygonTracker ? gSketchPolygonTracker(this, command, vertex, edge, 0) : nullptr;
}

void TPolygon::MoveVertexTo(int16_t vertex, const Vector2D& oldWorld, const Vector2D& newWorld) {
  if (!fTable || (oldWorld.x == newWorld.x && oldWorld.y == newWorld.y)) return;
  if (vertex < 1 || vertex > fTable->CountRows()) return;
  Vector2D local = newWorld;
  WorldToLocalPoint(local);
  fTable->SetRow(vertex, local);
  ResetGeometry();
}

void TPolygon::WarnIfEdgesCross(bool allowCancel) {
  if (!fEdgesCross) return;
  Str255 text;
  if (!GetErrorString(kSelfCrossing, kEdgesCrossList, text)) text = Str255::FromCString("");
  const std::string message(reinterpret_cast<const char*>(text.AsStringPtr() + 1), text.AsStringPtr()[0]);
  const int answer = platform::MessageBox(nullptr, message.c_str(), "",
                                          platform::MB_ICONEXCLAMATION | (allowCancel ? platform::MB_OKCANCEL : platform::MB_OK));
  if (allowCancel && answer == platform::IDCANCEL) Failure(0, 0);
}

// ---- Resizing

void TPolygon::BeginResize(const Vector2D& fixed, const Vector2D& dragged) {
  // Resizing needs a vertex table; without one the call fails with −108.
  if (!fTable) Failure(-108, 0);
  // Any earlier snapshot is dropped before the new one is built.
  delete fResize;
  fResize = nullptr;
  auto snapshot = std::make_unique<ResizeSnapshot>();
  Vector2D g{0, 0};
  // g keeps (0, 0) unless the lambda completes.
  ErrorOfFailure([&] { g = ComputeProperties().centroid; });
  snapshot->negatedCentroid = {-g.x, -g.y};
  snapshot->angle = GetAngle();
  // The anchor frame sits at the fixed corner, turned by the body angle; size is the dragged
  // corner seen in that frame.
  snapshot->anchor = MakeRotationFrame({fixed.x, fixed.y, snapshot->angle});
  snapshot->inverseAnchor = snapshot->anchor.Inverse();
  snapshot->size = ApplyTransformToVector(snapshot->inverseAnchor, dragged);
  // A box with no extent along either axis cannot be scaled.
  if (snapshot->size.x == 0 || snapshot->size.y == 0) Failure(0, 0);
  Vector2D fixedLocal = fixed;
  WorldToLocalPoint(fixedLocal);
  // Vertices are kept relative to the fixed corner in local coordinates.
  for (const Vector2D& v : fTable->Points()) snapshot->points.push_back({v.x - fixedLocal.x, v.y - fixedLocal.y});
  // fResize takes the snapshot only after every step succeeded, so a failure leaves it null.
  fResize = snapshot.release();
}

void TPolygon::ResizeFromSnapshot(const Vector2D& corner, bool keepMinimum) {
  if (!fResize || !fTable) return;
  Vector2D p = ApplyTransformToVector(fResize->inverseAnchor, corner);
  // With keepMinimum, each coordinate keeps at least the grid step in size. With grid 5, 2 becomes
  // 5, −1 becomes −5, and 0 becomes 5.
  const double m = keepMinimum && GetOwner() ? GetOwner()->GetGridStep() : 0;
  for (double* c : {&p.x, &p.y})
    if (std::fabs(*c) < m) *c = *c >= 0 ? m : -m;
  // Size (10, 4) dragged to (20, 2) gives sx = 2 and sy = 0.5.
  const double sx = p.x / fResize->size.x, sy = p.y / fResize->size.y;
  // Only rows present in both the table and the snapshot are scaled.
  const int16_t n = std::min<int16_t>(fTable->CountRows(), static_cast<int16_t>(fResize->points.size()));
  for (int16_t i = 1; i <= n; ++i) {
    const Vector2D& q = fResize->points[static_cast<size_t>(i - 1)];
    fTable->SetRow(i, {q.x * sx, q.y * sy});
  }
  RebuildOutline();
  Vector2D g2{0, 0};
  ErrorOfFailure([&] { g2 = ComputeProperties().centroid; });
  // The scaled points are relative to the fixed corner: the body moves so
  // that its origin sits on their centroid, and the vertices follow.
  Vector2D origin = ApplyTransformToVector(fResize->anchor, g2);
  SetPose({origin.x, origin.y, fResize->angle});
  // The rows shift by −g2 so the centroid becomes the local origin.
  for (int16_t i = 1; i <= n; ++i) {
    const Vector2D v = fTable->GetRow(i);
    fTable->SetRow(i, {v.x - g2.x, v.y - g2.y});
  }
  InvalidateCaches();
  ComputeBoundingRadius();
  CheckAttachedObjects();
}

// ---- Hot points and DXF

bool TPolygon::HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                               int16_t& code) {
  if (TMass::HitBodyHotPoint(tolerance, world, worldOut, localOut, code)) return true;
  Vector2D probe = world;
  WorldToLocalPoint(probe);
  const int16_t n = VertexCount();
  // A best of −1 means no candidate. Vertices qualify by a local box test, and the one nearest in
  // world distance wins.
  double best = -1;
  for (int16_t i = 1; i <= n; ++i) {
    Vector2D v;
    GetVertex(i, v);
    if (std::fabs(probe.x - v.x) > tolerance || std::fabs(probe.y - v.y) > tolerance) continue;
    Vector2D w = v;
    LocalToWorldPoint(w);
    const double d = std::hypot(w.x - world.x, w.y - world.y);
    if (best >= 0 && d >= best) continue;
    best = d;
    code = kVertexHotPoint;
    fHotPointNumber = i;
    localOut = v;
    worldOut = w;
  }
  if (best >= 0) return true;
  // Edge midpoints are tried only when no vertex qualified, and the first midpoint inside the box
  // wins.
  for (int16_t i = 1; i <= n; ++i) {
    Vector2D a, b;
    GetVertex(i, a);
    GetVertex(static_cast<int16_t>(i == n ? 1 : i + 1), b);
    const Vector2D m{a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5};
    if (std::fabs(probe.x - m.x) > tolerance || std::fabs(probe.y - m.y) > tolerance) continue;
    code = kMidpointHotPoint;
    fHotPointNumber = i;
    localOut = worldOut = m;
    LocalToWorldPoint(worldOut);
    return true;
  }
  return false;
}

bool TPolygon::GetHotPointFormulas(int16_t hotPoint, int16_t number, Str255& text1, Str255& text2) {
  if (!TMass::GetHotPointFormulas(hotPoint, number, text1, text2)) return false;
  auto replace = [&](char mark, int32_t value) {
    const char pattern[2] = {mark, '\0'};
    const Str255 from = Str255::FromCString(pattern), to = NumToString(value);
    ReplaceAllPString(text1, from.AsStringPtr(), to.AsStringPtr());
    ReplaceAllPString(text2, from.AsStringPtr(), to.AsStringPtr());
  };
  // '@' becomes the edge's next vertex, wrapping n to 1, and '$' becomes the number itself. With n
  // 4 and number 4, '@' is 1 and '$' is 4.
  if (hotPoint == kMidpointHotPoint) replace('@', number == VertexCount() ? 1 : number + 1);
  if (hotPoint == kMidpointHotPoint || hotPoint == kVertexHotPoint) replace('$', number);
  return true;
}

bool TPolygon::CanDoObjectCommand(int16_t command) {
  return command == kDXFExportA || command == kDXFExportB || command == kExportOther ||
         TMass::CanDoObjectCommand(command);
}

void TPolygon::DoObjectCommand(TObject* object, int16_t kind) {
  auto* writer = dynamic_cast<TDXFWriter*>(object);
  // Only a DXF writer in the entity pass makes the polygon write itself.
  if (writer && kind == kDXFEntityPass) return WriteDXF(*writer);
  TMass::DoObjectCommand(object, kind);
}

void TPolygon::WriteDXF(TDXFWriter& writer) {
  writer.BeginEntity(kDXFPolyline, Str255());
  // In DXF, group 66 set to 1 says vertices follow, and group 70 set to 1 marks the polyline
  // closed.
  writer.WriteIntGroup(66, 1);
  writer.WriteIntGroup(70, 1);
  for (int16_t i = 1; i <= VertexCount(); ++i) {
    Vector2D v;
    GetVertex(i, v);
    LocalToWorldPoint(v);
    writer.BeginEntity(kDXFVertex, Str255());
    // Each vertex is written in world coordinates with z 0; EndSequence ends the vertex run.
    writer.WritePoint(v.x, v.y, 0, kLengthDimension);
  }
  writer.EndSequence();
}
