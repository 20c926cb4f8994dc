// The even scaling: every screen pixel shown the same size with at most a one-pixel soft edge,
// pixel-exact at whole factors, and a changed part scaled alone gives what the whole gives.
#include "platform/present/even_scaler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Scaled {
  PictureLayout layout;
  std::vector<uint32_t> pixels;  // the box only, box.width per row
};

Scaled ScaleWhole(const std::vector<uint32_t>& image, int width, int height, int outputWidth,
                  int outputHeight, Scaling scaling) {
  Scaled scaled;
  scaled.layout = LayOutPicture(outputWidth, outputHeight, width, height, scaling);
  EvenScaler scaler;
  scaler.Configure(width, height, scaled.layout);
  const ScreenRect box = scaled.layout.box;
  scaled.pixels.assign(static_cast<size_t>(box.width) * static_cast<size_t>(box.height), 0);
  scaler.Scale(image.data(), box, scaled.pixels.data(), box.width);
  return scaled;
}

// Stripes two source pixels wide, across (columns) or down (rows): at 1.25 times a stripe one
// pixel wide would lie between two edges less than two output pixels apart, with room for no
// pure pixel, however well it is scaled.
std::vector<uint32_t> Stripes(int width, int height, bool columns) {
  std::vector<uint32_t> image(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image[static_cast<size_t>(y * width + x)] =
          ((columns ? x : y) / 2 % 2 == 0) ? kBlack : kWhite;
    }
  }
  return image;
}

// Along one line of the output: every stripe shows as a run of pure black or white, all runs of
// the same length give or take one, with at most one blended pixel between two runs.
void ExpectEvenLine(const std::vector<uint32_t>& line, int stripes, const std::string& what) {
  std::vector<int> runs;
  int blended = 0;
  uint32_t runColour = 0;
  for (uint32_t pixel : line) {
    if (pixel != kBlack && pixel != kWhite) {
      ++blended;
      ASSERT_LE(blended, 1) << what << ": a soft edge wider than one pixel";
      runColour = 0;
      continue;
    }
    if (pixel == runColour && blended == 0) {
      ++runs.back();
    } else {
      // A run after a blended pixel has the other colour, or it would be the same pixel.
      runs.push_back(1);
      runColour = pixel;
    }
    blended = 0;
  }
  ASSERT_EQ(static_cast<int>(runs.size()), stripes) << what << ": a stripe lost or split";
  // The first and last runs may be cut by the picture's edge.
  int shortest = runs[1], longest = runs[1];
  for (size_t i = 1; i + 1 < runs.size(); ++i) {
    shortest = std::min(shortest, runs[i]);
    longest = std::max(longest, runs[i]);
  }
  EXPECT_LE(longest - shortest, 1) << what << ": runs from " << shortest << " to " << longest;
}

TEST(EvenScalerTest, EveryPixelTheSameSizeWithAtMostAOnePixelSoftEdge) {
  const struct {
    int width, height;
  } outputs[] = {{640, 480},  {800, 600},   {1000, 700},  {1280, 960},
                 {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  const struct { int width, height; } sources[] = {{640, 480}, {640, 400}};
  for (const auto& source : sources) {
    for (const auto& output : outputs) {
      for (bool columns : {true, false}) {
        const std::string what = std::to_string(source.width) + "x" +
                                 std::to_string(source.height) + " in " +
                                 std::to_string(output.width) + "x" +
                                 std::to_string(output.height) + (columns ? " across" : " down");
        const Scaled scaled =
            ScaleWhole(Stripes(source.width, source.height, columns), source.width, source.height,
                       output.width, output.height, Scaling::kEven);
        const ScreenRect box = scaled.layout.box;
        std::vector<uint32_t> line;
        if (columns) {
          const size_t row = static_cast<size_t>(box.height / 2) * box.width;
          line.assign(scaled.pixels.begin() + static_cast<ptrdiff_t>(row),
                      scaled.pixels.begin() + static_cast<ptrdiff_t>(row + box.width));
        } else {
          for (int y = 0; y < box.height; ++y) {
            line.push_back(scaled.pixels[static_cast<size_t>(y * box.width + box.width / 2)]);
          }
        }
        ExpectEvenLine(line, (columns ? source.width : source.height) / 2, what);
      }
    }
  }
}

TEST(EvenScalerTest, WholeFactorsArePixelExact) {
  const int width = 640, height = 480;
  std::vector<uint32_t> image(static_cast<size_t>(width * height));
  for (size_t i = 0; i < image.size(); ++i) image[i] = kBlack | static_cast<uint32_t>(i * 40503u);
  const struct {
    int width, height;
    Scaling scaling;
  } cases[] = {{640, 480, Scaling::kEven},          {1280, 960, Scaling::kEven},
               {1920, 1440, Scaling::kEven},        {800, 600, Scaling::kWholeFactor},
               {1920, 1080, Scaling::kWholeFactor}, {3840, 2160, Scaling::kWholeFactor}};
  for (const auto& item : cases) {
    const Scaled scaled = ScaleWhole(image, width, height, item.width, item.height, item.scaling);
    const PictureLayout& layout = scaled.layout;
    ASSERT_TRUE(layout.Exact(width, height)) << item.width << "x" << item.height;
    for (int y = 0; y < layout.box.height; ++y) {
      for (int x = 0; x < layout.box.width; ++x) {
        const uint32_t expected =
            image[static_cast<size_t>(y / layout.factorY * width + x / layout.factorX)];
        ASSERT_EQ(scaled.pixels[static_cast<size_t>(y * layout.box.width + x)], expected)
            << x << "," << y << " in " << item.width << "x" << item.height;
      }
    }
  }
}

// A changed part scaled alone onto the old picture gives the new picture, and no output pixel
// outside that part depends on the changed image pixels.
TEST(EvenScalerTest, APartScaledAloneMatchesTheWholePicture) {
  const int width = 64, height = 48;
  std::vector<uint32_t> before(static_cast<size_t>(width * height));
  for (size_t i = 0; i < before.size(); ++i) before[i] = kBlack | static_cast<uint32_t>(i * 97u);
  const ScreenRect changed = {17, 9, 5, 7};
  std::vector<uint32_t> after = before;
  for (int y = changed.y; y < changed.y + changed.height; ++y) {
    for (int x = changed.x; x < changed.x + changed.width; ++x) {
      after[static_cast<size_t>(y * width + x)] = kWhite;
    }
  }
  const struct {
    int width, height;
  } outputs[] = {{128, 96}, {80, 60}, {100, 70}, {77, 58}, {64, 48}, {190, 100}};
  for (const auto& output : outputs) {
    const Scaled old =
        ScaleWhole(before, width, height, output.width, output.height, Scaling::kEven);
    const Scaled wanted =
        ScaleWhole(after, width, height, output.width, output.height, Scaling::kEven);
    const ScreenRect box = old.layout.box;
    EvenScaler scaler;
    scaler.Configure(width, height, old.layout);
    ScreenRect part = scaler.TargetOf(changed);
    ASSERT_GT(part.width, 0);
    std::vector<uint32_t> patched = old.pixels;
    scaler.Scale(after.data(), part,
                 patched.data() + (part.y - box.y) * box.width + (part.x - box.x), box.width);
    EXPECT_EQ(patched, wanted.pixels) << output.width << "x" << output.height;
  }
}

// A blended pixel rounds each channel to the nearest value, halves up: two pixels shown in three
// put the middle one half way, where truncating would darken every soft edge by one step.
TEST(EvenScalerTest, BlendedChannelsRoundToTheNearestValue) {
  const std::vector<uint32_t> image = {0xFF000000u, 0xFFFF01FEu};
  PictureLayout layout;
  layout.box = {0, 0, 3, 1};
  EvenScaler scaler;
  scaler.Configure(2, 1, layout);
  std::vector<uint32_t> out(3);
  scaler.Scale(image.data(), layout.box, out.data(), 3);
  // Alpha stays; 255/2 = 127.5 gives 128, 1/2 gives 1, 254/2 gives 127.
  EXPECT_EQ(out[1], 0xFF80017Fu);
  EXPECT_EQ(out[0], image[0]);
  EXPECT_EQ(out[2], image[1]);
}

}  // namespace
}  // namespace platform
