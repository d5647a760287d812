#pragma once
// The code image: a Program as bytes, the form that compiled code takes in
// memory and in ".QBX" files. Little-endian; it starts with the magic "QBXc"
// and its own total size, then the constants, names, module variables,
// procedures and instructions with their lines. Reading checks every count
// against the bytes there and verifies the result before anything runs.
#include <cstdint>
#include <string>
#include <vector>

#include "basic_program.h"

namespace basic {

inline constexpr size_t kImageHeaderBytes = 12;

std::vector<uint8_t> WriteImage(const Program& program);
// The size an image's header states (at least its first 8 bytes must be there), or 0 without the magic.
uint32_t ImageSize(const uint8_t* bytes);
// Reads and verifies an image of `size` bytes; false (with the reason) for anything malformed.
bool ReadImage(const uint8_t* bytes, size_t size, Program& out, std::string* why);

}  // namespace basic
