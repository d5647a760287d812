// A DXF writer that writes the groups as text lines, and the golden texts
// of the fixtures folder that entities are compared with.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TDXFWriter.h"

// Writes the DXF groups as text lines.
class TextDXFWriter : public TDXFWriter {
public:
  void BeginEntity(int16_t kind, const Str255& layer) override {
    static const char* const kNames[] = {"CIRCLE", "POINT", "POLYLINE", "POLYLINE", "POLYLINE", "TEXT", "VERTEX", "LINE"};
    Line("0", kNames[kind]);
    Line("8", layer.IsEmpty() ? "LAYER_1" : std::string(layer.Text(), static_cast<size_t>(layer.Length())));
  }
  void WriteIntGroup(int16_t group, int32_t value) override { Line(std::to_string(group), std::to_string(value)); }
  void WriteRealGroup(int16_t group, double value, FormulaDimension) override { Line(std::to_string(group), Number(value)); }
  void WritePoint(double x, double y, double z, FormulaDimension) override {
    Line("10", Number(x));
    Line("20", Number(y));
    Line("30", Number(z));
  }
  void EndSequence() override { Line("0", "SEQEND"); }
  std::string text;

private:
  static std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    return buffer;
  }
  void Line(const std::string& group, const std::string& value) { text += group + "\n" + value + "\n"; }
};

inline std::string Golden(const char* name) {
  std::ifstream in(std::string(MODEL_FIXTURES) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

