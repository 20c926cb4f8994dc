#include "platform/pc_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

// A key of the cursor block or a function key: extended with every modifier.
struct ExtendedKey {
  PcKey key;
  uint8_t plain, shift, control, alt;  // scan codes
};

// The classic BIOS scan codes. Shift changes nothing in the cursor block.
constexpr std::array kExtendedKeys = {
    ExtendedKey{PcKey::kHome, 71, 71, 119, 151},   ExtendedKey{PcKey::kUp, 72, 72, 141, 152},
    ExtendedKey{PcKey::kPageUp, 73, 73, 132, 153}, ExtendedKey{PcKey::kLeft, 75, 75, 115, 155},
    ExtendedKey{PcKey::kRight, 77, 77, 116, 157},  ExtendedKey{PcKey::kEnd, 79, 79, 117, 159},
    ExtendedKey{PcKey::kDown, 80, 80, 145, 160},   ExtendedKey{PcKey::kPageDown, 81, 81, 118, 161},
    ExtendedKey{PcKey::kInsert, 82, 82, 146, 162}, ExtendedKey{PcKey::kDelete, 83, 83, 147, 163},
    ExtendedKey{PcKey::kF1, 59, 84, 94, 104},      ExtendedKey{PcKey::kF2, 60, 85, 95, 105},
    ExtendedKey{PcKey::kF3, 61, 86, 96, 106},      ExtendedKey{PcKey::kF4, 62, 87, 97, 107},
    ExtendedKey{PcKey::kF5, 63, 88, 98, 108},      ExtendedKey{PcKey::kF6, 64, 89, 99, 109},
    ExtendedKey{PcKey::kF7, 65, 90, 100, 110},     ExtendedKey{PcKey::kF8, 66, 91, 101, 111},
    ExtendedKey{PcKey::kF9, 67, 92, 102, 112},     ExtendedKey{PcKey::kF10, 68, 93, 103, 113},
    ExtendedKey{PcKey::kF11, 133, 135, 137, 139},  ExtendedKey{PcKey::kF12, 134, 136, 138, 140},
};

// Without Num Lock the keypad is a second cursor block; with it on, its digits come as text.
constexpr std::array<std::pair<PcKey, PcKey>, 10> kKeypadCursorKeys = {{
    {PcKey::kKeypad8, PcKey::kUp},
    {PcKey::kKeypad2, PcKey::kDown},
    {PcKey::kKeypad4, PcKey::kLeft},
    {PcKey::kKeypad6, PcKey::kRight},
    {PcKey::kKeypad7, PcKey::kHome},
    {PcKey::kKeypad1, PcKey::kEnd},
    {PcKey::kKeypad9, PcKey::kPageUp},
    {PcKey::kKeypad3, PcKey::kPageDown},
    {PcKey::kKeypad0, PcKey::kInsert},
    {PcKey::kKeypadPeriod, PcKey::kDelete},
}};

// Keypad keys that type a character alone and are extended with Ctrl or Alt (0: no code).
struct KeypadKey {
  PcKey key;
  uint8_t control, alt;
};
constexpr std::array kKeypadCommandKeys = {
    KeypadKey{PcKey::kKeypadDivide, 149, 164}, KeypadKey{PcKey::kKeypadMultiply, 150, 55},
    KeypadKey{PcKey::kKeypadMinus, 142, 74},   KeypadKey{PcKey::kKeypadPlus, 144, 78},
    KeypadKey{PcKey::kKeypad5, 143, 0},
};

// The character keys by place, with the scan code Alt with the key gives: the key's place, so a
// layout's letters do not matter. The digit row has codes of its own, not its scan codes.
constexpr UsKey kUsKeys[] = {
    {4, 'a', 30},   {5, 'b', 48},   {6, 'c', 46},   {7, 'd', 32},   {8, 'e', 18},   {9, 'f', 33},
    {10, 'g', 34},  {11, 'h', 35},  {12, 'i', 23},  {13, 'j', 36},  {14, 'k', 37},  {15, 'l', 38},
    {16, 'm', 50},  {17, 'n', 49},  {18, 'o', 24},  {19, 'p', 25},  {20, 'q', 16},  {21, 'r', 19},
    {22, 's', 31},  {23, 't', 20},  {24, 'u', 22},  {25, 'v', 47},  {26, 'w', 17},  {27, 'x', 45},
    {28, 'y', 21},  {29, 'z', 44},  {30, '1', 120}, {31, '2', 121}, {32, '3', 122}, {33, '4', 123},
    {34, '5', 124}, {35, '6', 125}, {36, '7', 126}, {37, '8', 127}, {38, '9', 128}, {39, '0', 129},
    {45, '-', 130}, {46, '=', 131}, {47, '[', 26},  {48, ']', 27},  {49, '\\', 43}, {51, ';', 39},
    {52, '\'', 40}, {53, '`', 41},  {54, ',', 51},  {55, '.', 52},  {56, '/', 53},
};

uint8_t AltScanCode(uint16_t place) {
  for (const UsKey& key : kUsKeys) {
    if (key.place == place) return key.altScanCode;
  }
  return 0;
}

// Ctrl with a character key: a control character, following the layout (the character printed
// on the key) as the text does.
std::vector<uint8_t> ControlCodes(char32_t character) {
  if (character >= 'a' && character <= 'z') return {static_cast<uint8_t>(character - 'a' + 1)};
  switch (character) {
    case '[':
      return {27};
    case '\\':
      return {28};
    case ']':
      return {29};
    case '6':  // Ctrl+^
      return {30};
    case '-':  // Ctrl+_
      return {31};
    case '2':  // Ctrl+@, the NUL character, arrives as an extended key
      return {0, 3};
    default:
      return {};
  }
}

}  // namespace

std::span<const UsKey> UsCharacterKeys() {
  return kUsKeys;
}

uint16_t UsPlaceOf(char character) {
  for (const UsKey& key : kUsKeys) {
    if (key.character == character) return key.place;
  }
  return 0;
}

bool SuppressesText(const PcModifiers& modifiers) {
  return modifiers.control != modifiers.leftAlt;
}

bool IsFullscreenToggle(const PcKeyPress& press) {
  return (press.key == PcKey::kEnter || press.key == PcKey::kKeypadEnter) &&
         (press.modifiers.leftAlt || press.modifiers.rightAlt);
}

bool IsScalingToggle(const PcKeyPress& press) {
  // The lock states (Num Lock, Caps Lock, Scroll Lock's own) do not matter.
  const PcModifiers& m = press.modifiers;
  return press.key == PcKey::kScrollLock && !m.shift && !m.control && !m.leftAlt && !m.rightAlt &&
         !m.gui;
}

std::vector<uint8_t> PcKeyCodes(const PcKeyPress& press) {
  const PcModifiers& modifiers = press.modifiers;
  const bool shift = modifiers.shift;
  const bool control = modifiers.control;
  // Keys that type nothing take either Alt as Alt.
  const bool alt = modifiers.leftAlt || modifiers.rightAlt;
  // Keys that type characters take only the left one: the right one is AltGr on many layouts
  // and types characters (@, {, ...), as does Ctrl with the left Alt on some systems.
  const bool command = SuppressesText(modifiers);
  const bool leftAlt = command && modifiers.leftAlt;
  const bool leftControl = command && control;

  PcKey key = press.key;
  switch (key) {
    case PcKey::kEnter:
    case PcKey::kKeypadEnter:
      return {static_cast<uint8_t>(control ? 10 : 13)};
    case PcKey::kEscape:
      if (alt) return {0, 1};
      return {27};
    case PcKey::kBackspace:
      if (alt) return {0, 14};
      return {static_cast<uint8_t>(control ? 127 : 8)};
    case PcKey::kTab:
      if (alt) return {0, 165};
      if (control) return {0, 148};
      if (shift) return {0, 15};
      return {9};
    case PcKey::kSpace:
      // Alone its character comes as text; Ctrl and Alt keep that from being typed.
      if (command) return {32};
      return {};
    default:
      break;
  }

  // Shift turns the keypad the other way round, like Num Lock; Ctrl and Alt always make it the
  // cursor block.
  if (modifiers.numLock == shift || control || alt) {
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
    const uint8_t scanCode = AltScanCode(press.place);
    if (scanCode != 0) return {0, scanCode};
    return {};
  }
  if (leftControl) return ControlCodes(press.character);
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
