/*
 * Gives a two-point constraint either a rotational form, acting at its base point, or a linear
 * form, acting along the path through its points. For linear ones each segment from point i-1 to
 * point i gets a frame built from the points' label points, plus that frame's inverse. Both are
 * cached behind fFramesValid and fInverseValid, which InvalidateCaches and point attach or detach
 * clear. Hit testing rebuilds the inverses, maps a click into a segment's frame and lets HitSymbol
 * decide, while drawing maps the symbol steps out through the same frames. Rotational ones draw an
 * icon with leader lines and, when locked, add their own solver goal at the pivot.
 */
#include "TTwoPointCnstr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GeomSolver.h"
#include "IsPointNearRay.h"
#include "Menus.h"
#include "QDDraw.h"
#include "TConstraintGoal.h"
#include "TModelRoot.h"
#include "ZNException.h"

namespace {

// Copied into fSymbolWidth by Initialize, so SetDefaultSymbolWidth affects only constraints
// initialized after the call.
double gDefaultSymbolWidth = 12.0;
// Stays null until SetConstraintTrackerFactory is called; until then MakeCreationTracker returns
// null.
ConstraintTrackerFactory gTrackerFactory = nullptr;

// Clicks this close to an end belong to the end's point.
constexpr int kEndExclusion = 4;
// The band around a segment that a click hits, and the shortest segment drawn with its symbol.
constexpr int16_t kHitBand = 5;
constexpr int kShortestSymbolSegment = 3;
constexpr RGBColor kLeaderRed{65535, 0, 0};

// Clamps to ±32767 so a difference of two screen coordinates fits in int16_t; for example 30000 -
// (-10000) = 40000 becomes 32767.
int16_t Saturate(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32767, 32767)); }

// Truncates toward zero before clamping to ±8191, so 7.9 gives 7 and -3.7 gives -3.
int16_t ClampOffset(double value) { return static_cast<int16_t>(std::clamp(std::trunc(value), -8191.0, 8191.0)); }

// The corners may come in either order; the rectangle is grown by grow pixels on every side, with
// v values in the top and bottom fields.
ZN_CRect OrderedRect(ZN_CPoint a, ZN_CPoint b, int16_t grow) {
  return ZN_CRect{static_cast<int16_t>(std::min(a.v, b.v) - grow), static_cast<int16_t>(std::min(a.h, b.h) - grow),
                  static_cast<int16_t>(std::max(a.v, b.v) + grow), static_cast<int16_t>(std::max(a.h, b.h) + grow)};
}

// Both edges included.
bool InClosedRect(const ZN_CRect& r, ZN_CPoint p) {
  return r.top <= p.v && p.v <= r.bottom && r.left <= p.h && p.h <= r.right;
}

ZN_CPoint ScreenOf(TPoint* point) {
  ZN_CPoint p;
  point->GetLabelPoint(p);
  return p;
}

}  // namespace

void SetConstraintTrackerFactory(ConstraintTrackerFactory factory) { gTrackerFactory = factory; }

TCommand* TTwoPointCnstr::MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gTrackerFactory ? gTrackerFactory(this, command, a, b, c) : nullptr;
}

void TTwoPointCnstr::SetDefaultSymbolWidth(double width) { gDefaultSymbolWidth = width; }

// Clears both frame caches and the extra frames, and makes the constraint linear, before the base
// class initializes.
void TTwoPointCnstr::Initialize() {
  fGround = nullptr;
  fFramesValid = fInverseValid = 0;
  fMoreFrames.clear();
  fRotational = 0;
  fSymbolWidth = gDefaultSymbolWidth;
  TJointCnstr::Initialize();
}

int32_t TTwoPointCnstr::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                            FormulaDimension& dimension, int16_t& enabled) {
  // Current length and rotation are answered here; every other code goes to TJointCnstr.
  if (code == kCurrentLengthCode) {
    CurrentLength(value);
    dimension = 0x01000000;
    return kHandled;
  }
  if (code == kCurrentRotationCode) {
    CurrentRotation(value);
    dimension = 0x00010000;
    return kHandled;
  }
  return TJointCnstr::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
}

void TTwoPointCnstr::Connected(TLink* object) {
  TJointCnstr::Connected(object);
  // Only a connection to the model root sets fGround, through ConnectIfNew, from the root's link
  // found by number 0; LinkRemoved clears it again.
  if (object && object->IsMemberClass(TModelRoot::kClassId)) fGround = ConnectIfNew(fGround, object->FindLinkedByNumber(0));
}

void TTwoPointCnstr::LinkRemoved(TLink* object) {
  if (object == fGround) fGround = nullptr;
  TJointCnstr::LinkRemoved(object);
}

platform::HMENU TTwoPointCnstr::GetOutMenu() {
  return LoadMenuByName(IsRotational() ? "OutRConstrMenu" : "OutLConstrMenu");
}

const char* TTwoPointCnstr::GetJointIcon() const {
  // The locked icon needs both IsLocked and IsJoined.
  return IsLocked() && IsJoined() ? "RLockCnstrIcon" : "RCnstrIcon";
}

// GetGroundObject is null for linear constraints, so only rotational ones have a reference body.
TThing* TTwoPointCnstr::GetReferenceBody() { return static_cast<TThing*>(GetGroundObject()); }

ZN_CPoint TTwoPointCnstr::GetScreenLocation() {
  // Without a base point both coordinates are kNoLabelPoint.
  return GetBasePoint() ? ScreenOf(GetBasePoint()) : ZN_CPoint(kNoLabelPoint, kNoLabelPoint);
}

bool TTwoPointCnstr::IsMarkedWithPoints() const {
  // True when the constraint has mark B, or when every point has mark B (which needs at least one
  // point), or when the constraint and every point have mark A and no point has mark B. With no
  // points allB starts false, so the result is TestMarkA().
  if (TestMarkB()) return true;
  bool allB = PointCount() > 0, allA = true, anyB = false;
  for (int32_t i = 1; i <= PointCount(); ++i) {
    allB = allB && PointAt(i)->TestMarkB();
    allA = allA && PointAt(i)->TestMarkA();
    anyB = anyB || PointAt(i)->TestMarkB();
  }
  return allB || (TestMarkA() && allA && !anyB);
}

// Points and caches.

void TTwoPointCnstr::PointAttached(TPoint* point) {
  TJointCnstr::PointAttached(point);
  // With n points there are n-1 segments: fFirstFrame holds the first and fMoreFrames one per
  // point beyond the second, so FrameOf(i) for i ≥ 2 reads fMoreFrames[i-2]. The count is taken
  // after the base class attaches, so a third point grows fMoreFrames to one entry.
  if (IsLinear() && PointCount() > 2) fMoreFrames.emplace_back();
  InvalidateCaches();
}

void TTwoPointCnstr::PointDetached(TPoint* point) {
  TJointCnstr::PointDetached(point);
  // Dropping the last frame is enough, since InvalidateCaches below forces every frame to be
  // recomputed.
  if (IsLinear() && !fMoreFrames.empty()) fMoreFrames.pop_back();
  InvalidateCaches();
}

void TTwoPointCnstr::InvalidateCaches() {
  TJointCnstr::InvalidateCaches();
  if (IsLinear()) fFramesValid = fInverseValid = 0;
}

// Segment frames.

double TTwoPointCnstr::GetSymbolScale(ZN_CPoint offset) {
  const int32_t dh = offset.h, dv = offset.v;
  // sqrt is used only when both components are nonzero, and the length is truncated to an integer:
  // an offset of (3, 4) gives 5 and, with a width of 12, a scale of 2.4. A zero offset gives 0.
  const int32_t length = dh != 0 && dv != 0 ? static_cast<int32_t>(std::sqrt(static_cast<double>(dh * dh + dv * dv)))
                                            : std::abs(dh != 0 ? dh : dv);
  return length == 0 ? 0 : fSymbolWidth / static_cast<int16_t>(std::min(length, 32767));
}

void TTwoPointCnstr::ComputeSegmentFrame(ZN_CPoint start, ZN_CPoint end, SegmentFrame& frame) {
  // Coincident points get an identity frame marked not degenerate, with s and the inverse left as
  // they were.
  if (start.h == end.h && start.v == end.v) {
    frame.a = 1, frame.b = 0, frame.c = 1, frame.d = 0;
    frame.degenerate = 0;
    return;
  }
  const int16_t dh = Saturate(end.h - start.h), dv = Saturate(end.v - start.v);
  // With a = dh and b = dv, x = 1 lands on the end point; c and d turn the segment a quarter turn
  // scaled by s, so y = 1 is one symbol width across. For (3, 4) and s = 2.4: a = 3, b = 4, c =
  // 7.2, d = -9.6.
  frame.a = dh, frame.b = dv;
  frame.s = GetSymbolScale(ZN_CPoint(dh, dv));
  // A zero scale, from a zero symbol width or an overriding GetSymbolScale, zeroes the cross axis
  // and marks the frame degenerate.
  frame.degenerate = frame.s == 0 ? 1 : 0;
  frame.c = frame.degenerate ? 0 : dh * frame.s;
  frame.d = frame.degenerate ? 0 : -(dv * frame.s);
}

void TTwoPointCnstr::ComputeFrames() {
  if (IsRotational() || fFramesValid) return;
  // Point position caches are refreshed before their label points are read, and PrepareSegments
  // runs before any frame is built.
  for (int32_t i = 1; i <= PointCount(); ++i) PointAt(i)->UpdatePositionCache();
  PrepareSegments();
  for (int32_t i = 2; i <= PointCount(); ++i) ComputeSegmentFrame(ScreenOf(PointAt(i - 1)), ScreenOf(PointAt(i)), FrameOf(i - 1));
  fFramesValid = 1;
}

void TTwoPointCnstr::ComputeInverseFrames() {
  if (IsRotational() || fInverseValid) return;
  ComputeFrames();
  for (int32_t i = 2; i <= PointCount(); ++i) {
    SegmentFrame& f = FrameOf(i - 1);
    if (f.degenerate) continue;
    // Inverts the matrix [[a, d], [b, c]]. For the (3, 4) frame det = 3 * 7.2 + 9.6 * 4 = 60, and
    // the inverse maps (3, 4) back to x = 1, y = 0. Degenerate frames and a zero determinant keep
    // the inverse they had.
    const double det = f.a * f.c - f.d * f.b;
    if (det == 0) continue;
    f.inverse[0] = f.c / det, f.inverse[1] = -f.d / det, f.inverse[2] = -f.b / det, f.inverse[3] = f.a / det;
  }
  fInverseValid = 1;
}

bool TTwoPointCnstr::FirstSegmentThat(SegmentFunction function, bool recompute, void* data) {
  if (PointCount() < 2) return false;
  // Only recompute rebuilds the inverses (and through them the frames); otherwise whatever is
  // cached is used.
  if (recompute) ComputeInverseFrames();
  for (int32_t i = 2; i <= PointCount(); ++i)
    if (function(i - 1, ScreenOf(PointAt(i - 1)), ScreenOf(PointAt(i)), FrameOf(i - 1), data)) return true;
  return false;
}

void TTwoPointCnstr::EachSegment(SegmentFunction function, void* data) {
  struct Every {
    SegmentFunction function;
    void* data;
  } every{function, data};
  // The wrapper always returns false, so every segment is visited, and no frames are recomputed.
  FirstSegmentThat(
      [](int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame, void* d) {
        auto* e = static_cast<Every*>(d);
        e->function(index, start, end, frame, e->data);
        return false;
      },
      false, &every);
}

ZN_CPoint TTwoPointCnstr::SymbolPoint(ZN_CPoint start, const SegmentFrame& frame, double x, double y) {
  // With the (3, 4) frame, (0.5, 1) gives h = 1.5 - 9.6 = -8.1 and v = 2 + 7.2 = 9.2, so the point
  // is start + (-8, 9).
  const int16_t h = ClampOffset(frame.a * x + frame.d * y), v = ClampOffset(frame.b * x + frame.c * y);
  return ZN_CPoint(Saturate(start.h + h), Saturate(start.v + v));
}

// Hit testing.

bool TTwoPointCnstr::HitsSegment(int32_t index, ZN_CPoint click, ZN_CPoint start, ZN_CPoint end,
                                 const SegmentFrame& frame) {
  const auto nearEnd = [&](ZN_CPoint p) {
    return std::abs(click.h - p.h) < kEndExclusion && std::abs(click.v - p.v) < kEndExclusion;
  };
  // Clicks under 4 pixels from either end in both axes never hit the segment.
  if (nearEnd(end) || nearEnd(start)) return false;
  const ZN_CPoint d(Saturate(end.h - start.h), Saturate(end.v - start.v));
  const ZN_CPoint offset(Saturate(click.h - start.h), Saturate(click.v - start.v));
  // Near the line the click must also lie in the segment's bounding box grown by 5 pixels;
  // elsewhere a non-degenerate frame maps it into segment coordinates, and it hits only strictly
  // between the ends, where HitSymbol accepts it.
  if (IsPointNearRay(offset, d)) return InClosedRect(OrderedRect(ZN_CPoint(0, 0), d, kHitBand), offset);
  if (frame.degenerate) return false;
  const double x = frame.inverse[0] * offset.h + frame.inverse[1] * offset.v;
  const double y = frame.inverse[2] * offset.h + frame.inverse[3] * offset.v;
  return x > 0 && x < 1 && HitSymbol(index, x, y);
}

bool TTwoPointCnstr::ContainsPoint(ZN_CPoint point) {
  if (IsSplit()) return false;
  if (IsRotational()) return GetBasePoint() && GetBasePoint()->ContainsPoint(point);
  struct Click {
    TTwoPointCnstr* self;
    ZN_CPoint point;
  } click{this, point};
  return FirstSegmentThat(
      [](int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame, void* d) {
        auto* c = static_cast<Click*>(d);
        return c->self->HitsSegment(index, c->point, start, end, frame);
      },
      true, &click);
}

// Drawing.

void TTwoPointCnstr::DrawSymbol(int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame,
                                int16_t mode) {
  std::vector<SymbolStep> steps;
  GetSymbolSteps(index, steps);
  // In outline mode each line step is followed by a zero-length Line at the reached point; move
  // steps add nothing.
  const bool outline = (mode & kOutlineMode) != 0;
  const auto lineTo = [&](ZN_CPoint p) {
    LineTo(p.h, p.v);
    if (outline) Line(0, 0);
  };
  for (const SymbolStep& step : steps) {
    const ZN_CPoint p = SymbolPoint(start, frame, step.x, step.y);
    if (step.draw) lineTo(p);
    else MoveTo(p.h, p.v);
  }
  if (DrawsLineToEnd()) lineTo(end);
}

void TTwoPointCnstr::DrawLinear(int16_t mode) {
  ComputeFrames();
  struct Drawing {
    TTwoPointCnstr* self;
    int16_t mode;
  } drawing{this, mode};
  EachSegment(
      [](int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame, void* d) {
        auto* w = static_cast<Drawing*>(d);
        if (w->mode & kOutlineMode) {
          // Outline mode shifts both ends up and left by one pixel; the frame still fits because
          // the segment vector is unchanged.
          start = start + ZN_CPoint(-1, -1);
          end = end + ZN_CPoint(-1, -1);
        }
        if (start.h == end.h && start.v == end.v) return false;
        MoveTo(start.h, start.v);
        // Segments under 3 pixels in both axes, or with a degenerate frame, get a plain line
        // instead of the symbol.
        if ((std::abs(end.h - start.h) < kShortestSymbolSegment && std::abs(end.v - start.v) < kShortestSymbolSegment) ||
            frame.degenerate)
          LineTo(end.h, end.v);
        else
          w->self->DrawSymbol(index, start, end, frame, w->mode);
        return false;
      },
      &drawing);
}

void TTwoPointCnstr::DrawRotational(int16_t mode, bool suspended) {
  if (!GetBasePoint()) return;
  const ZN_CPoint p = GetScreenLocation();
  // Spans from before pixels above and left of p to after pixels below and right, so around(3, 4)
  // is not centred on p.
  const auto around = [&](int16_t before, int16_t after) {
    return ZN_CRect{static_cast<int16_t>(p.v - before), static_cast<int16_t>(p.h - before),
                    static_cast<int16_t>(p.v + after), static_cast<int16_t>(p.h + after)};
  };
  if (mode & kOutlineMode) {
    PenSize(1, 1);
    if (suspended) InvertRect(around(1, 2));
    else if (IsLocked()) InvertOval(around(2, 4));
    else FrameOval(around(3, 4));
    return;
  }
  // Nothing is drawn unless the constraint is selected, either low mode bit is set, or the active
  // value is positive.
  if (!IsSelected() && !(mode & 3) && !(GetActiveValue()->GetValue() > 0)) return;
  RGBColor previous;
  GetForeColor(previous);
  RGBForeColor(kLeaderRed);
  const ZN_CRect pivot = around(2, 2);
  // Red leader lines go to every point outside the small square around the pivot; the icon follows
  // in the constraint's color, then the previous fore color returns.
  for (int32_t i = PointCount(); i >= 1; --i) {
    const ZN_CPoint q = ScreenOf(PointAt(i));
    if (pivot.Contains(q)) continue;
    MoveTo(p.h, p.v);
    LineTo(q.h, q.v);
  }
  RGBForeColor(GetColor());
  PlotIconAt(GetIconByName(GetJointIcon()), p.h, p.v);
  RGBForeColor(previous);
}

void TTwoPointCnstr::DrawJoined(const ZN_CRect& /*screenRect*/, int16_t flags) {
  if (IsRotational()) DrawRotational(flags, false);
  else DrawLinear(flags);
}

void TTwoPointCnstr::DrawSplit(const ZN_CRect& /*screenRect*/, int16_t flags) {
  // A split constraint draws only in rotational form, as a suspended outline; a split linear one
  // draws nothing.
  if (IsRotational()) DrawRotational(flags | kOutlineMode, true);
}

// Editing.

void TTwoPointCnstr::AssemblePoints(int16_t value, TPoint* point) {
  if (IsSplit()) return;
  if (IsLinear()) {
    bool anyFree = false;
    for (int32_t i = 1; i <= PointCount(); ++i) anyFree = anyFree || !PointAt(i)->TestMarkB();
    // The current length is adopted only when value is nonzero or the constraint is engaged, there
    // are at least two points, and some point lacks mark B.
    if ((value || IsEngaged()) && PointCount() >= 2 && anyFree) AdoptCurrentLength();
  } else if (TPoint* given = point ? point : GetBasePoint()) {
    Vector2D at;
    given->GetPosition(at);
    for (int32_t i = 1; i <= PointCount(); ++i) {
      TPoint* other = PointAt(i);
      if (other == given) continue;
      // Unlocked: other points stay put and the owner gets PointMoved with 0.
      if (!IsLocked()) {
        if (GetOwner()) GetOwner()->PointMoved(other, 0);
        continue;
      }
      if (PointCount() < 2 || (other->IsSelected() && given->IsSelected())) continue;
      Pose2D pose;
      other->GetPose(pose);
      // Locked: only the position is copied, keeping the rest of the other point's pose, unless
      // both points are selected; the owner gets PointMoved with 1.
      pose.x = at.x, pose.y = at.y;
      other->SetPose(pose);
      if (GetOwner()) GetOwner()->PointMoved(other, 1);
    }
  }
  GoalsChanged();
}

TGeomGoal* TTwoPointCnstr::AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) {
  // Only a locked rotational constraint with a base point builds its own goal here.
  if (!IsLockedRotation() || !GetBasePoint()) return TJointCnstr::AddSolverGoals(solver, value, skipBase);
  TPoint* pivot = GetBasePoint();
  // The key is the number of the pivot's body, or 0 when the pivot has none.
  const int32_t key = pivot->GetBody() ? pivot->GetBody()->GetNumber() : 0;
  TGeomGoal* goal = nullptr;
  const Pose2D local = pivot->GetLocalPose();
  // With the extra goal the whole local pose is held, weighted by the owner's default setting or
  // 1.0; without it only the position is.
  if (HasExtraGoal()) {
    const double angleFactor = GetOwner() ? GetOwner()->DefaultSettingD() : 1.0;
    FailOSErr(GeomSolverAddGoal(solver, &goal, GetEngineIndex(), key, &local, angleFactor));
  } else {
    const Vector2D position{local.x, local.y};
    FailOSErr(GeomSolverAddConstraintGoal(solver, &goal, GetEngineIndex(), key, &position));
  }
  skipBase = 1;
  return goal;
}

// Goal items: the square angle, then the two lock items.
void TTwoPointCnstr::FillGoals() {
  // Items are counted back from GoalCount, and ClassGoal gives null for missing items, which are
  // skipped. With GoalCount 3 and the extra goal, item 1 gets (1, 2) and, when locked, items 2 and
  // 3 get (1, 1) and (1, 0) if rotational or (1, 2) if linear.
  const int32_t n = GoalCount();
  if (HasExtraGoal())
    if (TConstraintGoal* goal = ClassGoal(n - 2)) goal->SetNumbers(1, 2);
  if (!IsLocked()) return;
  if (TConstraintGoal* goal = ClassGoal(n - 1)) goal->SetNumbers(1, 1);
  if (TConstraintGoal* goal = ClassGoal(n)) goal->SetNumbers(1, IsRotational() ? 0 : 2);
}
