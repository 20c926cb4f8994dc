/*
 * Builds a gamepad layout from a table that pairs each action button with an index, used both for
 * the built-in keys and for the key file's bytes.
 */
#include "falling/pad_layout.h"

#include <utility>

namespace falling {

using platform::PadButton;

platform::PadLayout FallingPadLayout(std::string_view keyFile) {
  platform::PadLayout layout;
  // Each action's button and its place in the key file.
  constexpr std::pair<PadButton, int> kActions[] = {
      {PadButton::kLeft, 0}, {PadButton::kRight, 1}, {PadButton::kSouth, 2}, {PadButton::kDown, 2},
      {PadButton::kWest, 3}, {PadButton::kEast, 4},  {PadButton::kUp, 4},    {PadButton::kNorth, 5},
  };
  constexpr uint8_t kSixfallKeys[] = {75, 77, ' ', 's', 'd', 'g'};
  // Buttons may share an index: south and down both have 2, so both get the space key and, with a
  // key file, its byte 2.
  for (const auto& [button, index] : kActions) {
    layout.Set(button, kSixfallKeys[index]);
    if (!keyFile.empty())
      layout.keyFileByte[static_cast<size_t>(button)] = static_cast<int8_t>(index);
  }
  layout.keyFile = keyFile;
  layout.keyFileBytes = 6;
  layout.Set(PadButton::kLeftShoulder, 'm');
  layout.Set(PadButton::kRightShoulder, 'o');
  layout.Set(PadButton::kLeftTrigger, 'g');
  if (!keyFile.empty()) layout.Set(PadButton::kRightTrigger, 't');
  layout.Set(PadButton::kBack, 'e');
  layout.Set(PadButton::kStart, 13);
  return layout;
}

}  // namespace falling
