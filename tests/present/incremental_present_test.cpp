// A frame is sent to the window in parts: only the text cells whose look changed are redrawn. That
// must give exactly the picture a full redraw gives.
#include <gtest/gtest.h>

#include <vector>

#include "platform/present/changed_regions.h"
#include "platform/present/screen_image.h"
#include "platform/video.h"

namespace platform {
namespace {

// Column and row count from 1, so (10, 5) is index 4 * kTextColumns + 9. Nothing checks the range:
// a column past kTextColumns lands in the next row.
void Put(VideoState& video, int column, int row, char character, uint8_t attribute) {
  TextCell& cell = video.text[static_cast<size_t>((row - 1) * kTextColumns + column - 1)];
  cell.character = static_cast<uint8_t>(character);
  cell.attribute = attribute;
}

TEST(IncrementalTextImage, EqualsAFullRenderAfterEveryKindOfChange) {
  VideoState video;
  video.mode = ScreenMode::kText;
  std::vector<uint32_t> looks;
  std::vector<uint32_t> image;
  std::vector<uint32_t> full;

  // looks and image live on from step to step, so each step updates the picture left by the step
  // before, while full is rendered anew. A changed cell that the update missed would keep its old
  // pixels and differ from full, which is why the order of the steps matters.
  const auto expectSame = [&](bool blinkOn, const char* step) {
    UpdateTextImage(video, blinkOn, looks, image);
    RenderTextImage(video, blinkOn, full);
    EXPECT_EQ(image, full) << step;
  };

  // looks and image are still empty here, so this update has to produce the whole picture.
  expectSame(true, "first frame");
  Put(video, 2, 1, 'T', 0x84);  // blinking red, as the tables' titles
  Put(video, 3, 1, 'o', 0x84);
  expectSame(true, "blinking text shown");
  // No cell changes, only the phase, so a blinking cell must count as changed when the phase
  // turns.
  expectSame(false, "blink off");
  expectSame(true, "blink on again");
  Put(video, 80, 25, 'x', 0x0A);
  // This cell also loses the blink bit, from 0x84 to 0x01.
  Put(video, 2, 1, 'Z', 0x01);
  expectSame(true, "characters and colours changed");
  video.cursorVisible = true;
  video.cursorColumn = 7;
  video.cursorRow = 3;
  expectSame(true, "cursor shown");
  expectSame(false, "cursor blinks off");
  video.cursorColumn = 8;
  expectSame(true, "cursor moved");
}

TEST(IncrementalTextImage, RedrawsOnlyTheCellsThatChanged) {
  VideoState video;
  std::vector<uint32_t> looks;
  std::vector<uint32_t> image;
  // Sets the starting point in looks and image; without it the next call would have nothing to
  // compare with.
  UpdateTextImage(video, true, looks, image);
  Put(video, 10, 5, 'A', 0x07);
  const std::vector<ScreenRect> drawn = UpdateTextImage(video, true, looks, image);
  ASSERT_EQ(drawn.size(), 1u);
  // Cell (10, 5) counted from 1 has 9 cells to its left and 4 rows above, so its 8 x 16 rectangle
  // starts at (72, 64).
  EXPECT_EQ(drawn[0].x, 9 * 8);
  EXPECT_EQ(drawn[0].y, 4 * 16);
  EXPECT_EQ(drawn[0].width, 8);
  EXPECT_EQ(drawn[0].height, 16);
  // The call before stored the new look, so the same state again draws nothing.
  EXPECT_TRUE(UpdateTextImage(video, true, looks, image).empty());
}

// The 32 x 32 image holds 4 x 2 tiles of 8 x 16 pixels. One differing pixel at (9, 20) is reported
// as its whole tile: 9 / 8 = 1 and 20 / 16 = 1 give the corner (8, 16).
TEST(ChangedRegionsTest, FindsTheTilesThatDiffer) {
  const int width = 32, height = 32;
  std::vector<uint32_t> before(static_cast<size_t>(width * height), 0);
  std::vector<uint32_t> after = before;
  EXPECT_TRUE(ChangedRegions(before, after, width, height, 8, 16).empty());
  after[static_cast<size_t>(20 * width + 9)] = 1;  // tile column 1, tile row 1
  const auto regions = ChangedRegions(before, after, width, height, 8, 16);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].x, 8);
  EXPECT_EQ(regions[0].y, 16);
  EXPECT_EQ(regions[0].width, 8);
  EXPECT_EQ(regions[0].height, 16);
  // Images of another size differ everywhere.
  const auto whole = ChangedRegions(std::vector<uint32_t>(4), after, width, height, 8, 16);
  ASSERT_FALSE(whole.empty());
}

}  // namespace
}  // namespace platform
