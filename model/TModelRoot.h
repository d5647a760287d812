// The root of a document's model: every object of the world is linked to it,
// which makes the root the object's owner and puts handler links into the
// root's handler chain. It keeps the document, the recorded runs and a few
// run options, and defines the world-side operations that objects call
// through their owner (the world classes implement them).
#pragma once

#include <cstdint>

#include "THandlerLink.h"
#include "Transform2D.h"
#include "Vector2D.h"

class TDrawLink;
class TFrameHistory;
class TObjectSet;
class TThing;

inline constexpr int16_t tagUIRootOptions = 5400;
inline constexpr int16_t tagUIKeepRuns = 5401;
inline constexpr int16_t tagRootReference = 10001;

class TModelRoot : public THandlerLink {
  ZN_CLASS_ID(THandlerLink, 520)

public:
  TModelRoot() = default;
  // Frees every history the root holds (the active one and the recorded runs), each once.
  ~TModelRoot() override;

  // Overrides of the link and handler operations.
  void Initialize() override;
  TObject* GetOwnerDocument() override { return fDocument; }
  void DisposeNow() override {}
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  bool HasReadableTag(int16_t tag) const override {
    return tag == tagUIRootOptions || tag == tagUIKeepRuns || THandlerLink::HasReadableTag(tag);
  }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void WriteTypeCode(TObjectWriter& writer) override;
  void NumberChanged(TLink* object, int16_t /*oldNumber*/) override { Update(object, kSimulationChange); }
  TModelRoot* GetOwner() const override { return const_cast<TModelRoot*>(this); }
  bool ListTagsOrReference(TObjectWriter& writer) override;
  void InvalidateDisplay() override {}
  void InvalidateObject(TLink* /*object*/) override {}
  void InvalidateRectA(const ZN_CRect& /*rect*/) override {}
  void InvalidateRectB(const ZN_CRect& /*rect*/) override {}
  TFormulaContext* GetFormulaContext() override { return nullptr; }
  void SetupMenus() override;

  // World-side operations, with the defaults of a model without a world.
  virtual void MarkObject(TDrawLink* /*object*/) {}
  virtual void UnmarkAll() {}
  virtual void ReattachPoint(TThing* /*point*/) {}
  virtual void PointMoved(TThing* /*point*/, int16_t /*forced*/) {}
  virtual void RecheckPoints(int16_t /*forced*/, int16_t /*all*/) {}
  virtual int16_t ShowsRecordedFrame() const { return 0; }
  virtual void ForEachMarkedB(LinkFunction /*function*/, void* /*data*/) {}
  virtual void SelectObject(TDrawLink* object, int16_t on, int16_t flag);
  virtual void SetActive(int16_t /*on*/) {}
  virtual void StoreActiveHistory(TFrameHistory* history) { fHistory = history; }
  virtual void WorldToScreen(const Vector2D& /*point*/, ZN_CPoint& screenPoint) { screenPoint = ZN_CPoint(0, 0); }
  virtual void HistoryChanged();
  virtual int16_t NextFrame() const { return static_cast<int16_t>(GetCurrentFrame() + 1); }
  virtual double GetGridStep() const { return 0.1; }
  virtual double GetAngleStep() const { return 0.0; }
  virtual int16_t GetFrameTransformFor(TThing* /*thing*/, Transform2D& /*transform*/) { return 0; }
  virtual double GetForceScale() const { return 1.0; }
  virtual TLink* FindObject(LinkTest test, void* data);
  virtual void PlacePointAt(const Pose2D& /*pose*/, TThing* /*point*/, int16_t /*flag*/) {}
  virtual void AdoptPointsUnderBody(TThing* /*body*/) {}
  virtual double DefaultSettingA() const { return 0.1; }
  virtual void TrackingSwitchedOn() {}
  virtual void UpdateSelectionDisplay(int16_t /*flag*/) {}
  virtual double DefaultSettingB() const { return 0.1; }
  virtual void ClearAllMarks() {}
  virtual void RestoreViewPen() {}
  // Whether the sketch tool (vertex editing) is the current tool.
  virtual bool InSketchTool() const { return false; }
  // Prepares the world's current view for drawing outside an update when the
  // view exists and is active; answers whether it did. EndViewDrawing flushes.
  virtual bool BeginViewDrawing() { return false; }
  virtual void EndViewDrawing() {}
  virtual void NameChanged(TLink* /*object*/) {}
  // Receives the objects a read created, once they are linked to the root.
  virtual void ObjectsRead(TObjectSet& /*newObjects*/) {}
  virtual double DefaultSettingC() const { return 0.1; }
  virtual int16_t AcceptsObject(TDrawLink* /*object*/, int16_t /*flag*/) { return 0; }
  virtual double DefaultSettingD() const { return 1.0; }
  // The length offered as the lower end of a new length control.
  virtual double GetReferenceLength() const { return GetGridStep(); }
  // The bounding rectangle of all objects, in world units.
  virtual DRect GetObjectBounds() const { return {-6, 6, 6, -6}; }

  void SetDocument(TObject* document) { fDocument = document; }
  // Links the object with the root's unit handler (the first linked object of class code "unit").
  void ConnectUnitHandler(TLink* object);
  TLink* FindByNumber(int32_t number) const { return FindLinkedByNumber(number); }

  // Recorded runs. The root owns every history it makes or is given; a
  // history is freed once, when the root lets go of it, and the active
  // history is never freed while it is active.
  TFrameHistory* GetHistory() const { return fHistory; }
  int16_t GetCurrentFrame() const;
  int16_t GetFirstFrame() const;
  int16_t GetLastFrame() const;
  // Makes the history active (its block locked); answers the previous one,
  // which the root no longer holds unless it is one of its runs.
  TFrameHistory* ActivateHistory(TFrameHistory* history);
  // Makes the history (or none) the root's current one and answers the
  // previous one; the caller keeps the one it took away.
  TFrameHistory* SetHistory(TFrameHistory* history);
  // Frees a history taken away with SetHistory unless the root still holds it.
  void ReleaseHistory(TFrameHistory* history);
  void StartNewRun(TFrameHistory* history, TLink* objects);
  void DropLastRun();
  void DiscardRun(TFrameHistory* history);
  void CloneActiveRun();
  const TObjectList& Runs() const { return fRuns; }
  const TObjectList& OwnedRuns() const { return fOwnedRuns; }
  bool KeepsRuns() const { return fKeepRuns != 0; }
  void SetKeepRuns(bool on) { fKeepRuns = on ? 1 : 0; }

  // Options kept for the world.
  int16_t SetOptionA(int16_t value);
  int16_t GetOptionB() const { return fOptionB; }
  void SetOptionB(int16_t value) { fOptionB = value; }
  int16_t GetOptionC() const { return fOptionC; }
  int16_t GetOptionD() const { return fOptionD; }
  int16_t* Pair() { return fPair; }
  // Sets the state flag (0 while a snapshot is read back); answers the previous value.
  int16_t SwapStateFlag(int16_t value);

private:
  bool Holds(const TFrameHistory* history) const;

  TObject* fDocument = nullptr;
  TFrameHistory* fHistory = nullptr;
  int16_t fKeepRuns = 0;
  TObjectList fRuns;
  TObjectList fOwnedRuns;
  int16_t fPair[2] = {0, 0};
  int16_t fOptionA = 1, fOptionB = 1, fOptionC = 1, fOptionD = 1;
  int16_t fStateFlag = 1;
};
