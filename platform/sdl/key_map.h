// Which PC key codes a key press gives, apart from the characters that arrive as text: a pure
// function of SDL's key description, so the whole table can be checked without a window.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The codes ReadKey delivers for a key going down, as a PC's keyboard service gives them: empty
// for keys whose character comes as text input (letters, digits, Space, ...) and for keys the PC
// knew no code for. An extended key gives 0 and then its scan code. Shift, Ctrl and Alt pick the
// function keys', cursor keys' and Tab's codes of their own, Alt over Ctrl over Shift; Alt with a
// character key gives that key's place on the keyboard, whatever the layout prints on it.
std::vector<uint8_t> PcKeyCodes(SDL_Keycode key, SDL_Scancode physicalKey, uint16_t modifiers);

// Ctrl or the left Alt alone make a key a command: its character, if any, is not typed. Both
// together are AltGr on some systems, which does type characters.
bool SuppressesText(uint16_t modifiers);

// Alt+Enter belongs to the window (full screen) and never reaches the program.
bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers);

// Scroll Lock alone belongs to the window too: it switches between even scaling and whole-factor
// scaling. The programs never read it, and it gives them no key codes.
bool IsScalingToggle(SDL_Keycode key, uint16_t modifiers);

// Text input (UTF-8) as code page 437 characters; characters without such a form are dropped.
std::vector<uint8_t> Cp437FromTextInput(std::string_view utf8);

}  // namespace platform
