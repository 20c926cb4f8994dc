#include "platform/sdl/key_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

struct KeyCase {
  const char* name;
  SDL_Keycode key;
  SDL_Scancode physicalKey;
  uint16_t modifiers;
  std::vector<uint8_t> codes;
};

const KeyCase kKeyCases[] = {
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, {13}},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, {13}},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, {27}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, {8}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, {9}},
    // Characters come as text input, so the key itself gives nothing (Space only once).
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, {}},
    {"letter", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, {}},
    {"capital letter", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, {}},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, {0, 72}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, {0, 80}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, {0, 75}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, {0, 77}},
    {"Shift+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LSHIFT, {0, 75}},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, {0, 71}},
    {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, {0, 79}},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, {0, 73}},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {0, 81}},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, {0, 82}},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, {0, 83}},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, {0, 59}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, {0, 68}},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, {0, 133}},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, {0, 134}},
    {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, {0, 115}},
    {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_RCTRL, {0, 116}},
    {"Ctrl+Up keeps the plain code", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, {0, 72}},
    {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, {0, 72}},
    {"keypad Del without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, {0, 83}},
    {"keypad 8 with Num Lock types", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, {}},
    {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, {1}},
    {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, {26}},
    // A German layout has Z where a US one has Y: Ctrl follows the printed letter.
    {"Ctrl+Z on a German layout", SDLK_z, SDL_SCANCODE_Y, KMOD_LCTRL, {26}},
    {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, {0, 16}},
    {"Alt+P", SDLK_p, SDL_SCANCODE_P, KMOD_LALT, {0, 25}},
    {"Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, {0, 30}},
    {"Alt+L", SDLK_l, SDL_SCANCODE_L, KMOD_LALT, {0, 38}},
    {"Alt+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, {0, 44}},
    {"Alt+M", SDLK_m, SDL_SCANCODE_M, KMOD_LALT | KMOD_LSHIFT, {0, 50}},
    // Alt gives the key's place, whatever the layout prints on it.
    {"Alt+Z on a German layout", SDLK_z, SDL_SCANCODE_Y, KMOD_LALT, {0, 21}},
    {"Alt+digit", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, {}},
    {"AltGr+Q types", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, {}},
    {"Ctrl+Alt+Q is AltGr", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, {}},
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
    {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, {}},
    {"a media key", SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, KMOD_NONE, {}},
    {"an unknown key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, {}},
};

TEST(PcKeyCodesTest, GivesTheClassicCodes) {
  for (const KeyCase& key : kKeyCases) {
    EXPECT_EQ(PcKeyCodes(key.key, key.physicalKey, key.modifiers), key.codes) << key.name;
  }
}

TEST(PcKeyCodesTest, AltEnterIsTheWindowsOwn) {
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_RALT));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_KP_ENTER, KMOD_LALT));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_a, KMOD_LALT));
}

TEST(PcKeyCodesTest, CommandModifiersKeepTheirCharacterFromBeingTyped) {
  const struct {
    uint16_t modifiers;
    bool suppressed;
  } cases[] = {
      {KMOD_NONE, false},
      {KMOD_LSHIFT, false},
      {KMOD_LCTRL, true},
      {KMOD_RCTRL, true},
      {KMOD_LALT, true},
      {KMOD_RALT, false},
      {KMOD_LCTRL | KMOD_LALT, false},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(SuppressesText(item.modifiers), item.suppressed) << item.modifiers;
  }
}

TEST(PcKeyCodesTest, TextBecomesCodePage437) {
  const struct {
    const char* utf8;
    std::vector<uint8_t> codes;
  } cases[] = {
      {"a", {'a'}},
      {" ", {32}},
      {"\xC3\xA4", {132}},                            // ä
      {"\xC3\x84\xC3\x96\xC3\x9C", {142, 153, 154}},  // Ä Ö Ü
      {"\xC3\x9F", {225}},                            // ß
      {"\xC3\xA9", {130}},                            // é
      {"a\xE2\x82\xAC"
       "b",
       {'a', 'b'}},  // the euro sign has no code page 437 form
      {"\xC3", {}},  // a cut-off sequence
      {"\xFF"
       "a",
       {'a'}},
  };
  for (const auto& item : cases) EXPECT_EQ(Cp437FromTextInput(item.utf8), item.codes) << item.utf8;
}

}  // namespace
}  // namespace platform
