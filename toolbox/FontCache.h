// The cache of fonts made for text styles: seven entries, each with the style
// it was made for, the font, its current users and an ageing use count. An
// entry in use is never replaced; when every entry is in use a font is made
// without caching and deleted when it is released.
#pragma once

#include <array>
#include <cstdint>

#include "TextStyle.h"
#include "platform/windef.h"

// How fonts are made and deleted, and the stock font that stands for none.
struct FontMaker {
  platform::HFONT (*create)(const TextStyle& style) = nullptr;
  void (*destroy)(platform::HFONT font) = nullptr;
  platform::HFONT (*stock)() = nullptr;
};

class FontCache {
public:
  static constexpr int kEntries = 7;
  static constexpr int kAgeingPeriod = 30;

  struct Entry {
    TextStyle style;
    platform::HFONT font = nullptr;
    int16_t references = 0;
    int16_t uses = 0;
  };

  explicit FontCache(FontMaker maker) : fMaker(maker) {}

  // Empties every entry (deleting its font unless it is the stock font).
  void Clear();
  // The font for a style, with one more reference; the stock font for none.
  platform::HFONT GetStyleFont(const TextStyle* style);
  // Gives back one reference; a font the cache does not hold is deleted.
  void ReleaseFont(platform::HFONT font);
  const Entry& At(int index) const { return fEntries[static_cast<size_t>(index)]; }

private:
  platform::HFONT CreateStyleFont(const TextStyle& style);

  FontMaker fMaker;
  std::array<Entry, kEntries> fEntries{};
  uint16_t fLookups = 1;
};
