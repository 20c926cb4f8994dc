// Screens captured as files: a palette PNG for graphics, characters and attributes for text.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/cp437.h"
#include "platform/headless/headless.h"

namespace platform {
namespace {

// Writes in binary mode so that '\n' is never translated. The flush comes before the test because
// a write error may only show once buffered bytes go out; a failed open also ends as false.
bool WriteTextFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out.flush());
}

// Cleans up on every return path of WritePalettePng, however far setup got: null members are
// skipped, and libpng's structs go before the file they write to is closed.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

// Expects width * height bytes, one palette index per pixel, rows from top to bottom with no
// padding. Indices should stay below 16, the size of the palette written.
bool WritePalettePng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int backgroundHue) {
  PngWriter writer;
  writer.file = std::fopen(path.c_str(), "wb");
  if (writer.file == nullptr) return false;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (writer.png == nullptr) return false;
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return false;
  // libpng reports failures by longjmp; nothing with a destructor lives between here and the
  // calls below, so jumping back is safe.
  if (setjmp(png_jmpbuf(writer.png))) return false;

  png_init_io(writer.png, writer.file);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int index = 0; index < 16; ++index) {
    // The background hue is applied by recolouring entry 0, so the pixels stay untouched. The mask
    // keeps the lookup within 16 entries: hue 17 picks kPalette[1].
    const uint32_t rgb = kPalette[index == 0 ? (backgroundHue & 15) : index];
    // Each cast keeps the low eight bits: 0xAA5500 splits into AA, 55 and 00.
    palette[index].red = static_cast<png_byte>(rgb >> 16);
    palette[index].green = static_cast<png_byte>(rgb >> 8);
    palette[index].blue = static_cast<png_byte>(rgb);
  }
  png_set_PLTE(writer.png, writer.info, palette, 16);
  png_write_info(writer.png, writer.info);
  for (int row = 0; row < height; ++row) {
    png_write_row(writer.png, pixels + static_cast<size_t>(row) * width);
  }
  png_write_end(writer.png, nullptr);
  // Flushed here because the destructor ignores what fclose returns, so a late write error would
  // otherwise go unreported.
  if (std::fflush(writer.file) != 0) return false;
  return true;
}

std::string TextScreenAsUtf8(const VideoState& video) {
  std::string screen;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      const uint8_t code = video.text[static_cast<size_t>(row) * kTextColumns + column].character;
      // Code 0 shows as a blank cell on a PC, not as a NUL in the file.
      line += static_cast<char>(code == 0 ? ' ' : code);
    }
    // Trims while one byte is still one cell, before the UTF-8 conversion. "AB  " gives last = 1
    // and is cut at 2; a blank row gives npos and becomes an empty line, so the row count holds.
    const size_t last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    screen += Utf8FromCp437(line);
    screen += '\n';
  }
  return screen;
}

// Nothing is trimmed here, unlike in the text, so a cell's two hex digits start at row *
// (kTextColumns * 2 + 1) + column * 2.
std::string TextScreenAttributes(const VideoState& video) {
  std::string screen;
  screen.reserve(kTextRows * (kTextColumns * 2 + 1));
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x",
                    video.text[static_cast<size_t>(row) * kTextColumns + column].attribute);
      screen += hex;
    }
    screen += '\n';
  }
  return screen;
}

bool WriteSnapshot(const VideoState& video, const std::string& basePath) {
  if (video.mode == ScreenMode::kGraphics) {
    return WritePalettePng(basePath + ".png", video.pixels.data(), kScreenWidth, kScreenHeight,
                           video.backgroundHue);
  }
  // The attributes are written only if the text file succeeded; true means both were.
  return WriteTextFile(basePath + ".txt", TextScreenAsUtf8(video)) &&
         WriteTextFile(basePath + ".attr", TextScreenAttributes(video));
}

}  // namespace platform
