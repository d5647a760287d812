// The background: the fixed, mass-less body number 0 of every world. It
// cannot be moved, selected or hit, writes only its axes setting and nothing
// for the engine, and draws the world's x and y axes when they are shown.
#pragma once

#include "TMass.h"

inline constexpr int16_t tagUIZeroMass = 5205;
inline constexpr int16_t kToggleAxesCommand = 1076;

class TZeroMass : public TMass {
  ZN_CLASS_ID(TMass, 663)

public:
  virtual void SetShowAxes(int16_t value);
  virtual int16_t GetShowAxes() const { return fAxesShown; }

  // Overrides.
  void Initialize() override;
  void ConnectPair(TLink*, TLink*, TSnapshotNotes*) override {}
  bool HasReadableTag(int16_t tag) const override { return tag == tagUIZeroMass; }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  bool ListTagsFor(TObjectWriter& writer, bool deleteMark) override;
  void ListTags(TObjectWriter& writer) override;
  void CollectRigidCluster(TLink*, TObjectList*, TObjectList*) override {}
  void NoteNotSaved(TObjectWriter& writer) override;
  void GetIDText(Str255& text) const override { GetName(text); }
  bool CanDoObjectCommand(int16_t) override { return false; }
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;
  bool TestMarkB() const override { return false; }
  bool TestMarkA() const override { return false; }
  bool IsSelected() const override { return false; }
  void SetMarks(bool, bool, bool) override {}
  void Draw(const ZN_CRect& screenRect, int16_t flags) override;
  void DrawTrack(const ZN_CRect&, int16_t) override {}
  void DrawHandles(const ZN_CRect&, int16_t, int16_t) override {}
  bool ContainsPoint(ZN_CPoint) override { return false; }
  bool IntersectsRect(const ZN_CRect&) override { return false; }
  bool IsMovable() const override { return false; }
  bool IsDrawable() const override { return false; }
  void SetPose(const Pose2D&) override {}
  void LocalToWorldPose(Pose2D&) override {}
  void LocalToWorldPoint(Vector2D&) override {}
  void WorldToLocalPose(Pose2D&) override {}
  void WorldToLocalPoint(Vector2D&) override {}
  void UpdateFrame() override;
  void UpdateInversePlacement() override {}
  bool ContainsLocalPoint(const Vector2D&) override { return false; }
  void DrawLeaderLine(TThing* other, ZN_CPoint screenPoint, int16_t draw, int16_t a, int16_t b) override;
  void SetJoinParent(TMass* other) override;
  bool FollowsInChain(TMass*) override { return false; }
  bool IsAnchored() const override { return false; }
  void SetPlacement(const Pose2D&, double, double) override {}
  int16_t GetHotPointResourceId() const override { return 5; }
  bool HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                       int16_t& code) override;
  void SetViewSize(double size) override;
  void UpdateScreenOutline(int16_t flag) override;

  bool XAxisVisible() const { return fXAxisVisible != 0; }
  bool YAxisVisible() const { return fYAxisVisible != 0; }

private:
  void ComputeAxes();

  int16_t fAxesShown = 0;
  ZN_CRect fViewRect{0, 0, 1024, 1024};
  int16_t fExtentStale = 1;
  int16_t fAxesStale = 1;
  int16_t fXAxisVisible = 0;
  int16_t fYAxisVisible = 0;
  ZN_CPoint fXAxis[2]{};
  ZN_CPoint fYAxis[2]{};
};
