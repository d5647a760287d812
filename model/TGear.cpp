/*
 * Models a gear pair between two bodies as a linear constraint, tied to one meshing constraint and
 * two contact points that connect to it as links. The gear keeps a rod value and a ratio value;
 * the ratio can be computed from the radii of two equal-sided ovals. Before goals are filled or
 * the contact points are listed, the gear rebuilds the points' X, Y and angle formulas from the
 * ratio and the two bodies' numbers. Property setters check the ratio and put back the old ratio
 * and flags when the check fails. Records are written field by field, and references read back are
 * resolved by index in ResolveTagReference.
 */
#include "TGear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Menus.h"
#include "QDDraw.h"
#include "TConstraintGoal.h"
#include "TModelDialogs.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TOval.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

constexpr FormulaDimension kLength = 0x01000000, kAngle = 0x00010000;
// References of record 5404: the meshing constraint, then the two contact points.
constexpr int32_t kMeshReference = 0;
// The warning that an internal pair's contact point lies at infinity.
constexpr int16_t kGearAlertList = 32578, kContactAtInfinityAlert = 53;

Str255 Text(const std::string& s) { return Str255::FromCString(s.c_str()); }

// A formula gives its own text and a constant gives its number printed with %f, e.g. 1.5 becomes
// "1.500000", so either kind can be embedded in a generated formula.
std::string TextOf(TFormulaValue& value) {
  if (value.IsFormula()) return std::string(value.TextPtr(), static_cast<size_t>(value.TextLength()));
  char number[64];
  std::snprintf(number, sizeof number, "%f", value.GetValue());
  return number;
}

// Example: Body(3, "p.x") gives "body[3].p.x".
std::string Body(int32_t n, const char* field) { return "body[" + std::to_string(n) + "]." + field; }

// Keeps a copy of a value and puts it back unless told the change stands.
class SavedValue {
public:
  // The copy is taken at construction; nothing is put back on destruction, so a failure path must
  // call Restore itself.
  explicit SavedValue(TFormulaValue& value) : fValue(value), fCopy(value) {}
  void Restore() { fValue.Assign(fCopy); }

private:
  TFormulaValue& fValue;
  TFormulaValue fCopy;
};

}  // namespace

// The gear.

TGear::~TGear() {
  fRatio = DisposeFormulaValue(fRatio);
  fRod = DisposeFormulaValue(fRod);
}

// The pointers are cleared before anything is allocated, so Free never meets an indeterminate
// field when the second allocation throws.
void TGear::Initialize() {
  fRatio = fRod = nullptr;
  fMesh = nullptr;
  fContact[0] = fContact[1] = nullptr;
  try {
    fRod = NewFormulaValue();
    fRatio = NewFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
  // Defaults: a rod value of 0 and a ratio of 1.
  fRod->SetConstant(0);
  fRatio->SetConstant(1.0);
  // The flags start with an automatic ratio, the rod not forced on, an external pair, no ring
  // member, and both icons and rod shown; the base Initialize runs after these are set.
  fAutoRatio = 1, fRodAlwaysOn = 0, fInternal = 0, fMember = 0, fShowIcons = 1, fShowRod = 1;
  TLinearCnstr::Initialize();
}

// The index is 1-based; the result is null when the gear has fewer points than the index.
TMass* TGear::BodyOf(int index) const { return PointCount() >= index ? PointAt(index)->GetBody() : nullptr; }

// Yields 0 when there is no body at that index.
int32_t TGear::BodyNumber(int index) const { return BodyOf(index) ? BodyOf(index)->GetNumber() : 0; }

// Builds four texts: X and Y of the contact on body i, then on body j. The offset from i toward j
// is the centre difference divided by 1+1/R, and from j toward i it is divided by 1+R; internal
// pairs use minus in both. Each offset is rotated by the negative of the body's p.r angle into
// that body's frame. Example: for an external pair with R=2, the contact lies 2/3 of the way from
// i and 1/3 back from j.
void TGear::ContactFormulas(const std::string& ratio, bool internal, int32_t i, int32_t j, std::string texts[4]) {
  const std::string s1 = (internal ? "1.0-1.0/(" : "1.0+1.0/(") + ratio + ")";
  const std::string s2 = (internal ? "1.0-(" : "1.0+(") + ratio + ")";
  const auto along = [](int32_t to, int32_t from, const char* axis, const std::string& s) {
    return "(" + Body(to, axis) + "-" + Body(from, axis) + ")/(" + s + ")";
  };
  const std::string a = along(j, i, "p.x", s1), b = along(j, i, "p.y", s1);
  const std::string c = along(i, j, "p.x", s2), d = along(i, j, "p.y", s2);
  const auto rotatedX = [](int32_t n, const std::string& x, const std::string& y) {
    return "cos(" + Body(n, "p.r") + ")*" + x + "+sin(" + Body(n, "p.r") + ")*" + y;
  };
  const auto rotatedY = [](int32_t n, const std::string& x, const std::string& y) {
    return "-sin(" + Body(n, "p.r") + ")*" + x + "+cos(" + Body(n, "p.r") + ")*" + y;
  };
  texts[0] = rotatedX(i, a, b), texts[1] = rotatedY(i, a, b);
  texts[2] = rotatedX(j, c, d), texts[3] = rotatedY(j, c, d);
}

// The texts are built whole and checked before any point takes them.
void TGear::WriteRatioEquations(TFormulaValue& ratio, bool internal, int16_t) {
  // Without both contact points, each with a gear point on a body, there is nothing to write and
  // the method returns with nothing changed.
  if (!fContact[0] || !fContact[1]) return;
  TPoint* first = fContact[0]->GetGearPoint();
  TPoint* second = fContact[1]->GetGearPoint();
  if (!first || !second || !first->GetBody() || !second->GetBody()) return;
  std::string texts[4];
  ContactFormulas(TextOf(ratio), internal, first->GetBody()->GetNumber(), second->GetBody()->GetNumber(), texts);
  // An over-long text raises kBadGearContact before any contact point is touched, so a long ratio
  // formula cannot leave the points partly rewritten by this check.
  for (const std::string& text : texts)
    if (text.size() > kLongestContactFormula) Failure(kBadGearContact, 0);
  try {
    for (int k = 0; k < 2; ++k) {
      TGearCnstrPoint* contact = fContact[k];
      contact->XValue()->SetFormulaTextFor(Text(texts[2 * k]), GetFormulaContext(), kLength);
      contact->YValue()->SetFormulaTextFor(Text(texts[2 * k + 1]), GetFormulaContext(), kLength);
      contact->AngleValue()->SetFormulaTextFor(Text("0"), GetFormulaContext(), kAngle);
    }
  } catch (ZNException* failure) {
    failure->fError = kBadGearContact;
    throw;
  }
}

// Succeeds only when both bodies are equal-sided ovals and the second radius is nonzero, e.g.
// radii 30 and 10 give 3. Otherwise the ratio argument is left unchanged and the result is false.
bool TGear::CircleRatio(double& ratio) const {
  const auto circle = [](TMass* body) {
    return body && body->IsMemberClass(TOval::kClassId) && static_cast<TOval*>(body)->IsEqualSided()
               ? static_cast<TOval*>(body)
               : nullptr;
  };
  TOval* a = circle(BodyOf(1));
  TOval* b = circle(BodyOf(2));
  if (!a || !b || b->GetRadius() == 0) return false;
  ratio = a->GetRadius() / b->GetRadius();
  return true;
}

void TGear::ComputeGearRatio() {
  // When the bodies are not both circles, CircleRatio leaves this 1.0, so the cached ratio becomes
  // 1.
  double ratio = 1.0;
  CircleRatio(ratio);
  fRatio->SetCachedValue(ratio);
}

// With the automatic ratio on, each call recomputes it first, so callers get the ratio for the
// current radii.
TFormulaValue& TGear::CurrentRatio() {
  if (fAutoRatio) ComputeGearRatio();
  return *fRatio;
}

bool TGear::InternalGearIsValid() {
  if (PointCount() != 2 || !BodyOf(1) || !BodyOf(2)) return true;
  const double r = std::fabs(fRatio->GetValue());
  if (r < 0.999 || r > 1.001) return true;
  Vector2D a, b;
  BodyOf(1)->GetPosition(a);
  BodyOf(2)->GetPosition(b);
  return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001;
}

// A ratio of 0 puts the contact point at the first centre's infinity; so
// does -1 for an external pair (1 + 1/R = 0).
bool TGear::RatioIsUsable(double ratio) const { return ratio != 0 && (IsInternal() || ratio != -1); }

// A formula ratio passes unchecked. A constant ratio raises kBadInternalGear when RatioIsUsable
// refuses it or, for an internal pair, when InternalGearIsValid does.
void TGear::CheckRatio() {
  if (CurrentRatio().IsFormula()) return;
  if (!RatioIsUsable(fRatio->GetValue()) || (IsInternal() && !InternalGearIsValid())) Failure(kBadInternalGear, 0);
}

// Properties.

int32_t TGear::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  // Each gear flag code maps to its field; any other code goes to the base class.
  const int16_t* field = code == kShowGearIconsCode ? &fShowIcons
                         : code == kShowGearRodCode ? &fShowRod
                         : code == kRodAlwaysOnCode ? &fRodAlwaysOn
                         : code == kAutoRatioCode   ? &fAutoRatio
                         : code == kInternalGearCode ? &fInternal
                                                     : nullptr;
  if (!field) return TLinearCnstr::GetBoolProperty(code, value, enabled);
  value = *field, enabled = 1;
  return kHandled;
}

// Every refused change leaves the ratio and the flags as they were.
void TGear::SetBoolProperty(uint32_t code, int16_t value) {
  // Any nonzero value is stored as 1.
  const int16_t on = value ? 1 : 0;
  if (code == kShowGearIconsCode || code == kShowGearRodCode) {
    (code == kShowGearIconsCode ? fShowIcons : fShowRod) = on;
    return InvalidateDisplay();
  }
  if (code == kRodAlwaysOnCode) {
    fRodAlwaysOn = on;
    // The rod value follows the flag as the constant 1 or 0.
    fRod->SetConstant(on ? 1.0 : 0.0);
    return GoalsChanged();
  }
  if (code == kAutoRatioCode || code == kInternalGearCode) {
    // Changing the automatic or internal flag can make the ratio unusable, so the ratio and both
    // flags are saved first and put back if CheckRatio throws.
    SavedValue ratio(*fRatio);
    const int16_t oldAuto = fAutoRatio, oldInternal = fInternal;
    (code == kAutoRatioCode ? fAutoRatio : fInternal) = on;
    // Turning the automatic ratio on replaces a formula ratio with the computed constant.
    if (code == kAutoRatioCode && on) {
      ComputeGearRatio();
      fRatio->SetIsFormula(false);
    }
    try {
      CheckRatio();
    } catch (...) {
      ratio.Restore();
      fAutoRatio = oldAuto, fInternal = oldInternal;
      throw;
    }
    InvalidateDisplay();
    return GoalsChanged();
  }
  TLinearCnstr::SetBoolProperty(code, value);
}

int32_t TGear::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  if (code != kFirstRingCode && code != kSecondRingCode) return TLinearCnstr::GetChoiceProperty(code, selected, enabled);
  // A ring choice is selected only for an internal pair whose fMember matches it (1 for the first
  // ring, 2 for the second); both choices are disabled for external pairs.
  selected = IsInternal() && fMember == (code == kFirstRingCode ? 1 : 2);
  enabled = IsInternal();
  return kHandled;
}

void TGear::SetChoiceProperty(uint32_t code) {
  if (code != kFirstRingCode && code != kSecondRingCode) return TLinearCnstr::SetChoiceProperty(code);
  fMember = code == kFirstRingCode ? 1 : 2;
  GoalsChanged();
}

TFormulaValue* TGear::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                        FormulaDimension& dimension, int16_t& enabled) {
  if (code == kGearRodCode) {
    dimension = 0;
    // The rod field is disabled while the rod is forced on.
    enabled = fRodAlwaysOn ? 0 : 1;
    return fRod;
  }
  if (code == kGearRatioCode) {
    dimension = 0;
    // With the automatic ratio on, the field shows the freshly computed value and is disabled;
    // otherwise enabled is left as the caller passed it.
    if (fAutoRatio) {
      ComputeGearRatio();
      enabled = 0;
    }
    return fRatio;
  }
  return TLinearCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
}

void TGear::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  if (code == kGearRodCode) return ReplaceFormulaValue(value, fRod);
  if (code != kGearRatioCode) return TLinearCnstr::SetNumberProperty(code, value);
  // The new ratio is assigned, checked and written into the contact formulas; a failure at any of
  // these steps puts the old ratio back before rethrowing.
  SavedValue ratio(*fRatio);
  try {
    fRatio->Assign(*value);
    CheckRatio();
    WriteRatioEquations(*fRatio, IsInternal(), fMember);
  } catch (...) {
    ratio.Restore();
    throw;
  }
  GoalsChanged();
}

int32_t TGear::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  std::string answer;
  if (code == kFirstBodyTextCode || code == kSecondBodyTextCode) {
    // Both body texts show 0 until there are two points, and they are enabled only for internal
    // pairs.
    answer = "Body[" + std::to_string(PointCount() >= 2 ? BodyNumber(code == kFirstBodyTextCode ? 1 : 2) : 0) + "]";
    enabled = IsInternal();
  } else if (code == kMeshTextCode) {
    // Shows Constraint[0] while no meshing constraint is attached.
    answer = "Constraint[" + std::to_string(fMesh ? fMesh->GetNumber() : 0) + "]";
  } else {
    return TLinearCnstr::GetStringProperty(code, text, enabled);
  }
  text = Text(answer);
  return kHandled;
}

// Links.

void TGear::Connected(TLink* object) {
  TLinearCnstr::Connected(object);
  if (!object) return;
  // While a meshing constraint is held, any other one that connects is ignored. A contact point
  // takes the first empty slot, unless it already fills the other slot, and is told its slot as 1
  // or 2; when both slots are full it is ignored.
  if (object->IsMemberClass(TGearCnstr::kClassId) && !fMesh) {
    fMesh = static_cast<TGearCnstr*>(object);
    fMesh->SetGear(this);
  } else if (object->IsMemberClass(TGearCnstrPoint::kClassId)) {
    for (int16_t k = 0; k < 2; ++k)
      if (!fContact[k] && fContact[1 - k] != object) {
        fContact[k] = static_cast<TGearCnstrPoint*>(object);
        fContact[k]->SetGear(this, static_cast<int16_t>(k + 1));
        break;
      }
  }
}

void TGear::LinkRemoved(TLink* object) {
  // Every pointer to the removed object is cleared before the base class handles the removal.
  if (object == fMesh) fMesh = nullptr;
  for (TGearCnstrPoint*& contact : fContact)
    if (object == contact) contact = nullptr;
  TLinearCnstr::LinkRemoved(object);
}

// Records.

void TGear::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIGearExtraData);
  TLinearCnstr::ListTags(writer);
}

bool TGear::ListTagsFor(TObjectWriter& writer, bool deleteMark) {
  // The meshing constraint and the contact points list their tags along with the gear, but the
  // result reflects only the gear's own listing.
  const bool written = TLinearCnstr::ListTagsFor(writer, deleteMark);
  if (fMesh) fMesh->ListTagsFor(writer, deleteMark);
  for (TGearCnstrPoint* contact : fContact)
    if (contact) contact->ListTagsFor(writer, deleteMark);
  return written;
}

void TGear::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIGearExtraData) return TLinearCnstr::WriteTag(tag, writer);
  // Called for its effect: an automatic ratio is recomputed before the record is written.
  CurrentRatio();
  // The order must match ReadTag: active value, rod-forced, automatic, internal, member, icons,
  // rod, then the references to the mesh and the two contacts.
  writer.WriteFormulaValue(GetActiveValue());
  for (int16_t flag : {fRodAlwaysOn, fAutoRatio, fInternal}) writer.WriteBoolean(flag != 0);
  writer.WriteShort(fMember);
  for (int16_t flag : {fShowIcons, fShowRod}) writer.WriteBoolean(flag != 0);
  writer.WriteObjectRef(fMesh);
  for (TGearCnstrPoint* contact : fContact) writer.WriteObjectRef(contact);
}

int32_t TGear::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIGearExtraData) return TLinearCnstr::ReadTag(tag, reader);
  reader.ReadFormulaValue(GetActiveValue());
  fRodAlwaysOn = reader.ReadBoolean(), fAutoRatio = reader.ReadBoolean(), fInternal = reader.ReadBoolean();
  const int32_t member = reader.ReadShort();
  // Any member other than 1 or 2 is read as 0.
  fMember = static_cast<int16_t>(member == 1 || member == 2 ? member : 0);
  fShowIcons = reader.ReadBoolean(), fShowRod = reader.ReadBoolean();
  ValueChanged(GetActiveValue());
  // The references are read with indices 0 (mesh), 1 and 2 (contacts); the objects arrive later in
  // ResolveTagReference under the same index.
  for (int32_t i = kMeshReference; i <= 2; ++i) reader.ReadObjectRef(this, i);
  return kHandled;
}

void TGear::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagUIGearExtraData) return TLinearCnstr::ResolveTagReference(reader, tag, index, object);
  // An object of the wrong class for its index is ignored.
  if (!object) return;
  if (index == kMeshReference && object->IsMemberClass(TGearCnstr::kClassId)) {
    // The pointer takes whatever ConnectIfNew returns, and the object is then told its gear and,
    // for a contact, its slot.
    fMesh = static_cast<TGearCnstr*>(ConnectIfNew(fMesh, object));
    fMesh->SetGear(this);
  } else if ((index == 1 || index == 2) && object->IsMemberClass(TGearCnstrPoint::kClassId)) {
    TGearCnstrPoint*& contact = fContact[index - 1];
    contact = static_cast<TGearCnstrPoint*>(ConnectIfNew(contact, object));
    contact->SetGear(this, static_cast<int16_t>(index));
  }
}

void TGear::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Both the rod and the ratio map to the gear's own UI tag.
  if (value == fRod || value == fRatio) function(GetUITag(), data);
  else TLinearCnstr::EnumerateEngineObjects(value, function, data);
}

void TGear::ForEachFormulaValue(FormulaFunction function, void* data) {
  TLinearCnstr::ForEachFormulaValue(function, data);
  for (TFormulaValue* value : {fRod, fRatio})
    if (value) function(value, data);
}

void TGear::ValueChanged(TFormulaValue* value) {
  // Caches are invalidated for rod or ratio changes before the base class sees the change.
  if (value == fRod || value == fRatio) InvalidateCaches();
  TLinearCnstr::ValueChanged(value);
}

platform::HMENU TGear::GetInMenu() { return LoadMenuByName("InGearMenu"); }
platform::HMENU TGear::GetOutMenu() { return LoadMenuByName("OutGearMenu"); }

void TGear::FillGoals() {
  // The contact formulas are rewritten from the current ratio before the base goals are filled;
  // then the first class goal takes the gear's value with fFirst 1 and fSecond 0.
  WriteRatioEquations(CurrentRatio(), IsInternal(), fMember);
  TLinearCnstr::FillGoals();
  if (TConstraintGoal* item = ClassGoal(1)) {
    item->Assign(*GetValue());
    item->fFirst = 1, item->fSecond = 0;
  }
}

void TGear::ReadUIRecord(TObjectReader& reader) {
  TLinearCnstr::ReadUIRecord(reader);
  // The rod is read before the ratio, the same order WriteUIRecord uses.
  reader.ReadFormulaValue(fRod);
  reader.ReadFormulaValue(fRatio);
}

void TGear::WriteUIRecord(TObjectWriter& writer) {
  TLinearCnstr::WriteUIRecord(writer);
  writer.WriteFormulaValue(fRod);
  writer.WriteFormulaValue(fRatio);
}

bool TGear::HitSymbol(int32_t, double x, double y) { return x >= 0.1 && x <= 0.9 && y > 0 && y < 0.1; }

void TGear::AdoptCurrentLength() {
  // The value becomes 1.0 whatever the geometry, and is then announced through ValueChanged.
  GetValue()->SetCachedValue(1.0);
  ValueChanged(GetValue());
}

// The line between the centres and the gear icons on them; a body that is
// the ground shows at the segment's own end.
void TGear::DrawSymbol(int32_t, ZN_CPoint start, ZN_CPoint end, const SegmentFrame&, int16_t mode) {
  if (!IsShown()) return;
  const bool outline = (mode & kOutlineMode) != 0;
  ZN_CPoint centres[2] = {start, end};
  for (int k = 0; k < 2; ++k)
    if (TMass* body = BodyOf(k + 1); body && body->GetNumber() != 0) body->GetLabelPoint(centres[k]);
  if (fShowRod) {
    // A rod that is not forced on and is the constant zero is drawn with pen pattern 2;
    // SetDrawColor(mode) follows after both lines are drawn.
    if (!fRodAlwaysOn && fRod->IsZeroConstant()) PenPat(2);
    MoveTo(start.h, start.v);
    LineTo(end.h, end.v);
    MoveTo(centres[0].h, centres[0].v);
    LineTo(centres[1].h, centres[1].v);
    SetDrawColor(mode);
  }
  if (!fShowIcons) return;
  for (int k = 0; k < 2; ++k) {
    // The member body of an internal pair gets the ring icon. In outline mode the highlight icons
    // are used, and a body numbered 0 has its icon shifted by (1,1).
    const bool ring = IsInternal() && fMember == k + 1;
    const char* icon = ring ? (outline ? "GearInternalHiliteIcon" : "GearInternalIcon")
                            : (outline ? "GearHiliteIcon" : "GearIcon");
    ZN_CPoint at = centres[k];
    if (outline && BodyNumber(k + 1) == 0) at = at + ZN_CPoint(1, 1);
    PlotIconAt(GetIconByName(icon), at.h, at.v);
  }
}

// The meshing constraint.

TGearCnstr::~TGearCnstr() { DisposeFormulaValue(fItem); }

void TGearCnstr::Initialize() {
  fGear = nullptr;
  fItem = new (std::nothrow) TConstraintGoal;
  FailNIL(fItem);
  TLink::Initialize();
}

void TGearCnstr::LinkRemoved(TLink* object) {
  if (object == fGear) fGear = nullptr;
  TLink::LinkRemoved(object);
}

void TGearCnstr::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIGearCnstr);
  writer.AddTag(this, tagEngConstraint);
  TLink::ListTags(writer);
}

// The constraint record of the gear's values between the two contact points,
// with one item that holds them together across the line of centres.
void TGearCnstr::WriteTag(int16_t tag, TObjectWriter& writer) {
  // The UI tag carries no data; ReadTag skips it as well.
  if (tag == tagUIGearCnstr) return;
  if (tag != tagEngConstraint) return TLink::WriteTag(tag, writer);
  // Every field is written even without a gear, using null or 0 in its place, so the layout stays
  // fixed: reference body, version, base angle, active value, kind, linked object, version,
  // elasticity, version, the count 2 with both contacts, then an item count of 0 or 1.
  TGear* g = fGear;
  writer.WriteObjectRef(g ? g->GetReferenceBody() : nullptr);
  writer.WriteVersion(1);
  writer.WriteFormulaValue(g ? g->GetBaseAngleValue() : nullptr);
  writer.WriteFormulaValue(g ? g->GetActiveValue() : nullptr);
  writer.WriteShort(g ? g->GetKindWord() : 0);
  writer.WriteObjectRef(g ? g->GetLinkedObject() : nullptr);
  writer.WriteVersion(1);
  writer.WriteFormulaValue(g ? g->GetElasticityValue() : nullptr);
  writer.WriteVersion(4);
  writer.WriteShort(2);
  for (int k = 1; k <= 2; ++k) writer.WriteObjectRef(g ? g->GetContact(k) : nullptr);
  writer.ListEndHint();
  // The single item, three bytes, fItem and a version, is written only when there is a gear, an
  // fItem, and the gear is joined.
  const bool item = g && fItem && g->IsJoined();
  writer.WriteShort(item ? 1 : 0);
  if (!item) return;
  writer.ListEndHint();
  for (int32_t v : {1, 0, 1}) writer.WriteByte(v);
  writer.WriteFormulaValue(fItem);
  writer.WriteVersion(7);
}

int32_t TGearCnstr::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == tagUIGearCnstr) return kHandled;
  if (tag != tagEngConstraint) return TLink::ReadTag(tag, reader);
  // Walks the layout that WriteTag writes but keeps only the first item's formula, read into
  // fItem. A point or item count outside 0 to kMaxConstraintItems fails the read.
  reader.ReadShort();
  reader.ReadVersion(1);
  for (int i = 0; i < 2; ++i) reader.SkipFormulaValue();
  reader.ReadShort();
  reader.ReadShort();
  reader.ReadVersion(1);
  reader.SkipFormulaValue();
  reader.ReadVersion(4);
  const int32_t points = reader.ReadShort();
  reader.FailIf(points < 0 || points > kMaxConstraintItems);
  for (int32_t i = 0; i < points; ++i) reader.ReadShort();
  const int32_t items = reader.ReadShort();
  reader.FailIf(items < 0 || items > kMaxConstraintItems);
  for (int32_t i = 0; i < items; ++i) {
    for (int k = 0; k < 3; ++k) reader.ReadByte();
    if (i == 0) reader.ReadFormulaValue(fItem);
    else reader.SkipFormulaValue();
    reader.ReadVersion(7);
  }
  return kHandled;
}

// The contact points.

TGearCnstrPoint::~TGearCnstrPoint() {
  DisposeFormulaValue(fX);
  DisposeFormulaValue(fY);
  DisposeFormulaValue(fAngle);
}

void TGearCnstrPoint::Initialize() {
  fGear = nullptr;
  fIndex = 0;
  fX = NewFormulaValue();
  fY = NewFormulaValue();
  fAngle = NewFormulaValue();
  TLink::Initialize();
}

TPoint* TGearCnstrPoint::GetGearPoint() const {
  // fIndex is set by SetGear to 1 or 2; the result is null until then, and whenever the gear has
  // fewer points than the index.
  return fGear && fIndex >= 1 && fGear->PointCount() >= fIndex ? fGear->PointAt(fIndex) : nullptr;
}

void TGearCnstrPoint::LinkRemoved(TLink* object) {
  if (object == fGear) fGear = nullptr;
  TLink::LinkRemoved(object);
}

// The contact formulas are rebuilt before they are written; a gear that
// cannot build them now keeps the ones it had.
void TGearCnstrPoint::ListTags(TObjectWriter& writer) {
  if (fGear) {
    try {
      // Only ZNException pointers are caught here; any other exception passes out of ListTags.
      fGear->WriteRatioEquations(fGear->CurrentRatio(), fGear->IsInternal(), 0);
    } catch (ZNException* failure) {
      delete failure;
    }
  }
  writer.AddTag(this, tagUIGearCnstrPoint);
  writer.AddTag(this, tagEngGearPoint);
  TLink::ListTags(writer);
}

void TGearCnstrPoint::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIGearCnstrPoint) return;
  if (tag != tagEngGearPoint) return TLink::WriteTag(tag, writer);
  // The body reference is the gear point's body, null when there is none. X, Y and angle follow in
  // the order ReadTag expects.
  TPoint* point = GetGearPoint();
  writer.WriteObjectRef(point ? point->GetBody() : nullptr);
  for (TFormulaValue* value : {fX, fY, fAngle}) writer.WriteFormulaValue(value);
  writer.WriteVersion(2);
}

int32_t TGearCnstrPoint::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == tagUIGearCnstrPoint) return kHandled;
  if (tag != tagEngGearPoint) return TLink::ReadTag(tag, reader);
  // The body reference is read and dropped.
  reader.ReadShort();
  for (TFormulaValue* value : {fX, fY, fAngle}) reader.ReadFormulaValue(value);
  reader.ReadVersion(2);
  return kHandled;
}

// The gear's control menu: the activity, then the ratio and the rod value,
// each of which stops following its automatic rule once a control drives it.
int32_t TGear::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                            double& upper) {
  // Command 5410 is forwarded as the base active-field command. Commands 5411 and 5412 hand the
  // ratio or the rod to a control, first clearing the automatic ratio or the forced rod, so
  // CurrentRatio and the rod flag no longer override the control's value.
  switch (command) {
    case 5410: return TLinearCnstr::GetFieldInfo(kActiveFieldCommand, firstText, secondText, value, lower, upper);
    case 5411:
      fAutoRatio = 0;
      TakeFieldForControl(fRatio, firstText, value, kNoDimensionGiven);
      return 1;
    case 5412:
      fRodAlwaysOn = 0;
      TakeFieldForControl(fRod, firstText, value, kNoDimensionGiven);
      return 1;
    default: return TLinearCnstr::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  }
}

// Editing.

void TGear::MovePointToBodyCentre(int index) {
  TMass* body = BodyOf(index);
  // A missing body, or one numbered 0, leaves the point where it is.
  if (!body || body->GetNumber() == 0) return;
  TPoint* point = PointAt(index);
  Vector2D centre;
  body->GetPosition(centre);
  // The point keeps its own angle.
  point->SetPose({centre.x, centre.y, point->GetAngle()});
}

void TGear::EditFinished() {
  MovePointToBodyCentre(1);
  MovePointToBodyCentre(2);
  // If an internal pair with a constant ratio fails InternalGearIsValid after recomputing, the
  // earlier ratio is put back and a warning is shown. Example: internal radii 10 and 10 compute 1
  // with the centres apart, so the old ratio returns.
  const double remembered = fRatio->GetValue();
  if (fAutoRatio) ComputeGearRatio();
  if (!IsInternal() || fRatio->IsFormula() || InternalGearIsValid()) return;
  fRatio->SetCachedValue(remembered);
  Str255 text;
  GetIndString(text, kGearAlertList, kContactAtInfinityAlert);
  // The warning appears only when model dialogs are available.
  if (TModelDialogs* dialogs = GetModelDialogs()) dialogs->ShowWarning(text);
}

// Engine variables.

int32_t TGear::FormulaVariables(TFormulaValue* variables[2]) const {
  // Only values that are formulas count, rod before ratio, giving 0 to 2; CountVarList,
  // WriteVarList, ReadVarList and VarListItemChanged all rely on this order.
  int32_t count = 0;
  for (TFormulaValue* value : {fRod, fRatio})
    if (value && value->IsFormula()) variables[count++] = value;
  return count;
}

int32_t TGear::CountVarList() {
  TFormulaValue* variables[2];
  return FormulaVariables(variables) + TLinearCnstr::CountVarList();
}

void TGear::WriteVarList(TObjectWriter& writer) {
  TFormulaValue* variables[2];
  const int32_t own = FormulaVariables(variables);
  for (int32_t i = 0; i < own; ++i) writer.WriteFormulaValue(variables[i]);
  TLinearCnstr::WriteVarList(writer);
}

void TGear::ReadVarList(int32_t count, TObjectReader& reader) {
  TFormulaValue* variables[2];
  // The own count is clamped to the items given. Example: count 1 with two formula values skips
  // one item and passes 0 to the base class.
  const int32_t own = std::clamp(FormulaVariables(variables), 0, std::max(count, 0));
  for (int32_t i = 0; i < own; ++i) reader.SkipItem();
  TLinearCnstr::ReadVarList(count - own, reader);
}

void TGear::VarListItemChanged(int32_t index, TFormulaValue* value) {
  TFormulaValue* variables[2];
  const int32_t own = FormulaVariables(variables);
  // Indices 0 to own-1 address the gear's variables; the base class is called with the same index
  // in every case.
  if (value && index >= 0 && index < own) {
    variables[index]->SetCachedValue(value->GetValue());
    InvalidateCaches();
  }
  TLinearCnstr::VarListItemChanged(index, value);
}
