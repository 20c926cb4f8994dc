// Text on the graphics screen read back by its pixels.
#pragma once

#include <cstdint>
#include <string_view>

#include "gtest/gtest.h"
#include "platform/font.h"
#include "platform/graph.h"

namespace test_support {

// Whether `cp437` stands at (x, y) in `color` exactly as OutTextXY draws it: every pixel of its
// 8-pixel band, and of one character cell after it, is the glyph's colour or 0. So a missing,
// extra or shifted character fails as well as a wrong colour.
inline testing::AssertionResult TextShownAt(int x, int y, std::string_view cp437, int color) {
  static constexpr uint8_t kBlank[8] = {};
  for (size_t i = 0; i <= cp437.size(); ++i) {
    const uint8_t* glyph =
        i < cp437.size() ? platform::Glyph8x8(static_cast<uint8_t>(cp437[i])) : kBlank;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int px = x + 8 * static_cast<int>(i) + column;
        const int expected = (glyph[row] & (0x80 >> column)) != 0 ? color % 16 : 0;
        const int shown = platform::GetPixel(px, y + row);
        if (shown != expected) {
          return testing::AssertionFailure()
                 << "character " << i << " of \"" << cp437 << "\": pixel (" << px << ", " << y + row
                 << ") shows " << shown << " instead of " << expected;
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace test_support
