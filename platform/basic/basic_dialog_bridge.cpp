// The interpreter's dialogs through the platform layer.
#include "basic_dialog.h"

#include "platform/input_box.h"
#include "platform/message_box.h"

namespace basic {

int32_t ShowMessageBox(intptr_t owner, const std::string& text, const std::string& caption, int32_t type) {
  // The owner travels as an integer and is cast back to a window handle; the type is passed
  // through unchanged as the box's style.
  return platform::MessageBox(reinterpret_cast<platform::HWND>(owner), text.c_str(), caption.c_str(), platform::UINT(type));
}

std::string ShowInputBox(intptr_t owner, const std::string& prompt, const std::string& title, const std::string& initial) {
  std::string answer;
  // A cancelled box yields an empty text, just as an empty entry does.
  if (!platform::InputBox(reinterpret_cast<platform::HWND>(owner), prompt, title, initial, answer)) return std::string();
  return answer;
}

void SoundBeep() { platform::MessageBeep(0); }

}  // namespace basic
