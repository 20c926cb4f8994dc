/*
 * Draws the video state as opaque 32-bit pixels, in graphics or text mode, and works out the
 * picture's place in the window and the window's opening scale. Both renderers size the caller's
 * vector themselves and write all of it, so its old contents do not matter.
 */
#include "platform/sdl/screen_image.h"

#include <algorithm>

#include "platform/font.h"

namespace platform {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int kCursorFirstRow = 14;  // an underline in the cell's last two rows

uint32_t Shown(int colour) {
  return kOpaque | kPalette[static_cast<size_t>(colour & 0x0F)];
}

}  // namespace

void RenderGraphicsImage(const VideoState& video, int backgroundHue, std::vector<uint32_t>& image) {
  image.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  std::array<uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) colours[static_cast<size_t>(c)] = Shown(c);
  // Pixels of value 0 take the background hue, so a new hue recolours them without any change to
  // video.pixels.
  colours[0] = Shown(backgroundHue);
  for (size_t i = 0; i < image.size(); ++i) image[i] = colours[video.pixels[i] & 0x0F];
}

void RenderTextImage(const VideoState& video, bool blinkOn, std::vector<uint32_t>& image) {
  // Cells only add foreground pixels to this fill; attribute bits 4 to 6 play no part.
  image.assign(static_cast<size_t>(kTextImageWidth) * kTextImageHeight, Shown(0));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = video.text[static_cast<size_t>(row * kTextColumns + column)];
      // The cursor position counts from 1, the loops from 0.
      const bool cursorHere = video.cursorVisible && blinkOn && video.cursorRow == row + 1 &&
                              video.cursorColumn == column + 1;
      const bool glyphShown = (cell.attribute & 0x80) == 0 || blinkOn;
      // A glyph in its dark phase still needs its cell drawn when the cursor is there.
      if (!glyphShown && !cursorHere) continue;
      const uint32_t foreground = Shown(cell.attribute);
      const uint8_t* glyph = Glyph8x16(cell.character);
      for (int y = 0; y < 16; ++y) {
        uint8_t bits = glyphShown ? glyph[y] : 0;
        if (cursorHere && y >= kCursorFirstRow) bits = 0xFF;
        uint32_t* out = &image[static_cast<size_t>((row * 16 + y) * kTextImageWidth + column * 8)];
        for (int x = 0; x < 8; ++x) {
          // The top bit is the leftmost pixel.
          if (bits & (0x80 >> x)) out[x] = foreground;
        }
      }
    }
  }
}

// When this is false, blinkOn makes no difference to RenderTextImage.
bool TextScreenBlinks(const VideoState& video) {
  if (video.cursorVisible) return true;
  return std::any_of(video.text.begin(), video.text.end(),
                     [](const TextCell& cell) { return (cell.attribute & 0x80) != 0; });
}

ScreenRect Letterbox(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  // The largest 4:3 area that fits: 1920 by 1080 gives 1440 by 1080 at x = 240.
  int width = std::min(outputWidth, outputHeight * 4 / 3);
  int height = width * 3 / 4;
  width = std::max(width, 1);
  // A window one pixel wide would otherwise get height 0.
  height = std::max(height, 1);
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int WindowScaleFor(int usableWidth, int usableHeight) {
  // Division rounds down to whole factors, and a display smaller than the screen still gets 1.
  return std::max(1, std::min(usableWidth / kScreenWidth, usableHeight / kScreenHeight));
}

}  // namespace platform
