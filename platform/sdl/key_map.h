// SDL's key description turned into the platform's neutral one (platform/pc_keys.h), which
// decides the PC key codes: a pure function, so the whole table can be checked without a window.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace platform {

PcKeyPress PcKeyPressOf(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers);

// The codes ReadKey delivers for a key going down (see PcKeyCodes).
std::vector<uint8_t> PcKeyCodes(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers);

// Ctrl or the left Alt alone make a key a command: its character, if any, is not typed.
bool SuppressesText(uint16_t modifiers);

// Alt+Enter belongs to the window (full screen) and never reaches the program.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers);

// Scroll Lock alone switches between even scaling and whole-factor scaling.
bool IsScalingToggle(SDL_Keycode key, uint16_t modifiers);

}  // namespace platform
