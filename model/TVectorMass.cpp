/*
 * Manages a body's vector choices: which vectors are shown, which display class each index gets,
 * and the formula texts of the force vectors. Gravity and the custom field each have a one-body
 * form (indices 3 and 5) and a pair form (indices 6 and 8). The kinds of field constraint the
 * handler reports decide which form is current. MoveVectorState carries a choice and its display
 * from one form's index to the other's, and UpdateVectorAvailability runs that check. The six show
 * flags travel in the tagUIVectorMass record.
 */
#include "TVectorMass.h"

#include "TGlobalVectorHandler.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// Index of the codes with one index on bodies.
int16_t BodyIndex(int16_t code) {
  // Maps each code that has a single index to its slot in fShown; gravity, custom and every other
  // code give -1 and are handled separately.
  switch (code) {
    case kElectricVector: return 7;
    case kAirVector: return 4;
    case kContactVector: return 9;
    case kFrictionVector: return 10;
    default: return -1;
  }
}

}  // namespace

void TVectorMass::Initialize() {
  fGravityChoice = fCustomChoice = 0;
  // Both field forces start in their one-body form before the base initialization runs.
  fGravityOneBody = fCustomOneBody = 1;
  TVectorThing::Initialize();
}

int16_t TVectorMass::FieldIndex(bool gravity) const {
  // Gravity uses 3 in its one-body form and 6 in its pair form; the custom field uses 5 or 8.
  if (gravity) return fGravityOneBody ? 3 : 6;
  return fCustomOneBody ? 5 : 8;
}

int32_t TVectorMass::GetVectorProperty(int16_t code, int16_t& enabled, int16_t& value) {
  const int16_t index = BodyIndex(code);
  if (index >= 0) {
    enabled = 1;
    value = fShown[index];
    return kHandled;
  }
  if (code == kGravityVector || code == kCustomVector) {
    // Either form counts as shown: gravity reports index 3 or 6, and the custom field reports 5 or
    // 8.
    const int16_t one = code == kGravityVector ? 3 : 5;
    enabled = 1;
    value = fShown[one] || fShown[one + 3];
    return kHandled;
  }
  return TVectorThing::GetVectorProperty(code, enabled, value);
}

void TVectorMass::SetVectorProperty(int16_t code, int16_t value) {
  const int16_t index = BodyIndex(code);
  if (index >= 0) {
    if (fShown[index] == value) return;
    fShown[index] = value;
    SetVectorState(index, value, 0, kSimulationChange);
    return;
  }
  if (code != kGravityVector && code != kCustomVector) return TVectorThing::SetVectorProperty(code, value);
  // The choice is stored for each field, and the show flag goes to whichever index the current
  // form uses.
  int16_t& choice = code == kGravityVector ? fGravityChoice : fCustomChoice;
  if (choice == value) return;
  choice = value;
  const int16_t target = FieldIndex(code == kGravityVector);
  fShown[target] = value;
  SetVectorState(target, value, 0, kSimulationChange);
}

TVectorDisplay* TVectorMass::NewVectorDisplay(int16_t index) {
  int16_t kind = 0;
  if (index >= 3 && index <= 5) kind = kForceDisplay;
  else if (index >= 6 && index <= 8) kind = kPairForceDisplay;
  else if (index == 9 || index == 10) kind = kContactDisplay;
  if (kind == 0) return TVectorThing::NewVectorDisplay(index);
  TVectorDisplay* display = MakeDisplay(kind, index);
  // A factory that makes nothing fails with -25007.
  if (display == nullptr) Failure(-25007, 0);
  return display;
}

void TVectorMass::RemoveAllVectorDisplays(bool clearChoices, bool all) {
  TVectorThing::RemoveAllVectorDisplays(clearChoices, all);
  if (clearChoices) fGravityChoice = fCustomChoice = 0;
}

void TVectorMass::MoveVectorState(int16_t from, int16_t to, int16_t choice) {
  // The request state of `from` is read before it is cleared and then handed to `to`.
  const int16_t requested = fRequested[from], first = fRequestedFirst[from];
  // A new display is made for `to` only if either index had one, so a hidden vector stays without
  // a display.
  const bool hadDisplay = fDisplays[from] != nullptr || fDisplays[to] != nullptr;
  RemoveVectorDisplay(from);
  fShown[from] = fRequested[from] = fRequestedFirst[from] = 0;
  if (hadDisplay) {
    TVectorDisplay* display = NewVectorDisplay(to);
    FailNIL(display);
    InstallVectorDisplay(to, display);
  }
  fShown[to] = choice;
  fRequested[to] = requested;
  fRequestedFirst[to] = first;
}

void TVectorMass::SwapVectorIndex(int16_t oneBody, int16_t a, int16_t b, int16_t choice) {
  auto refresh = [this](int16_t index) {
    if (fDisplays[index]) fDisplays[index]->RebuildFormulas();
  };
  // When oneBody is set the state belongs at a, otherwise at b; state already in the right place
  // just has its formulas rebuilt, and state in the other place is moved.
  if (IndexInUse(a)) {
    if (oneBody) refresh(a);
    else MoveVectorState(a, b, choice);
  } else if (IndexInUse(b)) {
    if (oneBody) MoveVectorState(b, a, choice);
    else refresh(b);
  }
}

int16_t TVectorMass::IsVectorAvailable(int16_t index, int16_t& available) {
  available = 1;
  // Only indices 3 to 8 are checked; any other index returns 0 and leaves `available` at 1.
  if (index < 3 || index > 8) return 0;
  TGlobalVectorHandler* handler = GetVectorHandler();
  int16_t kind = 0, number = 0;
  // kind and number are captured by reference, so after each call they hold what the handler
  // reported.
  const auto has = [&](int16_t field) { return handler && handler->GetFieldConstraint(field, kind, number); };
  if (index == 4) {
    if (fShown[4]) available = has(4);
  } else if (index == 7) {
    if (fShown[7]) available = has(7);
  } else if (index == 5 || index == 8) {
    // A custom field constraint of kind 0 or 2 means the one-body form; for gravity, below, kind 0
    // or 1 does.
    if (has(5)) fCustomOneBody = kind == 0 || kind == 2;
    else if (fCustomChoice) available = 0;
  } else if (index == 3 || index == 6) {
    if (has(3)) fGravityOneBody = kind == 0 || kind == 1;
    else if (fGravityChoice) available = 0;
  }
  if (handler) fForceVectorsChosen = 1;
  return available;
}

int16_t TVectorMass::GetVectorAlternative(int16_t& index, int16_t& changed) {
  const int16_t before = index;
  // For example, index 3 while gravity is not in its one-body form becomes 6, and changed becomes
  // 1.
  if (index == 3 && !fGravityOneBody) index = 6;
  else if (index == 6 && fGravityOneBody) index = 3;
  else if (index == 5 && !fCustomOneBody) index = 8;
  else if (index == 8 && fCustomOneBody) index = 5;
  changed = index != before;
  return changed;
}

void TVectorMass::UpdateVectorAvailability() {
  fForceVectorsChosen = fGravityChoice || fShown[7] || fShown[4] || fCustomChoice;
  // Without a handler the formulas are not ready, and both fields return to their one-body form,
  // with any pair-form state moved back.
  if (GetVectorHandler() == nullptr) {
    fFormulasReady = 0;
    if (IndexInUse(6)) MoveVectorState(6, 3, fGravityChoice);
    if (IndexInUse(8)) MoveVectorState(8, 5, fCustomChoice);
    fGravityOneBody = fCustomOneBody = 1;
    return;
  }
  int16_t air = 1, gravity = 1, other = 1, changed = 0;
  IsVectorAvailable(4, air);
  IsVectorAvailable(7, other);
  // This call sets fCustomOneBody, which GetVectorAlternative reads next, so the order matters;
  // the gravity steps below follow the same order.
  IsVectorAvailable(5, other);
  int16_t index = 5;
  if (GetVectorAlternative(index, changed) && IndexInUse(5)) MoveVectorState(5, 8, fCustomChoice);
  IsVectorAvailable(3, gravity);
  index = 3;
  if (GetVectorAlternative(index, changed) && IndexInUse(3)) MoveVectorState(3, 6, fGravityChoice);
  // The formulas are ready only when the air and gravity checks both found their field available.
  fFormulasReady = air > 0 && gravity > 0;
}

void TVectorMass::GetVectorFormula(int16_t index, bool yComponent, int16_t& enabled, int16_t& ready, Str255& text) {
  Str255 reference;
  GetReferenceText(reference);
  const std::string r(reference.Text(), static_cast<size_t>(reference.Length()));
  std::string out;
  if (index == 1) {
    out = r + ".a.";
  } else if (index == 2) {
    out = r + ".mass * " + r + ".a.";
  } else if (index >= 3 && index <= 5) {
    fForceVectorsChosen = 1;
    fFormulasReady = 0;
    int16_t kind = 0, number = 0;
    TGlobalVectorHandler* handler = GetVectorHandler();
    // A force formula needs a field constraint of nonzero kind; for example constraint number 4 on
    // carrier 12 gives constraintforce(4,12).y for the y component.
    if (handler && handler->GetFieldConstraint(index, kind, number) && kind != 0) {
      out = "constraintforce(" + std::to_string(number) + "," + std::to_string(GetVectorOwnerNumber()) + ").";
      fFormulasReady = 1;
    }
  }
  // The component is added only to a non-empty formula, so indices with no formula give empty
  // text.
  if (!out.empty()) out += yComponent ? "y" : "x";
  text = Str255::FromCString(out.c_str());
  // Enabled and ready report the stored flags; of the indices handled here, only 3 to 5 update
  // them.
  enabled = fForceVectorsChosen;
  ready = fFormulasReady;
}

int32_t TVectorMass::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIVectorMass) return TVectorThing::ReadTag(tag, reader);
  // The six flags are read in the same order WriteTag writes them.
  fGravityChoice = reader.ReadBoolean();
  fShown[7] = reader.ReadBoolean();
  fShown[4] = reader.ReadBoolean();
  fCustomChoice = reader.ReadBoolean();
  fShown[9] = reader.ReadBoolean();
  fShown[10] = reader.ReadBoolean();
  reader.ReadVersion(4);
  // AfterVectorRecord is told whether any of the six vectors is on.
  AfterVectorRecord(fGravityChoice || fShown[7] || fShown[4] || fCustomChoice || fShown[9] || fShown[10]);
  return kHandled;
}

void TVectorMass::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIVectorMass) return TVectorThing::WriteTag(tag, writer);
  for (int16_t value : {fGravityChoice, fShown[7], fShown[4], fCustomChoice, fShown[9], fShown[10]})
    writer.WriteShort(value);
  writer.WriteVersion(4);
}

void TVectorMass::ListTags(TObjectWriter& writer) {
  // This class's tag is listed before the base class's tags.
  writer.AddTag(this, tagUIVectorMass);
  TVectorThing::ListTags(writer);
}
