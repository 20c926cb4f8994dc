// What the buttons of a gamepad type in a program: PC key codes, as the keyboard's keys would
// give them. Each program gives its layout to the window; the window (platform/sdl/gamepad.h)
// knows the pads, this file only what their buttons mean.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The buttons by their place on a pad of the usual layout (the four face buttons by compass
// direction: south is the bottom one, "A" on many pads).
enum class PadButton : uint8_t {
  kSouth,
  kEast,
  kWest,
  kNorth,
  kBack,
  kStart,
  kLeftShoulder,
  kRightShoulder,
  kLeftTrigger,
  kRightTrigger,
  kUp,
  kDown,
  kLeft,
  kRight,
};
constexpr size_t kPadButtons = 14;

struct PadLayout {
  // The code each button types; 0 for none. The cross and the stick type the arrows' scan codes
  // alone ("H", "P", "K", "M"), as the programs compare them.
  std::array<uint8_t, kPadButtons> codes{};
  // Buttons that type a key the player assigned: that byte of `keyFile` (a record file in the
  // current directory) while it holds a whole record of `keyFileBytes`, else `codes`.
  std::string_view keyFile;
  size_t keyFileBytes = 0;
  std::array<int8_t, kPadButtons> keyFileByte = {-1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1};

  void Set(PadButton button, uint8_t code) { codes[static_cast<size_t>(button)] = code; }
};

// The codes `button` types now (none, or one).
std::vector<uint8_t> PadCodes(const PadLayout& layout, PadButton button);

// Whether a held button repeats like a held key: the cross and the stick do.
constexpr bool PadButtonRepeats(PadButton button) {
  return button == PadButton::kUp || button == PadButton::kDown || button == PadButton::kLeft ||
         button == PadButton::kRight;
}

}  // namespace platform
