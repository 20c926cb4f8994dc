// A browser's key event in the platform's neutral key description (platform/pc_keys.h). No
// Emscripten here: the browser backend hands over what a KeyboardEvent says.
#pragma once

#include <string_view>

#include "platform/pc_keys.h"

namespace platform {

// `code` is the event's physical key ("KeyA", "Numpad8", "ArrowLeft"), `key` what it means in
// the user's layout and lock state ("a", "Ü", "8", "ArrowUp", "Dead"). `printed` is what the
// layout puts on the key unshifted ("a", "ü", "6"), where the browser tells it (its keyboard
// map); without it, Ctrl with Shift takes a US keyboard's character of the key's place.
PcKeyPress PcKeyPressOfDom(std::string_view code, std::string_view key, PcModifiers modifiers,
                           std::string_view printed = {});

// The text a key types: its `key` when that is one character, else nothing ("Enter", "Dead",
// "Shift", ...).
std::string_view TypedText(std::string_view key);

}  // namespace platform
