#pragma once
// Message boxes: OK, OK/Cancel, Yes/No, Yes/No/Cancel (and the retry kinds),
// with the icon kinds, shown modally; answers the button's id.
#include <functional>
#include <string>
#include <vector>

#include "keystate.h"

namespace platform {

inline constexpr UINT MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                      MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                      MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
                      MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// What a message box was asked to show.
struct MessageBoxRequest {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// Shows the box (text and caption are Latin-1) and waits for the user, dispatching
// the program's messages meanwhile; a WM_QUIT closes it with its cancel answer.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The ids of the buttons a box of that type offers, in order.
std::vector<int> MessageBoxButtons(UINT type);
// Answers every box with the given function instead of showing it (tests and
// scripted runs); an empty function shows boxes again.
void SetMessageBoxResponder(std::function<int(const MessageBoxRequest&)> responder);

}  // namespace platform
