// Draws the games' icons at build time: one piece of each game, filled and outlined in its
// colours by the games' own shape drawing on the headless screen, cut out square and scaled to
// the usual icon sizes. The screen's background becomes transparent.
//
//   make_icons DIR          writes DIR/hicolor/<N>x<N>/apps/<game>.png
//   make_icons --web DIR    writes DIR/<game>-192.png and DIR/<game>-512.png, the sizes a web
//                           app's manifest names
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fivefall/catalogue.h"
#include "platform/backend.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "quintolin/catalogue.h"
#include "shape/shape.h"
#include "sixfall/catalogue.h"

namespace {

constexpr std::array kSizes = {16, 32, 48, 64, 128, 256};
constexpr std::array kWebSizes = {192, 512};

// Somewhere well inside the screen, so no part of the piece is clipped.
constexpr int kOrigin = 200;

// A piece at the origin, its cells filled in `fill` and its outline drawn in `outline`, as a
// falling piece looks the moment it settles.
template <typename Catalogue>
void DrawPiece(Catalogue& catalogue, int number, int fill, int outline) {
  auto& piece = catalogue[static_cast<size_t>(number)];
  shape::MoveShape(piece, kOrigin, kOrigin);
  platform::SetColor(fill);
  shape::FillCells(piece);
  platform::SetColor(outline);
  shape::DrawOutline(piece);
}

void DrawSixfall() {
  sixfall::Catalogue catalogue;
  sixfall::BuildCatalogue(catalogue);
  constexpr int kStaircase = 28;
  DrawPiece(catalogue, kStaircase, sixfall::PieceColor(kStaircase), 15);
}

void DrawFivefall() {
  fivefall::Catalogue catalogue;
  fivefall::BuildCatalogue(catalogue);
  constexpr int kF = 11;
  DrawPiece(catalogue, kF, kF, 15);
}

void DrawQuintolin() {
  quintolin::Catalogue catalogue;
  quintolin::BuildCatalogue(catalogue);
  // Outlined in yellow, as the piece in hand is.
  constexpr int kV = 10;
  DrawPiece(catalogue, kV, kV, 14);
}

struct Game {
  const char* name;
  void (*draw)();
};

constexpr Game kGames[] = {
    {"sixfall", DrawSixfall},
    {"fivefall", DrawFivefall},
    {"quintolin", DrawQuintolin},
};

struct Square {
  int left, top, side;
};

// The smallest square around everything drawn, with a margin of a sixteenth on each side.
Square Around(const platform::VideoState& video) {
  int left = platform::kScreenWidth, top = platform::kScreenHeight, right = -1, bottom = -1;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (video.pixels[static_cast<size_t>(y) * platform::kScreenWidth + x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  const int content = std::max(width, height);
  const int side = content + 2 * std::max(1, content / 16);
  return {left - (side - width) / 2, top - (side - height) / 2, side};
}

struct Rgba {
  double red = 0, green = 0, blue = 0, alpha = 0;  // premultiplied
};

// The square scaled to size x size by area: every icon pixel averages the screen pixels it
// covers, weighted by how much of each it covers (box filtering going down, nearest neighbour
// with soft seams going up).
std::vector<png_byte> Scale(const platform::VideoState& video, Square square, int size) {
  std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4);
  const double step = static_cast<double>(square.side) / size;
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      Rgba sum;
      const double x0 = column * step, x1 = x0 + step;
      const double y0 = row * step, y1 = y0 + step;
      for (int y = static_cast<int>(y0); y < y1; ++y) {
        const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (int x = static_cast<int>(x0); x < x1; ++x) {
          const double w = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
          const int sx = square.left + x, sy = square.top + y;
          if (sx < 0 || sy < 0 || sx >= platform::kScreenWidth || sy >= platform::kScreenHeight) {
            continue;
          }
          const int colour = video.pixels[static_cast<size_t>(sy) * platform::kScreenWidth + sx];
          if (colour == 0) continue;
          const uint32_t hue = platform::kPalette[static_cast<size_t>(colour)];
          const double weight = w * h;
          sum.red += weight * ((hue >> 16) & 0xff);
          sum.green += weight * ((hue >> 8) & 0xff);
          sum.blue += weight * (hue & 0xff);
          sum.alpha += weight;
        }
      }
      const double area = step * step;
      png_byte* out = &rgba[(static_cast<size_t>(row) * size + column) * 4];
      if (sum.alpha > 0) {
        out[0] = static_cast<png_byte>(sum.red / sum.alpha + 0.5);
        out[1] = static_cast<png_byte>(sum.green / sum.alpha + 0.5);
        out[2] = static_cast<png_byte>(sum.blue / sum.alpha + 0.5);
      }
      out[3] = static_cast<png_byte>(std::min(255.0, 255.0 * sum.alpha / area + 0.5));
    }
  }
  return rgba;
}

bool WriteRgbaPng(const std::string& path, const std::vector<png_byte>& rgba, int size) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports failures by longjmp; nothing with a destructor is made between here and the
  // end of the writing, so jumping back is safe.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < size; ++row) {
    png_write_row(png, &rgba[static_cast<size_t>(row) * size * 4]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

// Where the icon of `game` at `size` goes below `directory`.
std::filesystem::path IconPath(const std::filesystem::path& directory, const char* game, int size,
                               bool web) {
  const std::string side = std::to_string(size);
  if (web) return directory / (std::string(game) + "-" + side + ".png");
  return directory / "hicolor" / (side + "x" + side) / "apps" / (std::string(game) + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  const bool web = argc == 3 && std::string(argv[1]) == "--web";
  if (argc != 2 && !web) {
    std::fprintf(stderr, "usage: make_icons [--web] DIR\n");
    return 2;
  }
  const std::filesystem::path directory = argv[argc - 1];
  platform::InstallBackend(
      std::make_unique<platform::HeadlessBackend>(platform::HeadlessOptions{}));
  int driver = platform::kDetect;
  int mode = 0;
  platform::InitGraph(driver, mode, "");
  for (const Game& game : kGames) {
    platform::ClearDevice();
    const platform::HeapMark mark = platform::Mark();
    game.draw();
    platform::Release(mark);
    const platform::VideoState& video = platform::Video();
    const Square square = Around(video);
    const auto sizes = web ? std::vector<int>(kWebSizes.begin(), kWebSizes.end())
                           : std::vector<int>(kSizes.begin(), kSizes.end());
    for (const int size : sizes) {
      const std::filesystem::path file = IconPath(directory, game.name, size, web);
      std::error_code error;
      std::filesystem::create_directories(file.parent_path(), error);
      const std::string path = file.string();
      if (error || !WriteRgbaPng(path, Scale(video, square, size), size)) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  platform::CloseGraph();
  return 0;
}
