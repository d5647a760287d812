// Alerts Macintosh-style: an alert text from string list 1100 with the
// placeholders ^0 to ^3 replaced by four process-wide parameter strings, and
// ErrorAlert, which turns a failure's error and message numbers into those
// parameters through the error tables 'errs' and shows one of three alerts.
#pragma once

#include <cstdint>

#include "PString.h"

// The alert subject: the name of the thing a failure is about (a document, a
// file); ErrorAlert shows it as ^3.
extern Str255 gAlertSubject;
// The numeric entry fields' focus-check flag: 0 while an alert is up.
extern int16_t NumberFieldFocusCheck;

void InitParamTextStrings();
void SetParamText(ConstStringPtr p0, ConstStringPtr p1, ConstStringPtr p2, ConstStringPtr p3);
const Str255& ParamTextString(int index);
void GetAlertText(Str255& destination, int16_t alert);
char PStrFindChar(ConstStringPtr text, char c);

// The alert texts in the platform's message box: ShowAlert with the
// exclamation icon, AskYesNo with Yes and No and the question icon.
void ShowAlert(int16_t alert);
bool AskYesNo(int16_t alert);
inline bool ConfirmYesNo(int16_t alert) { return AskYesNo(alert); }

bool LookupErrorString(int16_t error, int16_t table, Str255& destination);
bool GetErrorString(int16_t error, int16_t table, Str255& destination);
bool LookupErrorMessage(int16_t error, int16_t table, Str255& destination);
bool GetErrorMessage(int16_t error, int16_t table, Str255& destination);

void ErrorAlert(int16_t error, int32_t message);
inline void ErrorAlertShort(int16_t error, int32_t message) { ErrorAlert(error, message); }
