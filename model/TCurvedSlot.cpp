/*
 * Implements a slot whose path is an engine spline through control points kept in a point table.
 * SetSplineInput copies the table rows into fSplineInput and hands them to the spline. Rebuild
 * then converts pixel tolerances to world lengths, samples the curve, projects the samples to the
 * screen, and refreshes the bounds and, for an open curve, the end extensions. Each stage is
 * guarded by its own validity flag, and InvalidateCaches clears all of them. Drawing, hit testing
 * and DXF export read those caches. AssemblePoints and the solver goal keep the pins on the curve.
 * Edits to control points go through MoveControlPoint and then Reassemble, with fGuard set so that
 * AssemblePoints returns at once.
 */
#include "TCurvedSlot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ClassRegistry.h"
#include "EngineServices.h"
#include "ErrorAlert.h"
#include "GeomSolver.h"
#include "QDDraw.h"
#include "Scrap.h"
#include "TAttrKey.h"
#include "TDXFWriter.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TPointTable.h"
#include "TPointText.h"
#include "ToolboxSubstitutes.h"
#include "VertexListText.h"
#include "ZNException.h"
#include "platform/gdi.h"

namespace {

// Property codes for the curve type and coordinate form choices, the copy-as-curve option, the
// column titles and the table's commands.
constexpr uint32_t kOpenChoice = FourCC("_oPn"), kClosedChoice = FourCC("_cLd"), kPolarChoice = FourCC("polS"),
                   kCartesianChoice = FourCC("carS"), kCopyCurveCode = FourCC("iiPt"),
                   kPointsPerSegmentCode = FourCC("iPti"), kSlotTitle1 = FourCC("ppt1"), kSlotTitle2 = FourCC("ppt2"),
                   kSlotTableCode = FourCC("pptb"), kSlotCopyCode = FourCC("cpTb"), kSlotPasteCode = FourCC("paTb");
// Per-vertex keys: the first two characters pick the action, the low 15 bits of the word hold the
// vertex index, and its sign marks the first coordinate.
constexpr uint32_t kSlotWorldKey = FourCC("pp__"), kSlotFormKey = FourCC("hp__"), kSlotInsertKey = FourCC("NS__"),
                   kSlotDeleteKey = FourCC("DL__");
// Room the samples grow by when the engine asks for more.
constexpr int32_t kSampleGrowth = 128;
// Doublings of the second tolerance before the sampling gives up: each
// halves the number of samples, so a few dozen reach any curve.
constexpr int kMostCoarsenings = 40;
// The second tolerance never drops below this (world units), so that a
// view turned or scaled to nothing cannot ask for endless samples.
constexpr double kSmallestChord = 1e-6;
// Pixels of the hit tolerance and of the two sampling tolerances.
constexpr int16_t kHitPixels = 3, kFirstPixels = 4, kSecondPixels = 8;
// The nearest-point search's tolerance while assembling.
constexpr double kAssemblyTolerance = 1e-6;
// The clip rectangle of an open curve reaches this many extents beyond its control points.
constexpr double kOpenCurveReach = 10;
// Extra pixels that HitTestVertices accepts beyond a handle's half size, so a click up to 3 + 4 =
// 7 pixels away on each axis picks the vertex.
constexpr int16_t kHandleSlack = 4;
// A control point's handle reaches this far from it on every side; the
// coordinates bar's labels of plain and polar coordinates.
constexpr int16_t kControlHandleHalf = 3;
// String lists of the coordinate bar labels: GetIndexedField uses the X or radius list for index
// 17 and the Y or angle list otherwise.
constexpr int16_t kSlotXLabelList = 3447, kSlotYLabelList = 3448, kSlotAngleLabelList = 3449, kSlotRadiusLabelList = 3450;

bool IsSlotKey(uint32_t code, uint32_t key) { return SameTwoCharCode(code, key); }
int16_t SlotKeyIndex(uint32_t code) { return TAttrKey::WordOf(code).Low15(); }
bool SlotKeyFirst(uint32_t code) { return TAttrKey::WordOf(code).IsNegative(); }
bool IsSlotCoordinateKey(uint32_t code) { return IsSlotKey(code, kSlotWorldKey) || IsSlotKey(code, kSlotFormKey); }

// Both factories are set by SetCurvedSlotTrackerFactories; while they are null the tracker methods
// return null.
CurvedSlotCreationFactory gCurvedSlotCreationTracker = nullptr;
CurvedSlotTrackerFactory gCurvedSlotTracker = nullptr;

}  // namespace

void SetCurvedSlotTrackerFactories(CurvedSlotCreationFactory creation, CurvedSlotTrackerFactory vertex) {
  gCurvedSlotCreationTracker = creation;
  gCurvedSlotTracker = vertex;
}

void RegisterCurvedSlotClasses() {
  RegisterClass<TCurvedSlot>("TCurvedSlot", FourCC("cSlt"));
  RegisterClass<TSplinePoint>("TSplinePoint", FourCC("sPoi"));
}

// The engine spline is owned and deleted here; the table and spline point are only dropped.
TCurvedSlot::~TCurvedSlot() {
  if (fSpline) EngineFunction(&EngineFunctionTable::EngineDeleteSpline)(fSpline);
  fSpline = nullptr;
  fTable = nullptr;
  fSplinePoint = nullptr;
}

// These fields are set before TSlot::Initialize runs. If reserving or creating the spline throws,
// Free releases what exists and the exception is passed on.
void TCurvedSlot::Initialize() {
  fTable = nullptr;
  fSplinePoint = nullptr;
  fCurveType = kOpenCurve;
  fPointsPerSegment = 10;
  TSlot::Initialize();
  try {
    fSamples.reserve(2048 / sizeof(Vector2D));
    fSpline = EngineFunction(&EngineFunctionTable::EngineNewSpline)(kOpenCurve);
    if (!fSpline) Failure(-108, 0);
  } catch (...) {
    Free();
    throw;
  }
}

// ---- The curve

void TCurvedSlot::CurveChanged(int16_t flag) {
  // A non-zero flag also tells the goals; a zero flag only marks the geometry changed.
  if (flag) GoalsChanged();
  GeometryChanged();
}

// Setting the current type does nothing. A closed curve switches the coordinate form to polar and
// an open one to plain, and the spline point is kept in step.
void TCurvedSlot::SetCurveType(int32_t type) {
  if (type == fCurveType) return;
  fCurveType = type;
  if (fSpline && EngineFunction(&EngineFunctionTable::EngineSetSplineType)(fSpline, type) != 0) Failure(-108, 0);
  SetPolar(type == kClosedCurve);
  if (fSplinePoint) fSplinePoint->SetCurveType(type);
  CurveChanged(1);
}

void TCurvedSlot::SetPolar(bool on) {
  // Only a real change clears the caches, since the displayed coordinate values depend on the
  // form.
  if (on == (fPolar != 0)) return;
  fPolar = on ? 1 : 0;
  InvalidateCaches();
}

bool TCurvedSlot::IsOnBackground() const {
  TPoint* base = GetBasePoint();
  return base && base->GetBody() && base->GetBody()->GetNumber() == 0;
}

// Returns the previous state so that ResumeMoves can restore it; a nested suspension therefore
// does not end the outer one.
int16_t TCurvedSlot::SuspendMoves() {
  const int16_t previous = fMovesSuspended;
  fMovesSuspended = 1;
  return previous;
}

// Screen to the thing's local frame, then on into the curve's own frame.
void TCurvedSlot::ScreenToCurveLocal(ZN_CPoint point, Vector2D& local) {
  TThing::ScreenToLocalPoint(point, local);
  WorldToLocalPoint(local);
}

void TCurvedSlot::LocalToWorldPoint(Vector2D& point) {
  // The point travels as a pose with zero angle, and only its position is kept.
  const Pose2D world = SlotToWorldPose({point.x, point.y, 0});
  point = {world.x, world.y};
}

void TCurvedSlot::WorldToLocalPoint(Vector2D& point) {
  const Pose2D local = WorldToSlotPose({point.x, point.y, 0});
  point = {local.x, local.y};
}

void TCurvedSlot::CurveLocalToScreen(const Vector2D& local, ZN_CPoint& point) {
  Vector2D world = local;
  LocalToWorldPoint(world);
  WorldToScreen(world, point);
}

// Swaps the table link only when the table differs, then reports a goal-level change.
void TCurvedSlot::SetControlPoints(TPointTable* table) {
  fTable = static_cast<TPointTable*>(ConnectIfNew(fTable, table));
  CurveChanged(1);
}

void TCurvedSlot::InvalidateCaches() {
  TSlot::InvalidateCaches();
  // Clearing fPointsSet makes the next SetSplineInput copy the table again.
  fSamplesValid = fPointsSet = fExtensionsValid = fBoundsValid = 0;
}

// Returns at once when the points are already sent or there is no table. fPointsSet is set even
// when fewer than two points exist, so nothing more is sent until the caches are invalidated.
void TCurvedSlot::SetSplineInput() {
  if (fPointsSet || !fTable) return;
  fSplineInput = fTable->Points();
  double largest = 0;
  for (size_t i = 1; i < fSplineInput.size(); ++i) {
    const Vector2D& a = fSplineInput[i - 1];
    const Vector2D& b = fSplineInput[i];
    // For each neighbouring pair this takes the x difference when x falls and the y difference
    // otherwise. For (0,0) then (2,5) that is |5 − 0| = 5.
    largest = std::max(largest, a.x > b.x ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y));
  }
  // This step bound later serves as a floor for the second sampling tolerance.
  fStepBound = largest / fStepDivisor;
  const auto n = static_cast<int32_t>(fSplineInput.size());
  if (n > 1 && EngineFunction(&EngineFunctionTable::EngineSetSplinePoints)(
                   fSpline, n, reinterpret_cast<double*>(fSplineInput.data())) != 0)
    Failure(-108, 0);
  fPointsSet = 1;
}

// The world length of a run of pixels along the screen's x axis, measured
// as a distance so that a turned view gives its true length.
double TCurvedSlot::WorldLengthOfPixels(int16_t pixels) {
  Vector2D a, b;
  ScreenToCurveLocal(ZN_CPoint(0, 0), a);
  ScreenToCurveLocal(ZN_CPoint(pixels, 0), b);
  LocalToWorldPoint(a);
  LocalToWorldPoint(b);
  return std::hypot(b.x - a.x, b.y - a.y);
}

void TCurvedSlot::SetPixelTolerances() {
  // Without an owning view there is no screen mapping, so the previous tolerances stay.
  if (!GetOwner()) return;
  fHitTolerance = WorldLengthOfPixels(kHitPixels);
  fTolerance1 = WorldLengthOfPixels(kFirstPixels);
  fTolerance2 = WorldLengthOfPixels(kSecondPixels);
}

// y grows upward here (top is the largest y). With no input a unit box is returned. Otherwise the
// box grows by 10 times the larger of width, height and 1: points spanning 4 by 2 give a reach of
// 40 on each side.
DRect TCurvedSlot::SamplingRectangle() const {
  if (fSplineInput.empty()) return {-1, 1, 1, -1};
  DRect r{fSplineInput[0].x, fSplineInput[0].y, fSplineInput[0].x, fSplineInput[0].y};
  for (const Vector2D& p : fSplineInput) {
    r.left = std::min(r.left, p.x);
    r.right = std::max(r.right, p.x);
    r.top = std::max(r.top, p.y);
    r.bottom = std::min(r.bottom, p.y);
  }
  const double reach = kOpenCurveReach * std::max({r.right - r.left, r.top - r.bottom, 1.0});
  return {r.left - reach, r.top + reach, r.right + reach, r.bottom - reach};
}

// Samples the curve into at most 4062 points: when the curve needs more at
// the tolerances given, the second tolerance is doubled and the sampling
// starts again, a bounded number of times.
void TCurvedSlot::SampleCurve() {
  // Fewer than two rows leave the previous samples and flags untouched.
  if (!fTable || !fSpline || fTable->CountRows() < 2) return;
  const double t1 = fTolerance1;
  // Floored by the step bound and kSmallestChord, so a collapsed view cannot ask for endless
  // samples.
  double t2 = std::max({fTolerance2, fStepBound, kSmallestChord});
  const DRect clip = SamplingRectangle();
  for (int attempt = 0; attempt <= kMostCoarsenings; ++attempt, t2 *= 2) {
    // Each attempt starts afresh with room for 128 points; u0 and u1 carry the engine's progress
    // between calls within the attempt.
    std::vector<Vector2D> samples(static_cast<size_t>(kSampleGrowth));
    int32_t position = 0;
    double u0 = 0, u1 = 0;
    for (;;) {
      int16_t more = 0;
      const int32_t room = static_cast<int32_t>(samples.size()) - position;
      const int32_t r = EngineFunction(&EngineFunctionTable::EngineSplineInterpolate)(
          fSpline, reinterpret_cast<double*>(samples.data() + position), room, t1, t2, clip.left, clip.top,
          clip.right, clip.bottom, &more, &u0, &u1, 0);
      // A count outside 1 .. room counts as failure, and the previous samples are kept.
      if (r < 1 || r > room) {
        fSamplingFailed = 1;
        return;
      }
      position += r;
      if (!more) {
        samples.resize(static_cast<size_t>(position));
        fSamples = std::move(samples);
        fSamplesValid = 1;
        fSamplingFailed = 0;
        return;
      }
      // At the cap the attempt is abandoned and the next one runs with t2 doubled, up to 41
      // attempts in all.
      if (samples.size() >= static_cast<size_t>(kMaxCurveSamples)) break;
      samples.resize(std::min<size_t>(static_cast<size_t>(position + kSampleGrowth), kMaxCurveSamples));
    }
  }
  fSamplingFailed = 1;
}

// A closed curve is bounded by its samples. An open curve is bounded by the sampling rectangle,
// because its extensions reach that far.
void TCurvedSlot::UpdateBounds() {
  if (fBoundsValid) return;
  if (fCurveType == kClosedCurve && !fSamples.empty()) {
    fBounds = {fSamples[0].x, fSamples[0].y, fSamples[0].x, fSamples[0].y};
    for (const Vector2D& p : fSamples) {
      fBounds.left = std::min(fBounds.left, p.x);
      fBounds.right = std::max(fBounds.right, p.x);
      fBounds.top = std::max(fBounds.top, p.y);
      fBounds.bottom = std::min(fBounds.bottom, p.y);
    }
  } else {
    fBounds = SamplingRectangle();
  }
  if (!fScreenSamples.empty()) {
    // ZN_CRect is ordered top, left, bottom, right, so v comes before h.
    ZN_CRect box{fScreenSamples[0].v, fScreenSamples[0].h, fScreenSamples[0].v, fScreenSamples[0].h};
    for (ZN_CPoint p : fScreenSamples) {
      box.left = std::min(box.left, p.h);
      box.right = std::max(box.right, p.h);
      box.top = std::min(box.top, p.v);
      box.bottom = std::max(box.bottom, p.v);
    }
    // The box is clipped at 0 and kept at least one pixel across: a single sample at (5,5) gives a
    // box from 5 to 6 on each axis.
    box.left = std::max<int16_t>(box.left, 0);
    box.top = std::max<int16_t>(box.top, 0);
    if (box.right <= box.left) box.right = static_cast<int16_t>(box.left + 1);
    if (box.bottom <= box.top) box.bottom = static_cast<int16_t>(box.top + 1);
    fScreenBounds = box;
  }
  fBoundsValid = 1;
}

// Four engine points give the two segments that DrawJoined draws past the ends of an open curve.
// If the engine fails, the flag stays clear and the next Rebuild tries again.
void TCurvedSlot::UpdateExtensions() {
  if (fExtensionsValid) return;
  if (fCurveType == kOpenCurve && fSpline && fTable && fTable->CountRows() > 1) {
    const DRect clip = SamplingRectangle();
    double out[8] = {};
    if (EngineFunction(&EngineFunctionTable::EngineSplineExtrapolate)(fSpline, clip.left, clip.top, clip.right,
                                                                       clip.bottom, out) != 0)
      return;
    for (int i = 0; i < 4; ++i) CurveLocalToScreen({out[2 * i], out[2 * i + 1]}, fEnds[i]);
  }
  fExtensionsValid = 1;
}

void TCurvedSlot::Rebuild() {
  // Any Failure raised inside becomes an error code here instead of leaving the method.
  const int16_t error = ErrorOfFailure([&] {
    SetSplineInput();
    // Only the samples depend on this check; bounds and extensions keep their own validity flags.
    const bool resample = !fSamplesValid;
    if (resample) {
      SetPixelTolerances();
      SampleCurve();
      fScreenSamples.clear();
      for (const Vector2D& s : fSamples) {
        ZN_CPoint p;
        CurveLocalToScreen(s, p);
        fScreenSamples.push_back(p);
      }
    }
    UpdateBounds();
    UpdateExtensions();
  });
  // An error is alerted once; the alert comes back only after a rebuild has succeeded in between.
  if (error == 0) {
    fErrorReported = 0;
  } else if (!fErrorReported) {
    fErrorReported = 1;
    ErrorAlert(error, 0);
  }
}

const std::vector<Vector2D>& TCurvedSlot::Samples() {
  // Either flag being clear means the samples may not match the table.
  if (!fSamplesValid || !fPointsSet) Rebuild();
  return fSamples;
}

void TCurvedSlot::UpdateScreenOutline(int16_t flag) {
  TSlot::UpdateScreenOutline(flag);
  Rebuild();
}

void TCurvedSlot::DrawJoined(const ZN_CRect& /*screenRect*/, int16_t flags) {
  Rebuild();
  const int16_t rows = VertexCount();
  // Fewer than three control points, or failed sampling, draws straight lines through the control
  // points instead.
  if (rows < 3 || fSamplingFailed) {
    PenSize(1, 1);
    for (int16_t i = 1; i <= rows; ++i) {
      ZN_CPoint p;
      CurveLocalToScreen(fTable->GetRow(i), p);
      if (i == 1) MoveTo(p.h, p.v);
      else LineTo(p.h, p.v);
    }
  } else {
    // Bit 4 of the flags marks a selected slot, which is drawn with a 3-pixel pen and its
    // extensions lifted one pixel.
    const bool selected = (flags & 4) != 0;
    PenSize(selected ? 3 : 1, selected ? 3 : 1);
    for (size_t i = 0; i < fScreenSamples.size(); ++i) {
      if (i == 0) MoveTo(fScreenSamples[i].h, fScreenSamples[i].v);
      else LineTo(fScreenSamples[i].h, fScreenSamples[i].v);
    }
    if (fCurveType == kOpenCurve) {
      const int16_t lift = selected ? 1 : 0;
      for (int i = 0; i < 4; i += 2) {
        MoveTo(fEnds[i].h, static_cast<int16_t>(fEnds[i].v - lift));
        LineTo(fEnds[i + 1].h, static_cast<int16_t>(fEnds[i + 1].v - lift));
      }
    }
    PenSize(1, 1);
  }
  if (GetOwner()) GetOwner()->RestoreViewPen();
}

bool TCurvedSlot::ContainsPoint(ZN_CPoint point) {
  // A click on a pin is left to the pin, not counted as a hit on the curve.
  if (HitPin(point) || !fSpline || !fTable) return false;
  Rebuild();
  // A closed curve first rejects points outside its screen bounds without asking the engine.
  if (fCurveType == kClosedCurve) {
    const ZN_CRect& b = fScreenBounds;
    if (point.h < b.left || point.h > b.right || point.v < b.top || point.v > b.bottom) return false;
  }
  Vector2D local;
  ScreenToCurveLocal(point, local);
  double q[2] = {local.x, local.y};
  const int32_t r = EngineFunction(&EngineFunctionTable::EngineSplinePointInside)(fSpline, q, fHitTolerance);
  // The engine results 0 and -3 both count as misses.
  return r != 0 && r != -3;
}

bool TCurvedSlot::IntersectsRect(const ZN_CRect& rect) {
  // Only a closed curve has screen bounds that stand for its area; an open curve never meets a
  // rectangle here.
  if (fCurveType != kClosedCurve) return false;
  Rebuild();
  const ZN_CRect& b = fScreenBounds;
  return b.left <= rect.right && rect.left <= b.right && b.top <= rect.bottom && rect.top <= b.bottom;
}

// ---- Placement and assembling

void TCurvedSlot::SetPose(const Pose2D& pose) {
  // While moves are suspended the pose is not changed at all. While editing, only the geometry is
  // marked and the goals are left alone.
  if (fMovesSuspended) return;
  TSlot::SetPose(pose);
  CurveChanged(fEditing ? 0 : 1);
}

void TCurvedSlot::SetCurrentAngle(double angle) {
  if (fMovesSuspended) return;
  TSlot::SetCurrentAngle(angle);
  CurveChanged(fEditing ? 0 : 1);
}

void TCurvedSlot::PointGeometryChanged(TThing* point) {
  TSlot::PointGeometryChanged(point);
  CurveChanged(0);
}

// Puts every pin on the curve at its nearest point.
void TCurvedSlot::AssemblePoints(int16_t /*value*/, TPoint* point) {
  if (fGuard || IsSplit()) return;
  TPoint* base = point ? point : GetBasePoint();
  if (!base || !fTable) return;
  fPointsSet = fExtensionsValid = 0;
  SetSplineInput();
  for (int32_t i = 1; i <= PointCount(); ++i) {
    TPoint* pin = PointAt(i);
    if (pin == GetBasePoint()) continue;
    Vector2D local;
    pin->GetPosition(local);
    WorldToLocalPoint(local);
    double q[2] = {local.x, local.y}, t = 0, nearest[2] = {0, 0}, tangent[2] = {0, 0}, bend[2] = {0, 0};
    int16_t warmStart = 0;
    // A negative result leaves that pin where it was, and the remaining pins are still placed.
    if (EngineFunction(&EngineFunctionTable::EngineSplineNearestPoint)(fSpline, q, kAssemblyTolerance, &t,
                                                                        &warmStart, nearest, tangent, bend) < 0)
      continue;
    Vector2D world{nearest[0], nearest[1]};
    LocalToWorldPoint(world);
    // The pin takes the nearest curve point in world coordinates, with zero angle.
    pin->SetPose({world.x, world.y, 0});
    if (GetOwner()) GetOwner()->PointMoved(pin, 1);
  }
  CurveChanged(1);
}

// Returns null when there is no base, fewer than two pins or no table. The goal gets the base's
// local position and angle (0 without an angle value), its body number (0 without a body) and the
// control points.
TGeomGoal* TCurvedSlot::AddSolverGoals(TGeometrySolver* solver, int32_t /*value*/, int16_t& skipBase) {
  TPoint* base = GetBasePoint();
  if (!base || PointCount() < 2 || !fTable) return nullptr;
  const Vector2D at = base->GetLocalPosition();
  const Pose2D placement{at.x, at.y, GetBaseAngleValue() ? GetBaseAngleValue()->GetValue() : 0};
  std::vector<Vector2D> points = fTable->Points();
  const int32_t key = base->GetBody() ? base->GetBody()->GetNumber() : 0;
  const double angleFactor = GetOwner() ? GetOwner()->DefaultSettingD() : 1.0;
  TGeomGoal* goal = nullptr;
  FailOSErr(GeomSolverAddCurveGoal(solver, &goal, GetEngineIndex(), key, &placement, HasExtraGoal(), angleFactor,
                                   reinterpret_cast<double*>(points.data()), static_cast<int32_t>(points.size()),
                                   static_cast<int16_t>(fCurveType), kAssemblyTolerance));
  // Tells the caller the base pin is already covered by this goal.
  skipBase = 1;
  return goal;
}

void TCurvedSlot::PointAttached(TPoint* point) {
  TSlot::PointAttached(point);
  // Only a base pin of the spline point class is adopted and told the curve type.
  if (point == GetBasePoint() && IsMemberOfClass(point, TSplinePoint::kClassId)) {
    fSplinePoint = static_cast<TSplinePoint*>(point);
    fSplinePoint->SetCurveType(fCurveType);
    fSplinePoint->SetCurvedSlot(this);
  }
}

void TCurvedSlot::PointDetached(TPoint* point) {
  if (point == fSplinePoint) fSplinePoint = nullptr;
  TSlot::PointDetached(point);
}

void TCurvedSlot::AddPoint(TPoint* point) {
  // Every pin added to a curved slot is marked as not square before the base class takes it.
  if (point) point->SetSquare(false);
  TSlot::AddPoint(point);
}

// ---- Records

void TCurvedSlot::WriteUIRecord(TObjectWriter& writer) {
  TSlot::WriteUIRecord(writer);
  writer.WriteLong(fCurveType);
  writer.WriteObjectRef(fTable);
  writer.WriteLong(static_cast<int32_t>(fSamples.size()));
  writer.WriteVersion(2);
}

void TCurvedSlot::ReadUIRecord(TObjectReader& reader) {
  TSlot::ReadUIRecord(reader);
  const int32_t type = reader.ReadLong();
  // Any type other than open or closed fails the read.
  reader.FailIf(type != kOpenCurve && type != kClosedCurve);
  SetCurveType(type);
  reader.ReadObjectRef(this, 0);
  const int32_t count = reader.ReadLong();
  reader.FailIf(count < 0);
  // The stored count only sizes the reservation, capped at kMaxCurveSamples; a negative count
  // fails the read.
  fSamples.reserve(static_cast<size_t>(std::min(count, kMaxCurveSamples)));
  reader.ReadVersion(2);
  CurveChanged(1);
}

void TCurvedSlot::ListTags(TObjectWriter& writer) {
  TSlot::ListTags(writer);
  writer.AddTag(this, tagUICurvedSlotCopyTable);
}

bool TCurvedSlot::ListTagsFor(TObjectWriter& writer, bool deleteMark) {
  // The table's tags are listed before the slot's own.
  if (fTable) fTable->ListTagsFor(writer, deleteMark);
  return TSlot::ListTagsFor(writer, deleteMark);
}

void TCurvedSlot::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUICurvedSlotCopyTable) return TSlot::WriteTag(tag, writer);
  // ReadTag reads the same order: count, flag, version.
  writer.WriteLong(fPointsPerSegment);
  writer.WriteShort(fCopyCurve);
  writer.WriteVersion(2);
}

int32_t TCurvedSlot::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == tagUICurvedSlotCopyTable) {
    // A stored count is clamped to the same range as one typed in.
    fPointsPerSegment = std::clamp(reader.ReadLong(), kFewestPointsPerSegment, kMostPointsPerSegment);
    fCopyCurve = reader.ReadBoolean() ? 1 : 0;
    reader.ReadVersion(2);
    return kHandled;
  }
  if (tag == tagUICurvedSlotLegacy) {
    // The point triple is read and discarded; the pair must be finite.
    reader.ReadPointTriple();
    const Vector2D legacy = reader.ReadPointPair();
    reader.FailIf(!std::isfinite(legacy.x) || !std::isfinite(legacy.y));
    fLegacy = legacy;
    CurveChanged(1);
    Changed(kDisplayChange);
    reader.ReadVersion(3);
    return kHandled;
  }
  return TSlot::ReadTag(tag, reader);
}

void TCurvedSlot::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagUICurvedSlot) return TSlot::ResolveTagReference(reader, tag, index, object);
  // Objects that are not point tables are ignored.
  if (IsMemberOfClass(object, TPointTable::kClassId)) SetControlPoints(static_cast<TPointTable*>(object));
}

void TCurvedSlot::LinkRemoved(TLink* other) {
  if (other == fTable) fTable = nullptr;
  TSlot::LinkRemoved(other);
}

void TCurvedSlot::NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command) {
  // Only links made on this slot itself are passed on to the table.
  if (changed == this && fTable) fTable->ConnectPair(first, second, command);
  TSlot::NotifyLinked(changed, first, second, command);
}

// ---- Properties

int32_t TCurvedSlot::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  switch (code) {
    case kOpenChoice: selected = fCurveType == kOpenCurve; break;
    case kClosedChoice: selected = fCurveType == kClosedCurve; break;
    case kPolarChoice: selected = fPolar != 0; break;
    case kCartesianChoice: selected = fPolar == 0; break;
    default: return TSlot::GetChoiceProperty(code, selected, enabled);
  }
  enabled = 1;
  return kHandled;
}

void TCurvedSlot::SetChoiceProperty(uint32_t code) {
  switch (code) {
    case kOpenChoice:
    case kClosedChoice:
      // Changing the curve type also reassembles the pins onto the new curve.
      SetCurveType(code == kClosedChoice ? kClosedCurve : kOpenCurve);
      return Reassemble(1);
    case kPolarChoice: return SetPolar(true);
    case kCartesianChoice: return SetPolar(false);
    default: TSlot::SetChoiceProperty(code);
  }
}

int32_t TCurvedSlot::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kCopyCurveCode) return TSlot::GetBoolProperty(code, value, enabled);
  value = fCopyCurve;
  enabled = 1;
  return kHandled;
}

void TCurvedSlot::SetBoolProperty(uint32_t code, int16_t value) {
  if (code != kCopyCurveCode) return TSlot::SetBoolProperty(code, value);
  fCopyCurve = value ? 1 : 0;
}

int32_t TCurvedSlot::GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kPointsPerSegmentCode) return TSlot::GetShortProperty(code, value, enabled);
  value = static_cast<int16_t>(fPointsPerSegment);
  // The count can be edited only while the curve itself is copied.
  enabled = fCopyCurve;
  return kHandled;
}

// The count comes from a field the user types in: it is kept within 1 .. 1000.
void TCurvedSlot::SetShortProperty(uint32_t code, int16_t value) {
  if (code != kPointsPerSegmentCode) return TSlot::SetShortProperty(code, value);
  fPointsPerSegment = std::clamp<int32_t>(value, kFewestPointsPerSegment, kMostPointsPerSegment);
}

int32_t TCurvedSlot::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  if (code != kSlotTitle1 && code != kSlotTitle2) return TSlot::GetStringProperty(code, text, enabled);
  static const char kAngleTitle[2] = {static_cast<char>(0xD8), '\0'};
  // Titles follow the coordinate form; the polar angle title comes from kAngleTitle.
  const char* title = code == kSlotTitle1 ? (fPolar ? "Radius" : "X") : (fPolar ? kAngleTitle : "Y");
  text = Str255::FromCString(title);
  enabled = 1;
  return kHandled;
}

int32_t TCurvedSlot::HasTableProperty(uint32_t code) {
  return code == kSlotTableCode ? kHandled : TSlot::HasTableProperty(code);
}

int32_t TCurvedSlot::GetTableProperty(uint32_t code, int32_t& rows, int32_t& columns, int16_t& enabled) {
  if (code != kSlotTableCode) return TSlot::GetTableProperty(code, rows, columns, enabled);
  rows = VertexCount();
  // Two columns are reported when there is no table.
  columns = fTable ? fTable->ColumnCount() : 2;
  enabled = 1;
  return kHandled;
}

Vector2D TCurvedSlot::PolarOrPlain(const Vector2D& local) const {
  Vector2D p = local;
  if (fPolar) p.ToPolar();
  return p;
}

Vector2D TCurvedSlot::PlainFromForm(const Vector2D& form) const {
  Vector2D p = form;
  if (fPolar) p.FromPolar();
  return p;
}

int32_t TCurvedSlot::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                         FormulaDimension& dimension, int16_t& enabled) {
  if (!IsSlotCoordinateKey(code)) return TSlot::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  const bool first = SlotKeyFirst(code);
  // In polar form the second coordinate is an angle; every other coordinate is a length.
  dimension = fPolar && !first ? kAngleDimension : kLengthDimension;
  enabled = 1;
  value = 0;
  Vector2D v;
  // A missing vertex answers 0 and is still counted as handled.
  if (GetVertex(SlotKeyIndex(code), v)) {
    const Vector2D p = PolarOrPlain(v);
    value = first ? p.x : p.y;
  }
  return kHandled;
}

// Replaces one coordinate of a control point in the current form. A value that leaves the row
// unchanged returns before anything is moved.
void TCurvedSlot::SetComputedProperty(uint32_t code, double value) {
  if (!IsSlotCoordinateKey(code)) return TSlot::SetComputedProperty(code, value);
  const int16_t i = SlotKeyIndex(code);
  Vector2D v;
  if (!GetVertex(i, v)) return;
  Vector2D p = PolarOrPlain(v);
  if (SlotKeyFirst(code)) {
    p.x = value;
  } else {
    const double turn = 2 * std::numbers::pi;
    // Polar angles of 2π or more are wrapped: 7 becomes 7 − 6.283 = 0.717. Negative angles are
    // kept as given.
    p.y = fPolar && value >= turn ? std::fmod(value, turn) : value;
  }
  const Vector2D row = PlainFromForm(p);
  if (row.x == v.x && row.y == v.y) return;
  // Moves stay suspended and fGuard stays set through the reassembly, so pose changes are ignored
  // and AssemblePoints does not run. The previous suspension state is then restored.
  const int16_t previous = SuspendMoves();
  MoveControlPoint(i, row);
  fGuard = 1;
  Reassemble(1);
  fGuard = 0;
  ResumeMoves(previous);
}

void TCurvedSlot::SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) {
  if (!IsSlotCoordinateKey(code)) return TSlot::SetNumberPropertyEx(code, value, solver);
  SetComputedProperty(code, value ? value->GetValue() : 0);
}

bool TCurvedSlot::AffectsGeometry(uint32_t code) const {
  return IsSlotCoordinateKey(code) || TSlot::AffectsGeometry(code);
}

// ---- Commands

int32_t TCurvedSlot::HasCommandProperty(uint32_t code) {
  const int16_t n = VertexCount(), i = SlotKeyIndex(code);
  // Insert is offered for rows 1 .. n. Delete also needs more than two rows, so a curve always
  // keeps at least two.
  if (IsSlotKey(code, kSlotInsertKey)) return i >= 1 && i <= n ? kHandled : kNotHandled;
  if (IsSlotKey(code, kSlotDeleteKey)) return i >= 1 && i <= n && n > 2 ? kHandled : kNotHandled;
  if (code == kSlotCopyCode) return kHandled;
  // Paste is offered only while the clipboard holds text.
  if (code == kSlotPasteCode) return GetScrap(nullptr, FourCC("TEXT")) >= 0 ? kHandled : kNotHandled;
  return TSlot::HasCommandProperty(code);
}

void TCurvedSlot::DoCommandProperty(uint32_t code) {
  const int16_t n = VertexCount(), i = SlotKeyIndex(code);
  if (IsSlotKey(code, kSlotInsertKey)) {
    // The comma joins both calls to the condition, so an out-of-range index changes nothing.
    if (i >= 1 && i <= n) fTable->DuplicateRow(i, 1), CurveChanged(1);
    return;
  }
  if (IsSlotKey(code, kSlotDeleteKey)) {
    if (i >= 1 && i <= n && n > 2) fTable->DeleteRows(i, 1), CurveChanged(1);
    return;
  }
  if (code == kSlotCopyCode) return CopyPointTable();
  if (code == kSlotPasteCode) return PastePointTable();
  TSlot::DoCommandProperty(code);
}

void TCurvedSlot::CopyVertexListToClipboardOf() { CopyVertexListToClipboard(*this); }

void TCurvedSlot::PastePointTable() {
  // Nothing changes unless the clipboard list was read and applied.
  if (!PasteClipboardPoints(*this, [&](TPointSource& source) { SetVerticesFromList(source); })) return;
  CurveChanged(1);
  SetSplineInput();
  Reassemble(1);
}

// ---- Control points

void TCurvedSlot::MoveControlPoint(int16_t i, const Vector2D& local) {
  // Indices outside the table are ignored.
  if (!fTable || i < 1 || i > fTable->CountRows()) return;
  fTable->SetRow(i, local);
  // Checked before reporting, so a drag that joins the ends can switch the curve type first.
  CheckClosing();
  CurveChanged(1);
}

// Equal first and last points turn an open curve closed. Unequal ends turn a closed curve open
// only while editing.
void TCurvedSlot::CheckClosing() {
  const int16_t n = VertexCount();
  if (n < 2) return;
  const Vector2D first = fTable->GetRow(1), last = fTable->GetRow(n);
  const bool ends = first.x == last.x && first.y == last.y;
  if (fCurveType == kOpenCurve && ends) SetCurveType(kClosedCurve);
  else if (fCurveType == kClosedCurve && !ends && fEditing) SetCurveType(kOpenCurve);
}

int16_t TCurvedSlot::VertexCount() const { return fTable ? fTable->CountRows() : 0; }

bool TCurvedSlot::GetVertex(int16_t vertex, Vector2D& point) {
  point = {0, 0};
  // On failure the point is zeroed and false is returned.
  if (!fTable || vertex < 1 || vertex > fTable->CountRows()) return false;
  point = fTable->GetRow(vertex);
  return true;
}

// A vertex of 1 or more duplicates that row and overwrites the copy: A, B after vertex 1 becomes
// A, A, B and then A, P, B. Otherwise the point is appended to an empty table or put in front of
// row 1.
void TCurvedSlot::InsertVertexAfter(int16_t vertex, const Vector2D& world) {
  if (!fTable) return;
  Vector2D local = world;
  WorldToLocalPoint(local);
  if (vertex >= 1) {
    fTable->DuplicateRow(vertex, 1);
    fTable->SetRow(static_cast<int16_t>(vertex + 1), local);
  } else if (fTable->CountRows() == 0) {
    fTable->AppendPoint(local);
  } else {
    fTable->DuplicateRow(1, 1);
    fTable->SetRow(1, local);
  }
  CurveChanged(fEditing ? 0 : 1);
}

void TCurvedSlot::DeleteVertex(int16_t vertex) {
  // Deletion keeps at least two rows and ignores indices out of range; the change is reported
  // either way.
  if (VertexCount() > 2 && vertex >= 1 && vertex <= VertexCount()) fTable->DeleteRows(vertex, 1);
  CurveChanged(fEditing ? 0 : 1);
}

void TCurvedSlot::ClearVertices() {
  if (fTable) fTable->DeleteRows(1, fTable->CountRows());
}

// Drops a repeated closing point and fails when fewer than two control points remain.
void TCurvedSlot::FinishOutline() {
  const int16_t n = VertexCount();
  if (n >= 2) {
    const Vector2D first = fTable->GetRow(1), last = fTable->GetRow(n);
    if (first.x == last.x && first.y == last.y) {
      fTable->DeleteRows(n, 1);
      CurveChanged(1);
    }
  }
  if (VertexCount() < 2) Failure(kTooFewControlPoints, MessageNumber(kActionList, kActionFromLines));
}

// The list replaces the control points only once it has been read whole.
void TCurvedSlot::SetVerticesFromList(TPointSource& source) {
  const TFormulaContext* context = GetFormulaContext();
  // Each point is converted to internal units first, with the second value treated as an angle in
  // polar form, and then turned into plain local coordinates.
  const std::vector<Vector2D> points = ::ReadPointList(source, [&](Vector2D& p) {
    if (context) {
      context->ToInternalUnits(p.x, kLengthDimension);
      context->ToInternalUnits(p.y, fPolar ? kAngleDimension : kLengthDimension);
    }
    p = PlainFromForm(p);
  });
  if (fTable) fTable->SetPoints(points);
}

// Writes either the control points or, when copying the curve, the curve sampled with
// fPointsPerSegment points between control points. Each point is written in the current coordinate
// form.
void TCurvedSlot::WriteVerticesToList(TPointTextWriter& writer) {
  auto write = [&](const Vector2D& local) {
    const Vector2D p = PolarOrPlain(local);
    writer.WriteNumber(p.x, kLengthDimension);
    writer.WriteTabs(1);
    writer.WriteNumber(p.y, fPolar ? kAngleDimension : kLengthDimension);
    writer.WriteLineEnd();
  };
  std::vector<Vector2D> points = fTable ? fTable->Points() : std::vector<Vector2D>{};
  if (!fCopyCurve) {
    for (const Vector2D& p : points) write(p);
    return;
  }
  const auto n = static_cast<int32_t>(points.size());
  const int32_t step = fPointsPerSegment + 1;
  // With 4 control points and 10 per segment, step is 11: an open curve needs 3 × 11 + 1 = 34
  // points and a closed one 11 × 4 + 1 = 45.
  const int32_t room = fCurveType == kClosedCurve ? step * n + 1 : (n - 1) * step + 1;
  // The limit is checked before the two-point check, so an oversized request fails even when
  // nothing would be written.
  if (room > kMaxCopiedCurvePoints) Failure(kTooManyCurvePoints, MessageNumber(kActionList, kActionCopy));
  if (n < 2) return;
  std::vector<Vector2D> curve(static_cast<size_t>(room) + static_cast<size_t>(step));
  void* spline = EngineFunction(&EngineFunctionTable::EngineNewSpline)(fCurveType);
  if (!spline) Failure(-108, 0);
  int32_t written = 0;
  // The temporary spline is deleted before any captured error is raised again.
  const int16_t error = ErrorOfFailure([&] {
    if (EngineFunction(&EngineFunctionTable::EngineSetSplinePoints)(spline, n, reinterpret_cast<double*>(points.data())) < 0)
      Failure(0, 0);
    written = EngineFunction(&EngineFunctionTable::EngineSplineQuickInterpolate)(
        spline, reinterpret_cast<double*>(curve.data()), fPointsPerSegment);
    if (written < 0 || written > static_cast<int32_t>(curve.size())) Failure(-108, 0);
  });
  EngineFunction(&EngineFunctionTable::EngineDeleteSpline)(spline);
  if (error != 0) Failure(error, 0);
  // A closing point that repeats the first is left out of the list.
  if (written > 1 && curve[0].x == curve[static_cast<size_t>(written - 1)].x &&
      curve[0].y == curve[static_cast<size_t>(written - 1)].y)
    --written;
  for (int32_t i = 0; i < written; ++i) write(curve[static_cast<size_t>(i)]);
}

void TCurvedSlot::DeleteSelection() {
  if (fSelected != 0 && fTable) {
    // Deleting the selected row must leave at least two rows.
    if (VertexCount() < 3) Failure(kTooFewControlPoints, MessageNumber(kActionList, kActionDeletePoint));
    fTable->DeleteRows(fSelected, 1);
    fSelected = 0;
    CurveChanged(1);
  }
  TSlot::DeleteSelection();
}

void TCurvedSlot::SelectVertex(int16_t vertex) {
  TSlot::SelectVertex(vertex);
  fSelected = vertex;
  InvalidateDisplay();
}

void TCurvedSlot::DrawHighlight() {
  for (int16_t i = 1; i <= VertexCount(); ++i) {
    ZN_CPoint p;
    CurveLocalToScreen(fTable->GetRow(i), p);
    // Rects are top, left, bottom, right: from v − 3 to v + 4, a 7-pixel square around each
    // control point.
    FrameRect({static_cast<int16_t>(p.v - kControlHandleHalf), static_cast<int16_t>(p.h - kControlHandleHalf),
               static_cast<int16_t>(p.v + kControlHandleHalf + 1), static_cast<int16_t>(p.h + kControlHandleHalf + 1)});
  }
}

void TCurvedSlot::SetVertexEditing(int16_t on) {
  // Highlights are drawn with a NOTXOR pen, so drawing twice erases them. Drawing happens only on
  // a real change, and only when the view can draw.
  if ((on != 0) == (fHighlight != 0)) return;
  TModelRoot* world = GetOwner();
  if (world && world->BeginViewDrawing()) {
    PenMode(platform::R2_NOTXORPEN);
    DrawHighlight();
    world->RestoreViewPen();
    world->EndViewDrawing();
  }
  fHighlight = on ? 1 : 0;
}

void TCurvedSlot::SelectionChanged(int16_t on, int16_t flag) {
  TSlot::SelectionChanged(on, flag);
  if (!on) SetVertexEditing(0);
}

void TCurvedSlot::SetupMenus() {
  TSlot::SetupMenus();
  EnableConversionCommands();
}

int32_t TCurvedSlot::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                     TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                     Str255& label, int16_t& flags) {
  const uint32_t key = SketchFieldKey(index);
  if (!key) return TSlot::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  Str255 fieldLabel;
  if (IsPolar()) GetIndString(fieldLabel, index == 17 ? kSlotRadiusLabelList : kSlotAngleLabelList, 1);
  else GetIndString(fieldLabel, index == 17 ? kSlotXLabelList : kSlotYLabelList, 1);
  return AnswerSketchField(key, fieldLabel, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
}

uint32_t TCurvedSlot::IndexedFieldKind(int16_t index) {
  const uint32_t key = SketchFieldKey(index);
  return key ? key : TSlot::IndexedFieldKind(index);
}

void TCurvedSlot::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  // Only indices 17 and 18 can be sketch fields.
  const uint32_t key = indexOrCode == 17 || indexOrCode == 18 ? SketchFieldKey(static_cast<int16_t>(indexOrCode)) : 0;
  if (key) return SetSketchField(key, value);
  TSlot::SetIndexedField(indexOrCode, value);
}

// Returns 1 with the control point within 7 pixels on both axes, 2 for a hit on the curve, and 0
// for a miss. For a curve hit, engine -2 maps to the last vertex, -1 to 0, and any other value is
// used as given.
int16_t TCurvedSlot::HitTestVertices(ZN_CPoint point, int16_t& vertex) {
  vertex = 0;
  for (int16_t i = 1; i <= VertexCount(); ++i) {
    ZN_CPoint p;
    CurveLocalToScreen(fTable->GetRow(i), p);
    if (std::abs(point.h - p.h) <= kControlHandleHalf + kHandleSlack &&
        std::abs(point.v - p.v) <= kControlHandleHalf + kHandleSlack) {
      vertex = i;
      return 1;
    }
  }
  if (!fSpline || !fTable) return 0;
  Rebuild();
  if (fCurveType == kClosedCurve) {
    const ZN_CRect& b = fScreenBounds;
    if (point.h < b.left || point.h > b.right || point.v < b.top || point.v > b.bottom) return 0;
  }
  Vector2D local;
  ScreenToCurveLocal(point, local);
  double q[2] = {local.x, local.y};
  const int32_t r = EngineFunction(&EngineFunctionTable::EngineSplinePointInside)(fSpline, q, fHitTolerance);
  if (r == 0 || r == -3) return 0;
  vertex = static_cast<int16_t>(r == -2 ? VertexCount() : r == -1 ? 0 : r);
  return 2;
}

void TCurvedSlot::FinishVertexEdit() {
  TSlot::FinishVertexEdit();
  // CheckClosing runs after this report, so a type switch reports its own change.
  CurveChanged(fEditing ? 0 : 1);
  CheckClosing();
  if (!fTable || fTable->CountRows() == 0 || !GetOwner() || PointCount() == 0) return;
  const std::vector<Vector2D> rows = fTable->Points();
  // Open curves gather the pins at the first control point. Closed ones gather them at the middle
  // of the points' bounding box, and each pin keeps its angle.
  Vector2D target = rows[0];
  if (fCurveType == kClosedCurve) {
    Vector2D low = rows[0], high = rows[0];
    for (const Vector2D& p : rows) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    target = {(low.x + high.x) / 2, (low.y + high.y) / 2};
  }
  for (int32_t i = 1; i <= PointCount(); ++i) {
    TPoint* point = PointAt(i);
    Pose2D pose;
    point->GetPose(pose);
    point->SetPose({target.x, target.y, pose.angle});
    GetOwner()->ReattachPoint(point);
  }
  // The curve's frame keeps the spline point's new place and starts unturned.
  if (fSplinePoint) {
    const Vector2D at = fSplinePoint->GetLocalPosition();
    fSplinePoint->SetLocalPose({at.x, at.y, 0});
  }
  // Once the slot frames are invalidated, every row is passed through WorldToLocalPoint against
  // the new frame.
  InvalidateSlotFrames();
  for (int16_t i = 1; i <= fTable->CountRows(); ++i) {
    Vector2D local = fTable->GetRow(i);
    WorldToLocalPoint(local);
    fTable->SetRow(i, local);
  }
  CurveChanged(1);
}

TCommand* TCurvedSlot::MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gCurvedSlotCreationTracker ? gCurvedSlotCreationTracker(this, command, a, b, c) : nullptr;
}

TCommand* TCurvedSlot::MakeSketchTracker(int16_t command, int32_t vertex, int32_t /*edge*/) {
  return gCurvedSlotTracker ? gCurvedSlotTracker(this, command, vertex) : nullptr;
}

void TCurvedSlot::ControlPointDragged(int16_t vertex, const Vector2D& world) {
  Vector2D local = world;
  WorldToLocalPoint(local);
  MoveControlPoint(vertex, local);
  // fGuard is set so the reassembly does not run AssemblePoints during the drag.
  fGuard = 1;
  Reassemble(1);
  fGuard = 0;
}

void TCurvedSlot::ControlPointDragEnded() {
  // Reassembles without the guard so that the pins are placed, then tells the goals.
  Reassemble(1);
  GoalsChanged();
}

// ---- Export

bool TCurvedSlot::CanDoObjectCommand(int16_t command) {
  return command == kDXFExportA || command == kDXFExportB || TSlot::CanDoObjectCommand(command);
}

void TCurvedSlot::DoObjectCommand(TObject* object, int16_t kind) {
  auto* writer = dynamic_cast<TDXFWriter*>(object);
  // Only the entity pass of a DXF writer exports the curve; everything else goes to the base
  // class.
  if (writer && kind == kDXFEntityPass) return WriteDXF(*writer);
  TSlot::DoObjectCommand(object, kind);
}

void TCurvedSlot::WriteDXF(TDXFWriter& writer) {
  writer.BeginEntity(kDXFPolyline, Str255());
  // Group 66 set to 1 means vertices follow. Group 70 carries the closed flag.
  writer.WriteIntGroup(66, 1);
  writer.WriteIntGroup(70, fCurveType == kClosedCurve ? 1 : 0);
  // Samples() rebuilds when needed, and each sample is written in world coordinates.
  for (Vector2D p : Samples()) {
    LocalToWorldPoint(p);
    writer.BeginEntity(kDXFVertex, Str255());
    writer.WritePoint(p.x, p.y, 0, kLengthDimension);
  }
  writer.EndSequence();
}
