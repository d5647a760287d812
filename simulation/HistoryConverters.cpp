/*
 * Reads big-endian integers and floating values byte by byte and stores them as native longs and
 * doubles, so a recorded history in any of four number formats becomes native. The header
 * converters read every field into locals before storing any, because the native layout overlaps
 * the input. The frame step is the only field whose width changes, so the seven trailing longs
 * move from kStepOffset plus the format's step width to offset 16. The value converters walk in
 * whichever direction keeps unread input ahead of the output being written.
 */
#include "HistoryConverters.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// These are the counts of 32-bit fields before and after the frame step; with the 8-byte native
// step the header is 2*4 + 8 + 7*4 = 44 bytes.
constexpr int32_t kLeadingLongs = 2, kTrailingLongs = 7;
constexpr int32_t kStepOffset = 8;
// The native trailing longs start right after the 8-byte double step: 8 + 8 = 16.
constexpr int32_t kNativeTrailingOffset = 16;

uint64_t BigEndian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  // The most significant byte comes first: bytes 01 02 give 0x0102.
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

int32_t BigEndianLong(const unsigned char* bytes) { return static_cast<int32_t>(BigEndian(bytes, 4)); }

double BigEndianDouble(const unsigned char* bytes) {
  const uint64_t bits = BigEndian(bytes, 8);
  double value;
  // memcpy moves the assembled bit pattern into the double without breaking type aliasing rules.
  std::memcpy(&value, &bits, 8);
  return value;
}

float BigEndianFloat(const unsigned char* bytes) {
  const auto bits = static_cast<uint32_t>(BigEndian(bytes, 4));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// An extended value from its sign-and-exponent word and its mantissa,
// rounded to the nearest double.
double Extended(const unsigned char* signExponent, const unsigned char* mantissaBytes) {
  // The 15-bit exponent is biased by 16383 and the mantissa carries an explicit integer bit, so
  // value = mantissa * 2^(exponent - 16383 - 63); for 1.0 the exponent is 16383 and only the
  // mantissa's top bit is set, giving 2^63 * 2^-63 = 1.
  const auto word = static_cast<uint32_t>(BigEndian(signExponent, 2));
  const uint64_t mantissa = BigEndian(mantissaBytes, 8);
  const bool negative = (word & 0x8000) != 0;
  const int exponent = static_cast<int>(word & 0x7FFF);
  double magnitude;
  // An all-ones exponent means infinity when the mantissa without its integer bit (shifted out by
  // << 1) is zero, and NaN otherwise.
  if (exponent == 0x7FFF)
    magnitude = (mantissa << 1) != 0 ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
  else
    magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -magnitude : magnitude;
}

void StoreLong(unsigned char* to, int32_t value) { std::memcpy(to, &value, 4); }
void StoreDouble(unsigned char* to, double value) { std::memcpy(to, &value, 8); }

// Rewrites a header whose frame step takes stepBytes as the native one.
template <class StepReader>
void ConvertHeader(void* block, int32_t stepBytes, StepReader readStep) {
  auto* bytes = static_cast<unsigned char*>(block);
  int32_t leading[kLeadingLongs], trailing[kTrailingLongs];
  // Everything is read before anything is stored, since the native step and trailing longs overlap
  // input bytes of the narrower or wider formats.
  for (int i = 0; i < kLeadingLongs; ++i) leading[i] = BigEndianLong(bytes + 4 * i);
  const double step = readStep(bytes + kStepOffset);
  // For the 80-bit header the trailing longs begin at 8 + 10 = 18 and are moved to 16.
  for (int i = 0; i < kTrailingLongs; ++i) trailing[i] = BigEndianLong(bytes + kStepOffset + stepBytes + 4 * i);
  for (int i = 0; i < kLeadingLongs; ++i) StoreLong(bytes + 4 * i, leading[i]);
  StoreDouble(bytes + kStepOffset, step);
  for (int i = 0; i < kTrailingLongs; ++i) StoreLong(bytes + kNativeTrailingOffset + 4 * i, trailing[i]);
}

}  // namespace

void ConvertHeader64(void* block) { ConvertHeader(block, 8, BigEndianDouble); }
void ConvertHeader32(void* block) {
  ConvertHeader(block, 4, [](const unsigned char* b) { return static_cast<double>(BigEndianFloat(b)); });
}
void ConvertHeader80(void* block) {
  ConvertHeader(block, 10, [](const unsigned char* b) { return Extended(b, b + 2); });
}
void ConvertHeader96(void* block) {
  // The 96-bit mantissa starts 4 bytes after the sign word, past the two pad bytes.
  ConvertHeader(block, 12, [](const unsigned char* b) { return Extended(b, b + 4); });
}

void ConvertValues64(const void* from, void* to, int32_t n) {
  const auto* in = static_cast<const unsigned char*>(from);
  auto* out = static_cast<unsigned char*>(to);
  // Each double is read before its own 8 bytes are overwritten, which is why to == from works.
  for (int32_t i = 0; i < n; ++i) StoreDouble(out + 8 * i, BigEndianDouble(in + 8 * i));
}

void ConvertValues32(const void* from, void* to, int32_t n) {
  const auto* in = static_cast<const unsigned char*>(from);
  auto* out = static_cast<unsigned char*>(to);
  // Going from the last index down, value i is written to bytes 8i..8i+7, which only cover input
  // values 2i and 2i+1, both already read when to == from.
  for (int32_t i = n - 1; i >= 0; --i) StoreDouble(out + 8 * i, static_cast<double>(BigEndianFloat(in + 4 * i)));
}

void ConvertValues80(const void* from, void* to, int32_t n) {
  const auto* in = static_cast<const unsigned char*>(from);
  auto* out = static_cast<unsigned char*>(to);
  // Value i is written at 8i..8i+7, below the input of value i+1 at 10(i+1), so ascending order
  // reads each input before any write reaches it.
  for (int32_t i = 0; i < n; ++i) StoreDouble(out + 8 * i, Extended(in + 10 * i, in + 10 * i + 2));
}

void ConvertValues96(const void* from, void* to, int32_t n) {
  const auto* in = static_cast<const unsigned char*>(from);
  auto* out = static_cast<unsigned char*>(to);
  for (int32_t i = 0; i < n; ++i) StoreDouble(out + 8 * i, Extended(in + 12 * i, in + 12 * i + 4));
}
