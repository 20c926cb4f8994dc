// What is on the screen, as the backends present and capture it. Only the platform's own
// operations change it.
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
  // Every hue SetBkColor set since the backend last took them, oldest first, so that a run of
  // changes with no wait between them can still be shown frame by frame.
  std::vector<uint8_t> backgroundTrail;
  std::array<TextCell, kTextColumns * kTextRows> text{};
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;
  bool cursorVisible = false;  // during line input
  uint64_t generation = 0;     // grows with every change; backends present when it moved
};

VideoState& Video();

// The 16 colours as 0xRRGGBB.
extern const std::array<uint32_t, 16> kPalette;

}  // namespace platform
