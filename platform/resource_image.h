#pragma once
// The compiled form of a resource library: one byte image that the resource
// compiler writes and the resource store reads. It contains no Qt and is shared
// by both sides so that the layout lives in one place.
//
// Layout (every integer little-endian, offsets from the image's first byte):
//   0   "KNRS"                      magic
//   4   u32 version                 kImageVersion
//   8   u32 count                   number of entries
//   12  count entries of 32 bytes:
//       u32 type number             a standard kind (RT_*), or 0 for a named type
//       u32 type name offset, u32 type name length   (the named type, e.g. "STRD")
//       u32 number                  resource number, used when the name is empty:
//                                   16 bits, or 32 for a string (RT_STRING)
//       u32 name offset, u32 name length             (a named resource)
//       u32 data offset, u32 data size
//   then the names and the data, anywhere inside the image.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t kImageVersion = 1;
inline constexpr size_t kImageHeaderSize = 12;
inline constexpr size_t kImageEntrySize = 32;
inline constexpr size_t kMaxResourceNameLength = 255;
// Resources are numbered with 16 bits, except strings, whose ids take 31.
inline constexpr uint32_t kMaxResourceNumber = 0xFFFF;
inline constexpr uint32_t kMaxStringNumber = 0x7FFFFFFF;
// The symbols through which a resource library hands its image to the store.
inline constexpr const char* kResourceImageSymbol = "kn_resource_image";
inline constexpr const char* kResourceImageSizeSymbol = "kn_resource_image_size";

// Standard resource kinds, with the numbers Windows gives them.
inline constexpr uint32_t RT_CURSOR = 1, RT_BITMAP = 2, RT_ICON = 3, RT_MENU = 4, RT_DIALOG = 5,
                          RT_STRING = 6, RT_ACCELERATOR = 9, RT_TOOLBAR = 241;

// The highest number a resource of that type may have.
constexpr uint32_t MaxResourceNumber(uint32_t typeNumber) {
  return typeNumber == RT_STRING ? kMaxStringNumber : kMaxResourceNumber;
}

// One resource as the compiler produces it.
struct ResourceEntry {
  uint32_t typeNumber = 0;  // 0: the type is typeName
  std::string typeName;
  uint32_t number = 0;      // used when name is empty; see kMaxResourceNumber
  std::string name;
  std::vector<uint8_t> data;
};

// One resource inside an image, pointing into the image's bytes.
struct ResourceView {
  uint32_t typeNumber = 0;
  std::string_view typeName;
  uint32_t number = 0;
  std::string_view name;
  std::span<const uint8_t> data;
};

std::vector<uint8_t> WriteResourceImage(const std::vector<ResourceEntry>& entries);

// Checks the whole image (magic, version, every offset and length) and answers
// its entries, or nothing when any part of it is malformed.
std::optional<std::vector<ResourceView>> ReadResourceImage(std::span<const uint8_t> image);

}  // namespace platform
