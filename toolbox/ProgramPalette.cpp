/*
 * Builds the 236 palette colours once, as a fixed rotation of a filtered colour cube. On first
 * use, SelectProgramPalette turns them into one device palette, which later calls reselect.
 */
#include "ProgramPalette.h"

#include <cstddef>
#include <vector>

#include "platform/gdi.h"

namespace {

bool LeftOut(PaletteColour c) {
  static constexpr PaletteColour kSystemColours[] = {{255, 0, 0},     {255, 0, 255}, {255, 255, 0},
                                                     {255, 255, 255}, {0, 255, 0},   {0, 255, 255}};
  // Red-0 colours with green up to 95 (16 of them) and the six pure colours drop out. That leaves
  // 252 - 22 = 230 cube colours, and the six tints bring the total to 236.
  if (c.red == 0 && c.green <= 95) return true;
  for (PaletteColour s : kSystemColours)
    if (s == c) return true;
  return false;
}

ProgramPaletteEntries Build() {
  static constexpr PaletteColour kTints[] = {{204, 204, 255}, {255, 204, 255}, {51, 255, 255},
                                             {102, 255, 255}, {153, 255, 255}, {204, 255, 255}};
  constexpr PaletteColour kFirst = {42, 63, 170};
  // The cube in red, green, blue order; the tints go before the red-0 colours.
  std::vector<PaletteColour> cube;
  for (int ri : {1, 2, 3, 4, 5, 6, 0}) {
    if (ri == 0) cube.insert(cube.end(), std::begin(kTints), std::end(kTints));
    for (int gi = 0; gi <= 8; ++gi)
      for (int bi = 0; bi <= 3; ++bi) {
        // The levels are red 255 * ri / 6, green 255 * gi / 8 and blue 85 * bi. For example, ri =
        // 1, gi = 2, bi = 2 gives the first entry, (42, 63, 170).
        PaletteColour c{static_cast<uint8_t>(255 * ri / 6), static_cast<uint8_t>(255 * gi / 8),
                        static_cast<uint8_t>(85 * bi)};
        if (!LeftOut(c)) cube.push_back(c);
      }
  }
  // The palette starts at (42, 63, 170); the colours before it close the cycle.
  std::size_t start = 0;
  while (!(cube[start] == kFirst)) ++start;
  ProgramPaletteEntries entries{};
  // The cube holds exactly 236 colours, so the rotation takes each one once and the colours before
  // kFirst come last.
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = cube[(start + i) % cube.size()];
  return entries;
}

}  // namespace

const ProgramPaletteEntries& ProgramPaletteColours() {
  static const ProgramPaletteEntries entries = Build();
  return entries;
}

void SelectProgramPalette(platform::HDC hdc) {
  static const platform::HPALETTE palette = [] {
    std::vector<platform::PALETTEENTRY> entries;
    for (PaletteColour c : ProgramPaletteColours()) entries.push_back({c.red, c.green, c.blue, platform::PC_NOCOLLAPSE});
    const platform::LOGPALETTE description{kPaletteVersion, static_cast<platform::WORD>(entries.size()), entries.data()};
    return platform::CreatePalette(&description);
  }();
  // A null context or a failed CreatePalette leaves the context untouched.
  if (!hdc || !palette) return;
  platform::SelectPalette(hdc, palette, platform::FALSE);
  platform::RealizePalette(hdc);
}
