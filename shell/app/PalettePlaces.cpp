/*
 * Keeps one screen rectangle for each of the three floating palettes in a file-level table.
 * LoadPalettePlaces and SavePalettePlaces move the twelve values between this table and the
 * profile's "Settings" section. The profile key names are read from string lists, and a palette
 * whose key is empty is skipped. PlacePalette moves a palette's host window to the stored place.
 * RecordPalettePlace takes the window's current rectangle into the table, which SavePalettePlaces
 * can then write out.
 */
#include "PalettePlaces.h"

#include <string>

#include "DialogFlags.h"
#include "ToolboxSubstitutes.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace {

constexpr const char* kPaletteSettings = "Settings";
// Key lists in the order left, top, width, height: first palette 10200, then 10100, then 10000.
constexpr int16_t kFirstPaletteKeyList = 3458;
// Palette index 1, that is palette 10100.
constexpr int kSizeKeptPalette = 1;

PalettePlace gPlaces[kPaletteCount];

// The lists run in reverse palette order. Palette 0 uses lists 3458+8+field (3466 to 3469), and
// palette 2 uses 3458 to 3461. From each list, the first string is the key.
std::string PaletteKey(int palette, int field) {
  Str255 key;
  GetIndString(key, static_cast<int16_t>(kFirstPaletteKeyList + 4 * (kPaletteCount - 1 - palette) + field), 1);
  return std::string(key.Text(), static_cast<size_t>(key.Length()));
}

// Maps field 0 to 3 onto left, top, width and height, the same order as the key lists.
int16_t* PlaceField(PalettePlace& place, int field) {
  int16_t* fields[] = {&place.left, &place.top, &place.width, &place.height};
  return fields[field];
}

}  // namespace

PalettePlace& PalettePlaceOf(int palette) { return gPlaces[palette]; }

void LoadPalettePlaces() {
  for (int palette = 0; palette < kPaletteCount; ++palette)
    for (int field = 0; field < 4; ++field) {
      const std::string key = PaletteKey(palette, field);
      // A field with no key name loads as 0, which PlacePalette treats as no stored place.
      const int value = key.empty() ? 0 : platform::GetProfileInt(kPaletteSettings, key, 0);
      *PlaceField(gPlaces[palette], field) = static_cast<int16_t>(value);
    }
}

void SavePalettePlaces() {
  for (int palette = 0; palette < kPaletteCount; ++palette)
    for (int field = 0; field < 4; ++field) {
      const std::string key = PaletteKey(palette, field);
      if (!key.empty()) platform::WriteProfileInt(kPaletteSettings, key, *PlaceField(gPlaces[palette], field));
    }
}

bool PlacePalette(platform::HWND host, int palette, int screenWidth, int screenHeight) {
  const PalettePlace& place = gPlaces[palette];
  // Read as unsigned: a negative value is far off the screen.
  const int left = static_cast<uint16_t>(place.left), top = static_cast<uint16_t>(place.top);
  const int width = static_cast<uint16_t>(place.width), height = static_cast<uint16_t>(place.height);
  if (!host || left + 10 >= screenWidth || top + 10 >= screenHeight || !left || !top || !width || !height)
    return false;
  if (palette == kSizeKeptPalette) {
    platform::RECT client{};
    platform::GetClientRect(host, &client);
    // Keeps the window's present size by passing the client rectangle's right and bottom edges as
    // width and height. GetClientRect's rectangle starts at 0,0, so those edges are the client
    // width and height.
    return platform::MoveWindow(host, left, top, client.right, client.bottom, platform::FALSE);
  }
  return platform::MoveWindow(host, left, top, width, height, platform::FALSE);
}

void RecordPalettePlace(platform::HWND host, int palette) {
  TDialogBusy busy;
  platform::ShowWindow(host, platform::SW_HIDE);
  platform::RECT r{};
  platform::GetWindowRect(host, &r);
  // Takes the whole window rectangle from GetWindowRect, stored as width and height and cut to 16
  // bits.
  gPlaces[palette] = {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right - r.left),
                      static_cast<int16_t>(r.bottom - r.top)};
}
