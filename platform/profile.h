#pragma once
// Profile settings of the program in an INI file in the user's configuration
// folder (ConfigurationDirectory() + "kn.ini"), by section and entry.
#include <string>
#include <vector>

#include "windef.h"

namespace platform {

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& fallback);
int GetProfileInt(const std::string& section, const std::string& entry, int fallback);
bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<uint8_t>* data);
BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value);
BOOL WriteProfileBinary(const std::string& section, const std::string& entry, const std::vector<uint8_t>& data);
// Uses another file (tests); an empty path returns to the user's one.
void SetProfileFile(const std::string& path);
std::string ProfileFile();

}  // namespace platform
