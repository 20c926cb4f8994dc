#include "platform/graph.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/platform_state.h"
#include "platform/system.h"
#include "platform/video.h"

namespace platform {
namespace {

constexpr int kVgaDriver = 9;
constexpr int kVgaHighMode = 2;  // 640 x 480, 16 colours

struct GraphicsState {
  bool open = false;
  int color = 15;
  int backgroundColor = 0;
  int fillColor = 15;
  int fillPattern = kSolidFill;
};

GraphicsState& Graphics() {
  static GraphicsState state;
  return state;
}

uint8_t Shown(int color) {
  return static_cast<uint8_t>(((color % 16) + 16) % 16);
}

// Every operation but InitGraph and CloseGraph needs an open screen; the programs never check
// InitGraph's outcome, so this is where a missing display ends them.
void RequireOpenScreen() {
  if (Graphics().open) return;
  constexpr const char* kMessage = "Graphics error: graphics not initialized (use InitGraph)";
  std::fprintf(stderr, "%s\n", kMessage);
  std::fflush(stderr);
  detail::WriteTextLineQuietly(kMessage);
  Halt(1);
}

void Changed() {
  ++Video().generation;
}

void Plot(int64_t x, int64_t y, uint8_t shown) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  Video().pixels[static_cast<size_t>(y) * kScreenWidth + x] = shown;
}

void ClearPixels() {
  Video().pixels.fill(0);
  Changed();
}

void RestoreDefaults() {
  GraphicsState& state = Graphics();
  state.color = 15;
  state.backgroundColor = 0;
  state.fillColor = 15;
  state.fillPattern = kSolidFill;
  Video().backgroundHue = 0;
  detail::ResetScreenTimeline();
}

// The text screen as the PC shows it after a mode switch: blank, cursor home. The text colour
// is the program's and stays.
void ShowBlankTextScreen() {
  VideoState& video = Video();
  video.mode = ScreenMode::kText;
  video.text.fill(TextCell{});
  video.cursorColumn = 1;
  video.cursorRow = 1;
  Changed();
}

void EnterGraphics() {
  Video().mode = ScreenMode::kGraphics;
  RestoreDefaults();
  ClearPixels();
}

}  // namespace

namespace detail {

void ResetGraphicsState() {
  Graphics() = GraphicsState{};
  VideoState& video = Video();
  video.mode = ScreenMode::kText;
  video.pixels.fill(0);
  video.backgroundHue = 0;
  detail::ResetScreenTimeline();
  ++video.generation;
}

}  // namespace detail

void InitGraph(int& driver, int& mode, std::string_view /*driverPath*/) {
  if (!Graphics().open && !CurrentBackend().OpenDisplay()) {
    Graphics().open = false;
    return;
  }
  Graphics().open = true;
  detail::SetStdoutEcho(false);  // text goes to the terminal only while no screen is open
  driver = kVgaDriver;
  mode = kVgaHighMode;
  EnterGraphics();
}

void CloseGraph() {
  if (Graphics().open) CurrentBackend().CloseDisplay();
  Graphics().open = false;
  ShowBlankTextScreen();
  detail::SetStdoutEcho(true);
}

void RestoreCrtMode() {
  RequireOpenScreen();
  ShowBlankTextScreen();
}

int GetGraphMode() {
  RequireOpenScreen();
  return kVgaHighMode;
}

void SetGraphMode(int /*mode*/) {
  RequireOpenScreen();
  EnterGraphics();
}

void ClearDevice() {
  RequireOpenScreen();
  ClearPixels();
}

void SetColor(int color) {
  RequireOpenScreen();
  Graphics().color = color;
}

int GetColor() {
  RequireOpenScreen();
  return Graphics().color;
}

void SetBkColor(int color) {
  RequireOpenScreen();
  Graphics().backgroundColor = color;
  Video().backgroundHue = Shown(color);
  detail::NoteBackgroundHue(Shown(color));
  Changed();
}

int GetBkColor() {
  RequireOpenScreen();
  return Graphics().backgroundColor;
}

void SetFillStyle(int pattern, int color) {
  RequireOpenScreen();
  Graphics().fillPattern = pattern;
  Graphics().fillColor = color;
}

void Bar(int x1, int y1, int x2, int y2) {
  RequireOpenScreen();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int left = std::max(x1, 0);
  const int right = std::min(x2, kScreenWidth - 1);
  const int top = std::max(y1, 0);
  const int bottom = std::min(y2, kScreenHeight - 1);
  const uint8_t shown = Shown(Graphics().fillColor);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x)
      Video().pixels[static_cast<size_t>(y) * kScreenWidth + x] = shown;
  }
  Changed();
}

void Line(int x1, int y1, int x2, int y2) {
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().color);
  // Bresenham over the whole line, clipped pixel by pixel, so a clipped line keeps exactly the
  // pixels it would have on a larger screen.
  const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = -std::abs(static_cast<int64_t>(y2) - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy;
  int64_t x = x1;
  int64_t y = y1;
  while (true) {
    Plot(static_cast<int>(x), static_cast<int>(y), shown);
    if (x == x2 && y == y2) break;
    const int64_t doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y += stepY;
    }
  }
  Changed();
}

void Circle(int x, int y, int radius) {
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().color);
  if (radius >= 0) {
    // Midpoint circle: eight octants mirrored from one.
    int64_t dx = radius;
    int64_t dy = 0;
    int64_t decision = 1 - dx;
    while (dx >= dy) {
      const int64_t points[8][2] = {{dx, dy},   {dy, dx},   {-dy, dx}, {-dx, dy},
                                    {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
      for (const auto& p : points) Plot(x + p[0], y + p[1], shown);
      ++dy;
      if (decision < 0) {
        decision += 2 * dy + 1;
      } else {
        --dx;
        decision += 2 * (dy - dx) + 1;
      }
    }
  }
  Changed();
}

void OutTextXY(int x, int y, std::string_view text) {
  RequireOpenScreen();
  const uint8_t shown = Shown(Graphics().color);
  int64_t left = x;
  for (char character : text) {
    const uint8_t* glyph = Glyph8x8(static_cast<uint8_t>(character));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[row] & (0x80 >> column)) Plot(left + column, y + row, shown);
      }
    }
    left += 8;
  }
  Changed();
}

int GetPixel(int x, int y) {
  RequireOpenScreen();
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return Video().pixels[static_cast<size_t>(y) * kScreenWidth + x];
}

}  // namespace platform
