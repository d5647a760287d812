// Whether modifier keys are down at this moment, and the system beep. Control
// plays the Macintosh command key's part.
#pragma once

bool ShiftKeyDown();
bool ControlKeyDown();
bool CommandKeyDown();
bool CommandKeyDown2();
bool DecimalKeyDown();
bool EscapeKeyDown();
// The long operations take Control with the keypad's decimal key, or Escape,
// as the user's request to stop.
bool UserWantsToStop();
void SysBeep();
