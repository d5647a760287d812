// The base of the constraints drawn and edited through their points: pins,
// hinges, ropes, rods, springs, dampers, actuators, motors, gears, forces.
// A linear one acts along the path through its points and is drawn segment
// by segment, each with the kind's symbol in a frame of its own (x along the
// segment from 0 to 1, y across it in units of the symbol width); a
// rotational one acts at its pivot (the base point) and is drawn as an icon
// there with thin red lines to its other points.
#pragma once

#include <vector>

#include "TJointCnstr.h"

// The frame of one segment on the screen: (h, v) = (a x + d y, b x + c y)
// from the segment's start point, and its inverse.
struct SegmentFrame {
  double a = 1, b = 0, c = 1, d = 0;
  double inverse[4] = {1, 0, 0, 1};
  double s = 0;
  int16_t degenerate = 0;
};

// One step of a symbol in the segment frame: a move or a line to (x, y).
struct SymbolStep {
  double x, y;
  bool draw;
};

class TTwoPointCnstr;
// Makes the tracker that drags out a two-point constraint: (constraint,
// command, the three values of the request). The trackers register it.
using ConstraintTrackerFactory = TCommand* (*)(TTwoPointCnstr* constraint, int16_t command, int32_t a, int32_t b,
                                              int32_t c);
void SetConstraintTrackerFactory(ConstraintTrackerFactory factory);

inline constexpr uint32_t kCurrentLengthCode = FourCC("curL"), kCurrentRotationCode = FourCC("curR");

class TTwoPointCnstr : public TJointCnstr {
  ZN_CLASS_ID(TJointCnstr, 670)

public:
  using SegmentFunction = bool (*)(int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame,
                                   void* data);

  // New operations.
  virtual bool HitSymbol(int32_t /*index*/, double /*x*/, double /*y*/) { return false; }
  virtual void PrepareSegments() {}
  virtual void AdoptCurrentLength() {}
  virtual bool IsEngaged() { return false; }
  virtual double GetSymbolScale(ZN_CPoint offset);
  // The kind's symbol as steps in the segment frame; the line to the end point follows.
  virtual void GetSymbolSteps(int32_t /*index*/, std::vector<SymbolStep>& /*steps*/) {}
  // Whether the symbol ends with a line to the segment's end point.
  virtual bool DrawsLineToEnd() const { return true; }
  virtual void DrawSymbol(int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame, int16_t mode);
  virtual const char* GetJointIcon() const;

  // Segments.
  void ComputeSegmentFrame(ZN_CPoint start, ZN_CPoint end, SegmentFrame& frame);
  void ComputeFrames();
  void ComputeInverseFrames();
  bool FirstSegmentThat(SegmentFunction function, bool recompute, void* data);
  void EachSegment(SegmentFunction function, void* data);
  // The screen point of the segment frame's local point, added to the start point.
  static ZN_CPoint SymbolPoint(ZN_CPoint start, const SegmentFrame& frame, double x, double y);
  ZN_CPoint GetScreenLocation();
  // Whether the constraint and its points are held by the marks of the edit in progress.
  bool IsMarkedWithPoints() const;
  bool HitsSegment(int32_t index, ZN_CPoint click, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame);

  bool IsRotational() const { return fRotational != 0; }
  bool IsLinear() const { return fRotational == 0; }
  int16_t IsLockedRotation() const { return IsLocked() && IsRotational() ? 1 : 0; }
  TLink* GetGroundObject() const { return IsRotational() ? fGround : nullptr; }
  double GetSymbolWidth() const { return fSymbolWidth; }
  void SetSymbolWidth(double width) { fSymbolWidth = width; }
  // The symbol width of new constraints, in screen pixels.
  static void SetDefaultSymbolWidth(double width);
  const SegmentFrame& GetFirstFrame() const { return fFirstFrame; }

  // Overrides.
  void Initialize() override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  platform::HMENU GetOutMenu() override;
  TCommand* MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  bool ContainsPoint(ZN_CPoint point) override;
  void UpdateScreenOutline(int16_t /*flag*/) override { ComputeFrames(); }
  void InvalidateCaches() override;
  TThing* GetReferenceBody() override;
  void DrawJoined(const ZN_CRect& screenRect, int16_t flags) override;
  void DrawSplit(const ZN_CRect& screenRect, int16_t flags) override;
  void AssemblePoints(int16_t value, TPoint* point) override;
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  void PointAttached(TPoint* point) override;
  void PointDetached(TPoint* point) override;
  int16_t IsCoincident() override { return IsRotational() ? 1 : 0; }
  int16_t IsJoint() const override { return IsRotational() ? 1 : 0; }
  int16_t IsLockedJoint() const override { return IsLockedRotation(); }
  int32_t GoalCount() const override { return HasExtraGoal() + TJointCnstr::GoalCount(); }
  void FillGoals() override;

protected:
  void SetRotational(int16_t on) { fRotational = on; }

private:
  void DrawLinear(int16_t mode);
  void DrawRotational(int16_t mode, bool suspended);
  SegmentFrame& FrameOf(int32_t index) { return index == 1 ? fFirstFrame : fMoreFrames[static_cast<size_t>(index - 2)]; }

  int16_t fRotational = 0;
  int16_t fFramesValid = 0;
  int16_t fInverseValid = 0;
  SegmentFrame fFirstFrame;
  // One frame for each point beyond the second.
  std::vector<SegmentFrame> fMoreFrames;
  double fSymbolWidth = 0;
  TLink* fGround = nullptr;
};
