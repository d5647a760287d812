/*
 * Implements the force arrow and the torque. A force holds four formula values, but only the pair
 * chosen by fPolar (x and y, or magnitude and direction) is live. Switching modes converts the
 * current value into the other pair as constants, and in polar mode the base point's angle follows
 * the direction. The live components reach the engine as goal items, as engine variables kept in
 * ForEachComponentFormula's order, and in the UI record. UpdateScreenOutline derives the tail from
 * base minus force times scale and caches it until InvalidateCaches, and drawing, hit tests and
 * handles all use that cache. Dragging a handle runs the derivation backwards through
 * ResetValueToCurrent.
 */
#include "TForce.h"

#include <cmath>

#include "ToolboxSubstitutes.h"
#include "Menus.h"
#include "Numerics.h"
#include "QDDraw.h"
#include "TConstraintGoal.h"
#include "TMass.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// Indexed-field positions of the first and second component of the live pair.
constexpr int16_t kFirstComponentField = 19, kSecondComponentField = 20;
// String-list numbers whose first item labels each field.
constexpr int16_t kMomentLabel = 3441, kMagnitudeLabel = 3442, kXLabel = 3447, kYLabel = 3448, kDirectionLabel = 3449;
// Field commands: the activity (as 5399), both cartesian components, x only,
// y only, and the polar pair.
constexpr int16_t kForceActiveField = 5300, kCartesianFields = 5301, kXField = 5302, kYField = 5303,
                  kPolarFields = 5304;
// Torque field commands, mapped onto the linear constraint's commands in TTorque::GetFieldInfo.
constexpr int16_t kTorqueActiveField = 5290, kTorqueValueField = 5291;
// Half the side of a force's handle squares and of its hit squares, in pixels.
constexpr int16_t kHandleReach = 3;
// The handle number GetHandleAt reports for the tail; the base point is handle 0.
constexpr int16_t kTailHandle = 3;
// The symbol's half width across the arrow, in symbol widths, that hits.
constexpr double kShaftHit = 0.35, kHeadHit = 0.95;

Vector2D PolarToCartesian(double magnitude, double direction) {
  // Zero direction returns (magnitude, 0) directly; magnitude 2 at direction π/2 gives about (0,
  // 2), the direction being in radians.
  if (direction == 0) return {magnitude, 0};
  return {magnitude * std::cos(direction), magnitude * std::sin(direction)};
}

// Within 3 pixels on both axes, a 7-by-7 pixel square centred on b.
bool Near(ZN_CPoint a, ZN_CPoint b) { return std::abs(a.h - b.h) <= kHandleReach && std::abs(a.v - b.v) <= kHandleReach; }

ZN_CRect SquareAround(ZN_CPoint p) {
  // Bottom and right lie one past the square, so the inverted square is 7 pixels on each side
  // around p.
  return {static_cast<int16_t>(p.v - kHandleReach), static_cast<int16_t>(p.h - kHandleReach),
          static_cast<int16_t>(p.v + kHandleReach + 1), static_cast<int16_t>(p.h + kHandleReach + 1)};
}

// All four edges are inclusive.
bool InRect(const ZN_CRect& r, ZN_CPoint p) { return r.top <= p.v && p.v <= r.bottom && r.left <= p.h && p.h <= r.right; }

ZN_CPoint LabelPointOf(TPoint* point) {
  ZN_CPoint p;
  point->GetLabelPoint(p);
  return p;
}

}  // namespace

// The base.

void TForceBase::LinkedObjectChanged(TLink* object) {
  TTwoPointCnstr::LinkedObjectChanged(object);
  // Goals are rebuilt only when the changed object is the base point.
  if (object && object == GetBasePoint()) GoalsChanged();
}

void TForceBase::PointMoving(TThing* /*point*/, int16_t on) {
  if (IsJoined() && on) SetMarks(true, false, true);
}

// The force.

TForce::~TForce() {
  // Each pointer is overwritten with what DisposeFormulaValue returns.
  for (TFormulaValue*& value : {std::ref(fX), std::ref(fY), std::ref(fMagnitude), std::ref(fDirection)})
    value = DisposeFormulaValue(value);
}

void TForce::Initialize() {
  TForceBase::Initialize();
  try {
    // All four start as constant 0. If any allocation throws, Free releases what exists and the
    // exception goes on.
    for (TFormulaValue** value : {&fX, &fY, &fMagnitude, &fDirection}) {
      *value = NewFormulaValue();
      (*value)->SetConstant(0);
    }
  } catch (...) {
    Free();
    throw;
  }
  // Scale 1 lasts until AttachedToWorld reads the world's force scale; the force starts cartesian
  // with no cached outline.
  fVectorScale = 1.0;
  fPolar = 0;
  fOutlineValid = 0;
}

Vector2D TForce::CurrentForce() {
  if (IsPolar()) return PolarToCartesian(fMagnitude->GetValue(), fDirection->GetValue());
  return {fX->GetValue(), fY->GetValue()};
}

// Writes constants into the live pair only, replacing any formula that was there.
void TForce::StoreComponents(const Vector2D& force) {
  if (IsPolar()) {
    SetFormulaConstant(force.Length(), fMagnitude);
    SetFormulaConstant(force.Direction(), fDirection);
  } else {
    SetFormulaConstant(force.x, fX);
    SetFormulaConstant(force.y, fY);
  }
}

void TForce::SetPointAngle() {
  TPoint* point = GetBasePoint();
  if (!point) return;
  // In polar mode the base point's angle value is replaced by the direction; in cartesian mode it
  // is held at constant 0.
  if (IsPolar()) point->ReplaceFormulaValue(fDirection, point->AngleValue());
  else point->SetFormulaConstant(0, point->AngleValue());
}

void TForce::SetPolar(int16_t on) {
  // Any nonzero argument becomes 1 so the comparison and the stored flag stay 0 or 1.
  on = on ? 1 : 0;
  if (on == fPolar) return;
  if (on) {
    // The current cartesian value becomes constants: (3, 4) gives magnitude 5. Any formula in the
    // old pair does not carry over.
    const Vector2D force{fX->GetValue(), fY->GetValue()};
    SetFormulaConstant(force.Length(), fMagnitude);
    SetFormulaConstant(force.Direction(), fDirection);
  } else {
    // Magnitude 2 at direction 0 becomes x 2 and y 0.
    const Vector2D force = PolarToCartesian(fMagnitude->GetValue(), fDirection->GetValue());
    SetFormulaConstant(force.x, fX);
    SetFormulaConstant(force.y, fY);
  }
  // The flag is set before SetPointAngle so the angle follows the new mode.
  fPolar = on;
  SetPointAngle();
  GoalsChanged();
}

void TForce::SetTipOrBase(int16_t which, const Vector2D& tail, const Vector2D& point) {
  TPoint* base = GetBasePoint();
  // A nonzero which moves the base point to `point`, converted through its local pose. Which 0
  // sets the tail; with no base point neither end moves.
  if (which != 0 && base) {
    Pose2D pose;
    base->GetPose(pose);
    pose.x = point.x, pose.y = point.y;
    base->WorldToLocalPose(pose);
    base->SetLocalPose(pose);
  } else if (which == 0) {
    fTail = tail;
  }
  // The components are recomputed from the new base and tail.
  ResetValueToCurrent();
  GoalsChanged();
  // A moved base point updates everything linked to it; otherwise only this force reports a
  // simulation change.
  if (which != 0 && base) base->UpdateAllLinked();
  else Changed(kSimulationChange);
}

Vector2D TForce::BasePosition() {
  TPoint* point = GetBasePoint();
  // A locked force works in the base point's local frame. The callers have already checked that
  // the point is non-null.
  if (IsLocked()) return point->GetLocalPosition();
  Vector2D position;
  point->GetPosition(position);
  return position;
}

void TForce::ResetValueToCurrent() {
  TPoint* point = GetBasePoint();
  if (!point) return;
  const Vector2D base = BasePosition();
  Vector2D tail = fTail;
  // The tail is brought into the same frame as the base before the difference is taken.
  if (IsLocked()) point->WorldToLocalPoint(tail);
  // Components are base minus tail over the scale: base (10, 5), tail (4, 1) and scale 2 give (3,
  // 2).
  StoreComponents({DivideOrDefault(base.x - tail.x, fVectorScale), DivideOrDefault(base.y - tail.y, fVectorScale)});
  GoalsChanged();
}

void TForce::ForEachComponentFormula(FormulaFunction function, void* data) {
  TFormulaValue* pair[2] = {fX, fY};
  // Polar order is direction then magnitude. Counting, writing, reading and taking engine
  // variables all rely on this one order.
  if (IsPolar()) pair[0] = fDirection, pair[1] = fMagnitude;
  for (TFormulaValue* value : pair)
    if (value->IsFormula()) function(value, data);
}

// Properties.

int32_t TForce::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  if (code == kPolarChoiceCode || code == kCartesianChoiceCode) {
    // A choice is selected when its mode matches the current mode.
    selected = (code == kPolarChoiceCode) == IsPolar() ? 1 : 0;
    enabled = 1;
    return kHandled;
  }
  return TForceBase::GetChoiceProperty(code, selected, enabled);
}

void TForce::SetChoiceProperty(uint32_t code) {
  if (code == kPolarChoiceCode || code == kCartesianChoiceCode) return SetPolar(code == kPolarChoiceCode ? 1 : 0);
  TForceBase::SetChoiceProperty(code);
}

TFormulaValue* TForce::ComponentOf(uint32_t code) const {
  // Only the live pair's codes resolve; the other pair's codes return null and fall through to the
  // base.
  if (IsPolar()) return code == kForceMagnitudeCode ? fMagnitude : code == kForceDirectionCode ? fDirection : nullptr;
  return code == kForceXCode ? fX : code == kForceYCode ? fY : nullptr;
}

TFormulaValue* TForce::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                         FormulaDimension& dimension, int16_t& enabled) {
  TFormulaValue* value = ComponentOf(code);
  if (!value) return TForceBase::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  // Direction uses the direction dimension; every other component uses the force dimension.
  dimension = value == fDirection ? kDirectionDimension : kForceDimension;
  enabled = 1;
  return value;
}

void TForce::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  TFormulaValue* target = ComponentOf(code);
  if (!target) return TForceBase::SetNumberProperty(code, value);
  ReplaceFormulaValue(value, target);
  // A new direction is passed on to the base point's angle.
  if (target == fDirection) SetPointAngle();
  GoalsChanged();
}

int32_t TForce::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                Str255& label, int16_t& flags) {
  if (index != kFirstComponentField && index != kSecondComponentField)
    return TUICnstr::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  const bool first = index == kFirstComponentField;
  // Field 19 maps to magnitude or x, and field 20 to direction or y, following the mode.
  const uint32_t code = IsPolar() ? (first ? kForceMagnitudeCode : kForceDirectionCode)
                                  : (first ? kForceXCode : kForceYCode);
  const int16_t labelList = IsPolar() ? (first ? kMagnitudeLabel : kDirectionLabel) : (first ? kXLabel : kYLabel);
  value = GetNumberProperty(code, minimum, maximum, dimension, enabled);
  GetIndString(label, labelList, 1);
  isSet = 1;
  return kHandled;
}

void TForce::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  // Both the field index and the x or y code are accepted; in polar mode they go to magnitude and
  // direction instead.
  if (indexOrCode == kFirstComponentField || indexOrCode == static_cast<int32_t>(kForceXCode))
    return SetNumberProperty(IsPolar() ? kForceMagnitudeCode : kForceXCode, value);
  if (indexOrCode == kSecondComponentField || indexOrCode == static_cast<int32_t>(kForceYCode))
    return SetNumberProperty(IsPolar() ? kForceDirectionCode : kForceYCode, value);
  TUICnstr::SetIndexedField(indexOrCode, value);
}

uint32_t TForce::IndexedFieldKind(int16_t index) {
  if (index == kFirstComponentField) return IsPolar() ? kForceMagnitudeCode : kForceXCode;
  if (index == kSecondComponentField) return IsPolar() ? kForceDirectionCode : kForceYCode;
  return TUICnstr::IndexedFieldKind(index);
}

int32_t TForce::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                             double& upper) {
  switch (command) {
    case kForceActiveField:
      // The force's activity field becomes the base's active-field command.
      return TForceBase::GetFieldInfo(kActiveFieldCommand, firstText, secondText, value, lower, upper);
    case kCartesianFields:
    case kXField:
    case kYField:
      // These fields switch to cartesian first, converting the value. Both-fields puts x in the
      // first text and value and y in the second text and lower; the y-only field puts y in the
      // first text and value.
      SetPolar(0);
      if (command != kYField) SetFormulaText(fX, firstText, value, kForceDimension);
      if (command == kCartesianFields) SetFormulaText(fY, secondText, lower, kForceDimension);
      if (command == kYField) SetFormulaText(fY, firstText, value, kForceDimension);
      return 1;
    case kPolarFields:
      // Polar fields switch to polar first, then give magnitude first and direction second.
      SetPolar(1);
      SetFormulaText(fMagnitude, firstText, value, kForceDimension);
      SetFormulaText(fDirection, secondText, lower, kDirectionDimension);
      SetPointAngle();
      return 1;
    default: return TForceBase::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  }
}

// The engine variables: each formula component is evaluated by the engine
// and comes back with each frame, so the arrow follows it in playback.

int32_t TForce::CountVarList() {
  int32_t count = 0;
  // Only components that are formulas count; constants are not engine variables.
  ForEachComponentFormula([](TFormulaValue*, void* d) { ++*static_cast<int32_t*>(d); }, &count);
  return TForceBase::CountVarList() + count;
}

void TForce::WriteVarList(TObjectWriter& writer) {
  // The force's variables are written before the base's, so they come first in the list.
  ForEachComponentFormula([](TFormulaValue* v, void* d) { static_cast<TObjectWriter*>(d)->WriteFormulaValue(v); },
                          &writer);
  TForceBase::WriteVarList(writer);
}

void TForce::ReadVarList(int32_t count, TObjectReader& reader) {
  // Skips one item per formula component but never more than count, and hands the remainder to the
  // base.
  struct Skipping {
    int32_t count;
    TObjectReader* reader;
  } skipping{count, &reader};
  ForEachComponentFormula(
      [](TFormulaValue*, void* d) {
        auto* s = static_cast<Skipping*>(d);
        if (s->count <= 0) return;
        s->reader->SkipItem();
        --s->count;
      },
      &skipping);
  TForceBase::ReadVarList(skipping.count, reader);
}

void TForce::VarListItemChanged(int32_t index, TFormulaValue* value) {
  // A null value goes to the base with its index unchanged.
  if (value) {
    // The frame's values arrive in the order the components were written.
    struct Taking {
      int32_t index;
      int32_t position;
      TFormulaValue* value;
      bool taken;
    } taking{index, 0, value, false};
    ForEachComponentFormula(
        [](TFormulaValue* v, void* d) {
          auto* t = static_cast<Taking*>(d);
          // Position counts formula components in writing order. In cartesian mode with both as
          // formulas, index 1 sets y; index 3 is not taken, and the base receives index 1.
          if (t->position++ != t->index) return;
          v->SetCachedValue(t->value->GetValue());
          t->taken = true;
        },
        &taking);
    if (taking.taken) {
      InvalidateCaches();
      return;
    }
    // The index is shifted past the force's own variables before the base gets it.
    index -= taking.position;
  }
  TForceBase::VarListItemChanged(index, value);
}

void TForce::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Any of the four components reports the force's UI tag.
  if (value == fX || value == fY || value == fMagnitude || value == fDirection) function(tagUIForce, data);
  else TForceBase::EnumerateEngineObjects(value, function, data);
}

void TForce::ForEachFormulaValue(FormulaFunction function, void* data) {
  TForceBase::ForEachFormulaValue(function, data);
  // All four values are visited, live or not, after the base's values.
  for (TFormulaValue* value : {fX, fY, fMagnitude, fDirection})
    if (value) function(value, data);
}

// Goals: the components go to the engine as the force items themselves.

void TForce::FillGoals() {
  TPoint* point = GetBasePoint();
  if (!point) return;
  // The angle is brought up to date before the goals are filled.
  SetPointAngle();
  if (IsPolar()) {
    // In polar mode only the magnitude fills goal 1.
    if (TConstraintGoal* item = ClassGoal(1)) item->Assign(*fMagnitude);
    return;
  }
  if (TConstraintGoal* item = ClassGoal(1)) item->Assign(*fX);
  if (TConstraintGoal* item = ClassGoal(2)) {
    // In cartesian mode goal 2 carries y with its numbers set to 0 and 1, after x in goal 1.
    item->SetNumbers(0, 1);
    item->Assign(*fY);
  }
}

TThing* TForce::GetReferenceBody() {
  // A locked force is measured against the base point's body.
  if (IsLocked() && GetBasePoint()) return GetBasePoint()->GetBody();
  // The background body of the world: the force's components are world axes.
  return GetOwner() ? static_cast<TThing*>(GetOwner()->FindLinkedByNumber(0)) : nullptr;
}

// The candidate is ignored, so the top point is always the base point.
void TForce::SetTopPoint(TPoint* /*candidate*/) { TForceBase::SetTopPoint(GetBasePoint()); }

void TForce::AttachedToWorld() {
  // Without an owner the scale is 1. The caches are dropped so the tail is recomputed at the new
  // scale.
  fVectorScale = GetOwner() ? GetOwner()->GetForceScale() : 1.0;
  InvalidateCaches();
  InvalidateDisplay();
}

// Records.

void TForce::WriteUIRecord(TObjectWriter& writer) {
  TForceBase::WriteUIRecord(writer);
  // The write order (flag, live pair, scale, a zero long, symbol width, version) must match
  // ReadUIRecord.
  writer.WriteShort(fPolar);
  writer.WriteFormulaValue(IsPolar() ? fMagnitude : fX);
  writer.WriteFormulaValue(IsPolar() ? fDirection : fY);
  writer.WriteDouble(fVectorScale);
  writer.WriteLong(0);
  writer.WriteDouble(GetSymbolWidth());
  writer.WriteVersion(1);
}

void TForce::ReadUIRecord(TObjectReader& reader) {
  TForceBase::ReadUIRecord(reader);
  // The flag is read first so the next two values land in the pair that is live.
  fPolar = reader.ReadShort() ? 1 : 0;
  reader.ReadFormulaValue(IsPolar() ? fMagnitude : fX);
  reader.ReadFormulaValue(IsPolar() ? fDirection : fY);
  fVectorScale = reader.ReadDouble();
  reader.ReadLong();
  const double size = reader.ReadDouble();
  // A stored width of 0 keeps the current symbol width.
  if (size != 0) SetSymbolWidth(size);
  reader.ReadVersion(1);
  // The outline is recomputed at the next draw.
  fOutlineValid = 0;
}

// The arrow on the screen.

void TForce::InvalidateCaches() {
  fOutlineValid = 0;
  TForceBase::InvalidateCaches();
}

void TForce::UpdateScreenOutline(int16_t flag) {
  TPoint* point = GetBasePoint();
  // The cached outline stays in use until InvalidateCaches clears the flag; without a base point
  // nothing is computed.
  if (fOutlineValid || !point) return;
  point->UpdateScreenOutline(flag);
  point->UpdatePositionCache();
  const Vector2D base = BasePosition();
  const Vector2D force = CurrentForce();
  // The tail is base minus force times scale: base (10, 5), force (3, 2) and scale 2 give tail (4,
  // 1). A locked force computes it locally and then converts it to world coordinates.
  Vector2D tail{base.x - force.x * fVectorScale, base.y - force.y * fVectorScale};
  if (IsLocked()) point->LocalToWorldPoint(tail);
  fTail = tail;
  WorldToScreen(fTail, fTailScreen);
  // The frame's s value is cached for GetSymbolSteps and HitSymbol.
  fSymbolLength = ArrowFrame().s;
  fOutlineValid = 1;
}

SegmentFrame TForce::ArrowFrame() {
  SegmentFrame frame;
  ComputeSegmentFrame(LabelPointOf(GetBasePoint()), fTailScreen, frame);
  return frame;
}

void TForce::GetSymbolSteps(int32_t /*index*/, std::vector<SymbolStep>& steps) {
  const double l = fSymbolLength;
  // When s is at least 1 the symbol has two drawn steps. Otherwise six steps go out to s, step in
  // to half width, run to 1 and back.
  if (l >= 1) {
    steps = {{1, 1, true}, {1, -1, true}};
    return;
  }
  steps = {{l, 1, true}, {l, 0.5, false}, {1, 0.5, true}, {1, -0.5, true}, {l, -0.5, false}, {l, -1, true}};
}

void TForce::DrawJoined(const ZN_CRect& /*screenRect*/, int16_t flags) {
  if (!GetBasePoint()) return;
  UpdateScreenOutline(0);
  const ZN_CPoint start = LabelPointOf(GetBasePoint());
  // Nothing is drawn while the base and tail share a screen point.
  if (start.h == fTailScreen.h && start.v == fTailScreen.v) return;
  const SegmentFrame frame = ArrowFrame();
  MoveTo(start.h, start.v);
  // A degenerate frame is drawn as a plain line to the tail.
  if (frame.degenerate) LineTo(fTailScreen.h, fTailScreen.v);
  else DrawSymbol(1, start, start, frame, flags);
}

bool TForce::HitSymbol(int32_t /*index*/, double x, double y) {
  // The shaft hits within 0.35 across its length; the wider band up to 0.95 counts only where x is
  // at most s.
  return std::fabs(y) <= kShaftHit || (std::fabs(y) <= kHeadHit && x <= fSymbolLength);
}

bool TForce::ContainsPoint(ZN_CPoint point) {
  if (!GetBasePoint()) return false;
  UpdateScreenOutline(0);
  int16_t handle = 0;
  if (GetHandleAt(point, handle)) return true;
  SegmentFrame frame = ArrowFrame();
  if (frame.degenerate) return false;
  const ZN_CPoint start = LabelPointOf(GetBasePoint());
  // Solves dh = a·x + d·y and dv = b·x + c·y, giving x along the arrow and y across it. Only x
  // from 0 to 1, base to tail, can hit.
  const double det = frame.a * frame.c - frame.d * frame.b;
  if (det == 0) return false;
  const double dh = point.h - start.h, dv = point.v - start.v;
  const double x = (frame.c * dh - frame.d * dv) / det, y = (-frame.b * dh + frame.a * dv) / det;
  return x >= 0 && x <= 1 && HitSymbol(1, x, y);
}

bool TForce::GetHandleAt(ZN_CPoint point, int16_t& handle) {
  // The base point is tested before the tail, so handle 0 wins when both ends are near.
  if (GetBasePoint() && Near(point, LabelPointOf(GetBasePoint()))) {
    handle = 0;
    return true;
  }
  if (Near(point, fTailScreen)) {
    handle = kTailHandle;
    return true;
  }
  return false;
}

bool TForce::IsComplete() const {
  TPoint* point = GetBasePoint();
  if (!point) return false;
  const ZN_CPoint p = LabelPointOf(point);
  // Complete once the base and the tail fall on different screen points.
  return p.h != fTailScreen.h || p.v != fTailScreen.v;
}

void TForce::DrawHandles(const ZN_CRect& screenRect, int16_t a, int16_t b) {
  if (a == b || !GetBasePoint()) return;
  TForceBase::DrawHandles(screenRect, a, b);
  UpdateScreenOutline(0);
  InvertRect(SquareAround(LabelPointOf(GetBasePoint())));
  InvertRect(SquareAround(fTailScreen));
}

bool TForce::IntersectsRect(const ZN_CRect& rect) {
  UpdateScreenOutline(0);
  // Both ends must lie inside the rectangle; without a base point only the tail is tested.
  return InRect(rect, fTailScreen) && (!GetBasePoint() || InRect(rect, LabelPointOf(GetBasePoint())));
}

platform::HMENU TForce::GetInMenu() { return LoadMenuByName("InForceMenu"); }
platform::HMENU TForce::GetOutMenu() { return LoadMenuByName("OutForceMenu"); }

// The torque.

void TTorque::Initialize() {
  TLinearCnstr::Initialize();
  // A torque is a linear constraint switched to rotational.
  SetRotational(1);
}

int32_t TTorque::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                 TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                 Str255& label, int16_t& flags) {
  if (index == kFirstComponentField) {
    value = GetNumberProperty(kValueCode, minimum, maximum, dimension, enabled);
    GetIndString(label, kMomentLabel, 1);
    isSet = 1;
    return kHandled;
  }
  if (index == kSecondComponentField) {
    // The second field is cleared and reported as not set.
    value = nullptr;
    label = Str255();
    isSet = 0;
    return kHandled;
  }
  return TUICnstr::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
}

void TTorque::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  if (indexOrCode == kFirstComponentField || indexOrCode == static_cast<int32_t>(kValueCode))
    return SetNumberProperty(kValueCode, value);
  TUICnstr::SetIndexedField(indexOrCode, value);
}

uint32_t TTorque::IndexedFieldKind(int16_t index) {
  return index == kFirstComponentField ? kValueCode : TUICnstr::IndexedFieldKind(index);
}

platform::HMENU TTorque::GetInMenu() { return LoadMenuByName("InTorqueMenu"); }
platform::HMENU TTorque::GetOutMenu() { return LoadMenuByName("OutTorqueMenu"); }

int32_t TTorque::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                              double& upper) {
  // The torque's own field commands are renamed to the linear constraint's before delegating.
  if (command == kTorqueActiveField) command = kActiveFieldCommand;
  else if (command == kTorqueValueField) command = kValueFieldCommand;
  return TLinearCnstr::GetFieldInfo(command, firstText, secondText, value, lower, upper);
}

void TTorque::DrawAtPoint(const ZN_CRect& /*screenRect*/, int16_t /*flags*/, TThing* /*point*/, int16_t& drawPoint) {
  // The point is never drawn for a torque.
  drawPoint = 0;
}

void TTorque::FillGoals() {
  TLinearCnstr::FillGoals();
  if (TConstraintGoal* item = ClassGoal(1)) {
    // The goal keeps its first number, gets 2 as its second, and takes the torque's value.
    item->SetNumbers(item->fFirst, 2);
    item->Assign(*GetValue());
  }
}

void TTorque::ReadUIRecord(TObjectReader& reader) {
  TLinearCnstr::ReadUIRecord(reader);
  // Version 1 follows the linear constraint's record on both read and write.
  reader.ReadVersion(1);
}

void TTorque::WriteUIRecord(TObjectWriter& writer) {
  TLinearCnstr::WriteUIRecord(writer);
  writer.WriteVersion(1);
}
