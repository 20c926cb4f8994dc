// Compares a screenshot of the window with the picture as the even scaling makes it from the
// unscaled screen: scale_check UNSCALED.png SCREENSHOT.png [even|whole]. Where the layout filters,
// every pixel may differ by a few steps per channel: the X server's filter keeps only 7 bits of
// the sample position, so a soft corner between two contrasting colours may come out up to about
// 2 x 255/128 steps off; a pixel from the wrong place is off by far more. Where the layout is a
// whole multiple nothing may differ. Prints what it found; exit code 1 on a mismatch.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/present/even_scaler.h"
#include "platform/present/layout.h"

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

bool Load(const char* path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path) == 0) return false;
  png.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: a little-endian 0xAARRGGBB word
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(png.width) * png.height);
  return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

int Channel(uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: scale_check UNSCALED.png SCREENSHOT.png [even|whole]\n");
    return 2;
  }
  const bool whole = argc == 4 && std::string_view(argv[3]) == "whole";
  Image source, shot;
  if (!Load(argv[1], source) || !Load(argv[2], shot)) {
    std::fprintf(stderr, "scale_check: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const platform::PictureLayout layout =
      platform::LayOutPicture(shot.width, shot.height, source.width, source.height,
                              whole ? platform::Scaling::kWholeFactor : platform::Scaling::kEven);
  platform::EvenScaler scaler;
  scaler.Configure(source.width, source.height, layout);
  std::vector<uint32_t> expected(shot.pixels.size(), 0xFF000000);
  const platform::ScreenRect target = scaler.Target();
  scaler.Scale(source.pixels.data(), target,
               expected.data() + static_cast<size_t>(target.y) * shot.width + target.x, shot.width);

  const int allowed = layout.Exact(source.width, source.height) ? 0 : 8;
  int worst = 0;
  long differing = 0;
  int firstX = -1, firstY = -1;
  uint32_t firstGot = 0, firstWanted = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const size_t i = static_cast<size_t>(y) * shot.width + x;
      int difference = 0;
      for (int shift : {0, 8, 16})
        difference = std::max(
            difference, std::abs(Channel(shot.pixels[i], shift) - Channel(expected[i], shift)));
      if (difference > allowed) {
        if (differing++ == 0) {
          firstX = x;
          firstY = y;
          firstGot = shot.pixels[i] & 0xFFFFFF;
          firstWanted = expected[i] & 0xFFFFFF;
        }
      }
      worst = std::max(worst, difference);
    }
  }
  std::printf("%dx%d box %dx%d+%d+%d factors %dx%d: largest difference %d, %ld pixels over %d",
              shot.width, shot.height, layout.box.width, layout.box.height, layout.box.x,
              layout.box.y, layout.factorX, layout.factorY, worst, differing, allowed);
  if (differing > 0) {
    std::printf(", first at (%d, %d): %06X for %06X", firstX, firstY,
                static_cast<unsigned>(firstGot), static_cast<unsigned>(firstWanted));
  }
  std::printf("\n");
  return differing == 0 ? 0 : 1;
}
