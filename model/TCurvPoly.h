// A polygon body that can be switched between straight edges and a smooth
// closed curve through its vertices. The vertices stay the model's data;
// while curved the body keeps an engine curve fitted through them and the
// points sampled along it, and uses those samples for area, centre of mass,
// extent, drawing and hit testing. Its vertex form is polar.
#pragma once

#include <cstdint>
#include <vector>

#include "TPolygon.h"

inline constexpr int16_t tagEngCurvPoly = 1205;
// Sampled intervals per edge: 400 samples spread over the edges, within these bounds.
inline constexpr int16_t kMostSamplesPerEdge = 10, kFewestSamplesPerEdge = 2, kSampleBudget = 400;

class TCurvPoly : public TPolygon {
  ZN_CLASS_ID(TPolygon, 695)

public:
  TCurvPoly() = default;
  ~TCurvPoly() override;

  bool IsCurved() const { return fCurved != 0; }
  int16_t GetSamplesPerEdge() const { return fSamplesPerEdge; }
  const std::vector<Vector2D>& GetOutlineSamples() const { return fSamples; }
  // The edge (1 .. vertex count) that an outline row lies on.
  int16_t EdgeOfOutlineRow(int32_t row) const;

  void RebuildOutline() override;
  void ResizeFromSnapshot(const Vector2D& corner, bool keepMinimum) override;
  void LocalToVertexForm(Vector2D& point) override;
  void VertexFormToLocalInUnits(Vector2D& point, const TFormulaContext* context) override;
  bool HitTestEdge(ZN_CPoint point, int16_t a, int16_t b) override;
  std::vector<Vector2D> OutlinePoints() override;

  void Initialize() override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  void ListTags(TObjectWriter& writer) override;
  int16_t GetMenuCommand() const override { return fCurved ? 2557 : 2511; }
  int16_t HitTestVertices(ZN_CPoint point, int16_t& vertex) override;
  void InsertVertexAfter(int16_t vertex, const Vector2D& world) override;
  void DeleteVertex(int16_t vertex) override;
  void ClearVertices() override;
  bool HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                       int16_t& code) override;
  void ComputeBoundingRadius() override;
  void EnsureCentreOfMass() override;
  bool ContainsLocalPoint(const Vector2D& point) override;
  void ResetGeometry() override;

protected:
  FormulaDimension VertexFormDimension(bool second) const override;

private:
  void SetCurved(bool on);
  bool SampleScreenPoint(int32_t row, ZN_CPoint& point);

  int16_t fCurved = 0;
  std::vector<Vector2D> fSamples;       // the outline, no repeated closing point
  std::vector<int16_t> fSampleEdges;    // the edge of each outline row
  void* fCurve = nullptr;
  int16_t fSamplesPerEdge = kMostSamplesPerEdge;
};
