// Reads the engine tests' fixtures (world descriptions, kept fuzz inputs) whole.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The bytes of a file; empty when it cannot be read.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a fixture of tests/engine/fixtures.
inline std::string fixture(const char* name) { return file_bytes(std::filesystem::path(ENGINE_FIXTURES) / name); }
