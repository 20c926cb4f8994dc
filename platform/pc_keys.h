// Which PC key codes a key press gives, for every backend with a real keyboard: a pure function
// of a neutral description of the key, so the window and the browser give the very same codes
// and the whole table can be checked without either.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// A key by what it does on a PC keyboard. Keys that only type their character (letters,
// digits, punctuation) are kCharacter.
enum class PcKey : uint8_t {
  kCharacter,
  kEnter,
  kKeypadEnter,
  kEscape,
  kBackspace,
  kTab,
  kSpace,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kKeypad0,
  kKeypad1,
  kKeypad2,
  kKeypad3,
  kKeypad4,
  kKeypad5,
  kKeypad6,
  kKeypad7,
  kKeypad8,
  kKeypad9,
  kKeypadPeriod,
  kKeypadDivide,
  kKeypadMultiply,
  kKeypadMinus,
  kKeypadPlus,
  kScrollLock,
  kOther,  // a key the PC knew no code for (Shift itself, Windows keys, media keys, ...)
};

struct PcModifiers {
  bool shift = false;
  bool control = false;
  bool leftAlt = false;
  bool rightAlt = false;
  bool gui = false;
  bool numLock = false;
};

struct PcKeyPress {
  PcKey key = PcKey::kOther;
  // For kCharacter: the character the layout prints on the key, unshifted (letters in lower
  // case); what Ctrl with the key gives follows it.
  char32_t character = 0;
  // The key's place on the keyboard as a USB HID usage (page 7; 4 is the key A on a US
  // keyboard): what Alt with a character key gives, whatever the layout prints on it.
  uint16_t place = 0;
  PcModifiers modifiers;
};

// A character key of a US keyboard: its place as a USB HID usage, the character printed on it
// (unshifted, letters in lower case) and the scan code Alt with it gives.
struct UsKey {
  uint16_t place;
  char character;
  uint8_t altScanCode;
};

// The letters, the digit row and the punctuation keys, each once.
std::span<const UsKey> UsCharacterKeys();
// The place of the key that types `character` unshifted on a US keyboard; 0 for none.
uint16_t UsPlaceOf(char character);
// Places of keys outside that table: Space, and the key an ISO keyboard has beside the left
// Shift (a second backslash key on a US-style layout).
constexpr uint16_t kSpacePlace = 44;
constexpr uint16_t kNonUsBackslashPlace = 100;

// The codes ReadKey delivers for a key going down, as a PC's keyboard service gives them: empty
// for keys whose character comes as text input (letters, digits, Space, ...) and for keys the PC
// knew no code for. An extended key gives 0 and then its scan code. Shift, Ctrl and Alt pick the
// function keys', cursor keys' and Tab's codes of their own, Alt over Ctrl over Shift; Alt with a
// character key gives that key's place on the keyboard, whatever the layout prints on it.
std::vector<uint8_t> PcKeyCodes(const PcKeyPress& press);

// Ctrl or the left Alt alone make a key a command: its character, if any, is not typed. Both
// together are AltGr on some systems, which does type characters.
bool SuppressesText(const PcModifiers& modifiers);

// Alt+Enter belongs to the display (full screen) and never reaches the program.
bool IsFullscreenToggle(const PcKeyPress& press);

// Scroll Lock alone belongs to the display too: it switches between even scaling and
// whole-factor scaling. The programs never read it, and it gives them no key codes.
bool IsScalingToggle(const PcKeyPress& press);

// Typed text (UTF-8) as code page 437 characters; characters without such a form are dropped.
std::vector<uint8_t> Cp437FromTextInput(std::string_view utf8);

}  // namespace platform
