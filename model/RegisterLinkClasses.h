// The start-up registration of the link classes and the two default text
// styles (the default and the big label style).
#pragma once

#include <cstdint>

// The registry code of the single-style link: the bytes 0xDF, 'i', 'n', 'c'.
inline constexpr uint32_t kSingleStyleLinkCode = 0xDFu | 'i' << 8 | 'n' << 16 | static_cast<uint32_t>('c') << 24;
inline constexpr int16_t kDefaultStyleResource = 3138, kBigStyleResource = 3139;

void RegisterLinkClasses();
