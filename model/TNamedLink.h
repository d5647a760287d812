// A handler link with a name of up to 255 characters: the record 5000, the
// text property "name" and the object's label.
#pragma once

#include <cstdint>

#include "THandlerLink.h"

inline constexpr int16_t tagUIName = 5000;
inline constexpr uint32_t kNameCode = FourCC("name");
// The character of template names where the object's number goes.
inline constexpr char kNumberPlaceholder = static_cast<char>(0xA5);

class TNamedLink : public THandlerLink {
  ZN_CLASS_ID(THandlerLink, 517)

public:
  // Stores the name and tells the owner.
  virtual void SetName(const Str255& name);

  void Initialize() override;
  bool IsKindOfCode(uint32_t code) const override { return code == kNameCode || THandlerLink::IsKindOfCode(code); }
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  void SetStringProperty(uint32_t code, const Str255& text) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void GetIDText(Str255& text) const override { THandlerLink::GetIDText(text); }

  void GetName(Str255& name) const { name = fName; }
  const Str255& Name() const { return fName; }
  // Puts the number into the name: every bullet (0xA5), or when there is
  // none every "$", becomes the number text.
  void ExpandNameNumber();

private:
  Str255 fName;
};
