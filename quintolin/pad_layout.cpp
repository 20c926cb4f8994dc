/*
 * Gives pad buttons the key codes the program's loops compare with; an arrow is its second code
 * alone, which IsMoveKey accepts.
 */
#include "quintolin/pad_layout.h"

#include "quintolin/cursor.h"

namespace quintolin {

using platform::PadButton;

platform::PadLayout QuintolinPadLayout() {
  platform::PadLayout layout;
  layout.Set(PadButton::kUp, kUp);
  layout.Set(PadButton::kDown, kDown);
  layout.Set(PadButton::kLeft, kLeft);
  layout.Set(PadButton::kRight, kRight);
  layout.Set(PadButton::kSouth, ' ');
  layout.Set(PadButton::kEast, 'd');
  layout.Set(PadButton::kWest, 's');
  layout.Set(PadButton::kNorth, 'e');
  layout.Set(PadButton::kBack, 'f');
  // No loop tests for 13, so Start only moves on from the two opening screens.
  layout.Set(PadButton::kStart, 13);
  return layout;
}

}  // namespace quintolin
