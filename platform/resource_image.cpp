/*
 * Serialises resource entries into one byte image and parses it back. WriteResourceImage first
 * sizes the output for the header and the fixed 32-byte entry table. Then, for each entry, it
 * appends the type name, name and data after everything written so far and stores the eight offset
 * and length fields in the entry's slot. ReadResourceImage checks the header, the count and every
 * field before producing views; these point into the caller's bytes and stay valid only while
 * those bytes do.
 */
#include "resource_image.h"

#include <cstring>

namespace platform {
namespace {

constexpr char kMagic[4] = {'K', 'N', 'R', 'S'};

// Stores little-endian, so 0x01020304 becomes 04 03 02 01. The caller must already have sized out
// to hold the four bytes.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(std::span<const uint8_t> in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return v;
}

// Appends bytes to the image and answers where they start.
uint32_t Append(std::vector<uint8_t>& out, const void* bytes, size_t size) {
  auto at = static_cast<uint32_t>(out.size());
  auto p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + size);
  return at;
}

// Sums in 64 bits so a large offset cannot wrap: 0xFFFFFFF0 plus 0x20 would give 0x10 in 32 bits
// and pass.
bool InImage(std::span<const uint8_t> image, uint32_t offset, uint32_t size) {
  return uint64_t{offset} + size <= image.size();
}

}  // namespace

std::vector<uint8_t> WriteResourceImage(const std::vector<ResourceEntry>& entries) {
  std::vector<uint8_t> out(kImageHeaderSize + entries.size() * kImageEntrySize);
  std::memcpy(out.data(), kMagic, 4);
  PutU32(out, 4, kImageVersion);
  PutU32(out, 8, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ResourceEntry& e = entries[i];
    size_t at = kImageHeaderSize + i * kImageEntrySize;
    // The Append calls run left to right inside the braces, so type name, name and data land in
    // that order. With two entries the table ends at byte 76, where the first appended bytes go.
    uint32_t fields[8] = {
        e.typeNumber, Append(out, e.typeName.data(), e.typeName.size()),
        static_cast<uint32_t>(e.typeName.size()), e.number,
        Append(out, e.name.data(), e.name.size()), static_cast<uint32_t>(e.name.size()),
        Append(out, e.data.data(), e.data.size()), static_cast<uint32_t>(e.data.size())};
    for (int f = 0; f < 8; ++f) PutU32(out, at + 4 * f, fields[f]);
  }
  return out;
}

std::optional<std::vector<ResourceView>> ReadResourceImage(std::span<const uint8_t> image) {
  if (image.size() < kImageHeaderSize || std::memcmp(image.data(), kMagic, 4) != 0 ||
      GetU32(image, 4) != kImageVersion)
    return std::nullopt;
  uint32_t count = GetU32(image, 8);
  // Dividing instead of multiplying keeps count * 32 from overflowing. For example, a 100-byte
  // image allows at most (100 - 12) / 32 = 2 entries.
  if (count > (image.size() - kImageHeaderSize) / kImageEntrySize) return std::nullopt;
  std::vector<ResourceView> views;
  views.reserve(count);
  auto text = [&](uint32_t offset, uint32_t size) {
    return std::string_view(reinterpret_cast<const char*>(image.data()) + offset, size);
  };
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t f[8];
    for (int k = 0; k < 8; ++k) f[k] = GetU32(image, kImageHeaderSize + i * kImageEntrySize + 4 * k);
    bool namedType = f[0] == 0;
    // Rejects a type name on a standard type or a missing name on a named type. It also rejects
    // type numbers above 16 bits, names over 255 bytes, and unnamed resources numbered beyond
    // their type's limit.
    if (!InImage(image, f[1], f[2]) || !InImage(image, f[4], f[5]) || !InImage(image, f[6], f[7]) ||
        f[2] > kMaxResourceNameLength || f[5] > kMaxResourceNameLength ||
        namedType != (f[2] > 0) || f[0] > 0xFFFF || (f[5] == 0 && f[3] > MaxResourceNumber(f[0])))
      return std::nullopt;
    views.push_back({f[0], text(f[1], f[2]), f[3], text(f[4], f[5]), image.subspan(f[6], f[7])});
  }
  return views;
}

}  // namespace platform
