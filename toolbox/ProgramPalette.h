// The program's 236-colour palette: a colour cube of 7 red, 9 green and 4 blue
// levels less 22 colours, plus six light tints. Every entry is marked
// not-to-collapse (PC_NOCOLLAPSE) when the palette is made.
#pragma once

#include <array>
#include <cstdint>

#include "platform/windef.h"

inline constexpr int kProgramPaletteSize = 236;
inline constexpr uint16_t kPaletteVersion = 0x300;

struct PaletteColour {
  uint8_t red, green, blue;
  bool operator==(const PaletteColour&) const = default;
};
using ProgramPaletteEntries = std::array<PaletteColour, kProgramPaletteSize>;

const ProgramPaletteEntries& ProgramPaletteColours();
// Makes the palette on first use, selects it in the foreground and realises it.
void SelectProgramPalette(platform::HDC hdc);
