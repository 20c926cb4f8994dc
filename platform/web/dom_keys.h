// A browser's key event in the platform's neutral key description (platform/pc_keys.h). No
// Emscripten here: the browser backend hands over what a KeyboardEvent says.
#pragma once

#include <string_view>

#include "platform/pc_keys.h"

namespace platform {

// `code` is the event's physical key ("KeyA", "Numpad8", "ArrowLeft"), `key` what it means in
// the user's layout and lock state ("a", "Ü", "8", "ArrowUp", "Dead").
PcKeyPress PcKeyPressOfDom(std::string_view code, std::string_view key, PcModifiers modifiers);

// The text a key types: its `key` when that is one character, else nothing ("Enter", "Dead",
// "Shift", ...).
std::string_view TypedText(std::string_view key);

}  // namespace platform
