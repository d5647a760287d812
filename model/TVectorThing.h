// The vectors an object can show from its centre: up to eleven displays, one
// per vector index, the user's choice of which are shown, the requests of
// other objects (meters, the world), records 5251 (and 5252 for bodies), and
// the displays' engine variables lent to the object's variable list.
#pragma once

#include <cstdint>

#include "TThing.h"
#include "TVectorDisplay.h"

inline constexpr int16_t tagUIVectorThing = 5251, tagUIVectorMass = 5252;
inline constexpr int16_t kVectorCount = 11;
// Property codes of the vector menu.
inline constexpr int16_t kVelocityVector = 5700, kAccelerationVector = 5701, kTotalForceVector = 5702,
                         kGravityVector = 5703, kElectricVector = 5704, kAirVector = 5705, kCustomVector = 5706,
                         kContactVector = 5707, kFrictionVector = 5708, kNoVectors = 5709;

class TVectorThing : public TThing {
  ZN_CLASS_ID(TThing, 689)

public:
  ~TVectorThing() override;

  virtual void MarkVectorOrigin() {}
  virtual void DrawVectors(const ZN_CRect& screenRect, int16_t flags);
  // The part of a shown vector under the screen point (2 tip, 3 x tip, 4 y tip) and its index; 0 for none.
  virtual int16_t HitVectorTip(ZN_CPoint point, int16_t& index);
  virtual int32_t CountVectorVariables();
  virtual void LinkedAdded(TLink* /*object*/) {}
  virtual void LinkedChanged(int16_t /*code*/) {}
  virtual void LinkedRemoved(TLink* /*object*/) {}
  virtual void VectorsChanged();
  virtual int16_t GetVectorOwnerNumber() const { return 0; }
  // The engine text of the index's force ("" when none), with "x" or "y" appended.
  virtual void GetVectorFormula(int16_t /*index*/, bool /*yComponent*/, int16_t& enabled, int16_t& ready,
                                Str255& text);
  virtual TVectorDisplay* GetVectorDisplay(int16_t index) const;
  virtual void GetVelocityFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r);
  virtual void SetForceFormulasReady(int16_t flag) { fFormulasReady = flag; }
  virtual void SetVectorRequested(int16_t index, int16_t on);
  virtual void SetVelocity(const Vector2D& /*velocity*/) {}
  virtual void SwapVectorIndex(int16_t /*oneBody*/, int16_t /*a*/, int16_t /*b*/, int16_t /*choice*/) {}
  virtual TVectorDisplay* NewVectorDisplay(int16_t index);
  virtual void RebuildVectorDisplays();
  virtual void SetVectorState(int16_t index, int16_t on, int16_t requested, int16_t changeCode);
  virtual void InstallVectorDisplay(int16_t index, TVectorDisplay* display);
  virtual void RemoveVectorDisplay(int16_t index);
  virtual void RemoveAllVectorDisplays(bool clearChoices, bool all);
  virtual TGlobalVectorHandler* GetVectorHandler();
  virtual void UpdateVectorAvailability() { fForceVectorsChosen = fFormulasReady = 0; }
  virtual int16_t IsVectorAvailable(int16_t /*index*/, int16_t& available) { return available = 1, 0; }
  virtual int16_t GetVectorAlternative(int16_t& /*index*/, int16_t& changed) { return changed = 0, 0; }
  virtual bool HasVectorDisplay(int16_t index) const { return GetVectorDisplay(index) != nullptr; }
  virtual int16_t DisplayOwnerFlag() const { return 1; }
  virtual bool IsBodyLike() const { return false; }
  // The anchor the vectors are drawn from.
  virtual void GetVectorAnchor(ZN_CPoint& screen, Vector2D& world);

  // Overrides.
  void Initialize() override;
  int32_t GetVectorProperty(int16_t code, int16_t& enabled, int16_t& value) override;
  void SetVectorProperty(int16_t code, int16_t value) override;
  void Connected(TLink* other) override;
  void Update(TLink* sender, int16_t code) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void ReadVarList(int32_t count, TObjectReader& reader) override;
  void WriteVarList(TObjectWriter& writer) override;
  int32_t CountVarList() override { return CountVectorVariables() + TThing::CountVarList(); }
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  void Draw(const ZN_CRect& screenRect, int16_t flags) override;
  void InvalidateCaches() override;

  bool VectorShown(int16_t index) const { return ValidIndex(index) && fShown[index] != 0; }
  bool IsRequested(int16_t index) const { return ValidIndex(index) && fRequested[index] != 0; }
  bool VectorsSuppressed() const { return fSuppressed != 0; }
  int32_t StoredVariableCount() const { return fVariableCount; }
  bool RebuildPending() const { return fRebuildPending != 0; }

protected:
  static bool ValidIndex(int16_t index) { return index >= 0 && index < kVectorCount; }
  // Whether the index has a display, is shown, requested or was first requested.
  bool IndexInUse(int16_t index) const;
  // After a vector record was read: look up the handler and make the shown displays.
  void AfterVectorRecord(bool anyOn);
  void EachDisplay(void (*function)(TVectorDisplay* display, void* data), void* data);
  TVectorDisplay* MakeDisplay(int16_t kind, int16_t index);

  TGlobalVectorHandler* fHandler = nullptr;
  int16_t fSuppressed = 0;
  int16_t fDisplayCount = 0;
  TVectorDisplay* fDisplays[kVectorCount] = {};
  int16_t fForceVectorsChosen = 0;
  int16_t fFormulasReady = 0;
  int16_t fRebuildPending = 0;
  int32_t fVariableCount = 0;
  int16_t fShown[kVectorCount] = {};
  int16_t fRequested[kVectorCount] = {};
  int16_t fRequestedFirst[kVectorCount] = {};
};
