#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/key_map.h"

namespace platform {
namespace {

using Codes = std::vector<uint8_t>;

// One key as a browser reports it on a US layout (its `code`, and its `key` alone and with
// Shift) and as SDL does.
struct Key {
  const char* code;
  const char* key;
  const char* shiftedKey;
  SDL_Keycode sdlKey;
  SDL_Scancode sdlPlace;
};

const Key kKeys[] = {
    {"Enter", "Enter", "Enter", SDLK_RETURN, SDL_SCANCODE_RETURN},
    {"NumpadEnter", "Enter", "Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER},
    {"Escape", "Escape", "Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {"Backspace", "Backspace", "Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
    {"Tab", "Tab", "Tab", SDLK_TAB, SDL_SCANCODE_TAB},
    {"Space", " ", " ", SDLK_SPACE, SDL_SCANCODE_SPACE},
    {"Home", "Home", "Home", SDLK_HOME, SDL_SCANCODE_HOME},
    {"ArrowUp", "ArrowUp", "ArrowUp", SDLK_UP, SDL_SCANCODE_UP},
    {"PageUp", "PageUp", "PageUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
    {"ArrowLeft", "ArrowLeft", "ArrowLeft", SDLK_LEFT, SDL_SCANCODE_LEFT},
    {"ArrowRight", "ArrowRight", "ArrowRight", SDLK_RIGHT, SDL_SCANCODE_RIGHT},
    {"End", "End", "End", SDLK_END, SDL_SCANCODE_END},
    {"ArrowDown", "ArrowDown", "ArrowDown", SDLK_DOWN, SDL_SCANCODE_DOWN},
    {"PageDown", "PageDown", "PageDown", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
    {"Insert", "Insert", "Insert", SDLK_INSERT, SDL_SCANCODE_INSERT},
    {"Delete", "Delete", "Delete", SDLK_DELETE, SDL_SCANCODE_DELETE},
    {"F1", "F1", "F1", SDLK_F1, SDL_SCANCODE_F1},
    {"F5", "F5", "F5", SDLK_F5, SDL_SCANCODE_F5},
    {"F10", "F10", "F10", SDLK_F10, SDL_SCANCODE_F10},
    {"F11", "F11", "F11", SDLK_F11, SDL_SCANCODE_F11},
    {"F12", "F12", "F12", SDLK_F12, SDL_SCANCODE_F12},
    {"KeyA", "a", "A", SDLK_a, SDL_SCANCODE_A},
    {"KeyM", "m", "M", SDLK_m, SDL_SCANCODE_M},
    {"KeyZ", "z", "Z", SDLK_z, SDL_SCANCODE_Z},
    {"Digit1", "1", "!", SDLK_1, SDL_SCANCODE_1},
    {"Digit2", "2", "@", SDLK_2, SDL_SCANCODE_2},
    {"Digit6", "6", "^", SDLK_6, SDL_SCANCODE_6},
    {"Digit0", "0", ")", SDLK_0, SDL_SCANCODE_0},
    {"Minus", "-", "_", SDLK_MINUS, SDL_SCANCODE_MINUS},
    {"Equal", "=", "+", SDLK_EQUALS, SDL_SCANCODE_EQUALS},
    {"BracketLeft", "[", "{", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", "]", "}", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", "\\", "|", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
    {"Semicolon", ";", ":", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
    {"Quote", "'", "\"", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
    {"Backquote", "`", "~", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
    {"Comma", ",", "<", SDLK_COMMA, SDL_SCANCODE_COMMA},
    {"Period", ".", ">", SDLK_PERIOD, SDL_SCANCODE_PERIOD},
    {"Slash", "/", "?", SDLK_SLASH, SDL_SCANCODE_SLASH},
    {"NumpadDivide", "/", "/", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", "*", "*", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadSubtract", "-", "-", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", "+", "+", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS},
    {"ShiftLeft", "Shift", "Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
    {"ScrollLock", "ScrollLock", "ScrollLock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
    {"PrintScreen", "PrintScreen", "PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN},
};

struct Modifiers {
  const char* name;
  PcModifiers dom;
  uint16_t sdl;
};

const Modifiers kModifiers[] = {
    {"alone", {}, KMOD_NONE},
    {"Shift", {.shift = true}, KMOD_LSHIFT},
    {"Ctrl", {.control = true}, KMOD_LCTRL},
    {"Ctrl+Shift", {.shift = true, .control = true}, KMOD_LCTRL | KMOD_RSHIFT},
    {"left Alt", {.leftAlt = true}, KMOD_LALT},
    {"right Alt", {.rightAlt = true}, KMOD_RALT},
    {"Alt+Shift", {.shift = true, .leftAlt = true}, KMOD_LALT | KMOD_LSHIFT},
    {"Ctrl+left Alt", {.control = true, .leftAlt = true}, KMOD_LCTRL | KMOD_LALT},
};

TEST(DomKeysTest, EveryKeyGivesTheWindowsCodesWithEveryModifier) {
  for (const Key& key : kKeys) {
    for (const Modifiers& modifiers : kModifiers) {
      const char* domKey = modifiers.dom.shift ? key.shiftedKey : key.key;
      EXPECT_EQ(PcKeyCodes(PcKeyPressOfDom(key.code, domKey, modifiers.dom)),
                PcKeyCodes(key.sdlKey, key.sdlPlace, modifiers.sdl))
          << key.code << ", " << modifiers.name;
    }
  }
}

// The keypad's digits: the browser names them by the lock state (and Shift, which turns Num
// Lock round), SDL always as keypad keys with the state beside them.
struct KeypadKey {
  const char* code;
  const char* digit;
  const char* cursorKey;
  SDL_Keycode sdlKey;
  SDL_Scancode sdlPlace;
};

const KeypadKey kKeypadKeys[] = {
    {"Numpad8", "8", "ArrowUp", SDLK_KP_8, SDL_SCANCODE_KP_8},
    {"Numpad4", "4", "ArrowLeft", SDLK_KP_4, SDL_SCANCODE_KP_4},
    {"Numpad7", "7", "Home", SDLK_KP_7, SDL_SCANCODE_KP_7},
    {"Numpad3", "3", "PageDown", SDLK_KP_3, SDL_SCANCODE_KP_3},
    {"Numpad0", "0", "Insert", SDLK_KP_0, SDL_SCANCODE_KP_0},
    {"NumpadDecimal", ".", "Delete", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD},
    {"Numpad5", "5", "Clear", SDLK_KP_5, SDL_SCANCODE_KP_5},
};

TEST(DomKeysTest, TheKeypadFollowsNumLockAsInTheWindow) {
  for (const KeypadKey& key : kKeypadKeys) {
    for (const bool numLock : {false, true}) {
      for (const Modifiers& modifiers : kModifiers) {
        PcModifiers dom = modifiers.dom;
        dom.numLock = numLock;
        // The browser already gives the cursor key's name wherever the PC sees the cursor block.
        const bool digit = numLock != dom.shift && !dom.control && !dom.leftAlt && !dom.rightAlt;
        const char* domKey = digit ? key.digit : key.cursorKey;
        const uint16_t sdl = modifiers.sdl | (numLock ? KMOD_NUM : 0);
        EXPECT_EQ(PcKeyCodes(PcKeyPressOfDom(key.code, domKey, dom)),
                  PcKeyCodes(key.sdlKey, key.sdlPlace, sdl))
            << key.code << ", " << modifiers.name << (numLock ? ", Num Lock" : "");
      }
    }
  }
}

// What a key types when it gives no code: the browser's `key` where it is one character, as
// the window's text input does.
TEST(DomKeysTest, TextComesFromTheLayoutsCharacter) {
  const struct {
    const char* code;
    const char* key;
    PcModifiers modifiers;
    Codes typed;
  } cases[] = {
      {"KeyA", "a", {}, {'a'}},
      {"KeyA", "A", {.shift = true}, {'A'}},
      {"Space", " ", {}, {' '}},
      // A German layout: umlauts and sharp s in code page 437, Z and Y swapped, AltGr+Q.
      {"BracketLeft", "\xC3\xBC", {}, {129}},
      {"Quote", "\xC3\x84", {.shift = true}, {142}},
      {"Minus", "\xC3\x9F", {}, {225}},
      {"KeyY", "z", {}, {'z'}},
      {"KeyQ", "@", {}, {'@'}},
      // A dead key types nothing by itself; what it makes comes as text on its own.
      {"Equal", "Dead", {}, {}},
      {"ShiftLeft", "Shift", {.shift = true}, {}},
      // Characters without a code page 437 form are dropped.
      {"KeyE", "\xE2\x82\xAC", {}, {}},
  };
  for (const auto& test : cases) {
    EXPECT_TRUE(PcKeyCodes(PcKeyPressOfDom(test.code, test.key, test.modifiers)).empty())
        << test.code << " " << test.key;
    EXPECT_EQ(Cp437FromTextInput(TypedText(test.key)), test.typed) << test.code << " " << test.key;
  }
}

// Ctrl follows the character the layout prints on the key, Alt the key's place: a German
// keyboard's Z (where a US one has Y).
TEST(DomKeysTest, CtrlFollowsTheLayoutAndAltThePlace) {
  EXPECT_EQ(PcKeyCodes(PcKeyPressOfDom("KeyY", "z", {.control = true})), Codes{26});
  EXPECT_EQ(PcKeyCodes(PcKeyPressOfDom("KeyY", "z", {.leftAlt = true})), (Codes{0, 21}));
  EXPECT_EQ(PcKeyCodes(PcKeyPressOfDom("KeyY", "Z", {.shift = true, .control = true})), Codes{26});
}

TEST(DomKeysTest, TheDisplaysOwnKeys) {
  EXPECT_TRUE(IsFullscreenToggle(PcKeyPressOfDom("Enter", "Enter", {.leftAlt = true})));
  EXPECT_TRUE(IsFullscreenToggle(PcKeyPressOfDom("NumpadEnter", "Enter", {.rightAlt = true})));
  EXPECT_FALSE(IsFullscreenToggle(PcKeyPressOfDom("Enter", "Enter", {})));
  EXPECT_TRUE(IsScalingToggle(PcKeyPressOfDom("ScrollLock", "ScrollLock", {})));
  EXPECT_FALSE(IsScalingToggle(PcKeyPressOfDom("ScrollLock", "ScrollLock", {.shift = true})));
}

}  // namespace
}  // namespace platform
