// The model root of a world that is drawn: its drawable objects in lists by
// kind and in drawing order, the marked objects, the background colour and
// the reference frame through which the world is viewed. The world window
// classes derive from it.
#pragma once

#include <cstdint>

#include "RGBColor.h"
#include "TModelRoot.h"

class TDrawOrderList;
class TRefFrameRecord;

inline constexpr int16_t tagUIDrawWorld = 5010;
// A channel at or above this counts as white.
inline constexpr uint16_t kWhiteChannel = 65520;

// The document's vector settings object as the world sees it.
class TWorldVectorHandler : public THandlerLink {
public:
  virtual double GetForceScale() const = 0;
};

class TDrawWorld : public TModelRoot {
  ZN_CLASS_ID(TModelRoot, 405)

public:
  TDrawWorld() = default;
  ~TDrawWorld() override;

  // Overrides.
  void Initialize() override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  void MarkObject(TDrawLink* object) override;
  void UnmarkAll() override;
  void ClearAllMarks() override;
  void ForEachMarkedB(LinkFunction function, void* data) override;
  int16_t AcceptsObject(TDrawLink* object, int16_t flag) override;
  double GetForceScale() const override;
  int16_t GetFrameTransformFor(TThing* thing, Transform2D& transform) override;
  void GetDefaultColor(RGBColor& colour) override { colour = fBackground; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  bool HasReadableTag(int16_t tag) const override { return tag == tagUIDrawWorld || TModelRoot::HasReadableTag(tag); }
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;

  // Called after record 5010 changed the reference frame.
  virtual void RefFrameRead() {}

  // Sets each object's next-in-chain to the following one of the named lists.
  void RebuildChains(bool gadgets, bool masses);
  void ForEachMarkedBThing(LinkFunction function, void* data);
  void ForEachMarkedBGadget(LinkFunction function, void* data);
  void ForEachMarkedAThing(LinkFunction function, void* data);
  int16_t CanHandleObject(TDrawLink* object, int16_t flag);
  TWorldVectorHandler* GetWorldVectorHandler() const { return fVectorHandler; }
  void SetWorldVectorHandler(TWorldVectorHandler* handler) { fVectorHandler = handler; }
  bool IsFrameRotated() const;

  // Background.
  const RGBColor& GetBackgroundColor() const { return fBackground; }
  bool HasWhiteBackground() const { return fWhiteBackground != 0; }
  void SetBackgroundColor(const RGBColor& colour);
  // The colour dialog on the background colour; 0 when it is cancelled.
  int16_t ChooseBackgroundColor();

  TDrawOrderList* Gadgets() const { return fGadgets; }
  TDrawOrderList* Masses() const { return fMasses; }
  TObjectList* Things() const { return fThings; }
  TObjectList* Marked() const { return fMarked; }
  TRefFrameRecord* RefFrame() const { return fRefFrame; }
  int16_t GetOptionE() const { return fOptionE; }
  bool InBulkChange() const { return fBulkChange != 0; }

private:
  void EachMarked(TObjectList* list, bool markB, LinkFunction function, void* data);

  TDrawOrderList* fGadgets = nullptr;
  TDrawOrderList* fMasses = nullptr;
  TObjectList* fThings = nullptr;
  TRefFrameRecord* fRefFrame = nullptr;
  TObjectList* fMarked = nullptr;
  int16_t fOptionE = 1;
  TWorldVectorHandler* fVectorHandler = nullptr;
  RGBColor fBackground;
  int16_t fWhiteBackground = 1;
  int16_t fBulkChange = 0;
};
