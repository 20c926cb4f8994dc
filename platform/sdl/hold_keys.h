// The keys around a pause in the window: the Pause key itself, and the keys that do not end
// one (Shift, Ctrl, Alt and the lock keys alone did not on the PC).
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace platform {

// Ctrl with it is Break, which no game reads.
inline bool IsPauseKey(SDL_Keycode key, uint16_t modifiers) {
  return key == SDLK_PAUSE && (modifiers & KMOD_CTRL) == 0;
}

inline bool IsModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
