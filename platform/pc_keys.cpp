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

// USB HID usages of the character keys' places (a US keyboard's letters on them).
constexpr uint16_t Letter(char letter) {
  return static_cast<uint16_t>(4 + (letter - 'a'));
}
constexpr uint16_t kDigit1 = 30;  // 1 to 9 follow, then 0
constexpr uint16_t kMinus = 45, kEquals = 46, kLeftBracket = 47, kRightBracket = 48,
                   kBackslash = 49, kSemicolon = 51, kApostrophe = 52, kGrave = 53, kComma = 54,
                   kPeriod = 55, kSlash = 56;

struct PhysicalKey {
  uint16_t place;
  uint8_t scanCode;
};

// What Alt with a character key gives: the key's place, so a layout's letters do not matter.
// The digit row has codes of its own, not its scan codes.
constexpr PhysicalKey kAltKeys[] = {
    {kDigit1, 120},     {kDigit1 + 1, 121}, {kDigit1 + 2, 122}, {kDigit1 + 3, 123},
    {kDigit1 + 4, 124}, {kDigit1 + 5, 125}, {kDigit1 + 6, 126}, {kDigit1 + 7, 127},
    {kDigit1 + 8, 128}, {kDigit1 + 9, 129}, {kMinus, 130},      {kEquals, 131},
    {Letter('q'), 16},  {Letter('w'), 17},  {Letter('e'), 18},  {Letter('r'), 19},
    {Letter('t'), 20},  {Letter('y'), 21},  {Letter('u'), 22},  {Letter('i'), 23},
    {Letter('o'), 24},  {Letter('p'), 25},  {kLeftBracket, 26}, {kRightBracket, 27},
    {Letter('a'), 30},  {Letter('s'), 31},  {Letter('d'), 32},  {Letter('f'), 33},
    {Letter('g'), 34},  {Letter('h'), 35},  {Letter('j'), 36},  {Letter('k'), 37},
    {Letter('l'), 38},  {kSemicolon, 39},   {kApostrophe, 40},  {kGrave, 41},
    {kBackslash, 43},   {Letter('z'), 44},  {Letter('x'), 45},  {Letter('c'), 46},
    {Letter('v'), 47},  {Letter('b'), 48},  {Letter('n'), 49},  {Letter('m'), 50},
    {kComma, 51},       {kPeriod, 52},      {kSlash, 53},
};

uint8_t AltScanCode(uint16_t place) {
  for (const PhysicalKey& key : kAltKeys) {
    if (key.place == place) return key.scanCode;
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
