// The frame image kept from frame to frame, in either byte order: after any run of updates it
// holds the picture a full render gives, and a canvas-ordered one holds the same colours with
// red and blue trading places.
#include "platform/present/frame_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/present/screen_image.h"
#include "platform/video.h"

namespace platform {
namespace {

uint32_t InCanvasOrder(uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

std::vector<uint32_t> PixelsOf(const FrameImage& image) {
  const uint32_t* pixels = image.Pixels();
  return {pixels, pixels + static_cast<size_t>(image.Width()) * image.Height()};
}

// The full render in `order`.
std::vector<uint32_t> Expected(const VideoState& video, int hue, bool blinkOn, PixelOrder order) {
  std::vector<uint32_t> image;
  if (video.mode == ScreenMode::kGraphics) {
    RenderGraphicsImage(video, hue, image);
  } else {
    RenderTextImage(video, blinkOn, image);
  }
  if (order == PixelOrder::kCanvasRgba) {
    for (uint32_t& pixel : image) pixel = InCanvasOrder(pixel);
  }
  return image;
}

class FrameImageTest : public ::testing::TestWithParam<PixelOrder> {
 protected:
  void ExpectCurrent(const char* step) {
    image.Update(video, hue, true);
    EXPECT_EQ(PixelsOf(image), Expected(video, hue, true, GetParam())) << step;
  }
  void Paint(int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x)
        video.pixels[static_cast<size_t>(y * kScreenWidth + x)] = colour;
    }
  }

  VideoState video;
  int hue = 0;
  FrameImage image{GetParam()};
};

TEST_P(FrameImageTest, HoldsTheFullPictureAfterEveryKindOfChange) {
  video.mode = ScreenMode::kGraphics;
  Paint(0, 0, kScreenWidth, kScreenHeight, 1);
  Paint(10, 20, 30, 40, 14);
  ExpectCurrent("first frame");
  Paint(100, 100, 101, 101, 4);
  Paint(kScreenWidth - 3, kScreenHeight - 5, kScreenWidth, kScreenHeight, 0);
  const std::vector<ScreenRect> changed = image.Update(video, hue, true);
  EXPECT_FALSE(changed.empty());
  EXPECT_EQ(PixelsOf(image), Expected(video, hue, true, GetParam())) << "a few pixels changed";
  hue = 2;
  ExpectCurrent("a new background hue");
  video.mode = ScreenMode::kText;
  video.text[0] = {'A', 0x0C};
  ExpectCurrent("the text screen");
  video.mode = ScreenMode::kGraphics;
  Paint(0, 0, 8, 8, 9);
  ExpectCurrent("graphics again");
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, FrameImageTest,
                         ::testing::Values(PixelOrder::kArgb, PixelOrder::kCanvasRgba));

}  // namespace
}  // namespace platform
