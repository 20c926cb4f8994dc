#include "platform/sdl/key_map.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

// A key of the cursor block or a function key: extended with every modifier.
struct ExtendedKey {
  SDL_Keycode key;
  uint8_t plain, shift, control, alt;  // scan codes
};

// The classic BIOS scan codes. Shift changes nothing in the cursor block.
constexpr std::array kExtendedKeys = {
    ExtendedKey{SDLK_HOME, 71, 71, 119, 151},   ExtendedKey{SDLK_UP, 72, 72, 141, 152},
    ExtendedKey{SDLK_PAGEUP, 73, 73, 132, 153}, ExtendedKey{SDLK_LEFT, 75, 75, 115, 155},
    ExtendedKey{SDLK_RIGHT, 77, 77, 116, 157},  ExtendedKey{SDLK_END, 79, 79, 117, 159},
    ExtendedKey{SDLK_DOWN, 80, 80, 145, 160},   ExtendedKey{SDLK_PAGEDOWN, 81, 81, 118, 161},
    ExtendedKey{SDLK_INSERT, 82, 82, 146, 162}, ExtendedKey{SDLK_DELETE, 83, 83, 147, 163},
    ExtendedKey{SDLK_F1, 59, 84, 94, 104},      ExtendedKey{SDLK_F2, 60, 85, 95, 105},
    ExtendedKey{SDLK_F3, 61, 86, 96, 106},      ExtendedKey{SDLK_F4, 62, 87, 97, 107},
    ExtendedKey{SDLK_F5, 63, 88, 98, 108},      ExtendedKey{SDLK_F6, 64, 89, 99, 109},
    ExtendedKey{SDLK_F7, 65, 90, 100, 110},     ExtendedKey{SDLK_F8, 66, 91, 101, 111},
    ExtendedKey{SDLK_F9, 67, 92, 102, 112},     ExtendedKey{SDLK_F10, 68, 93, 103, 113},
    ExtendedKey{SDLK_F11, 133, 135, 137, 139},  ExtendedKey{SDLK_F12, 134, 136, 138, 140},
};

// Without Num Lock the keypad is a second cursor block; with it on, its digits come as text.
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

// Keypad keys that type a character alone and are extended with Ctrl or Alt (0: no code).
struct KeypadKey {
  SDL_Keycode key;
  uint8_t control, alt;
};
constexpr std::array kKeypadCommandKeys = {
    KeypadKey{SDLK_KP_DIVIDE, 149, 164}, KeypadKey{SDLK_KP_MULTIPLY, 150, 55},
    KeypadKey{SDLK_KP_MINUS, 142, 74},   KeypadKey{SDLK_KP_PLUS, 144, 78},
    KeypadKey{SDLK_KP_5, 143, 0},
};

struct PhysicalKey {
  SDL_Scancode place;
  uint8_t scanCode;
};

// What Alt with a character key gives: the key's place, so a layout's letters do not matter.
// The digit row has codes of its own, not its scan codes.
constexpr PhysicalKey kAltKeys[] = {
    {SDL_SCANCODE_1, 120},        {SDL_SCANCODE_2, 121},          {SDL_SCANCODE_3, 122},
    {SDL_SCANCODE_4, 123},        {SDL_SCANCODE_5, 124},          {SDL_SCANCODE_6, 125},
    {SDL_SCANCODE_7, 126},        {SDL_SCANCODE_8, 127},          {SDL_SCANCODE_9, 128},
    {SDL_SCANCODE_0, 129},        {SDL_SCANCODE_MINUS, 130},      {SDL_SCANCODE_EQUALS, 131},
    {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_W, 17},           {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},         {SDL_SCANCODE_T, 20},           {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},         {SDL_SCANCODE_I, 23},           {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_S, 31},           {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},         {SDL_SCANCODE_G, 34},           {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},         {SDL_SCANCODE_K, 37},           {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40},  {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_Z, 44},           {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},         {SDL_SCANCODE_V, 47},           {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},         {SDL_SCANCODE_M, 50},           {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},    {SDL_SCANCODE_SLASH, 53},
};

uint8_t AltScanCode(SDL_Scancode physicalKey) {
  for (const PhysicalKey& key : kAltKeys) {
    if (key.place == physicalKey) return key.scanCode;
  }
  return 0;
}

// Ctrl with a character key: a control character, following the layout (the character printed
// on the key) as the text does.
std::vector<uint8_t> ControlCodes(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return {static_cast<uint8_t>(key - SDLK_a + 1)};
  switch (key) {
    case SDLK_LEFTBRACKET:
      return {27};
    case SDLK_BACKSLASH:
      return {28};
    case SDLK_RIGHTBRACKET:
      return {29};
    case SDLK_6:  // Ctrl+^
      return {30};
    case SDLK_MINUS:  // Ctrl+_
      return {31};
    case SDLK_2:  // Ctrl+@, the NUL character, arrives as an extended key
      return {0, 3};
    default:
      return {};
  }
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

bool IsScalingToggle(SDL_Keycode key, uint16_t modifiers) {
  // The lock states (Num Lock, Caps Lock, Scroll Lock's own) do not matter.
  return key == SDLK_SCROLLLOCK &&
         (modifiers & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

std::vector<uint8_t> PcKeyCodes(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool control = (modifiers & KMOD_CTRL) != 0;
  // Keys that type nothing take either Alt as Alt.
  const bool alt = (modifiers & KMOD_ALT) != 0;
  // Keys that type characters take only the left one: the right one is AltGr on many layouts
  // and types characters (@, {, ...), as does Ctrl with the left Alt on some systems.
  const bool command = SuppressesText(modifiers);
  const bool leftAlt = command && (modifiers & KMOD_LALT) != 0;
  const bool leftControl = command && control;

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return {static_cast<uint8_t>(control ? 10 : 13)};
    case SDLK_ESCAPE:
      if (alt) return {0, 1};
      return {27};
    case SDLK_BACKSPACE:
      if (alt) return {0, 14};
      return {static_cast<uint8_t>(control ? 127 : 8)};
    case SDLK_TAB:
      if (alt) return {0, 165};
      if (control) return {0, 148};
      if (shift) return {0, 15};
      return {9};
    case SDLK_SPACE:
      // Alone its character comes as text; Ctrl and Alt keep that from being typed.
      if (command) return {32};
      return {};
    default:
      break;
  }

  // Shift turns the keypad the other way round, like Num Lock; Ctrl and Alt always make it the
  // cursor block.
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  if (numLock == shift || control || alt) {
    for (const auto& [keypadKey, cursorKey] : kKeypadCursorKeys) {
      if (key == keypadKey) key = cursorKey;
    }
  }
  for (const ExtendedKey& extended : kExtendedKeys) {
    if (extended.key != key) continue;
    if (alt) return {0, extended.alt};
    if (control) return {0, extended.control};
    if (shift) return {0, extended.shift};
    return {0, extended.plain};
  }
  for (const KeypadKey& keypad : kKeypadCommandKeys) {
    if (keypad.key != key) continue;
    const uint8_t code = leftAlt ? keypad.alt : leftControl ? keypad.control : 0;
    if (code != 0) return {0, code};
    return {};
  }

  if (leftAlt) {
    const uint8_t scanCode = AltScanCode(physicalKey);
    if (scanCode != 0) return {0, scanCode};
    return {};
  }
  if (leftControl) return ControlCodes(key);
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
