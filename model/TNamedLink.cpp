/*
 * Implements the named link: the name is kept in fName, changes reach the owner through SetName,
 * and the name is exposed as the "name" string property and as tag record 5000 in object streams.
 */
#include "TNamedLink.h"

#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

void TNamedLink::Initialize() {
  fName = Str255();
  THandlerLink::Initialize();
}

void TNamedLink::SetName(const Str255& name) {
  fName = name;
  // Property writes, tag reads and number expansion all pass through here, so the owner's
  // NameChanged sees each of them; a link without an owner only stores the name.
  if (GetOwner()) GetOwner()->NameChanged(this);
}

int32_t TNamedLink::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  if (code != kNameCode) return THandlerLink::GetStringProperty(code, text, enabled);
  text = fName;
  return kHandled;
}

void TNamedLink::SetStringProperty(uint32_t code, const Str255& text) {
  if (code == kNameCode)
    SetName(text);
  else
    THandlerLink::SetStringProperty(code, text);
}

void TNamedLink::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIName);
  THandlerLink::ListTags(writer);
}

void TNamedLink::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIName)
    writer.WritePString(fName.AsStringPtr());
  else
    THandlerLink::WriteTag(tag, writer);
}

int32_t TNamedLink::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIName) return THandlerLink::ReadTag(tag, reader);
  Str255 name;
  reader.ReadPString(name);
  SetName(name);
  return kHandled;
}

// The "$" pass runs only when the bullet pass answers false, because || stops at the first true
// result; with number text "3", "Arm $" becomes "Arm 3" only if the name has no bullet.
void TNamedLink::ExpandNameNumber() {
  Str255 name = fName;
  const char bullet[2] = {kNumberPlaceholder, '\0'};
  const Str255 bulletText = Str255::FromCString(bullet), dollar = Str255::FromCString("$");
  const bool replaced = ReplaceAllPString(name, bulletText.AsStringPtr(), GetNumberText().AsStringPtr()) ||
                        ReplaceAllPString(name, dollar.AsStringPtr(), GetNumberText().AsStringPtr());
  if (replaced) SetName(name);
}
