// The anchor: a point that fixes its body in place by giving it its anchor
// mode, and frees the body again when it goes.
#pragma once

#include "TPoint.h"

inline constexpr int16_t tagUIAnchor = 5002;

class TAnchor : public TPoint {
  ZN_CLASS_ID(TPoint, 664)

public:
  virtual void SetAnchorMode(int32_t mode);
  int32_t GetAnchorMode() const { return fAnchorMode; }
  // The anchor rules after a drop: an anchor on the background goes, and a
  // second anchor on a body takes every anchor of the body away. Answers
  // the anchors to remove (this one included when it goes).
  void CollectDroppedAnchors(TObjectList* remove);

  // Overrides.
  void NotifyLinked(TLink* source, TLink* a, TLink* object, TSnapshotNotes* command) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  int16_t GetMenuCommand() const override { return 2534; }
  void DrawShape(const ZN_CRect& screenRect, int16_t flags) override;
  void SnapPointToGrid(Vector2D* points) override;
  void SetBody(TMass* body) override;
  void DetachFromBody() override;

private:
  int32_t fAnchorMode = 0;
};
