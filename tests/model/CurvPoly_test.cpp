// Curved polygons: the samples per edge, the sampled outline and its row
// to edge map, the engine refusing vertices, the polar vertex form and the
// switch between straight and curved, on the real engine's curves.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EngineServices.h"
#include "ModelDoubles.h"
#include "PointTableDouble.h"
#include "TAttrKey.h"
#include "TCurvPoly.h"

namespace {

// Vertices run counterclockwise, starting at angle 0, which is (centre.x + radius, centre.y).
std::vector<Vector2D> RegularPolygon(int n, double radius, Vector2D centre = {0, 0}) {
  std::vector<Vector2D> vertices;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    vertices.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return vertices;
}

struct CurvedFixture {
  // The fixture owns both the body and the table. Setting "curv" to 1 makes the body a curved
  // polygon; passing false keeps it straight.
  explicit CurvedFixture(std::vector<Vector2D> vertices, bool curved = true) {
    body = new TCurvPoly;
    body->Initialize();
    table = new VectorPointTable;
    table->Initialize();
    table->rows = std::move(vertices);
    body->SetVertexTable(table);
    if (curved) body->SetBoolProperty(FourCC("curv"), 1);
  }
  // The table is disconnected from the body before either object is deleted.
  ~CurvedFixture() {
    body->Disconnect(table);
    delete table;
    delete body;
  }
  TCurvPoly* body;
  VectorPointTable* table;
};

// The key is "hp  " indexed by vertex and axis; in the polar test, false gives an angle dimension
// and true a length.
uint32_t VertexFormKey(int16_t vertex, bool x) {
  TAttrKey key(FourCC("hp  "));
  key.SetIndex(vertex, x);
  return key.GetCode();
}

// The index wraps, so the last sample is also compared with the first. Only exact equality counts
// as a repeat.
bool NoConsecutiveRepeats(const std::vector<Vector2D>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    const Vector2D& a = samples[i];
    const Vector2D& b = samples[(i + 1) % samples.size()];
    if (a.x == b.x && a.y == b.y) return false;
  }
  return true;
}

// The engine's table with one entry replaced, for as long as the object lives.
class EngineOverride {
public:
  // The engine's function table is saved on construction and reinstalled on destruction. Each Set
  // starts again from the saved table, so a second Set replaces the first override instead of
  // adding to it.
  EngineOverride() : fSaved(EngineServices()) {}
  ~EngineOverride() { InstallEngineFunctions(fSaved); }
  template <class F>
  void Set(F EngineFunctionTable::*entry, F f) {
    EngineFunctionTable table = fSaved;
    table.*entry = f;
    InstallEngineFunctions(table);
  }

private:
  EngineFunctionTable fSaved;
};

}  // namespace

TEST(CurvPoly, SamplesPerEdgeFollowTheVertexCount) {
  struct Case {
    int vertices;
    int16_t samples;
  };
  // The samples per edge fall as the vertex count grows: 3 vertices give 10, 50 give 8, and 200 or
  // 1000 give 2. Dropping repeated samples can only shrink the outline below vertices times
  // samples.
  for (const Case& c : {Case{3, 10}, Case{50, 8}, Case{200, 2}, Case{1000, 2}}) {
    SCOPED_TRACE(c.vertices);
    CurvedFixture f(RegularPolygon(c.vertices, 5));
    EXPECT_EQ(f.body->GetSamplesPerEdge(), c.samples);
    const auto& samples = f.body->GetOutlineSamples();
    EXPECT_GT(samples.size(), 0u);
    EXPECT_LE(samples.size(), static_cast<size_t>(c.vertices * c.samples));
    EXPECT_TRUE(NoConsecutiveRepeats(samples));
    const int32_t rows = static_cast<int32_t>(samples.size());
    EXPECT_EQ(f.body->EdgeOfOutlineRow(1), 1);
    // Outline rows are numbered from 1, and the last row maps to edge number n, the closing edge.
    EXPECT_EQ(f.body->EdgeOfOutlineRow(rows), c.vertices) << "the last row belongs to the closing edge";
  }
}

TEST(CurvPoly, CurveThroughACircleKeepsItsArea) {
  CurvedFixture f(RegularPolygon(12, 2));
  // A 12-gon of radius 2 has area 6 · 4 · sin 30° = 12 when straight; curving it through the
  // vertices must bring the area near π · 4 ≈ 12.57.
  EXPECT_NEAR(f.body->GetArea(), std::numbers::pi * 4, 0.05);
}

TEST(CurvPoly, RepeatedSamplesAreStoredOnce) {
  EngineOverride engine;
  // Because k / 2 * 2 rounds k down to an even number, samples 2j and 2j + 1 are identical; the
  // fake returns 31 only for m = 9 and −1 for any other m.
  engine.Set(&EngineFunctionTable::EngineSplineQuickInterpolate, +[](void*, double* points, int32_t m) {
    // Three vertices, s = m + 1 = 10: 31 samples, each pair of samples equal.
    for (int k = 0; k <= 30; ++k) {
      const double a = 2 * std::numbers::pi * (k / 2 * 2) / 30;
      points[2 * k] = std::cos(a);
      points[2 * k + 1] = std::sin(a);
    }
    return m == 9 ? 31 : -1;
  });
  CurvedFixture f(RegularPolygon(3, 1));
  EXPECT_EQ(f.body->GetOutlineSamples().size(), 15u);
  EXPECT_TRUE(NoConsecutiveRepeats(f.body->GetOutlineSamples()));
}

TEST(CurvPoly, RefusedVerticesKeepTheOutline) {
  CurvedFixture f(RegularPolygon(4, 1));
  const std::vector<Vector2D> before = f.body->GetOutlineSamples();
  EngineOverride engine;
  // With the engine refusing the new vertices, the outline, its second sample and the 10 samples
  // per edge all stay those of the 4-vertex shape.
  engine.Set(&EngineFunctionTable::EngineCurvPolySetSplinePoints, +[](void*, int32_t, double*) { return 1; });
  f.table->rows = RegularPolygon(5, 3);
  f.body->RebuildOutline();
  EXPECT_EQ(f.body->GetOutlineSamples().size(), before.size());
  EXPECT_EQ(f.body->GetOutlineSamples()[1].x, before[1].x);
  EXPECT_EQ(f.body->GetSamplesPerEdge(), 10);
}

TEST(CurvPoly, PolarVertexFormAndTheStraightSwitch) {
  CurvedFixture f({{1, 0}, {0, 1}, {-1, 0}, {0, -1.5}});
  double value = 0, lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 0;
  // Vertex 4 lies at (0, -1.5), below the origin, yet its polar angle must still come back in [0,
  // 2π).
  f.body->GetComputedProperty(VertexFormKey(4, false), value, lo, hi, dimension, enabled);
  EXPECT_EQ(dimension, kAngleDimension);
  EXPECT_GE(value, 0);
  EXPECT_LT(value, 2 * std::numbers::pi);
  f.body->GetComputedProperty(VertexFormKey(4, true), value, lo, hi, dimension, enabled);
  EXPECT_EQ(dimension, kLengthDimension);

  Vector2D world, local;
  int16_t code = 0;
  Vector2D vertex;
  f.body->GetVertex(2, vertex);
  f.body->LocalToWorldPoint(vertex);
  // While the body is curved, a hit at vertex 2 is not reported as a vertex hot point.
  EXPECT_FALSE(f.body->HitBodyHotPoint(0.05, vertex, world, local, code) && code == kVertexHotPoint);

  const size_t samples = f.body->GetOutlineSamples().size();
  // Switching to straight leaves the sampled outline at its old size; the outline points become
  // the 4 vertices, and the vertex hit now succeeds.
  f.body->SetBoolProperty(FourCC("curv"), 0);
  EXPECT_EQ(f.body->GetOutlineSamples().size(), samples);
  EXPECT_EQ(f.body->OutlinePoints().size(), 4u);
  EXPECT_TRUE(f.body->HitBodyHotPoint(0.05, vertex, world, local, code));
}

TEST(CurvPoly, ExtentReachesTheLocalOrigin) {
  // The hexagon has centre (5, 5) and radius 1, so it reaches x = 6. The bounds are stretched to
  // include the local origin, which makes left and bottom exactly 0.
  CurvedFixture f(RegularPolygon(6, 1, {5, 5}));
  // The vertices stay off-centre until the body is recentred.
  f.body->ComputeBoundingRadius();
  const DRect& b = f.body->GetLocalBounds();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.bottom, 0);
  EXPECT_GT(b.right, 5.5);
}
