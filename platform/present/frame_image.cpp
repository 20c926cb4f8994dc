#include "platform/present/frame_image.h"

#include <array>

#include "platform/present/changed_regions.h"
#include "platform/present/screen_image.h"

namespace platform {
namespace {

// Changes are looked for in tiles of a text cell's size.
constexpr int kTileWidth = 8;
constexpr int kTileHeight = 16;

}  // namespace

std::vector<ScreenRect> FrameImage::Update(const VideoState& video, int backgroundHue,
                                           bool blinkOn) {
  if (!valid_ || video.mode != mode_) {
    valid_ = false;
    mode_ = video.mode;
    textLooks_.clear();
    shownColours_.clear();
  }
  if (mode_ == ScreenMode::kGraphics) return UpdateGraphics(video, backgroundHue);
  width_ = kTextImageWidth;
  height_ = kTextImageHeight;
  if (!valid_) pixels_.clear();
  valid_ = true;
  return UpdateTextImage(video, blinkOn, textLooks_, pixels_);
}

std::vector<ScreenRect> FrameImage::UpdateGraphics(const VideoState& video, int backgroundHue) {
  width_ = kScreenWidth;
  height_ = kScreenHeight;
  const size_t count = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  std::vector<ScreenRect> changed;
  if (!valid_ || backgroundHue != shownHue_ || shownColours_.size() != count) {
    // A new background hue shows in every pixel of colour 0: the whole picture.
    RenderGraphicsImage(video, backgroundHue, pixels_);
    shownColours_.assign(video.pixels.begin(), video.pixels.end());
    shownHue_ = backgroundHue;
    valid_ = true;
    return {{0, 0, width_, height_}};
  }
  changed = ChangedRegions(shownColours_.data(), video.pixels.data(), width_, height_, kTileWidth,
                           kTileHeight);
  std::array<uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) colours[static_cast<size_t>(c)] = ShownColour(c);
  colours[0] = ShownColour(backgroundHue);
  for (const ScreenRect& rect : changed) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
      for (int x = rect.x; x < rect.x + rect.width; ++x) {
        const size_t i = row + static_cast<size_t>(x);
        const uint8_t colour = video.pixels[i];
        shownColours_[i] = colour;
        pixels_[i] = colours[colour & 0x0F];
      }
    }
  }
  return changed;
}

}  // namespace platform
