// A graphics snapshot (PNG) read back as the colour numbers it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> colors;  // 0..15; 255 where a pixel is no palette colour
  int At(int x, int y) const { return colors[static_cast<size_t>(y) * width + x]; }
};

// Adds a test failure and returns an empty picture when the file cannot be read.
Picture ReadPicture(const std::filesystem::path& path);

}  // namespace test_support
