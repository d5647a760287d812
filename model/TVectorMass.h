// The body side of the vectors: the field and contact force vectors, and the
// choice between the one-body and the pairwise form of the gravity and
// custom-field vectors, which follows the world's field constraints.
#pragma once

#include "TVectorThing.h"

inline constexpr int16_t tagUIVelocity = 5254;

class TVectorMass : public TVectorThing {
  ZN_CLASS_ID(TVectorThing, 690)

public:
  virtual void ListVelocityTags(TagFunction function, void* data) { function(tagUIVelocity, data); }
  virtual void MoveVectorState(int16_t from, int16_t to, int16_t choice);

  // Overrides.
  void Initialize() override;
  int32_t GetVectorProperty(int16_t code, int16_t& enabled, int16_t& value) override;
  void SetVectorProperty(int16_t code, int16_t value) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void GetVectorFormula(int16_t index, bool yComponent, int16_t& enabled, int16_t& ready, Str255& text) override;
  TVectorDisplay* NewVectorDisplay(int16_t index) override;
  void SwapVectorIndex(int16_t oneBody, int16_t a, int16_t b, int16_t choice) override;
  void UpdateVectorAvailability() override;
  int16_t IsVectorAvailable(int16_t index, int16_t& available) override;
  int16_t GetVectorAlternative(int16_t& index, int16_t& changed) override;
  void RemoveAllVectorDisplays(bool clearChoices, bool all) override;
  bool IsBodyLike() const override { return true; }

  int16_t GravityChoice() const { return fGravityChoice; }
  int16_t CustomChoice() const { return fCustomChoice; }

private:
  // The index a field vector's choice uses in its present form.
  int16_t FieldIndex(bool gravity) const;

  int16_t fGravityChoice = 0;
  int16_t fCustomChoice = 0;
  int16_t fGravityOneBody = 1;
  int16_t fCustomOneBody = 1;
};
