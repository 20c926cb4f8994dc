#include "platform/sdl/key_map.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

struct ExtendedKey {
  SDL_Keycode key;
  uint8_t scanCode;
  uint8_t withControl;  // 0: Ctrl changes nothing
};

// The classic BIOS scan codes of the cursor block and the function keys.
constexpr std::array kExtendedKeys = {
    ExtendedKey{SDLK_UP, 72, 0},       ExtendedKey{SDLK_DOWN, 80, 0},
    ExtendedKey{SDLK_LEFT, 75, 115},   ExtendedKey{SDLK_RIGHT, 77, 116},
    ExtendedKey{SDLK_HOME, 71, 119},   ExtendedKey{SDLK_END, 79, 117},
    ExtendedKey{SDLK_PAGEUP, 73, 132}, ExtendedKey{SDLK_PAGEDOWN, 81, 118},
    ExtendedKey{SDLK_INSERT, 82, 0},   ExtendedKey{SDLK_DELETE, 83, 0},
    ExtendedKey{SDLK_F1, 59, 0},       ExtendedKey{SDLK_F2, 60, 0},
    ExtendedKey{SDLK_F3, 61, 0},       ExtendedKey{SDLK_F4, 62, 0},
    ExtendedKey{SDLK_F5, 63, 0},       ExtendedKey{SDLK_F6, 64, 0},
    ExtendedKey{SDLK_F7, 65, 0},       ExtendedKey{SDLK_F8, 66, 0},
    ExtendedKey{SDLK_F9, 67, 0},       ExtendedKey{SDLK_F10, 68, 0},
    ExtendedKey{SDLK_F11, 133, 0},     ExtendedKey{SDLK_F12, 134, 0},
};

// With Num Lock off the keypad is a second cursor block; with it on, its digits come as text.
constexpr std::array<std::pair<SDL_Keycode, SDL_Keycode>, 10> kKeypadCursorKeys = {{
    {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_2, SDLK_DOWN},
    {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},
    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
}};

// Alt+letter gives the scan code of the key's place on the keyboard, whatever the layout.
uint8_t LetterScanCode(SDL_Scancode physicalKey) {
  struct Row {
    SDL_Scancode keys[10];
    int count;
    uint8_t firstScanCode;
  };
  static constexpr Row kRows[] = {
      {{SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
        SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P},
       10,
       16},
      {{SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
        SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L},
       9,
       30},
      {{SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B,
        SDL_SCANCODE_N, SDL_SCANCODE_M},
       7,
       44},
  };
  for (const Row& row : kRows) {
    for (int i = 0; i < row.count; ++i) {
      if (row.keys[i] == physicalKey) return static_cast<uint8_t>(row.firstScanCode + i);
    }
  }
  return 0;
}

}  // namespace

bool SuppressesText(uint16_t modifiers) {
  const bool control = (modifiers & KMOD_CTRL) != 0;
  const bool alt = (modifiers & KMOD_LALT) != 0;
  return control != alt;
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers) {
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

std::vector<uint8_t> PcKeyCodes(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers) {
  const bool control = (modifiers & KMOD_CTRL) != 0;
  // Only the left Alt: the right one is AltGr on many layouts and types characters (@, {, ...).
  const bool alt = (modifiers & KMOD_LALT) != 0;

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {13};
    case SDLK_ESCAPE:
      return {27};
    case SDLK_BACKSPACE:
      return {8};
    case SDLK_TAB:
      return {9};
    default:
      break;
  }

  if ((modifiers & KMOD_NUM) == 0) {
    for (const auto& [keypadKey, cursorKey] : kKeypadCursorKeys) {
      if (key == keypadKey) key = cursorKey;
    }
  }
  for (const ExtendedKey& extended : kExtendedKeys) {
    if (extended.key != key) continue;
    const uint8_t code =
        control && extended.withControl != 0 ? extended.withControl : extended.scanCode;
    return {0, code};
  }

  if (alt && !control) {
    const uint8_t scanCode = LetterScanCode(physicalKey);
    if (scanCode != 0) return {0, scanCode};
    return {};
  }
  // Ctrl+letter follows the layout (the letter printed on the key), like the text does.
  if (control && !alt && key >= SDLK_a && key <= SDLK_z) {
    return {static_cast<uint8_t>(key - SDLK_a + 1)};
  }
  return {};
}

std::vector<uint8_t> Cp437FromTextInput(std::string_view utf8) {
  std::vector<uint8_t> codes;
  size_t index = 0;
  while (index < utf8.size()) {
    // Malformed bytes and characters without a code page 437 form are dropped.
    const std::optional<char32_t> character = DecodeUtf8(utf8, index);
    const uint8_t code = character ? Cp437FromUnicode(*character) : 0;
    if (code != 0) codes.push_back(code);
  }
  return codes;
}

}  // namespace platform
