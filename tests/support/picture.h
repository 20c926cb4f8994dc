// A graphics snapshot (PNG) read back as the colour numbers it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "gtest/gtest.h"

namespace test_support {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> colors;  // 0..15; 255 where a pixel is no palette colour
  // The colour at (x, y). A pixel outside the picture (a snapshot that is missing, or smaller
  // than the screen) is a test failure, reported once per picture, and reads as -1, which no
  // expected colour equals.
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      if (!outsideReported) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside the " << width << " x "
                      << height << " picture";
        outsideReported = true;
      }
      return -1;
    }
    return colors[static_cast<size_t>(y) * width + x];
  }
  mutable bool outsideReported = false;
};

// Adds a test failure and returns an empty picture when the file cannot be read.
Picture ReadPicture(const std::filesystem::path& path);

// The screen as `draw` leaves it on a fresh headless graphics screen: what a snapshot must show,
// drawn here with plain platform calls instead of the game's code. The platform is reset before
// and after.
Picture DrawnPicture(const std::function<void()>& draw);

// Whether the two pictures agree everywhere in x1..x2 × y1..y2; names the first difference.
testing::AssertionResult SameInRegion(const Picture& shown, const Picture& expected, int x1, int y1,
                                      int x2, int y2);

}  // namespace test_support
