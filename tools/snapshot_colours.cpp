// Prints a replay snapshot as the colour numbers a backend shows for it, one hexadecimal digit a
// pixel: a first line "WIDTH HEIGHT", then one line of WIDTH digits per row. A text screen's
// cells are turned into pixels by the same code every backend presents them with.
//
//   snapshot_colours [--blink-off] [--scaled WIDTHxHEIGHT OUT.rgb [--whole]] NAME.png | NAME.txt
//
// NAME.txt needs NAME.attr beside it. --blink-off shows a text screen in the phase where blinking
// characters are dark. --scaled writes instead the picture a backend shows in an output of that
// size, black bars included, as 3 bytes (R, G, B) a pixel row by row into OUT.rgb: evenly scaled,
// or with --whole at whole factors only. Exit code 2 with a message for a file that is missing
// or not a snapshot, or a size or output that will not do.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/present/even_scaler.h"
#include "platform/present/layout.h"
#include "platform/present/screen_image.h"
#include "platform/video.h"

namespace {

constexpr int kUsageError = 2;

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "snapshot_colours: " << message << '\n';
  std::exit(kUsageError);
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  ~PngReader() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (file != nullptr) std::fclose(file);
  }
};

std::optional<int> PaletteIndex(uint32_t rgb) {
  for (int colour = 0; colour < 16; ++colour) {
    if (platform::kPalette[static_cast<size_t>(colour)] == rgb) return colour;
  }
  return std::nullopt;
}

// The palette PNG replay writes: 640 x 480 colour numbers into `pixels`, and the colour its
// palette entry 0 shows. Returns "" or what is wrong with the file. Only libpng's calls stand
// between the setjmp and its end, so that no local can be left stale by its longjmp.
std::string ReadPalettePng(const std::string& path, uint8_t* pixels, uint32_t& backgroundRgb) {
  PngReader reader;
  reader.file = std::fopen(path.c_str(), "rb");
  if (reader.file == nullptr) return "cannot open";
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, reader.file) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    return "not a PNG file";
  }
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (reader.png == nullptr) return "out of memory";
  reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) return "out of memory";
  if (setjmp(png_jmpbuf(reader.png))) return "damaged PNG file";
  png_init_io(reader.png, reader.file);
  png_set_sig_bytes(reader.png, sizeof signature);
  png_read_info(reader.png, reader.info);
  if (png_get_color_type(reader.png, reader.info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(reader.png, reader.info) != 8) {
    return "not an 8-bit palette PNG";
  }
  if (png_get_image_width(reader.png, reader.info) != platform::kScreenWidth ||
      png_get_image_height(reader.png, reader.info) != platform::kScreenHeight) {
    return "not 640 x 480";
  }
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(reader.png, reader.info, &palette, &entries) == 0 || entries < 1) {
    return "no palette";
  }
  backgroundRgb =
      uint32_t{palette[0].red} << 16 | uint32_t{palette[0].green} << 8 | uint32_t{palette[0].blue};
  for (int row = 0; row < platform::kScreenHeight; ++row) {
    png_read_row(reader.png, pixels + static_cast<size_t>(row) * platform::kScreenWidth, nullptr);
  }
  return "";
}

std::string ReadGraphicsSnapshot(const std::string& path, platform::VideoState& video) {
  uint32_t backgroundRgb = 0;
  const std::string error = ReadPalettePng(path, video.pixels.data(), backgroundRgb);
  if (!error.empty()) return error;
  const std::optional<int> hue = PaletteIndex(backgroundRgb);
  if (!hue) return "palette entry 0 is none of the 16 colours";
  video.mode = platform::ScreenMode::kGraphics;
  video.backgroundHue = *hue;
  for (const uint8_t pixel : video.pixels) {
    if (pixel > 15) return "a pixel above colour number 15";
  }
  return "";
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// NAME.txt (25 lines of UTF-8, trailing blanks left off) and NAME.attr (25 lines of 80
// two-digit hexadecimal attributes). Returns "" or what is wrong.
std::string ReadTextSnapshot(const std::string& textPath, const std::string& attrPath,
                             platform::VideoState& video) {
  const std::optional<std::string> text = ReadWholeFile(textPath);
  if (!text) return "cannot read " + textPath;
  const std::optional<std::string> attributes = ReadWholeFile(attrPath);
  if (!attributes) return "cannot read " + attrPath;
  video.mode = platform::ScreenMode::kText;
  const std::vector<std::string_view> textLines = Lines(*text);
  const std::vector<std::string_view> attrLines = Lines(*attributes);
  if (textLines.size() != platform::kTextRows) {
    return textPath + ": " + std::to_string(textLines.size()) + " lines, not " +
           std::to_string(platform::kTextRows);
  }
  if (attrLines.size() != platform::kTextRows) {
    return attrPath + ": " + std::to_string(attrLines.size()) + " lines, not " +
           std::to_string(platform::kTextRows);
  }
  for (int row = 0; row < platform::kTextRows; ++row) {
    const std::string_view attrLine = attrLines[static_cast<size_t>(row)];
    if (attrLine.size() != 2 * platform::kTextColumns) {
      return attrPath + ": line " + std::to_string(row + 1) + " is not 80 attributes";
    }
    const std::string_view textLine = textLines[static_cast<size_t>(row)];
    size_t at = 0;
    for (int column = 0; column < platform::kTextColumns; ++column) {
      platform::TextCell& cell =
          video.text[static_cast<size_t>(row) * platform::kTextColumns + column];
      const int high = HexDigit(attrLine[static_cast<size_t>(2 * column)]);
      const int low = HexDigit(attrLine[static_cast<size_t>(2 * column + 1)]);
      if (high < 0 || low < 0) {
        return attrPath + ": line " + std::to_string(row + 1) + " holds a non-hexadecimal digit";
      }
      cell.attribute = static_cast<uint8_t>(high << 4 | low);
      cell.character = ' ';
      if (at < textLine.size()) {
        const std::optional<char32_t> character = platform::DecodeUtf8(textLine, at);
        const uint8_t code = character ? platform::Cp437FromUnicode(*character) : 0;
        // Code 0 is written as a blank and shows as one; any other 0 has no code page 437 form.
        if (code == 0 && character != U' ') {
          return textPath + ": line " + std::to_string(row + 1) +
                 " holds a character outside code page 437";
        }
        cell.character = code;
      }
    }
    if (at < textLine.size()) {
      return textPath + ": line " + std::to_string(row + 1) + " is longer than 80 characters";
    }
  }
  return "";
}

void PrintColours(const std::vector<uint32_t>& image, int width, int height) {
  std::string out = std::to_string(width) + " " + std::to_string(height) + "\n";
  out.reserve(out.size() + static_cast<size_t>(width + 1) * height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const uint32_t rgb = image[static_cast<size_t>(row) * width + column] & 0xFFFFFF;
      // Every pixel the presenters make is one of the 16 colours.
      out += "0123456789abcdef"[PaletteIndex(rgb).value_or(0)];
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Where the picture a backend shows at `width` x `height` is wanted instead of the colours.
struct ScaledOutput {
  int width = 0;
  int height = 0;
  std::string path;
  platform::Scaling scaling = platform::Scaling::kEven;
};

void WriteScaled(const std::vector<uint32_t>& image, int sourceWidth, int sourceHeight,
                 const ScaledOutput& output) {
  platform::EvenScaler scaler;
  scaler.Configure(sourceWidth, sourceHeight,
                   platform::LayOutPicture(output.width, output.height, sourceWidth, sourceHeight,
                                           output.scaling));
  const auto pitch = static_cast<size_t>(output.width);
  std::vector<uint32_t> pixels(pitch * static_cast<size_t>(output.height), 0xFF000000u);
  const platform::ScreenRect target = scaler.Target();
  scaler.Scale(image.data(), target,
               pixels.data() + static_cast<size_t>(target.y) * pitch + target.x, output.width);
  std::string bytes;
  bytes.reserve(pixels.size() * 3);
  for (const uint32_t pixel : pixels) {
    bytes += static_cast<char>(pixel >> 16 & 0xFF);
    bytes += static_cast<char>(pixel >> 8 & 0xFF);
    bytes += static_cast<char>(pixel & 0xFF);
  }
  std::ofstream out(output.path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) Fail("cannot write " + output.path);
}

std::optional<ScaledOutput> ParseSize(std::string_view size) {
  ScaledOutput output;
  const size_t x = size.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  try {
    size_t used = 0;
    output.width = std::stoi(std::string(size.substr(0, x)), &used);
    if (used != x) return std::nullopt;
    const std::string height(size.substr(x + 1));
    output.height = std::stoi(height, &used);
    if (used != height.size()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  constexpr int kLargest = 8192;
  if (output.width < 1 || output.height < 1 || output.width > kLargest ||
      output.height > kLargest) {
    return std::nullopt;
  }
  return output;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: snapshot_colours [--blink-off] [--scaled WIDTHxHEIGHT OUT.rgb [--whole]] "
      "NAME.png | NAME.txt";
  bool blinkOn = true;
  bool whole = false;
  std::string path;
  std::optional<ScaledOutput> scaled;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--blink-off") {
      blinkOn = false;
    } else if (argument == "--whole") {
      whole = true;
    } else if (argument == "--scaled" && i + 2 < argc) {
      scaled = ParseSize(argv[i + 1]);
      if (!scaled) Fail(std::string("--scaled: not a size of 1 to 8192 pixels: ") + argv[i + 1]);
      scaled->path = argv[i + 2];
      i += 2;
    } else if (path.empty() && !argument.starts_with("-")) {
      path = argument;
    } else {
      Fail(kUsage);
    }
  }
  if (path.empty() || (whole && !scaled)) Fail(kUsage);
  if (scaled && whole) scaled->scaling = platform::Scaling::kWholeFactor;

  // Static: the screen state is large.
  static platform::VideoState video;
  std::vector<uint32_t> image;
  if (path.ends_with(".png")) {
    const std::string error = ReadGraphicsSnapshot(path, video);
    if (!error.empty()) Fail(path + ": " + error);
    platform::RenderGraphicsImage(video, video.backgroundHue, image);
    if (scaled) {
      WriteScaled(image, platform::kScreenWidth, platform::kScreenHeight, *scaled);
    } else {
      PrintColours(image, platform::kScreenWidth, platform::kScreenHeight);
    }
  } else if (path.ends_with(".txt")) {
    const std::string attrPath = path.substr(0, path.size() - 4) + ".attr";
    const std::string error = ReadTextSnapshot(path, attrPath, video);
    if (!error.empty()) Fail(error);
    platform::RenderTextImage(video, blinkOn, image);
    if (scaled) {
      WriteScaled(image, platform::kTextImageWidth, platform::kTextImageHeight, *scaled);
    } else {
      PrintColours(image, platform::kTextImageWidth, platform::kTextImageHeight);
    }
  } else {
    Fail(path + ": neither a .png nor a .txt snapshot");
  }
  return 0;
}
