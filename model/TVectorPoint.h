// The point side of the vectors: record 5253, which has no fields, and the
// points' vector formula texts.
#pragma once

#include <string>

#include "TVectorThing.h"

inline constexpr int16_t tagUIVectorPoint = 5253;

class TVectorPoint : public TVectorThing {
  ZN_CLASS_ID(TVectorThing, 691)

public:
  int16_t DisplayOwnerFlag() const override { return 0; }
  void GetVectorFormula(int16_t index, bool yComponent, int16_t& enabled, int16_t& ready, Str255& text) override {
    TVectorThing::GetVectorFormula(index, yComponent, enabled, ready, text);
    Str255 reference;
    GetReferenceText(reference);
    const std::string r(reference.Text(), static_cast<size_t>(reference.Length()));
    // The velocity, the acceleration and the total constraint force on the point.
    std::string out;
    if (index == 0) out = r + VectorFormulaTemplate(kPointVelocityTemplate);
    if (index == 1) out = r + VectorFormulaTemplate(kAccelerationTemplate);
    if (index == 2) {
      out = VectorFormulaTemplate(kPointForceTemplate);
      out.replace(out.find("^0"), 2, r);
    }
    if (out.empty()) return;
    out += yComponent ? "y" : "x";
    text = Str255::FromCString(out.c_str());
  }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override {
    return tag == tagUIVectorPoint ? kHandled : TVectorThing::ReadTag(tag, reader);
  }
  void WriteTag(int16_t tag, TObjectWriter& writer) override {
    if (tag != tagUIVectorPoint) TVectorThing::WriteTag(tag, writer);
  }
  void ListTags(TObjectWriter& writer) override;
};
