/*
 * Builds, refreshes and draws the vector displays of a body or point. A display's formulas are
 * made from fixed templates by text substitution and kept in fList in a set layout. They are
 * written to the engine by WriteFormulas and take each frame's values through TakeFrameValue.
 * Building is lazy: field notes and RebuildFormulas clear fBuilt, and counting, writing or taking
 * a value builds first. TFormulaVector holds an x and a y formula. TFieldPairVector holds a count
 * formula and then x and y for each pair, and TContactVector adds each pair's contact point after
 * those.
 */
#include "TVectorDisplay.h"

#include "Numerics.h"
#include "QDDraw.h"
#include "TFormulaValue.h"
#include "TGlobalVectorHandler.h"
#include "TObjectWriter.h"
#include "TVectorThing.h"
#include "ZNException.h"

namespace {

// Indexed by template number; entries 4, 5 and 7 have names in the header, entries 8 to 15 have
// the names below, and the BuildFormulas methods fill the placeholders with ReplaceFirst or
// ReplaceAll.
constexpr const char* kTemplates[kVectorTemplateCount] = {
    "^0",
    "^1",
    "^2",
    "^3",
    ".v.",
    ".a.",
    "constraintforce(^1,^0).",
    "constraintforce(^0).",
    "constraintpairs(^1,^0)",
    "constraintforcepair(^1,^0,^2).^3",
    "max(contactpairs(^0),collisionpairs(^0))",
    "contactforcepair(^0,^2).^3+collisionimpulsepair(^0,^2).^3/extdt()",
    "if(contactpair(^0,^2).^3<>0,contactpair(^0,^2).^3,collisionpair(^0,^2).^3)",
    "contactpairs(^0)",
    "frictionforcepair(^0,^2).^3",
    "contactpair(^0,^2).^3",
};
// Templates by use.
constexpr int16_t kFieldCountTemplate = 8, kFieldPairTemplate = 9, kContactCountTemplate = 10,
                  kContactPairTemplate = 11, kContactPointTemplate = 12, kFrictionCountTemplate = 13,
                  kFrictionPairTemplate = 14, kFrictionPointTemplate = 15;
// The most pairs a pair or contact display holds formulas for; with the count formula first, a
// full pair list has 1 + 2 × 5 = 11 formulas.
constexpr int16_t kPairCapacity = 5;

// Only the first match changes, which is enough for templates that name a placeholder once, such
// as ^1 and ^0 in the field templates.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop; for example ReplaceAll("^2.^3+^2", "^2", "1") gives "1.^3+1".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Takes exactly Length() characters from Text().
std::string TextOf(const Str255& text) { return std::string(text.Text(), static_cast<size_t>(text.Length())); }

// A formula that still holds kNoVectorValue has had no frame value yet, and tips and contact
// points are not built from it.
bool HasValue(double v) { return v != kNoVectorValue; }

// Indices 6 to 8 are the pair-force vectors; 9 and 10 are the contact and friction vectors, and
// TContactVector::BuildFormulas treats 9 as contact.
bool IsPairIndex(int16_t index) { return index >= 6 && index <= 8; }
bool IsContactIndex(int16_t index) { return index == 9 || index == 10; }

}  // namespace

const char* VectorFormulaTemplate(int16_t index) {
  // An out-of-range index gives an empty template; substitution keeps it empty, and AddFormula
  // then skips it.
  return index >= 0 && index < kVectorTemplateCount ? kTemplates[index] : "";
}

TVectorDisplay* NewVectorDisplayOfKind(int16_t kind, int16_t index, TVectorThing* owner,
                                       TGlobalVectorHandler* handler) {
  TVectorDisplay* display = nullptr;
  // Any kind other than the three formula kinds, kVelocityDisplay for one, gets the plain display,
  // which reads the carrier's velocity formulas.
  switch (kind) {
    case kForceDisplay: display = new TFormulaVector; break;
    case kPairForceDisplay: display = new TFieldPairVector; break;
    case kContactDisplay: display = new TContactVector; break;
    default: display = new TVectorDisplay; break;
  }
  display->IVectorDisplay(index, owner, handler);
  return display;
}

// The display.

TVectorDisplay::~TVectorDisplay() { ClearList(); }

void TVectorDisplay::IVectorDisplay(int16_t index, TVectorThing* owner, TGlobalVectorHandler* handler) {
  // fIndex is set before the virtual Reset because the pair and contact overrides of Reset size
  // their lists from it.
  fIndex = index;
  fLabel = VectorLabel(index);
  Reset();
  // A body's velocity (index 0) reads the body's own values and needs no formulas, so it counts as
  // built at once; Reset has just cleared the flag.
  fBuilt = index == 0 && owner && owner->IsBodyLike() ? 1 : 0;
  // With a null owner or handler the display deletes itself and then fails with -108, so the
  // caller gets no display.
  if (!owner || !handler) {
    delete this;
    FailNIL(nullptr);
  }
  fHandler = handler;
  fOwner = owner;
  // Must follow the store of fHandler: colour, scale, combine and tail are copied from the
  // handler's settings for this index.
  RefreshStyle();
}

// Colour, scale, combine and tail are kept; only the links, the formula state and the list are
// cleared.
void TVectorDisplay::Reset() {
  fHandler = nullptr;
  fOwner = nullptr;
  fDepends = fComplete = 0;
  fFirstValue = fValueCount = 0;
  ClearList();
  fBuilt = 0;
}

void TVectorDisplay::ClearList() {
  for (TFormulaValue* value : fList) DisposeFormulaValue(value);
  fList.clear();
  fValueCount = 0;
}

void TVectorDisplay::AppendFormula(const std::string& text) {
  TFormulaValue* value = NewFormulaValue();
  // If setting the text throws, the new formula is disposed before the exception is rethrown, so
  // it is not lost outside fList.
  try {
    value->SetFormulaText(Str255::FromCString(text.c_str()));
    // New formulas start at kNoVectorValue, so nothing is drawn from them until a frame gives them
    // values.
    value->SetCachedValue(kNoVectorValue);
    fList.push_back(value);
  } catch (...) {
    DisposeFormulaValue(value);
    throw;
  }
}

TFormulaValue* TVectorDisplay::FormulaAt(int32_t position) const {
  // Positions are 1-based; 0, negative positions and positions past the end give null.
  return position >= 1 && position <= ListSize() ? fList[static_cast<size_t>(position - 1)] : nullptr;
}

void TVectorDisplay::BuildFormulas() {
  // The plain display makes no formulas; its count is whatever the list holds.
  fValueCount = static_cast<int16_t>(ListSize());
  fBuilt = 1;
}

int16_t TVectorDisplay::CountValues() {
  if (!fBuilt) BuildFormulas();
  return fValueCount;
}

void TVectorDisplay::TakeFrameValue(int32_t position, double value) {
  if (!fBuilt) BuildFormulas();
  // The engine's 0-based item becomes the 1-based list position, and items past the list are
  // dropped; for example item 0 goes to position 1, which is the count formula of a pair display.
  if (TFormulaValue* item = FormulaAt(position + 1)) item->SetCachedValue(value);
}

void TVectorDisplay::VarListItemChanged(int32_t item, TFormulaValue* source) {
  if (source) TakeFrameValue(item, source->GetValue());
}

int32_t TVectorDisplay::WriteFormulas(TObjectWriter& writer) {
  if (!fBuilt) BuildFormulas();
  // The list is built first so that the written formulas and the returned count agree with
  // CountValues.
  for (TFormulaValue* value : fList) writer.WriteFormulaValue(value);
  return ListSize();
}

void TVectorDisplay::VectorsChanged() {
  // The style is read again from the handler, and a display that depends on a field is then marked
  // for rebuilding.
  StyleChanged();
  FieldChangedNote();
}

void TVectorDisplay::RebuildFormulas() {
  // Clearing the flag makes the build run now rather than at the next lazy call.
  fBuilt = 0;
  BuildFormulas();
}

void TVectorDisplay::GetFormulaState(int16_t& depends, int16_t& complete) const {
  depends = fDepends, complete = fComplete;
}

void TVectorDisplay::SetFormulaState(int16_t depends, int16_t complete) { fDepends = depends, fComplete = complete; }

void TVectorDisplay::SetStyle(const RGBColor& colour, double scale) {
  if (colour.red == fColour.red && colour.green == fColour.green && colour.blue == fColour.blue && scale == fScale)
    return;
  fColour = colour;
  fScale = scale;
}

void TVectorDisplay::SetPlacement(int16_t combine, int16_t tail) {
  if (combine == fCombine && tail == fTail) return;
  fCombine = combine;
  fTail = tail;
}

void TVectorDisplay::RefreshStyle() {
  RGBColor colour;
  double scale = 0;
  int16_t combine = 0, tail = 0;
  fHandler->GetKindStyle(fIndex, colour, scale);
  fHandler->GetKindPlacement(fIndex, combine, tail);
  SetStyle(colour, scale);
  SetPlacement(combine, tail);
}

void TVectorDisplay::FieldConnectedNote() {
  // A newly connected field matters only while the formulas are incomplete, whereas a removed or
  // changed field invalidates any display that depends on a field.
  if (fDepends && !fComplete) fBuilt = 0;
}

void TVectorDisplay::FieldRemovedNote() {
  if (fDepends) fBuilt = 0;
}

void TVectorDisplay::FieldChangedNote() {
  if (fDepends) fBuilt = 0;
}

// Only a body's velocity reads its values directly; every other display takes its values from the
// engine's frames. fOwner must be set.
bool TVectorDisplay::NeedsFrameValues() const { return !(fIndex == 0 && fOwner->IsBodyLike()); }

// Values and tips.

bool TVectorDisplay::GetScaledValue(int16_t index, Vector2D& value) {
  TFormulaValue *x = nullptr, *y = nullptr, *r = nullptr;
  // Only index 0, the velocity, has a scaled value; a missing x or y velocity formula gives false.
  if (index != 0) return false;
  fOwner->GetVelocityFormulas(x, y, r);
  if (!x || !y) return false;
  value = {x->GetValue() * fScale, y->GetValue() * fScale};
  return true;
}

void TVectorDisplay::SetValue(int16_t index, const Vector2D& value) {
  if (index != 0) return;
  // Only the velocity (index 0) can be set; the carrier stores it, and the display counts as
  // built.
  fOwner->SetVelocity(value);
  fBuilt = 1;
}

Vector2D TVectorDisplay::GetValue() {
  Vector2D tip;
  const Vector2D origin{0, 0};
  GetTip(tip, origin);
  // The tip from the zero origin already includes fScale, so dividing returns the raw value: scale
  // 2 and velocity (3, 4) give tip (6, 8) and value (3, 4). A zero scale returns the tip
  // unchanged, avoiding a division by zero.
  return fScale == 0 ? tip : Vector2D{tip.x / fScale, tip.y / fScale};
}

void TVectorDisplay::GetTip(Vector2D& tip, const Vector2D& origin) {
  // The tip stays at the origin, a zero-length vector, for any index but 0 and when the velocity
  // lacks a formula or a frame value.
  tip = origin;
  TFormulaValue *x = nullptr, *y = nullptr, *r = nullptr;
  if (fIndex != 0) return;
  fOwner->GetVelocityFormulas(x, y, r);
  if (!x || !y || !HasValue(x->GetValue()) || !HasValue(y->GetValue())) return;
  tip = {origin.x + fScale * x->GetValue(), origin.y + fScale * y->GetValue()};
}

bool TVectorDisplay::ValuePair(int32_t position, Vector2D& value, bool checkNoValue) const {
  const TFormulaValue* x = FormulaAt(position);
  const TFormulaValue* y = FormulaAt(position + 1);
  if (!x || !y) return false;
  const double vx = const_cast<TFormulaValue*>(x)->GetValue(), vy = const_cast<TFormulaValue*>(y)->GetValue();
  if (checkNoValue && (!HasValue(vx) || !HasValue(vy))) return false;
  // With fTail clear the arrow runs from the tip to the point, so the negated values put the tip
  // behind the point and the arrow still points along the value.
  value = fTail ? Vector2D{vx, vy} : Vector2D{-vx, -vy};
  return true;
}

// Drawing.

ZN_CPoint TVectorDisplay::ToScreen(const Vector2D& point) const {
  ZN_CPoint screen;
  fOwner->WorldToScreen(point, screen);
  return screen;
}

void TVectorDisplay::GetScreenEnds(ZN_CPoint screenOrigin, const Vector2D& worldOrigin, bool tail, ZN_CPoint& from,
                                   ZN_CPoint& to) {
  Vector2D tip;
  GetTip(tip, worldOrigin);
  const ZN_CPoint screenTip = ToScreen(tip);
  from = tail ? screenOrigin : screenTip;
  to = tail ? screenTip : screenOrigin;
}

void TVectorDisplay::Draw(ZN_CPoint screenOrigin, const Vector2D& worldOrigin) {
  // Not drawn until built, nor while a field it depends on leaves its formulas incomplete.
  if (!IsDrawable()) return;
  RGBForeColor(fColour);
  ZN_CPoint from, to;
  GetScreenEnds(screenOrigin, worldOrigin, fTail != 0, from, to);
  fHandler->DrawVector(from, to, fLabel, fOwner->IsBodyLike());
}

void TVectorDisplay::DrawWithFlags(ZN_CPoint screenOrigin, const Vector2D& worldOrigin, bool useSettings, bool x,
                                   bool y, bool resultant, bool labels) {
  ZN_CPoint from, to;
  GetScreenEnds(screenOrigin, worldOrigin, fTail != 0, from, to);
  fHandler->DrawVectorParts(from, to, fLabel, useSettings, x, y, resultant, labels, fOwner->IsBodyLike());
}

bool TVectorDisplay::HitTest(ZN_CPoint mouse, ZN_CPoint screenOrigin, const Vector2D& worldOrigin, int16_t& part) {
  Vector2D tip;
  GetTip(tip, worldOrigin);
  // The handler tests the mouse against the arrow from the screen origin to the tip and reports
  // the part that was hit.
  return fHandler->HitTestVector(mouse, screenOrigin, ToScreen(tip), part);
}

// The formula vector: two formulas, x and y, from the carrier's texts.

void TFormulaVector::BuildFormulas() {
  // Both calls write depends and complete, so the values from the y call are the ones stored.
  int16_t depends = 0, complete = 0;
  Str255 xText, yText;
  fOwner->GetVectorFormula(fIndex, false, depends, complete, xText);
  // An empty x text leaves the list as it was.
  if (xText.Length() > 0) {
    fOwner->GetVectorFormula(fIndex, true, depends, complete, yText);
    // Two existing formulas get new texts in place, which keeps their items in the variable list;
    // a list of any other size is rebuilt from scratch.
    if (ListSize() == 2) {
      fList[0]->SetFormulaTextFor(xText, nullptr, 0);
      fList[1]->SetFormulaTextFor(yText, nullptr, 0);
    } else {
      ClearList();
      AppendFormula(TextOf(xText));
      AppendFormula(TextOf(yText));
      fFirstValue = 1;
    }
  }
  fValueCount = static_cast<int16_t>(ListSize());
  SetFormulaState(depends, complete);
  fBuilt = 1;
}

void TFormulaVector::GetTip(Vector2D& tip, const Vector2D& origin) {
  tip = origin;
  Vector2D v;
  // Needs both formulas and both frame values; otherwise the tip stays at the origin.
  if (ListSize() != 2 || !ValuePair(1, v, true)) return;
  tip = {origin.x + fScale * v.x, origin.y + fScale * v.y};
}

// The field forces per pair of bodies: a count formula, then x and y of each pair.

void TFieldPairVector::Reset() {
  fActivePairs = fCapacity = fFullSize = 0;
  TVectorDisplay::Reset();
  // Only pair indices 6 to 8 hold pairs; any other index has capacity 0 and a full size of 1.
  fCapacity = IsPairIndex(fIndex) ? kPairCapacity : 0;
  fCountPosition = 1;
  fFirstValue = 2;
  // Layout: the count is at 1, pair p's x is at 2p and its y at 2p + 1.
  fFullSize = static_cast<int16_t>(fCountPosition + 2 * fCapacity);
  fActivePairs = 0;
}

void TFieldPairVector::AddFormula(const std::string& text, int16_t pair, int16_t kind, bool reuse) {
  if (text.empty()) return;
  // Without reuse the formula is appended, so callers add the count first and then x and y of each
  // pair in order to keep the layout.
  if (!reuse) return AppendFormula(text);
  // With reuse the text replaces that of the existing slot; for example pair 3's y is at
  // PairPosition(3) + 1 = 2 + 6 - 2 + 1 = 7.
  const int32_t position = kind == kCountFormula ? fCountPosition : PairPosition(pair) + (kind == kYFormula ? 1 : 0);
  if (TFormulaValue* item = FormulaAt(position)) item->SetFormulaTextFor(Str255::FromCString(text.c_str()), nullptr, 0);
}

void TFieldPairVector::AddPairFormulas(const std::string& pattern, bool reuse) {
  for (int16_t pair = 1; pair <= fCapacity; ++pair) {
    // Each pair fills ^2 with its number and then ^3 with x and with y; with field 4 and carrier
    // 12 already filled in, pair 2 gives constraintforcepair(4,12,2).x and the matching .y.
    const std::string text = ReplaceAll(pattern, "^2", std::to_string(pair));
    AddFormula(ReplaceAll(text, "^3", "x"), pair, kXFormula, reuse);
    AddFormula(ReplaceAll(text, "^3", "y"), pair, kYFormula, reuse);
  }
}

void TFieldPairVector::BuildFormulas() {
  if (IsPairIndex(fIndex)) {
    // A pair display depends on a field and stays incomplete until this finds the field off or
    // builds the formulas.
    fDepends = 1;
    fComplete = 0;
    const int16_t field = fHandler->IsFieldOn(fIndex) ? fHandler->GetFieldNumber(fIndex) : 0;
    // With the field off there is nothing to show, so the display is complete and keeps the list
    // it has.
    if (!fHandler->IsFieldOn(fIndex)) {
      fComplete = 1;
    } else if (field != 0) {
      // A list at full size is rewritten in place, which keeps the engine's item positions; a list
      // of any other size is cleared and rebuilt.
      const bool reuse = ListSize() == fFullSize;
      if (!reuse) ClearList();
      const std::string number = std::to_string(field), owner = std::to_string(fOwner->GetVectorOwnerNumber());
      const std::string count = ReplaceFirst(ReplaceFirst(VectorFormulaTemplate(kFieldCountTemplate), "^1", number), "^0", owner);
      const std::string pair = ReplaceFirst(ReplaceFirst(VectorFormulaTemplate(kFieldPairTemplate), "^1", number), "^0", owner);
      AddFormula(count, 0, kCountFormula, reuse);
      AddPairFormulas(pair, reuse);
      fComplete = 1;
    }
  }
  fValueCount = static_cast<int16_t>(ListSize());
  fBuilt = 1;
}

void TFieldPairVector::TakeFrameValue(int32_t position, double value) {
  TVectorDisplay::TakeFrameValue(position, value);
  // Item 0 maps to position 1, the count formula; its value, passed through ClampToShort32767,
  // sets how many pairs Draw visits.
  if (position + 1 == fCountPosition && FormulaAt(fCountPosition)) fActivePairs = ClampToShort32767(value);
}

void TFieldPairVector::GetPairTip(int16_t pair, Vector2D& tip, const Vector2D& origin) const {
  tip = origin;
  Vector2D v;
  // The pair's x must lie before the end of the list so that its y exists; a missing pair or value
  // leaves the tip at the origin.
  if (PairPosition(pair) >= ListSize() || !ValuePair(PairPosition(pair), v, true)) return;
  tip = {origin.x + fScale * v.x, origin.y + fScale * v.y};
}

void TFieldPairVector::GetPairValue(int16_t pair, Vector2D& value) const {
  value = {0, 0};
  // The values are taken as they stand, without the no-value check, and stay zero for a pair past
  // the list.
  if (PairPosition(pair) < ListSize()) ValuePair(PairPosition(pair), value, false);
}

void TFieldPairVector::Draw(ZN_CPoint screenOrigin, const Vector2D& worldOrigin) {
  if (!IsDrawable()) return;
  RGBForeColor(fColour);
  const bool dot = fOwner->IsBodyLike();
  // With no active pairs a zero-length vector is drawn at the point.
  if (fActivePairs <= 0) return fHandler->DrawVector(screenOrigin, screenOrigin, fLabel, dot);
  Vector2D base;
  GetBase(base, worldOrigin);
  for (int16_t pair = 1; pair <= fActivePairs; ++pair) {
    Vector2D tip;
    GetPairTip(pair, tip, base);
    const ZN_CPoint screenTip = ToScreen(tip);
    if (fTail) fHandler->DrawVector(screenOrigin, screenTip, fLabel, dot);
    else fHandler->DrawVector(screenTip, screenOrigin, fLabel, dot);
  }
}

// The contact and friction forces per contact, drawn at their contact points or summed.

void TContactVector::Reset() {
  TFieldPairVector::Reset();
  // The base Reset gave contact indices capacity 0, since they are not pair indices, so their
  // capacity and full size are set here.
  if (IsContactIndex(fIndex)) {
    fCapacity = kPairCapacity;
    fFullSize = static_cast<int16_t>(fCountPosition + 2 * fCapacity);
  }
  // The contact points follow the forces: with capacity 5 they start at 2 + 10 = 12, so a full
  // contact list holds 21 formulas.
  fPointStart = static_cast<int16_t>(fFirstValue + 2 * fCapacity);
}

void TContactVector::BuildFormulas() {
  if (!IsContactIndex(fIndex)) return TFieldPairVector::BuildFormulas();
  // The carrier's GetNumber fills ^0 here, where the field path uses GetVectorOwnerNumber.
  const std::string n = std::to_string(fOwner->GetNumber());
  // The list is rebuilt every time with no reuse, and fDepends keeps the value Reset gave it.
  ClearList();
  const bool contact = fIndex == 9;
  // ReplaceAll is needed because the contact templates name the carrier more than once.
  const auto make = [&](int16_t index) { return ReplaceAll(VectorFormulaTemplate(index), "^0", n); };
  AddFormula(make(contact ? kContactCountTemplate : kFrictionCountTemplate), 0, kCountFormula, false);
  AddPairFormulas(make(contact ? kContactPairTemplate : kFrictionPairTemplate), false);
  // The order of these calls gives the layout: count at 1, forces at 2 to 11, points at 12 to 21.
  AddPairFormulas(make(contact ? kContactPointTemplate : kFrictionPointTemplate), false);
  fValueCount = static_cast<int16_t>(ListSize());
  fBuilt = 1;
}

bool TContactVector::GetPairPoint(int16_t pair, Vector2D& point) const {
  // For example, pair 2's point is at 12 + 4 - 2 = 14 for x and at 15 for y.
  const int32_t position = fPointStart + 2 * pair - 2;
  const TFormulaValue* x = FormulaAt(position);
  const TFormulaValue* y = FormulaAt(position + 1);
  if (position >= ListSize() || !x || !y) return false;
  const double px = const_cast<TFormulaValue*>(x)->GetValue(), py = const_cast<TFormulaValue*>(y)->GetValue();
  if (!HasValue(px) || !HasValue(py)) return false;
  point = {px, py};
  return true;
}

void TContactVector::Draw(ZN_CPoint screenOrigin, const Vector2D& worldOrigin) {
  if (!IsDrawable() || fActivePairs <= 0) return;
  RGBForeColor(fColour);
  // When the combine setting is on, the pairs are summed into one arrow at the point.
  if (CombinesPairs()) return DrawCombinedContactForce(screenOrigin, worldOrigin);
  const bool dot = fOwner->IsBodyLike();
  for (int16_t pair = 1; pair <= fActivePairs; ++pair) {
    Vector2D contact, tip;
    // A pair without a contact point is skipped, and every other pair's arrow is drawn at its own
    // contact point, not at the carrier's point.
    if (!GetPairPoint(pair, contact)) continue;
    GetPairTip(pair, tip, contact);
    const ZN_CPoint at = ToScreen(contact), screenTip = ToScreen(tip);
    if (fTail) fHandler->DrawVector(at, screenTip, fLabel, dot);
    else fHandler->DrawVector(screenTip, at, fLabel, dot);
  }
}

void TContactVector::DrawCombinedContactForce(ZN_CPoint screenOrigin, const Vector2D& worldOrigin) {
  Vector2D sum{0, 0};
  // Pairs beyond the capacity have no formulas, so the sum stops at fCapacity even when the count
  // formula reports more.
  for (int16_t pair = 1; pair <= std::min(fActivePairs, fCapacity); ++pair) {
    Vector2D value;
    GetPairValue(pair, value);
    // The pair values already carry the negation from ValuePair, so the tip-to-point arrow below
    // still points along the sum.
    sum = sum + value;
  }
  // An exact zero sum puts the tip at the screen origin, a zero-length mark, without converting a
  // world point.
  const bool none = sum.x == 0 && sum.y == 0;
  const ZN_CPoint tip = none ? screenOrigin : ToScreen({worldOrigin.x + fScale * sum.x, worldOrigin.y + fScale * sum.y});
  const bool dot = fOwner->IsBodyLike();
  if (fTail) fHandler->DrawVector(screenOrigin, tip, fLabel, dot);
  else fHandler->DrawVector(tip, screenOrigin, fLabel, dot);
}
