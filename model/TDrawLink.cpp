/*
 * Gives drawable named objects their shown, name-shown and selected flags, and passes selection
 * and redraws to the owner when there is one. It also edits formula fields with display-unit
 * conversion, builds the menu item text, and keeps a record tagged tagUIDrawLink. The record holds
 * the next-in-chain reference, the two shown flags and the selection. Reading it restores each
 * flag through its setter, so a change invalidates the object; the chain reference is linked
 * later, in ResolveTagReference.
 */
#include "TDrawLink.h"

#include "GetResource.h"
#include "Menus.h"
#include "TEventHandler.h"
#include "TFormulaValue.h"
#include "TFourCC.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

// New objects are shown with their name hidden and no state bits, set before the base
// initialisation runs.
void TDrawLink::Initialize() {
  fShown = 1;
  fNameShown = 0;
  fStateBits = 0;
  TNamedLink::Initialize();
}

// An object that is not drawable is never selectable; with an owner, the owner decides, and
// without one it is selectable.
int16_t TDrawLink::CanSelect(int16_t flag) {
  if (!IsDrawable()) return 0;
  return GetOwner() ? GetOwner()->AcceptsObject(this, flag) : 1;
}

void TDrawLink::SetNextInChain(TDrawLink* /*object*/, int16_t flag) {
  if (flag) RequestRedraw();
}

// Nothing happens when the state already matches, so SelectionChanged runs only on a real change.
void TDrawLink::SetSelected(int16_t on, int16_t flag) {
  if (IsSelected() == (on != 0)) return;
  SetBit(kSelected, on != 0);
  SelectionChanged(on, flag);
}

// The first argument sets mark B and the third mark A; the second is ignored.
void TDrawLink::SetMarks(bool markB, bool /*ignored*/, bool markA) {
  SetMarkA(markA);
  SetMarkB(markB);
}

platform::HMENU TDrawLink::GetInMenu() { return LoadMenuByName("InNoMenu"); }
platform::HMENU TDrawLink::GetOutMenu() { return LoadMenuByName("OutNoMenu"); }

// oldConstant is overwritten only when the field held a constant, so a formula leaves the caller's
// value in place.
void TDrawLink::SetFormulaText(TFormulaValue* value, const Str255& text, double& oldConstant, FormulaDimension flags) {
  if (!value->IsFormula()) oldConstant = value->GetValue();
  value->SetFormulaTextFor(text, GetFormulaContext(), flags);
  ValueChanged(value);
}

void TDrawLink::TakeFieldForControl(TFormulaValue* field, const Str255& text, double& value,
                                    FormulaDimension dimension) {
  // The value is read before the new text is applied, so the caller gets the field's previous
  // value, converted to display units.
  value = field->GetValue();
  double oldConstant = value;
  SetFormulaText(field, text, oldConstant, dimension);
  ToDisplayValue(value, dimension);
}

// With no dimension given or no formula context, the value is left unchanged.
void TDrawLink::ToDisplayValue(double& value, FormulaDimension dimension) {
  if (dimension == kNoDimensionGiven) return;
  if (const TFormulaContext* context = GetFormulaContext()) context->ToDisplayUnits(value, dimension);
}

void TDrawLink::DetachLabelEdit(int16_t /*flag*/) {
  if (TApplicationContext* application = GetApplicationContext())
    if (TEventHandler* handler = application->GetHandlerPart()) handler->CommitLastCommand();
}

// Without an owner nothing is redrawn; the object itself is returned either way.
TLink* TDrawLink::RequestRedraw() {
  if (GetOwner()) GetOwner()->RedrawWith(this);
  return this;
}

// found is set only on a hit by an object selectable under flag 1.
bool TDrawLink::FindObjectAt(ZN_CPoint point, TDrawLink*& found) {
  if (!CanSelect(1) || !ContainsPoint(point)) return false;
  found = this;
  return true;
}

// Invalidates only when the value changes.
void TDrawLink::SetShown(int16_t value) {
  if (value == fShown) return;
  fShown = value;
  InvalidateObject(this);
}

void TDrawLink::SetNameShown(int16_t value) {
  if (value == fNameShown) return;
  fNameShown = value;
  InvalidateObject(this);
}

// Builds text such as "K[3]" followed by two spaces and the command name; the brackets appear only
// with a kind name. The command name comes from the "hCmd" resource, falling back to GetCmdName,
// and is left off for command 0 or an empty name.
void TDrawLink::GetCommandItemText(int16_t& command, Str255& text) {
  GetKindName(text);
  if (!text.IsEmpty()) {
    text.AppendChar('[');
    text.AppendPString(GetNumberText());
    text.AppendChar(']');
  }
  command = GetMenuCommand();
  if (command == 0) return;
  Str255 commandText;
  if (!GetCStringResource(FourCC("hCmd"), command, commandText)) GetCmdName(command, commandText);
  if (commandText.IsEmpty()) return;
  text.AppendCString("  ");
  text.AppendPString(commandText);
}

// The underlay is drawn first, so the object draws over it.
void TDrawLink::Render(const ZN_CRect& screenRect, int16_t flags) {
  DrawUnder(screenRect, flags);
  Draw(screenRect, flags);
}

int32_t TDrawLink::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  // Hide name reports the inverse of name shown: with fNameShown 1 it answers 0.
  if (code == kShowCode)
    value = fShown;
  else if (code == kShowNameCode)
    value = fNameShown;
  else if (code == kHideNameCode)
    value = fNameShown ? 0 : 1;
  else
    return TNamedLink::GetBoolProperty(code, value, enabled);
  return kHandled;
}

void TDrawLink::SetBoolProperty(uint32_t code, int16_t value) {
  if (code == kShowCode)
    SetShown(value);
  else if (code == kShowNameCode)
    SetNameShown(value);
  else if (code == kHideNameCode)
    SetNameShown(value ? 0 : 1);
  else
    TNamedLink::SetBoolProperty(code, value);
}

int32_t TDrawLink::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction,
                                    DoneFunction doneFunction, void* data) {
  // Only show and show-name are listed under tagUIDrawLink; every other code, hide name among
  // them, goes to the base.
  if (code != kShowCode && code != kShowNameCode)
    return TNamedLink::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  handled = 1;
  return tagFunction(tagUIDrawLink, data);
}

void TDrawLink::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIDrawLink);
  TNamedLink::ListTags(writer);
}

void TDrawLink::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIDrawLink) {
    TNamedLink::WriteTag(tag, writer);
    return;
  }
  // The order here (next, shown, name shown, selected) is the order ReadTag reads.
  writer.WriteObjectRef(GetNextInChain());
  writer.WriteShort(fShown);
  writer.WriteShort(fNameShown);
  writer.WriteShort(IsSelected() ? 1 : 0);
}

int32_t TDrawLink::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIDrawLink) return TNamedLink::ReadTag(tag, reader);
  reader.ReadObjectRef(this, 0);
  SetShown(static_cast<int16_t>(reader.ReadShort()));
  SetNameShown(static_cast<int16_t>(reader.ReadShort()));
  const auto selected = static_cast<int16_t>(reader.ReadShort());
  // With an owner, the selection goes through the owner so that the owner's selection stays in
  // step.
  if (GetOwner())
    GetOwner()->SelectObject(this, selected, 0);
  else
    SetSelected(selected, 0);
  return kHandled;
}

void TDrawLink::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagUIDrawLink) {
    TNamedLink::ResolveTagReference(reader, tag, index, object);
    return;
  }
  // Only drawable objects chain; an object never follows itself.
  if (object && !IsMemberOfClass(object, kClassId)) return;
  auto* next = object == this ? nullptr : static_cast<TDrawLink*>(object);
  // The link is made only when the next object differs from the current one.
  if (next != GetNextInChain()) ConnectIfNew(GetNextInChain(), next);
  SetNextInChain(next, 0);
}

void TDrawLink::InvalidateCursor() {
  // A hidden object leaves the cursor alone.
  if (IsShown()) TNamedLink::InvalidateCursor();
}

void TDrawLink::SetName(const Str255& name) {
  TNamedLink::SetName(name);
  // The cursor is invalidated only while the name is shown.
  if (fNameShown) InvalidateCursor();
}
