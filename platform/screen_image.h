#pragma once
// The whole screen saved as a PNG file, and the pixels of an image file read
// back: what the program's screenshot check takes and inspects.
#include <string>
#include <vector>

#include "windef.h"

namespace platform {

struct ImagePixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // rows top first
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// Grabs the primary screen (every window on it) into a PNG file.
bool SaveScreenImage(const std::string& path);
// Reads a PNG (or any image format the platform knows); false when it cannot.
bool ReadImageFile(const std::string& path, ImagePixels& image);

}  // namespace platform
