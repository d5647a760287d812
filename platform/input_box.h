#pragma once
// A modal box that asks for one line of text: a prompt, an edit field with
// its initial text, and OK and Cancel.
#include <functional>
#include <optional>
#include <string>

#include "windef.h"

namespace platform {

// What an input box was asked to show.
struct InputBoxRequest {
  HWND owner;
  std::string prompt;
  std::string title;
  std::string initial;
};

// Shows the box (texts are Latin-1) and waits, dispatching the program's
// messages meanwhile. True with the text entered for OK; false for Cancel,
// closing the box, or a quit request (which stays posted).
bool InputBox(HWND owner, const std::string& prompt, const std::string& title, const std::string& initial,
              std::string& answer);
// Answers every box with the given function instead of showing it (tests and
// scripted runs): a text for OK, nothing for Cancel. An empty function shows boxes again.
void SetInputBoxResponder(std::function<std::optional<std::string>(const InputBoxRequest&)> responder);

}  // namespace platform
