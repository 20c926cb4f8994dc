/*
 * Turns screens into grids of colour numbers that tests can compare pixel by pixel. One path
 * decodes a PNG and maps each RGB value back to its palette index; the other runs a drawing
 * function on a fresh headless screen and reads its pixels. Both store the rows from top to bottom
 * without gaps, the layout that Picture::At indexes. A comparison then walks a rectangle of two
 * such grids.
 */
#include "tests/support/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <memory>

#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/video.h"

namespace test_support {

namespace {

// Packs the channels as 0xRRGGBB, so 0x12, 0x34, 0x56 become 0x123456, and looks for an exact
// match in the palette. The lowest matching index wins.
uint8_t ColorOf(uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t rgb = (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
  for (int color = 0; color < 16; ++color) {
    if (platform::kPalette[color] == rgb) return static_cast<uint8_t>(color);
  }
  return 255;
}

}  // namespace

Picture ReadPicture(const std::filesystem::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  // Set after the header is read and before the size is computed, since PNG_IMAGE_SIZE depends on
  // the format: three bytes per pixel here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for rows without padding, which lets the loop below find pixel i
  // at byte 3 * i.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path;
    return picture;
  }
  // The size is filled in once decoding has succeeded, so a failed read returns a 0 x 0 picture.
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.colors.resize(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < picture.colors.size(); ++i) {
    picture.colors[i] = ColorOf(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return picture;
}

Picture DrawnPicture(const std::function<void()>& draw) {
  platform::ResetPlatformState();
  platform::HeadlessOptions options;
  options.writeFinalSnapshot = false;
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(options));
  int driver = platform::kDetect;
  int mode = 0;
  platform::InitGraph(driver, mode, "");
  draw();
  Picture picture{platform::kScreenWidth, platform::kScreenHeight, {}};
  // The pixels have to be read before the reset below, row by row to match At.
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      picture.colors.push_back(static_cast<uint8_t>(platform::GetPixel(x, y)));
    }
  }
  platform::ResetPlatformState();
  return picture;
}

// Both corners belong to the region. A pixel outside two pictures of equal size reads as -1 in
// both and so compares equal, but At adds its own test failure.
testing::AssertionResult SameInRegion(const Picture& shown, const Picture& expected, int x1, int y1,
                                      int x2, int y2) {
  if (shown.width != expected.width || shown.height != expected.height) {
    return testing::AssertionFailure() << "the pictures differ in size";
  }
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (shown.At(x, y) != expected.At(x, y)) {
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") shows "
                                           << shown.At(x, y) << " instead of " << expected.At(x, y);
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace test_support
