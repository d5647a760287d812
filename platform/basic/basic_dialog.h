#pragma once
// The interpreter's dialogs (MsgBox, InputBox, Beep and the default error
// box), shown over the window the host named. The library `basic` shows
// them through the platform layer; a build without windows links its own.
#include <cstdint>
#include <string>

namespace basic {

// The id of the button chosen (1 OK ... 7 No).
int32_t ShowMessageBox(intptr_t owner, const std::string& text, const std::string& caption, int32_t type);
// The text entered, or an empty text when cancelled.
std::string ShowInputBox(intptr_t owner, const std::string& prompt, const std::string& title, const std::string& initial);
void SoundBeep();

}  // namespace basic
