// Where the picture goes in windows of any size, for the graphics and the text screen.
#include "platform/present/layout.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The tighter side decides the size. At 1920 x 1080 the height allows 1080 * 4 / 3 = 1440 columns,
// and the 480 left over make 240 on each side; at 800 x 1000 the width allows 600 rows, with 200
// above. An odd remainder rounds down, so 641 x 480 starts at 0 and the spare column falls on the
// right. At 1 x 1 the box still keeps one pixel each way.
TEST(LetterboxTest, KeepsFourToThreeCentred) {
  const struct {
    int width, height;
    ScreenRect expected;
  } cases[] = {
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {800, 1000, {0, 200, 800, 600}},
      {641, 480, {0, 0, 640, 480}},
      {0, 0, {0, 0, 0, 0}},
      {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& item : cases) {
    const ScreenRect rect = Letterbox(item.width, item.height);
    EXPECT_EQ(rect.x, item.expected.x) << item.width << "x" << item.height;
    EXPECT_EQ(rect.y, item.expected.y) << item.width << "x" << item.height;
    EXPECT_EQ(rect.width, item.expected.width) << item.width << "x" << item.height;
    EXPECT_EQ(rect.height, item.expected.height) << item.width << "x" << item.height;
  }
}

// The smaller of the two factors counts: 1920 / 640 = 3 but 1050 / 480 rounds down to 2. Areas
// smaller than 640 x 480, even an empty one, still give 1, so callers never get a factor of zero.
TEST(LetterboxTest, WindowScaleIsTheLargestWholeFactorThatFits) {
  EXPECT_EQ(WindowScaleFor(1920, 1050), 2);
  EXPECT_EQ(WindowScaleFor(2560, 1440), 3);
  EXPECT_EQ(WindowScaleFor(640, 480), 1);
  EXPECT_EQ(WindowScaleFor(500, 300), 1);
  EXPECT_EQ(WindowScaleFor(0, 0), 1);
}

// Even scaling rounds each factor up: 1280 x 960 from 640 x 400 needs 2 across and 960 / 400 =
// 2.4, so 3 down. Whole factors stay inside the 4:3 box, yet are not simply each rounded down: in
// 3840 x 2160 the text screen gets 4 x 4 although 2160 / 400 is 5.4, while 3200 x 2400 gives 5 x
// 6. In 500 x 400 the factors are 1 although the box is smaller than the source, so factors alone
// do not tell that a picture is exact.
TEST(LayOutPictureTest, BoxesAndFactorsForBothScreensAndBothScalings) {
  const struct {
    int width, height, sourceWidth, sourceHeight;
    Scaling scaling;
    ScreenRect box;
    int factorX, factorY;
  } cases[] = {
      // Even scaling: always the 4:3 letterbox, with the smallest whole factors that reach it.
      {640, 480, 640, 480, Scaling::kEven, {0, 0, 640, 480}, 1, 1},
      {800, 600, 640, 480, Scaling::kEven, {0, 0, 800, 600}, 2, 2},
      {1280, 960, 640, 480, Scaling::kEven, {0, 0, 1280, 960}, 2, 2},
      {1920, 1080, 640, 480, Scaling::kEven, {240, 0, 1440, 1080}, 3, 3},
      {3840, 2160, 640, 480, Scaling::kEven, {480, 0, 2880, 2160}, 5, 5},
      {1280, 960, 640, 400, Scaling::kEven, {0, 0, 1280, 960}, 2, 3},
      {1920, 1080, 640, 400, Scaling::kEven, {240, 0, 1440, 1080}, 3, 3},
      {3840, 2160, 640, 400, Scaling::kEven, {480, 0, 2880, 2160}, 5, 6},
      // Whole factors: the graphics screen exactly, the text screen as far as whole factors
      // take it inside the same box.
      {800, 600, 640, 480, Scaling::kWholeFactor, {80, 60, 640, 480}, 1, 1},
      {500, 400, 640, 480, Scaling::kWholeFactor, {0, 12, 500, 375}, 1, 1},  // shrunk evenly
      {1920, 1080, 640, 480, Scaling::kWholeFactor, {320, 60, 1280, 960}, 2, 2},
      {1920, 1080, 640, 400, Scaling::kWholeFactor, {320, 140, 1280, 800}, 2, 2},
      {3840, 2160, 640, 400, Scaling::kWholeFactor, {640, 280, 2560, 1600}, 4, 4},
      {3840, 2160, 640, 480, Scaling::kWholeFactor, {640, 120, 2560, 1920}, 4, 4},
      {3200, 2400, 640, 400, Scaling::kWholeFactor, {0, 0, 3200, 2400}, 5, 6},
  };
  for (const auto& item : cases) {
    const PictureLayout layout =
        LayOutPicture(item.width, item.height, item.sourceWidth, item.sourceHeight, item.scaling);
    // Both sources are 640 wide, so the height alone tells the graphics screen (480) from the text
    // screen (400).
    const std::string what = std::to_string(item.width) + "x" + std::to_string(item.height) +
                             " source height " + std::to_string(item.sourceHeight);
    EXPECT_EQ(layout.box.x, item.box.x) << what;
    EXPECT_EQ(layout.box.y, item.box.y) << what;
    EXPECT_EQ(layout.box.width, item.box.width) << what;
    EXPECT_EQ(layout.box.height, item.box.height) << what;
    EXPECT_EQ(layout.factorX, item.factorX) << what;
    EXPECT_EQ(layout.factorY, item.factorY) << what;
  }
}

// Only the empty size is required; the box position and the factors are left open.
TEST(LayOutPictureTest, NothingToShowInAnEmptyOutput) {
  const PictureLayout layout = LayOutPicture(0, 0, 640, 480, Scaling::kEven);
  EXPECT_EQ(layout.box.width, 0);
  EXPECT_EQ(layout.box.height, 0);
}

}  // namespace
}  // namespace platform
