// Converters of a recorded history read from a document: each turns a
// big-endian header or run of values, in one of the four number formats,
// into the native 44-byte header or native doubles, in place. The 80-bit
// values are IEEE extended values (sign and exponent, then a 64-bit
// mantissa with its integer bit), 10 bytes; the 96-bit ones the same with
// two pad bytes after sign and exponent, 12 bytes.
#pragma once

#include <cstdint>

// Headers: 2 longs, the frame step in the format, 7 longs. Each leaves the
// native header (2 longs, a double, 7 longs: 44 bytes) at the block's start;
// the 32-bit one needs 44 bytes of room for its 40-byte input.
void ConvertHeader64(void* block);
void ConvertHeader32(void* block);
void ConvertHeader80(void* block);
void ConvertHeader96(void* block);

// Values: n values at from become n native doubles at to. The 32-bit form
// widens from the last value to the first, so to may lie at or after from;
// the 80- and 96-bit forms narrow from the first, so to may lie at or before
// from; the 64-bit form swaps in place (to == from also allowed).
void ConvertValues64(const void* from, void* to, int32_t n);
void ConvertValues32(const void* from, void* to, int32_t n);
void ConvertValues80(const void* from, void* to, int32_t n);
void ConvertValues96(const void* from, void* to, int32_t n);

// Sizes of one value and of the header in each format (0 32-bit, 1 64-bit,
// 2 80-bit, 3 96-bit).
inline constexpr int32_t kValueBytes[4] = {4, 8, 10, 12};
inline constexpr int32_t kHeaderBytes[4] = {40, 44, 46, 48};
