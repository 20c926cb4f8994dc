// What is on the screen, as the backends present and capture it. Only the platform's own
// operations change it; the pixels only the graphics operations, which keep the box they drew in
// so that a clear need fill no more.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graph.h"

namespace platform {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

enum class ScreenMode { kText, kGraphics };

struct TextCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;  // low nibble foreground, bit 7 blink, as on a PC
};

struct VideoState {
  ScreenMode mode = ScreenMode::kText;
  // Colour numbers 0..15, row-major.
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  int backgroundHue = 0;  // palette entry shown for colour number 0
  std::array<TextCell, kTextColumns * kTextRows> text{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;
  bool cursorVisible = false;  // during line input
  uint64_t generation = 0;     // grows with every change; backends present when it moved
};

namespace detail {
// Constant-initialised, so it is there before any other code runs; every pixel operation reaches
// it through the inline accessor below without a call.
extern VideoState videoState;
}  // namespace detail

inline VideoState& Video() {
  return detail::videoState;
}

// Something on the text screen changes by itself: a blinking character or the cursor.
bool TextScreenBlinks(const VideoState& video);

// The 16 colours as 0xRRGGBB.
extern const std::array<uint32_t, 16> kPalette;

}  // namespace platform
