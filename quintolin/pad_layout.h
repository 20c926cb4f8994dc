// Quintolin's gamepad: the cross moves the cursor, the bottom face button picks up, puts down
// and chooses a board, the right one turns, the left one mirrors, the top one goes back to the
// choice, Back ends, Start is Return.
#pragma once

#include "platform/pad_layout.h"

namespace quintolin {

platform::PadLayout QuintolinPadLayout();

}  // namespace quintolin
