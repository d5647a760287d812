// Where the three floating palettes (10000, 10100, 10200) stood: left, top,
// width and height in screen pixels, kept in the profile under the key names
// of string lists 3458-3469 and put back when the palettes are made.
#pragma once

#include <cstdint>

#include "platform/windef.h"

struct PalettePlace {
  int16_t left = 0, top = 0, width = 0, height = 0;
};

inline constexpr int kPaletteCount = 3;
inline constexpr int16_t kPaletteNumbers[kPaletteCount] = {10000, 10100, 10200};

// The record of palette 0 (10000), 1 (10100) or 2 (10200).
PalettePlace& PalettePlaceOf(int palette);
// The twelve values from the "Settings" section (0 when absent), and back.
void LoadPalettePlaces();
void SavePalettePlaces();
// Moves the palette's host window to its place when one is stored (all four
// values non-zero) and it lies on the screen; palette 10100 keeps its present
// size. Answers whether it moved.
bool PlacePalette(platform::HWND host, int palette, int screenWidth, int screenHeight);
// Hides the host window and records its screen rectangle as the palette's place.
void RecordPalettePlace(platform::HWND host, int palette);
