/*
 * Holds four parameter strings and the alert subject for the whole process. GetAlertText loads an
 * alert text from string list 1100 and fills its ^ placeholders from those strings. ErrorAlert
 * builds the parameters from the 'errs' tables and from a command name or string-list item, then
 * shows one of alerts 128 to 130. NumberFieldFocusCheck is cleared only while ShowAlert's message
 * box is up.
 */
#include "ErrorAlert.h"

#include <cstring>

#include "ByteFields.h"
#include "GetResource.h"
#include "Menus.h"
#include "TFourCC.h"
#include "platform/message_box.h"

Str255 gAlertSubject;
int16_t NumberFieldFocusCheck = 1;

namespace {

Str255 gParamText[4];

// Replaces ^0 to ^3 in one left-to-right pass; inserted text is never scanned
// again, so a name holding "^1" stays as it is. Only the placeholders from
// ^firstDigit on are replaced; the result is cut at 255 characters.
Str255 Substitute(const Str255& text, const Str255 (&params)[4], int firstDigit) {
  Str255 out;
  const int length = text.Length();
  for (int i = 1; i <= length; ++i) {
    const char c = *text.CharPtr(i);
    // A digit is read only when a character follows; at the end it is -1, so a trailing ^ is
    // copied as it stands.
    const int digit = i < length ? *text.CharPtr(i + 1) - '0' : -1;
    // With firstDigit 3, "save ^3" has its placeholder replaced, while a "^1" in the same text is
    // copied unchanged.
    if (c == '^' && digit >= firstDigit && digit <= 3) {
      out.AppendPString(params[digit]);
      ++i;
    } else {
      out.AppendChar(c);
    }
  }
  return out;
}

}  // namespace

void InitParamTextStrings() {
  for (Str255& p : gParamText) p = Str255();
  gAlertSubject = Str255();
}

void SetParamText(ConstStringPtr p0, ConstStringPtr p1, ConstStringPtr p2, ConstStringPtr p3) {
  // An empty first parameter is replaced by a generic message, so an error with no reason text
  // still reads sensibly.
  gParamText[0] = p0[0] == 0 ? Str255::FromCString("a program error occurred") : Str255::FromPString(p0);
  gParamText[1] = Str255::FromPString(p1);
  gParamText[2] = Str255::FromPString(p2);
  gParamText[3] = Str255::FromPString(p3);
}

// The index is masked to two bits, so any int picks one of the four strings; 5 picks string 1.
const Str255& ParamTextString(int index) { return gParamText[index & 3]; }

void GetAlertText(Str255& destination, int16_t alert) {
  GetStringListItem(destination, 1100, alert);
  // The program's own texts in ^0 to ^2 may name the subject ("save ^3").
  Str255 params[4];
  // First ^3 inside parameters 0 to 2 is replaced by the subject, then the alert text is filled
  // from all four; the subject itself is never scanned for placeholders.
  for (int k = 0; k < 3; ++k) params[k] = Substitute(gParamText[k], gParamText, 3);
  params[3] = gParamText[3];
  destination = Substitute(destination, params, 0);
}

char PStrFindChar(ConstStringPtr text, char c) {
  // The loop stops one short of the end because the answer is the character after c. In "\3a=b",
  // '=' gives 'b'; no match, or c only in the last place, gives '\0'.
  for (int i = 1; i < text[0]; ++i) {
    if (text[i] == static_cast<unsigned char>(c)) return static_cast<char>(text[i + 1]);
  }
  return '\0';
}

void ShowAlert(int16_t alert) {
  Str255 text;
  GetAlertText(text, alert);
  NumberFieldFocusCheck = 0;
  platform::MessageBox(nullptr, text.Text(), "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
  NumberFieldFocusCheck = 1;
}

bool AskYesNo(int16_t alert) {
  Str255 text;
  GetAlertText(text, alert);
  return platform::MessageBox(nullptr, text.Text(), "", platform::MB_YESNO | platform::MB_ICONQUESTION) ==
         platform::IDYES;
}

bool LookupErrorString(int16_t error, int16_t table, Str255& destination) {
  Handle ranges = GetResource(FourCC("errs"), table);
  if (ranges == nullptr) return false;
  // Each entry is 6 bytes: low, high and value, as native 16-bit numbers.
  const int32_t entries = GetHandleSize(ranges) / 6;
  int16_t list = 0;
  bool found = false;
  // The last entry ends the table and is not examined.
  for (int32_t i = 0; i + 1 < entries && !found; ++i) {
    const char* entry = *ranges + 6 * i;
    const auto low = NativeAt<int16_t>(entry), high = NativeAt<int16_t>(entry + 2);
    const auto value = NativeAt<int16_t>(entry + 4);
    // An entry with low 0 names the string list used by the range entries after it. With {0, 0,
    // 200} then {-50, -40, 3}, error -43 takes item 3 of list 200.
    if (low == 0) {
      list = value;
    } else if (low <= error && error <= high) {
      found = true;
      // A matching range whose value is not positive still reports found, but leaves destination
      // untouched.
      if (value > 0) GetStringListItem(destination, list, value);
    }
  }
  ReleaseResource(ranges);
  return found;
}

bool GetErrorString(int16_t error, int16_t table, Str255& destination) {
  // The table numbered 1000 higher is tried first, and the plain table only when it has no match.
  return LookupErrorString(error, static_cast<int16_t>(table + 1000), destination) ||
         LookupErrorString(error, table, destination);
}

bool LookupErrorMessage(int16_t error, int16_t table, Str255& destination) {
  Str255 text;
  const bool found = LookupErrorString(error, table, text);
  // Unlike LookupErrorString, a match with no string overwrites destination with empty text,
  // because text starts empty.
  if (found) destination = text;
  return found;
}

bool GetErrorMessage(int16_t error, int16_t table, Str255& destination) {
  Str255 text;
  const bool found = GetErrorString(error, table, text);
  if (found) destination = text;
  return found;
}

void ErrorAlert(int16_t error, int32_t message) {
  // The low 16 bits pick an item and the high 16 a string list; 0x00C80003 means item 3 of list
  // 200 and alert 128. Item 0 means the high half is a command number instead, and alert 129 is
  // used.
  const auto item = static_cast<int16_t>(message & 0xFFFF);
  const auto high = static_cast<int16_t>(static_cast<uint32_t>(message) >> 16);
  int16_t alert = 128;
  Str255 operation, reason, hint;
  if (item == 0) {
    alert = 129;
    GetCmdName(high, operation);
  } else {
    GetStringListItem(operation, high, item);
  }
  GetErrorString(error, 128, reason);
  GetErrorString(error, 129, hint);
  // The slots end up as reason in ^0, hint in ^1, operation in ^2 and the alert subject in ^3.
  SetParamText(reason.AsStringPtr(), hint.AsStringPtr(), operation.AsStringPtr(), gAlertSubject.AsStringPtr());
  // An empty operation name overrides both earlier choices with alert 130.
  if (operation.IsEmpty()) alert = 130;
  ShowAlert(alert);
}
