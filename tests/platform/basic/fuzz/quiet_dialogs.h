#pragma once
// Dialogs for runs without windows: every box answers OK or an empty text.
#include "platform/basic/basic_dialog.h"

namespace basic {

int32_t ShowMessageBox(intptr_t, const std::string&, const std::string&, int32_t) { return 1; }
std::string ShowInputBox(intptr_t, const std::string&, const std::string&, const std::string&) { return std::string(); }
void SoundBeep() {}

}  // namespace basic
