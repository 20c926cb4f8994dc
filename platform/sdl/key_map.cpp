/*
 * Turns the key code, scan code and modifier bits of an SDL key event into the neutral PcKeyPress
 * and leaves its meaning to the platform's functions on that type. PcKeyPressOf looks in a table
 * first and then tests for a character; the other public functions wrap it, or just the modifier
 * translation, and pass the result to the overload of the same name. Nothing is kept between
 * calls.
 */
#include "platform/sdl/key_map.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// A new row needs the 44 raised with it. A count too high would add zero rows, which match key
// code 0, SDL's unknown key.
constexpr std::array<std::pair<SDL_Keycode, PcKey>, 44> kNamedKeys = {{
    {SDLK_RETURN, PcKey::kEnter},
    {SDLK_KP_ENTER, PcKey::kKeypadEnter},
    {SDLK_ESCAPE, PcKey::kEscape},
    {SDLK_BACKSPACE, PcKey::kBackspace},
    {SDLK_TAB, PcKey::kTab},
    {SDLK_SPACE, PcKey::kSpace},
    {SDLK_HOME, PcKey::kHome},
    {SDLK_UP, PcKey::kUp},
    {SDLK_PAGEUP, PcKey::kPageUp},
    {SDLK_LEFT, PcKey::kLeft},
    {SDLK_RIGHT, PcKey::kRight},
    {SDLK_END, PcKey::kEnd},
    {SDLK_DOWN, PcKey::kDown},
    {SDLK_PAGEDOWN, PcKey::kPageDown},
    {SDLK_INSERT, PcKey::kInsert},
    {SDLK_DELETE, PcKey::kDelete},
    {SDLK_F1, PcKey::kF1},
    {SDLK_F2, PcKey::kF2},
    {SDLK_F3, PcKey::kF3},
    {SDLK_F4, PcKey::kF4},
    {SDLK_F5, PcKey::kF5},
    {SDLK_F6, PcKey::kF6},
    {SDLK_F7, PcKey::kF7},
    {SDLK_F8, PcKey::kF8},
    {SDLK_F9, PcKey::kF9},
    {SDLK_F10, PcKey::kF10},
    {SDLK_F11, PcKey::kF11},
    {SDLK_F12, PcKey::kF12},
    {SDLK_KP_0, PcKey::kKeypad0},
    {SDLK_KP_1, PcKey::kKeypad1},
    {SDLK_KP_2, PcKey::kKeypad2},
    {SDLK_KP_3, PcKey::kKeypad3},
    {SDLK_KP_4, PcKey::kKeypad4},
    {SDLK_KP_5, PcKey::kKeypad5},
    {SDLK_KP_6, PcKey::kKeypad6},
    {SDLK_KP_7, PcKey::kKeypad7},
    {SDLK_KP_8, PcKey::kKeypad8},
    {SDLK_KP_9, PcKey::kKeypad9},
    {SDLK_KP_PERIOD, PcKey::kKeypadPeriod},
    {SDLK_KP_DIVIDE, PcKey::kKeypadDivide},
    {SDLK_KP_MULTIPLY, PcKey::kKeypadMultiply},
    {SDLK_KP_MINUS, PcKey::kKeypadMinus},
    {SDLK_KP_PLUS, PcKey::kKeypadPlus},
    {SDLK_SCROLLLOCK, PcKey::kScrollLock},
}};

PcModifiers PcModifiersOf(uint16_t modifiers) {
  PcModifiers pc;
  // These masks cover the left and right key alike; only the two Alts are kept apart.
  pc.shift = (modifiers & KMOD_SHIFT) != 0;
  pc.control = (modifiers & KMOD_CTRL) != 0;
  pc.leftAlt = (modifiers & KMOD_LALT) != 0;
  pc.rightAlt = (modifiers & KMOD_RALT) != 0;
  pc.gui = (modifiers & KMOD_GUI) != 0;
  pc.numLock = (modifiers & KMOD_NUM) != 0;
  return pc;
}

}  // namespace

PcKeyPress PcKeyPressOf(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers) {
  PcKeyPress press;
  press.modifiers = PcModifiersOf(modifiers);
  // SDL's scan codes are the USB HID usages.
  press.place = static_cast<uint16_t>(physicalKey);
  // The table goes first because Enter, Escape, Backspace, Tab, Space and Delete have character
  // codes too and would otherwise end up as kCharacter.
  for (const auto& [sdlKey, pcKey] : kNamedKeys) {
    if (sdlKey == key) {
      press.key = pcKey;
      return press;
    }
  }
  // A key that types a character has that character as its key code.
  if ((key & SDLK_SCANCODE_MASK) == 0 && key > 0) {
    // SDLK_a is 97, so it gives U'a', with Shift showing only in the modifiers.
    press.key = PcKey::kCharacter;
    press.character = static_cast<char32_t>(key);
  }
  // A key such as Shift or F13 gets here with just its place and modifiers filled in.
  return press;
}

std::vector<uint8_t> PcKeyCodes(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers) {
  return PcKeyCodes(PcKeyPressOf(key, physicalKey, modifiers));
}

bool SuppressesText(uint16_t modifiers) {
  return SuppressesText(PcModifiersOf(modifiers));
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers) {
  // No physical key is passed, so the test can rest on the key code and modifiers alone.
  return IsFullscreenToggle(PcKeyPressOf(key, SDL_SCANCODE_UNKNOWN, modifiers));
}

bool IsScalingToggle(SDL_Keycode key, uint16_t modifiers) {
  return IsScalingToggle(PcKeyPressOf(key, SDL_SCANCODE_UNKNOWN, modifiers));
}

}  // namespace platform
