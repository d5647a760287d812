/*
 * A polygon body that can show either its straight outline or a closed curve that the engine's
 * spline functions fit through its vertices. When curved, the vertices go to the engine spline and
 * are sampled into fSamples, while fSampleEdges records the vertex edge each sample belongs to.
 * Bounds, containment, hit tests and OutlinePoints then use these samples instead of the vertices.
 * Vertex insertion, deletion, resizing, recentring and reading the vertex table rebuild the
 * samples afterwards. Initialize makes the spline handle and the destructor deletes it; record
 * tagEngCurvPoly carries only the curved flag.
 */
#include "TCurvPoly.h"

#include <algorithm>
#include <cmath>

#include "EngineServices.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

constexpr uint32_t kCurvedCode = FourCC("curv"), kStraightChoice = FourCC("cccC"), kCurvedChoice = FourCC("cccP"),
                   kCurveTitle1 = FourCC("ppp1"), kCurveTitle2 = FourCC("ppp2");
// The character that stands for an angle's symbol in a column title.
constexpr unsigned char kAngleSymbol = 0xD8;

// A fixed sample budget is shared among the vertices and clamped between the fewest and most
// samples per edge; with no vertices the most is used.
int16_t SamplesPerEdgeFor(int32_t vertices) {
  if (vertices < 1) return kMostSamplesPerEdge;
  return static_cast<int16_t>(std::clamp<int32_t>(kSampleBudget / vertices, kFewestSamplesPerEdge, kMostSamplesPerEdge));
}

}  // namespace

TCurvPoly::~TCurvPoly() {
  if (fCurve) EngineFunction(&EngineFunctionTable::EngineDeleteSpline)(fCurve);
}

void TCurvPoly::Initialize() {
  fCurved = 0;
  fSamplesPerEdge = kMostSamplesPerEdge;
  fSamples.clear();
  TPolygon::Initialize();
  // If the engine cannot make the spline or set its type, Failure throws -108; the catch calls
  // Free() before rethrowing, so the failure reaches the caller only after the object has been
  // released.
  try {
    fCurve = EngineFunction(&EngineFunctionTable::EngineNewSpline)(0);
    if (!fCurve || EngineFunction(&EngineFunctionTable::EngineSetSplineType)(fCurve, 1) != 0) Failure(-108, 0);
  } catch (...) {
    Free();
    throw;
  }
}

// Fits the curve through the vertices and samples it. The engine's sample
// count decides how many samples are used; a refusal or a short answer
// keeps the previous outline.
void TCurvPoly::RebuildOutline() {
  std::vector<Vector2D> vertices = TPolygon::OutlinePoints();
  const auto n = static_cast<int32_t>(vertices.size());
  if (!fCurve || n == 0) return;
  // A nonzero answer means the engine refused the points, and the previous samples stay in place.
  if (EngineFunction(&EngineFunctionTable::EngineCurvPolySetSplinePoints)(
          fCurve, n, reinterpret_cast<double*>(vertices.data())) != 0)
    return;
  const int16_t s = SamplesPerEdgeFor(n);
  // Room for one edge more than the closed curve needs, so that a curve
  // that counts its closing point as a vertex of its own stays inside.
  std::vector<Vector2D> buffer(static_cast<size_t>((n + 1) * s + 1));
  const int32_t count = EngineFunction(&EngineFunctionTable::EngineSplineQuickInterpolate)(
      fCurve, reinterpret_cast<double*>(buffer.data()), s - 1);
  // count is the number of points the engine wrote; fewer than two, or more than the buffer holds,
  // is rejected and the previous samples are kept.
  if (count < 2 || count > static_cast<int32_t>(buffer.size())) return;
  // Because the last sample repeats the first, only m points are kept, and the neighbour of the
  // last kept point wraps back to index 0.
  const int32_t m = count - 1;  // the last sample closes back on the first
  fSamples.clear();
  fSampleEdges.clear();
  for (int32_t k = 0; k < m; ++k) {
    const Vector2D& here = buffer[static_cast<size_t>(k)];
    const Vector2D& next = buffer[static_cast<size_t>(k + 1 < m ? k + 1 : 0)];
    // Repeated neighbours are dropped, so the outline can have fewer than m rows; fSamples and
    // fSampleEdges always grow together and stay the same length.
    if (here.x == next.x && here.y == next.y) continue;
    fSamples.push_back(here);
    // Edges are numbered from 1. With s = 8 and n = 4, samples 0 to 7 fall on edge 1 and samples 8
    // to 15 on edge 2; any sample past 4 * 8 is clamped to edge 4.
    fSampleEdges.push_back(static_cast<int16_t>(std::clamp<int32_t>(k / s + 1, 1, n)));
  }
  fSamplesPerEdge = s;
  InvalidateCaches();
}

int16_t TCurvPoly::EdgeOfOutlineRow(int32_t row) const {
  // Rows are numbered from 1, and a row outside the samples gives 0 rather than an edge.
  if (row < 1 || row > static_cast<int32_t>(fSampleEdges.size())) return 0;
  return fSampleEdges[static_cast<size_t>(row - 1)];
}

std::vector<Vector2D> TCurvPoly::OutlinePoints() {
  if (!fCurved) return TPolygon::OutlinePoints();
  // The samples are built on first use; if that rebuild is refused, the empty list is returned.
  if (fSamples.empty()) RebuildOutline();
  return fSamples;
}

void TCurvPoly::SetCurved(bool on) {
  fCurved = on ? 1 : 0;
  InvalidateCaches();
  if (on) RebuildOutline();
  ComputeBoundingRadius();
  ResetGeometry();
  InvalidateDisplay();
}

int32_t TCurvPoly::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kCurvedCode) return TPolygon::GetBoolProperty(code, value, enabled);
  value = fCurved;
  enabled = 1;
  return kHandled;
}

void TCurvPoly::SetBoolProperty(uint32_t code, int16_t value) {
  // Only a real change of the curved flag goes through SetCurved; every other case falls through
  // to the polygon.
  if (code == kCurvedCode && (value != 0) != (fCurved != 0)) return SetCurved(value != 0);
  TPolygon::SetBoolProperty(code, value);
}

int32_t TCurvPoly::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  if (code != kStraightChoice && code != kCurvedChoice) return TPolygon::GetChoiceProperty(code, selected, enabled);
  // The straight choice is selected while the flag is 0, and the curved choice while it is set.
  selected = (code == kCurvedChoice) == (fCurved != 0) ? 1 : 0;
  enabled = 1;
  return kHandled;
}

int32_t TCurvPoly::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  if (code != kCurveTitle1 && code != kCurveTitle2) return TPolygon::GetStringProperty(code, text, enabled);
  // Items 1 and 2 hold the straight titles and items 3 and 4 the curved ones; for example, ppp2 on
  // a curved body reads item 4.
  const int16_t item = static_cast<int16_t>((code == kCurveTitle1 ? 1 : 2) + (fCurved ? 2 : 0));
  GetIndString(text, kVertexTitleList, item);
  // A one-letter second title "t" is shown as the angle symbol.
  if (code == kCurveTitle2 && text.Length() == 1 && text.Text()[0] == 't') {
    const char symbol[2] = {static_cast<char>(kAngleSymbol), '\0'};
    text = Str255::FromCString(symbol);
  }
  enabled = 1;
  return kHandled;
}

FormulaDimension TCurvPoly::VertexFormDimension(bool second) const {
  return fCurved && second ? kAngleDimension : kLengthDimension;
}

void TCurvPoly::LocalToVertexForm(Vector2D& point) {
  // Curved vertices are edited as a length and an angle, which is why the second column has the
  // angle dimension.
  if (fCurved) point.ToPolar();
}

void TCurvPoly::VertexFormToLocalInUnits(Vector2D& point, const TFormulaContext* context) {
  if (!fCurved) return TPolygon::VertexFormToLocalInUnits(point, context);
  if (context) {
    // Each component is converted to internal units with its own dimension before the polar form
    // is turned back into x and y.
    context->ToInternalUnits(point.x, kLengthDimension);
    context->ToInternalUnits(point.y, kAngleDimension);
  }
  point.FromPolar();
}

// ---- Records

void TCurvPoly::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagEngCurvPoly);
  TPolygon::ListTags(writer);
}

void TCurvPoly::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagEngCurvPoly) return TPolygon::WriteTag(tag, writer);
  writer.WriteShort(fCurved);
}

int32_t TCurvPoly::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagEngCurvPoly) return TPolygon::ReadTag(tag, reader);
  const int16_t curved = reader.ReadBoolean() ? 1 : 0;
  // The caches are cleared only when the stored flag actually differs.
  if (curved != fCurved) {
    fCurved = curved;
    InvalidateCaches();
  }
  return kHandled;
}

void TCurvPoly::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  TPolygon::ResolveTagReference(reader, tag, index, object);
  // The samples are rebuilt only once the polygon record's reference to a point table has been
  // resolved.
  if (tag != tagEngPoly || !IsMemberOfClass(object, TPointTable::kClassId)) return;
  InvalidateCaches();
  RebuildOutline();
  ComputeBoundingRadius();
}

// ---- Geometry

void TCurvPoly::ComputeBoundingRadius() {
  if (!fCurved) return TPolygon::ComputeBoundingRadius();
  // The bounds start at zero, so they always include the local origin. top takes the largest y,
  // and extent holds the squared distance of the farthest sample.
  DRect bounds{0, 0, 0, 0};
  double extent = 0;
  for (const Vector2D& v : fSamples) {
    bounds.left = std::min(bounds.left, v.x);
    bounds.right = std::max(bounds.right, v.x);
    bounds.top = std::max(bounds.top, v.y);
    bounds.bottom = std::min(bounds.bottom, v.y);
    extent = std::max(extent, v.x * v.x + v.y * v.y);
  }
  SetLocalBounds(bounds);
  SetExtentSquared(extent);
}

void TCurvPoly::EnsureCentreOfMass() {
  // Whether to recentre must be decided before the base call, which computes the centre. The
  // samples are rebuilt first so the centroid uses the current curve, and again afterwards because
  // recentring moved the vertices.
  const bool recentre = fCurved && !CentreComputed();
  if (recentre) RebuildOutline();
  TPolygon::EnsureCentreOfMass();
  // Recentring moved the vertices: the samples follow them.
  if (recentre) RebuildOutline();
}

// The samples are brought up to date before the polygon computes area,
// moment and centroid from them.
void TCurvPoly::ResetGeometry() {
  if (fCurved) RebuildOutline();
  TPolygon::ResetGeometry();
  ComputeBoundingRadius();
}

void TCurvPoly::ResizeFromSnapshot(const Vector2D& corner, bool keepMinimum) {
  TPolygon::ResizeFromSnapshot(corner, keepMinimum);
  if (!fCurved) return;
  InvalidateCaches();
  RebuildOutline();
  ComputeBoundingRadius();
}

bool TCurvPoly::ContainsLocalPoint(const Vector2D& point) {
  if (!fCurved) return TPolygon::ContainsLocalPoint(point);
  // The mass's own test rejects a point first, before the sampled outline is searched.
  if (fSamples.empty() || !TMass::ContainsLocalPoint(point)) return false;
  return PolygonContainsPoint(fSamples.data(), static_cast<int32_t>(fSamples.size()), point) != 0;
}

bool TCurvPoly::HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                                int16_t& code) {
  // A curved body skips the polygon's vertex hot points and uses only the mass's.
  if (fCurved) return TMass::HitBodyHotPoint(tolerance, world, worldOut, localOut, code);
  return TPolygon::HitBodyHotPoint(tolerance, world, worldOut, localOut, code);
}

// ---- Vertex editing

void TCurvPoly::InsertVertexAfter(int16_t vertex, const Vector2D& world) {
  TPolygon::InsertVertexAfter(vertex, world);
  if (fCurved) RebuildOutline();
}

void TCurvPoly::DeleteVertex(int16_t vertex) {
  TPolygon::DeleteVertex(vertex);
  if (fCurved) RebuildOutline();
}

void TCurvPoly::ClearVertices() {
  fSamples.clear();
  fSampleEdges.clear();
  TPolygon::ClearVertices();
}

bool TCurvPoly::SampleScreenPoint(int32_t row, ZN_CPoint& point) {
  if (row < 1 || row > static_cast<int32_t>(fSamples.size())) return false;
  LocalToScreenPoint(fSamples[static_cast<size_t>(row - 1)], point);
  return true;
}

bool TCurvPoly::HitTestEdge(ZN_CPoint point, int16_t a, int16_t b) {
  if (!fCurved) return TPolygon::HitTestEdge(point, a, b);
  ZN_CPoint pa, pb;
  // a and b are sample rows here, not vertex numbers.
  if (!SampleScreenPoint(a, pa) || !SampleScreenPoint(b, pb)) return false;
  return ScreenSegmentHit(point, pa, pb);
}

int16_t TCurvPoly::HitTestVertices(ZN_CPoint point, int16_t& vertex) {
  if (!fCurved) return TPolygon::HitTestVertices(point, vertex);
  vertex = 0;
  // Vertex handles exist only while the body is selected and has a vertex table.
  if (!IsSelected() || !GetVertexTable()) return 0;
  // The 7 x 7 vertex handle grown by one pixel on every side.
  constexpr int16_t kCurvedHandleHalf = 4;
  // Vertex handles are tested before edges, so a hit near a vertex returns 1 even when it also
  // touches an edge.
  for (int16_t i = 1; i <= VertexCount(); ++i) {
    Vector2D v;
    GetVertex(i, v);
    ZN_CPoint p;
    LocalToScreenPoint(v, p);
    if (std::abs(point.h - p.h) <= kCurvedHandleHalf && std::abs(point.v - p.v) <= kCurvedHandleHalf) {
      vertex = i;
      return 1;
    }
  }
  const auto rows = static_cast<int32_t>(fSamples.size());
  // Each sample row is tested against the segment to the next row, with the last row wrapping to
  // the first; a hit returns 2 with the vertex edge that contains the row.
  for (int32_t i = 1; i <= rows; ++i) {
    if (HitTestEdge(point, static_cast<int16_t>(i), static_cast<int16_t>(i == rows ? 1 : i + 1))) {
      vertex = EdgeOfOutlineRow(i);
      return 2;
    }
  }
  return 0;
}
