#pragma once
// The colour dialog in the Windows manner: ChooseColor shows the starting
// colour and the 16 custom colours, and answers TRUE with the chosen colour
// in rgbResult (the custom colours as the user left them), or FALSE when it
// is cancelled, leaving the record alone.
#include <array>
#include <functional>

#include "windef.h"

namespace platform {

inline constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2;

struct CHOOSECOLOR {
  HWND hwndOwner = nullptr;
  COLORREF rgbResult = 0;              // in: the starting colour with CC_RGBINIT; out: the choice
  COLORREF* lpCustColors = nullptr;    // 16 colours, read and written back
  DWORD Flags = 0;
};

// What a colour dialog was asked to show.
struct ColorDialogRequest {
  HWND owner = nullptr;
  COLORREF initial = 0;  // black without CC_RGBINIT
  bool fullOpen = false;
  std::array<COLORREF, 16> custom{};
};

// A responder's answer: accepted with a colour and the custom colours, or cancelled.
struct ColorDialogAnswer {
  bool accepted = false;
  COLORREF colour = 0;
  std::array<COLORREF, 16> custom{};
};

BOOL ChooseColor(CHOOSECOLOR* choice);
// Answers every colour dialog with the given function instead of showing it
// (tests and scripted runs); an empty function shows dialogs again.
void SetColorDialogResponder(std::function<ColorDialogAnswer(const ColorDialogRequest&)> responder);

}  // namespace platform
