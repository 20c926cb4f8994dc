/*
 * Translates a browser's key event into a PcKeyPress. The place on the keyboard comes from `code`
 * alone and is filled in first, so every result carries it. The key is then sought from the most
 * specific to the most general: Enter, keys named by meaning, the keypad by place, Space, and last
 * a single character reduced to what the key gives without Shift.
 */
#include "platform/web/dom_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace platform {
namespace {

using std::string_view_literals::operator""sv;

// Keys the browser names, by their meaning (the keypad without Num Lock names cursor keys).
constexpr std::array<std::pair<std::string_view, PcKey>, 31> kNamedKeys = {{
    {"Enter"sv, PcKey::kEnter},
    {"Escape"sv, PcKey::kEscape},
    {"Backspace"sv, PcKey::kBackspace},
    {"Tab"sv, PcKey::kTab},
    {"Home"sv, PcKey::kHome},
    {"ArrowUp"sv, PcKey::kUp},
    {"PageUp"sv, PcKey::kPageUp},
    {"ArrowLeft"sv, PcKey::kLeft},
    {"ArrowRight"sv, PcKey::kRight},
    {"End"sv, PcKey::kEnd},
    {"ArrowDown"sv, PcKey::kDown},
    {"PageDown"sv, PcKey::kPageDown},
    {"Insert"sv, PcKey::kInsert},
    {"Delete"sv, PcKey::kDelete},
    {"F1"sv, PcKey::kF1},
    {"F2"sv, PcKey::kF2},
    {"F3"sv, PcKey::kF3},
    {"F4"sv, PcKey::kF4},
    {"F5"sv, PcKey::kF5},
    {"F6"sv, PcKey::kF6},
    {"F7"sv, PcKey::kF7},
    {"F8"sv, PcKey::kF8},
    {"F9"sv, PcKey::kF9},
    {"F10"sv, PcKey::kF10},
    {"F11"sv, PcKey::kF11},
    {"F12"sv, PcKey::kF12},
    {"ScrollLock"sv, PcKey::kScrollLock},
    // Older names of the same keys.
    {"Up"sv, PcKey::kUp},
    {"Down"sv, PcKey::kDown},
    {"Left"sv, PcKey::kLeft},
    {"Right"sv, PcKey::kRight},
}};

// The keypad by place; with Num Lock its digits come as characters.
constexpr std::array<std::pair<std::string_view, PcKey>, 15> kKeypadKeys = {{
    {"Numpad0"sv, PcKey::kKeypad0},
    {"Numpad1"sv, PcKey::kKeypad1},
    {"Numpad2"sv, PcKey::kKeypad2},
    {"Numpad3"sv, PcKey::kKeypad3},
    {"Numpad4"sv, PcKey::kKeypad4},
    {"Numpad5"sv, PcKey::kKeypad5},
    {"Numpad6"sv, PcKey::kKeypad6},
    {"Numpad7"sv, PcKey::kKeypad7},
    {"Numpad8"sv, PcKey::kKeypad8},
    {"Numpad9"sv, PcKey::kKeypad9},
    {"NumpadDecimal"sv, PcKey::kKeypadPeriod},
    {"NumpadDivide"sv, PcKey::kKeypadDivide},
    {"NumpadMultiply"sv, PcKey::kKeypadMultiply},
    {"NumpadSubtract"sv, PcKey::kKeypadMinus},
    {"NumpadAdd"sv, PcKey::kKeypadPlus},
}};

// The browser's names of the character keys that are not letters or digits, by what a US
// keyboard prints on them; their places come from that (platform/pc_keys.h).
struct NamedPlace {
  std::string_view code;
  char usCharacter;
};
// The IntlBackslash entry serves only the Shift lookup in PcKeyPressOfDom, since PlaceOf answers
// that code before it searches here.
constexpr std::array<NamedPlace, 12> kNamedPlaces = {{
    {"Minus"sv, '-'},
    {"Equal"sv, '='},
    {"BracketLeft"sv, '['},
    {"BracketRight"sv, ']'},
    {"Backslash"sv, '\\'},
    {"Semicolon"sv, ';'},
    {"Quote"sv, '\''},
    {"Backquote"sv, '`'},
    {"Comma"sv, ','},
    {"Period"sv, '.'},
    {"Slash"sv, '/'},
    {"IntlBackslash"sv, '\\'},
}};

bool IsLetterCode(std::string_view code) {
  // The length is tested first, so that code[3] exists.
  return code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z';
}

bool IsDigitCode(std::string_view code) {
  return code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9';
}

// Gives 0 for codes without a character place here, such as the cursor keys and the keypad.
uint16_t PlaceOf(std::string_view code) {
  if (IsLetterCode(code)) return UsPlaceOf(static_cast<char>(code[3] - 'A' + 'a'));
  if (IsDigitCode(code)) return UsPlaceOf(code[5]);
  if (code == "Space") return kSpacePlace;
  // Has to come before the search, which would give this key the place of the US backslash.
  if (code == "IntlBackslash") return kNonUsBackslashPlace;
  for (const NamedPlace& place : kNamedPlaces) {
    if (place.code == code) return UsPlaceOf(place.usCharacter);
  }
  return 0;
}

// Changes ASCII letters only; an 'Ä' stays as it is.
char32_t LowerCase(char32_t character) {
  return character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
}

std::optional<char32_t> SingleCharacter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  size_t index = 0;
  const std::optional<char32_t> character = DecodeUtf8(text, index);
  // One decoded character must use up the whole text: "é" passes with its two bytes, while "F1" is
  // refused because its second character is left over.
  if (!character || index != text.size()) return std::nullopt;
  return character;
}

}  // namespace

std::string_view TypedText(std::string_view key) {
  return SingleCharacter(key) ? key : std::string_view{};
}

PcKeyPress PcKeyPressOfDom(std::string_view code, std::string_view key, PcModifiers modifiers,
                           std::string_view printed) {
  PcKeyPress press;
  press.modifiers = modifiers;
  press.place = PlaceOf(code);
  // Both Enter keys carry the same `key`, so only `code` tells them apart; the table below would
  // make both the main one.
  if (key == "Enter") {
    press.key = code == "NumpadEnter" ? PcKey::kKeypadEnter : PcKey::kEnter;
    return press;
  }
  // Searched before the keypad table, so Numpad7 without Num Lock, whose `key` is "Home", becomes
  // kHome and not kKeypad7.
  for (const auto& [name, pcKey] : kNamedKeys) {
    if (name == key) {
      press.key = pcKey;
      return press;
    }
  }
  // The place alone is not enough: a `key` that is neither one character nor "Clear" falls through
  // to the tests below.
  for (const auto& [name, pcKey] : kKeypadKeys) {
    // "Clear": the keypad's 5 without Num Lock.
    if (name == code && (SingleCharacter(key) || key == "Clear")) {
      press.key = pcKey;
      return press;
    }
  }
  if (code == "Space" || key == " ") {
    press.key = PcKey::kSpace;
    return press;
  }
  const std::optional<char32_t> character = SingleCharacter(key);
  if (!character) return press;  // Shift, Dead, Meta, ...: no code of its own
  press.key = PcKey::kCharacter;
  // The character as printed on the key: Ctrl's control characters follow it, whatever Shift
  // makes of it.
  if (const std::optional<char32_t> onKey = SingleCharacter(printed)) {
    press.character = LowerCase(*onKey);
    return press;
  }
  press.character = LowerCase(*character);
  // A digit key counts as its digit with or without Shift, whatever the layout puts there: '!' on
  // Digit1 becomes '1'.
  if (IsDigitCode(code)) {
    press.character = static_cast<char32_t>(code[5]);
  } else if (modifiers.shift && *character < 0x80) {
    // Undoes Shift by the US layout: ':' on Semicolon becomes ';'. Characters beyond ASCII are
    // left alone, and codes not in the table, such as letters, keep the lower-case character set
    // above.
    for (const NamedPlace& place : kNamedPlaces) {
      if (place.code == code) press.character = static_cast<char32_t>(place.usCharacter);
    }
  }
  return press;
}

}  // namespace platform
