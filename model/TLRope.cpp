/*
 * Implements rod, separator and rope length constraints, where fType chooses the solver term, the
 * goal data, the menu command and the drawing. Property and field getters expose the type popup,
 * the elasticity (never for rods) and the length field. The var list carries the length only when
 * it is a formula of a non-rod. PrepareSegments derives fSag from the length and the current point
 * positions, and GetSymbolScale, GetSymbolSteps and HitSymbol read the value it last stored.
 */
#include "TLRope.h"

#include <algorithm>
#include <cmath>

#include "GeomSolver.h"
#include "Menus.h"
#include "TConstraintGoal.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

constexpr int16_t kLengthField = 21, kLengthLabelList = 3451;
// A slack two-point rope whose squared length ratio stays below this is drawn straight.
constexpr double kStraightRatio = 1.1;

double SquaredDistance(TPoint* a, TPoint* b) {
  Vector2D p, q;
  a->GetPosition(p);
  b->GetPosition(q);
  return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
}

}  // namespace

void TLRope::Initialize() {
  fType = kRod;
  fSag = 1.0;
  TLinearCnstr::Initialize();
}

TFormulaValue* TLRope::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                         FormulaDimension& dimension, int16_t& enabled) {
  if (code != kElasticityCode) return TLinearCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  // A rod has no elasticity, so null is returned and nothing is offered.
  if (IsRod()) return nullptr;
  dimension = 0;
  return GetElasticityValue();
}

void TLRope::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  if (code != kElasticityCode) return TLinearCnstr::SetNumberProperty(code, value);
  // Ignored for rods, which also never return an elasticity value.
  if (!IsRod()) ReplaceFormulaValue(value, GetElasticityValue());
}

int32_t TLRope::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                                int16_t& flags) {
  if (index != kLengthField)
    return TLinearCnstr::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  value = GetValue();
  dimension = GetCoefficientDimension();
  enabled = 1;
  GetIndString(label, kLengthLabelList, 1);
  return kHandled;
}

int32_t TLRope::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  if (code != kRopeTypeCode) return TLinearCnstr::GetPopupProperty(code, item, enabled);
  item = static_cast<int16_t>(fType);
  return kHandled;
}

void TLRope::SetPopupProperty(uint32_t code, int16_t item) {
  if (code != kRopeTypeCode) return TLinearCnstr::SetPopupProperty(code, item);
  // The popup item number is the Type value itself. GoalsChanged is called because the type is
  // copied into the class goal by FillGoals.
  fType = item;
  GoalsChanged();
}

// A formula length is evaluated by the engine and drawn as it goes.

int32_t TLRope::CountVarList() { return TLinearCnstr::CountVarList() + (HasLengthVariable() ? 1 : 0); }

void TLRope::WriteVarList(TObjectWriter& writer) {
  // The length goes first, ahead of the base items, which matches the extra item counted by
  // CountVarList and skipped by ReadVarList.
  if (HasLengthVariable()) writer.WriteFormulaValue(GetValue());
  TLinearCnstr::WriteVarList(writer);
}

void TLRope::ReadVarList(int32_t count, TObjectReader& reader) {
  if (count > 0 && HasLengthVariable()) {
    // The stored length is skipped rather than read, and count is reduced so that the base class
    // reads only its own items.
    reader.SkipItem();
    --count;
  }
  TLinearCnstr::ReadVarList(count, reader);
}

void TLRope::VarListItemChanged(int32_t index, TFormulaValue* value) {
  // Item 0 is the length whenever it is a variable. Its evaluated value is cached and the caches
  // are dropped before the base class sees the change.
  if (index == 0 && value && HasLengthVariable()) {
    GetValue()->SetCachedValue(value->GetValue());
    InvalidateCaches();
  }
  TLinearCnstr::VarListItemChanged(index, value);
}

void TLRope::ValueChanged(TFormulaValue* value) {
  // Only a length that drives a goal, which means two points or fewer, triggers GoalsChanged.
  if (value == GetValue() && HasLengthValue()) GoalsChanged();
  TLinearCnstr::ValueChanged(value);
}

platform::HMENU TLRope::GetInMenu() { return LoadMenuByName("InRopeMenu"); }

int16_t TLRope::GetMenuCommand() const {
  // A separator uses one command whatever its points. The others pick a command by whether they
  // have three or more points.
  if (fType == kSeparator) return 2501;
  return PointCount() >= 3 ? 2514 : 2508;
}

TGeomGoal* TLRope::AddSolverGoals(TGeometrySolver* solver, int32_t, int16_t&) {
  using Term = int16_t (*)(TGeometrySolver*, TGeomGoal**, int32_t, double);
  // kRod uses term 2, kSeparator term 3 and kRope term 1. Any other type adds no goal and returns
  // null.
  Term term = fType == kRod ? GeomSolverNewTerm2 : fType == kSeparator ? GeomSolverNewTerm3
              : fType == kRope ? GeomSolverNewTerm1 : nullptr;
  if (!term) return nullptr;
  TGeomGoal* goal = nullptr;
  // The current length value is the term's target, and a nonzero result raises through FailOSErr.
  FailOSErr(term(solver, &goal, GetEngineIndex(), GetValue()->GetValue()));
  return goal;
}

void TLRope::FillGoals() {
  TLinearCnstr::FillGoals();
  if (TConstraintGoal* goal = ClassGoal(1)) {
    goal->Assign(*GetValue());
    goal->fFirst = 1;
    // Class goal 1 gets the length, a first flag of 1 and the type number in its second byte.
    goal->fSecond = static_cast<uint8_t>(fType);
  }
}

void TLRope::ReadUIRecord(TObjectReader& reader) {
  TLinearCnstr::ReadUIRecord(reader);
  const int32_t type = reader.ReadByte();
  // A byte outside 0 to 2 is read as kRope.
  fType = type >= kRod && type <= kRope ? type : kRope;
}

void TLRope::WriteUIRecord(TObjectWriter& writer) {
  TLinearCnstr::WriteUIRecord(writer);
  writer.WriteByte(fType);
}

// "p2_x" of a pulley system names its far end.
TPoint* TLRope::PropertyTarget(uint32_t& code) {
  // Only p2_x and p2_y with at least two points are redirected. The search runs from the last
  // point down and takes the first point that is not the base point. It returns null if every
  // point is the base point.
  if ((code != FourCC("p2_x") && code != FourCC("p2_y")) || PointCount() < 2) return TLinearCnstr::PropertyTarget(code);
  for (int32_t i = PointCount(); i >= 1; --i) {
    if (PointAt(i) == GetBasePoint()) continue;
    // The code's second byte is replaced by '_', so "p2_x" becomes "p__x".
    code = (code & 0xFF00FFFFu) | (static_cast<uint32_t>('_') << 16);
    return PointAt(i);
  }
  return nullptr;
}

// Drawing: the sag of a slack rope and the bars of a separator. Ends that
// coincide have no direction to sag in: the rope is drawn straight.
void TLRope::PrepareSegments() {
  AdjustLengthAfterAlternateRead();
  if (IsRod()) return;
  // fSag is reset before every early return below, so a non-rod with fewer than two points, or
  // with coincident ends, is drawn straight.
  fSag = 0;
  if (PointCount() < 2) return;
  const double length = GetValue()->GetValue();
  if (PointCount() == 2) {
    // Example: a two-point rope of length 5 with ends 3 apart gives s 25, a 9 and q about 2.78, so
    // fSag is sqrt(1.78), about 1.33. A separator of length 5 with ends 10 apart gives 0.5 times
    // sqrt(0.25), which is 0.25.
    const double s = length * length, a = SquaredDistance(PointAt(1), PointAt(2));
    if (!(a > 0)) return;
    if (fType == kRope) {
      const double q = s / a;
      // A taut or nearly taut rope stays straight: fSag stays 0 when the ends are at least the
      // length apart or when q is under 1.1.
      if (a < s && q >= kStraightRatio) fSag = std::sqrt(q - 1);
    } else {
      fSag = a <= s ? 0.5 : 0.5 * std::sqrt(s / a);
    }
    return;
  }
  // With three or more points, the path is the sum of the segment lengths and the absolute length
  // is used. Example: path 4 and length 5 give a rope fSag of sqrt(25/16 - 1), which is 0.75. A
  // separator with path 10 and length 5 gets 0.25.
  const double s = std::fabs(length);
  double path = 0;
  for (int32_t i = 2; i <= PointCount(); ++i) path += std::sqrt(SquaredDistance(PointAt(i - 1), PointAt(i)));
  if (!(path > 0)) return;
  if (fType == kRope) {
    if (path < s) fSag = std::sqrt((s / path) * (s / path) - 1);
  } else {
    fSag = path > s ? s / (2 * path) : 0.5;
  }
}

double TLRope::GetSymbolScale(ZN_CPoint offset) {
  if (IsRod()) return 0;
  // A rope's symbol is scaled by its sag, and a rod gets no symbol scale.
  if (fType == kRope) return fSag;
  return TLinearCnstr::GetSymbolScale(offset);
}

void TLRope::GetSymbolSteps(int32_t, std::vector<SymbolStep>& steps) {
  if (fType == kRope) {
    // The rope is drawn as one wave above the axis in the first half and below it in the second,
    // peaking at 0.25 and -0.25.
    steps = {{0.125, 0.188, true}, {0.25, 0.25, true},    {0.375, 0.188, true},
             {0.625, -0.188, true}, {0.75, -0.25, true}, {0.875, -0.188, true}};
  } else if (fType == kSeparator && fSag < 0.5) {
    // With a sag under 0.5, the separator has two cross bars at e and 1 - e, 1 wide and joined
    // along the axis. Otherwise it has a single bar at the middle.
    const double e = fSag;
    steps = {{e, 0, true},          {e, -0.5, false},     {e, 0.5, true},       {1 - e, -0.5, false},
             {1 - e, 0.5, true},    {1 - e, 0, false}};
  } else if (fType == kSeparator) {
    steps = {{0.5, -0.5, false}, {0.5, 0.5, true}, {0, 0, false}};
  }
}

bool TLRope::HitSymbol(int32_t, double x, double y) {
  // A separator is hit within 0.51 across, and only near its bars unless fSag is at least 0.5. A
  // rope is hit only on the side of the wave for that half.
  if (fType == kSeparator) return std::fabs(y) <= 0.51 && (fSag >= 0.5 || x <= fSag || x >= 1 - fSag);
  if (fType == kRope) return y > 0 ? y <= 0.26 && x <= 0.5 : y >= -0.26 && x >= 0.5;
  return false;
}

bool TLRope::IsEngaged() {
  double current = 0;
  CurrentLength(current);
  const double d = current - GetValue()->GetValue();
  // A separator is engaged while it is no longer than its length, a rope while it is no shorter,
  // and a rod always. A NaN difference counts as engaged for both.
  if (fType == kSeparator) return !(d > 0);
  if (fType == kRope) return !(d < 0);
  return true;
}

void TLRope::AdoptCurrentLength() {
  double current = 0;
  CurrentLength(current);
  // A formula length marked with points only has its cached value replaced, so the formula
  // survives. Otherwise the length becomes a constant equal to the current length.
  if (HasLengthValue() && GetValue()->IsFormula() && IsMarkedWithPoints()) GetValue()->SetCachedValue(current);
  else SetFormulaConstant(current, GetValue());
  ValueChanged(GetValue());
}

// The length control runs from the world's reference length to the larger of
// ten times that and the larger side of the objects' bounds.
int32_t TLRope::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                             double& upper) {
  const int16_t base = AliasedCommand(
      command, {{5310, kActiveFieldCommand}, {5311, kValueFieldCommand}, {5312, kElasticityFieldCommand}});
  const int32_t answer = TLinearCnstr::GetFieldInfo(base, firstText, secondText, value, lower, upper);
  if (command != 5311 || !GetOwner()) return answer;
  const double reference = GetOwner()->GetReferenceLength();
  const DRect bounds = GetOwner()->GetObjectBounds();
  // Example: reference 1 and bounds 30 wide by 8 tall give a side of 30. The range is then 1 to
  // max(10, 30), which is 30, before conversion to display units.
  const double side = std::max(std::abs(bounds.right - bounds.left), std::abs(bounds.top - bounds.bottom));
  lower = reference, upper = std::max(10 * reference, side);
  ToDisplayValue(lower, GetCoefficientDimension());
  ToDisplayValue(upper, GetCoefficientDimension());
  return answer;
}
