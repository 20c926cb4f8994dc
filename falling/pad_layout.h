// The gamepad of the falling games: the cross moves (up turns, down drops), the face buttons
// drop, turn, mirror and give up, the shoulders and triggers are the menu's letters, Back ends,
// Start is Return.
#pragma once

#include <string_view>

#include "platform/pad_layout.h"

namespace falling {

// Sixfall's keys; with `keyFile` (Fivefall's, six bytes: left, right, drop, mirror, turn, give
// up) the action buttons type the keys the player assigned, and the right trigger is "t".
platform::PadLayout FallingPadLayout(std::string_view keyFile = {});

}  // namespace falling
