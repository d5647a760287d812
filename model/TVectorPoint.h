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
    const char* part = index == 0 ? ".v." : index == 1 ? ".a." : nullptr;
    if (part == nullptr) return;
    const std::string out = std::string(reference.Text(), static_cast<size_t>(reference.Length())) + part +
                            (yComponent ? "y" : "x");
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
