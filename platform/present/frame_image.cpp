#include "platform/present/frame_image.h"

#include <bit>
#include <cstring>

#include "platform/present/changed_regions.h"

namespace platform {
namespace {

// Changes are looked for in tiles of a text cell's size.
constexpr int kTileWidth = 8;
constexpr int kTileHeight = 16;
constexpr size_t kGraphicsPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;

}  // namespace

std::vector<ScreenRect> FrameImage::Update(const VideoState& video, int backgroundHue,
                                           bool blinkOn) {
  if (!valid_ || video.mode != mode_) {
    valid_ = false;
    mode_ = video.mode;
    textLooks_.clear();
  }
  if (mode_ == ScreenMode::kGraphics) return UpdateGraphics(video, backgroundHue);
  width_ = kTextImageWidth;
  height_ = kTextImageHeight;
  if (!valid_) textPixels_.clear();
  valid_ = true;
  return UpdateTextImage(video, blinkOn, textLooks_, textPixels_, order_);
}

void FrameImage::ConvertGraphics(const VideoState& video, const ScreenRect& rect) {
  const uint32_t* const colours = colours_.data();
  const size_t width = static_cast<size_t>(rect.width);
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const size_t first = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(rect.x);
    const uint8_t* from = video.pixels.data() + first;
    std::memcpy(shownColours_.get() + first, from, width);
    uint32_t* pixel = graphicsPixels_.get() + first;
    size_t x = 0;
    // Four colour numbers read at once: the first frame runs in the browser's quick first
    // compilation of the code, where each turn of a loop costs.
    if constexpr (std::endian::native == std::endian::little) {
      for (; x + 4 <= width; x += 4) {
        uint32_t four = 0;
        std::memcpy(&four, from + x, sizeof four);
        pixel[x] = colours[four & 0x0F];
        pixel[x + 1] = colours[(four >> 8) & 0x0F];
        pixel[x + 2] = colours[(four >> 16) & 0x0F];
        pixel[x + 3] = colours[(four >> 24) & 0x0F];
      }
    }
    for (; x < width; ++x) pixel[x] = colours[from[x] & 0x0F];
  }
}

std::vector<ScreenRect> FrameImage::UpdateGraphics(const VideoState& video, int backgroundHue) {
  width_ = kScreenWidth;
  height_ = kScreenHeight;
  if (!graphicsPixels_) {
    graphicsPixels_.reset(new uint32_t[kGraphicsPixels]);
    shownColours_.reset(new uint8_t[kGraphicsPixels]);
    valid_ = false;
  }
  if (!valid_ || backgroundHue != shownHue_) {
    // A new background hue shows in every pixel of colour 0: the whole picture.
    colours_ = ShownColours(order_, backgroundHue);
    shownHue_ = backgroundHue;
    valid_ = true;
    const ScreenRect whole{0, 0, width_, height_};
    ConvertGraphics(video, whole);
    return {whole};
  }
  std::vector<ScreenRect> changed = ChangedRegions(shownColours_.get(), video.pixels.data(), width_,
                                                   height_, kTileWidth, kTileHeight);
  for (const ScreenRect& rect : changed) ConvertGraphics(video, rect);
  return changed;
}

}  // namespace platform
