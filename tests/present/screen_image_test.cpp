/*
 * Renders small screen states through the graphics and the text path and compares single pixels
 * with the palette or the font. The text tests share one video state: a test edits its cells or
 * cursor, then asks for the lit rows of one cell, which renders the whole screen anew in the given
 * blink phase. The blink tests also check that TextScreenBlinks reports whether the picture
 * depends on that phase.
 */
#include "platform/present/screen_image.h"

#include <gtest/gtest.h>

#include "platform/font.h"

namespace platform {
namespace {

uint32_t Opaque(int colour) {
  return 0xFF000000u | kPalette[static_cast<size_t>(colour)];
}

// Pixel 1 guards the other side of the rule: colour 14 must stay itself whatever the hue.
TEST(ScreenImageTest, ColourZeroShowsTheBackgroundHue) {
  VideoState video;
  video.pixels[0] = 0;
  video.pixels[1] = 14;
  std::vector<uint32_t> image;
  RenderGraphicsImage(video, 1, image);
  ASSERT_EQ(image.size(), static_cast<size_t>(kScreenWidth * kScreenHeight));
  EXPECT_EQ(image[0], Opaque(1));
  EXPECT_EQ(image[1], Opaque(14));
}

class TextImageTest : public ::testing::Test {
 protected:
  // Lit pixels of the cell at column, row (from 1), by glyph row.
  std::vector<int> LitRows(int column, int row, bool blinkOn) {
    std::vector<uint32_t> image;
    RenderTextImage(video, blinkOn, image);
    std::vector<int> rows;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const size_t index =
            static_cast<size_t>(((row - 1) * 16 + y) * kTextImageWidth + (column - 1) * 8 + x);
        // Lit means anything but opaque colour 0, so this works only for cells on a black
        // background; another background would count in every row.
        if (image[index] != Opaque(0)) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  }
  TextCell& Cell(int column, int row) {
    return video.text[static_cast<size_t>((row - 1) * kTextColumns + column - 1)];
  }

  VideoState video;
};

// 0x84 is 0x04 with the top bit set, and that bit alone makes the character blink.
TEST_F(TextImageTest, BlinkingCharactersShowInTheOnPhaseOnly) {
  Cell(3, 2) = {'A', 0x84};
  Cell(4, 2) = {'A', 0x04};
  EXPECT_FALSE(LitRows(3, 2, true).empty());
  EXPECT_TRUE(LitRows(3, 2, false).empty());
  EXPECT_FALSE(LitRows(4, 2, false).empty());
  EXPECT_TRUE(TextScreenBlinks(video));
}

TEST_F(TextImageTest, TheCursorIsABlinkingUnderline) {
  // A space lights nothing itself, so any lit row comes from the cursor.
  Cell(10, 5) = {' ', 0x07};
  video.cursorColumn = 10;
  video.cursorRow = 5;
  EXPECT_TRUE(LitRows(10, 5, true).empty());
  EXPECT_FALSE(TextScreenBlinks(video));
  video.cursorVisible = true;
  EXPECT_EQ(LitRows(10, 5, true), (std::vector<int>{14, 15}));
  EXPECT_TRUE(LitRows(10, 5, false).empty());
  EXPECT_TRUE(TextScreenBlinks(video));
}

TEST_F(TextImageTest, GlyphsComeFromTheEightBySixteenFont) {
  Cell(1, 1) = {'A', 0x0F};
  std::vector<uint32_t> image;
  RenderTextImage(video, true, image);
  const uint8_t* glyph = Glyph8x16('A');
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit of a glyph byte is the leftmost pixel. Cell (1, 1) starts at the image's
      // origin, so x and y need no offset.
      const bool lit = (glyph[y] & (0x80 >> x)) != 0;
      EXPECT_EQ(image[static_cast<size_t>(y * kTextImageWidth + x)], lit ? Opaque(15) : Opaque(0))
          << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace platform
