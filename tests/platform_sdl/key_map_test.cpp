/*
 * Holds the translation from SDL key events to the bytes a PC program reads against tables of
 * expected codes. A key gives no code, one byte, or a 0 followed by a second byte. PcKeyCodes
 * handles the key event and Cp437FromTextInput the text event that SDL sends for typed characters,
 * so just one of the two may deliver a keystroke; SuppressesText decides when the text is to be
 * dropped. The two toggles pick out keys the window takes for itself.
 */
#include "platform/sdl/key_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using Codes = std::vector<uint8_t>;

// A key that gives codes of its own with Shift, Ctrl and Alt: each is checked with the left and
// with the right modifier key, and with the others that yield to it (Alt over Ctrl over Shift).
struct ModifiedKey {
  const char* name;
  // The symbol under the current layout; Ctrl with a letter follows this one.
  SDL_Keycode key;
  // The place on the keyboard, named after the US layout; Alt with a letter or digit follows this
  // one, whatever is printed there.
  SDL_Scancode physicalKey;
  // An empty list means the key event gives nothing, either because the character arrives as text
  // input or because the combination has no code. Caps Lock is checked against plain.
  Codes plain, shift, control, alt;
};

// F1 to F10 run in steps of one, and a modifier shifts the whole run: Shift adds 25, Ctrl 35 and
// Alt 45, so F1 is 59, 84, 94, 104. F11 and F12 have a block of their own from 133 on. In the
// cursor block Alt adds 80 (Home 71, 151), while Ctrl follows no fixed offset. Keypad digits give
// nothing with Shift because Shift then makes them type, the same as Num Lock does.
const ModifiedKey kModifiedKeys[] = {
    {"F1", SDLK_F1, SDL_SCANCODE_F1, {0, 59}, {0, 84}, {0, 94}, {0, 104}},
    {"F2", SDLK_F2, SDL_SCANCODE_F2, {0, 60}, {0, 85}, {0, 95}, {0, 105}},
    {"F3", SDLK_F3, SDL_SCANCODE_F3, {0, 61}, {0, 86}, {0, 96}, {0, 106}},
    {"F4", SDLK_F4, SDL_SCANCODE_F4, {0, 62}, {0, 87}, {0, 97}, {0, 107}},
    {"F5", SDLK_F5, SDL_SCANCODE_F5, {0, 63}, {0, 88}, {0, 98}, {0, 108}},
    {"F6", SDLK_F6, SDL_SCANCODE_F6, {0, 64}, {0, 89}, {0, 99}, {0, 109}},
    {"F7", SDLK_F7, SDL_SCANCODE_F7, {0, 65}, {0, 90}, {0, 100}, {0, 110}},
    {"F8", SDLK_F8, SDL_SCANCODE_F8, {0, 66}, {0, 91}, {0, 101}, {0, 111}},
    {"F9", SDLK_F9, SDL_SCANCODE_F9, {0, 67}, {0, 92}, {0, 102}, {0, 112}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, {0, 68}, {0, 93}, {0, 103}, {0, 113}},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, {0, 133}, {0, 135}, {0, 137}, {0, 139}},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, {0, 134}, {0, 136}, {0, 138}, {0, 140}},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, {0, 71}, {0, 71}, {0, 119}, {0, 151}},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, {0, 72}, {0, 72}, {0, 141}, {0, 152}},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, {0, 73}, {0, 73}, {0, 132}, {0, 153}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, {0, 75}, {0, 75}, {0, 115}, {0, 155}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, {0, 77}, {0, 77}, {0, 116}, {0, 157}},
    {"End", SDLK_END, SDL_SCANCODE_END, {0, 79}, {0, 79}, {0, 117}, {0, 159}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, {0, 80}, {0, 80}, {0, 145}, {0, 160}},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, {0, 81}, {0, 81}, {0, 118}, {0, 161}},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, {0, 82}, {0, 82}, {0, 146}, {0, 162}},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, {0, 83}, {0, 83}, {0, 147}, {0, 163}},
    // The keypad without Num Lock is a second cursor block.
    {"keypad 7", SDLK_KP_7, SDL_SCANCODE_KP_7, {0, 71}, {}, {0, 119}, {0, 151}},
    {"keypad 8", SDLK_KP_8, SDL_SCANCODE_KP_8, {0, 72}, {}, {0, 141}, {0, 152}},
    {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, {0, 73}, {}, {0, 132}, {0, 153}},
    {"keypad 4", SDLK_KP_4, SDL_SCANCODE_KP_4, {0, 75}, {}, {0, 115}, {0, 155}},
    {"keypad 6", SDLK_KP_6, SDL_SCANCODE_KP_6, {0, 77}, {}, {0, 116}, {0, 157}},
    {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, {0, 79}, {}, {0, 117}, {0, 159}},
    {"keypad 2", SDLK_KP_2, SDL_SCANCODE_KP_2, {0, 80}, {}, {0, 145}, {0, 160}},
    {"keypad 3", SDLK_KP_3, SDL_SCANCODE_KP_3, {0, 81}, {}, {0, 118}, {0, 161}},
    {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, {0, 82}, {}, {0, 146}, {0, 162}},
    {"keypad Del", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, {0, 83}, {}, {0, 147}, {0, 163}},
    {"keypad 5", SDLK_KP_5, SDL_SCANCODE_KP_5, {}, {}, {0, 143}, {}},
    {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, {}, {}, {0, 149}, {0, 164}},
    {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, {}, {}, {0, 150}, {0, 55}},
    {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, {}, {}, {0, 142}, {0, 74}},
    {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, {}, {}, {0, 144}, {0, 78}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, {9}, {0, 15}, {0, 148}, {0, 165}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, {8}, {8}, {127}, {0, 14}},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, {27}, {27}, {27}, {0, 1}},
    // Alt+Enter never gets here: it is the window's (below).
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, {13}, {13}, {10}, {13}},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, {13}, {13}, {10}, {13}},
    // Characters come as text input, so the key itself gives nothing unless a command
    // modifier keeps the text from being typed.
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, {}, {}, {32}, {32}},
    {"letter a", SDLK_a, SDL_SCANCODE_A, {}, {}, {1}, {0, 30}},
    {"letter z", SDLK_z, SDL_SCANCODE_Z, {}, {}, {26}, {0, 44}},
    {"digit 1", SDLK_1, SDL_SCANCODE_1, {}, {}, {}, {0, 120}},
    {"digit 2", SDLK_2, SDL_SCANCODE_2, {}, {}, {0, 3}, {0, 121}},
    {"digit 6", SDLK_6, SDL_SCANCODE_6, {}, {}, {30}, {0, 125}},
    {"digit 9", SDLK_9, SDL_SCANCODE_9, {}, {}, {}, {0, 128}},
    {"digit 0", SDLK_0, SDL_SCANCODE_0, {}, {}, {}, {0, 129}},
    {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, {}, {}, {31}, {0, 130}},
    {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, {}, {}, {}, {0, 131}},
    {"[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, {}, {}, {27}, {0, 26}},
    {"]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, {}, {}, {29}, {0, 27}},
    {"\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, {}, {}, {28}, {0, 43}},
    {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, {}, {}, {}, {0, 39}},
    {"'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, {}, {}, {}, {0, 40}},
    {"`", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, {}, {}, {}, {0, 41}},
    {",", SDLK_COMMA, SDL_SCANCODE_COMMA, {}, {}, {}, {0, 51}},
    {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, {}, {}, {}, {0, 52}},
    {"/", SDLK_SLASH, SDL_SCANCODE_SLASH, {}, {}, {}, {0, 53}},
    // Keys the PC had no code for.
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, {}, {}, {}, {}},
    {"Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, {}, {}, {}, {}},
    {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, {}, {}, {}, {}},
    {"a media key", SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, {}, {}, {}, {}},
    {"an unknown key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, {}, {}, {}, {}},
};

// Every row is tried with nine modifier states. The right Alt alone and Ctrl with Alt are left out
// since their result depends on whether the key types a character; kKeyCases covers them, as it
// does Num Lock.
TEST(PcKeyCodesTest, GiveTheClassicCodesWithEveryModifier) {
  const struct {
    const char* name;
    uint16_t modifiers;
    // Points to the column of the table that this state must match, so left Ctrl, right Ctrl and
    // Ctrl+Shift share one expectation: for Tab each compares with {0, 148}.
    Codes ModifiedKey::*codes;
  } variants[] = {
      {"alone", KMOD_NONE, &ModifiedKey::plain},
      {"with Caps Lock", KMOD_CAPS, &ModifiedKey::plain},
      {"left Shift", KMOD_LSHIFT, &ModifiedKey::shift},
      {"right Shift", KMOD_RSHIFT, &ModifiedKey::shift},
      {"left Ctrl", KMOD_LCTRL, &ModifiedKey::control},
      {"right Ctrl", KMOD_RCTRL, &ModifiedKey::control},
      {"Ctrl+Shift", KMOD_LCTRL | KMOD_LSHIFT, &ModifiedKey::control},
      {"left Alt", KMOD_LALT, &ModifiedKey::alt},
      {"Alt+Shift", KMOD_LALT | KMOD_RSHIFT, &ModifiedKey::alt},
  };
  for (const ModifiedKey& key : kModifiedKeys) {
    for (const auto& variant : variants) {
      EXPECT_EQ(PcKeyCodes(key.key, key.physicalKey, variant.modifiers), key.*variant.codes)
          << key.name << ", " << variant.name;
    }
  }
}

// One key press with one exact modifier state, for results that the four columns of ModifiedKey
// cannot express. Where key and physicalKey disagree, the row imitates a layout other than the US
// one.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  SDL_Scancode physicalKey;
  uint16_t modifiers;
  Codes codes;
};

// Layouts, Num Lock, AltGr and the right Alt.
const KeyCase kKeyCases[] = {
    {"keypad 8 with Num Lock types", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, {}},
    // Shift turns Num Lock round: the keypad is the cursor block again.
    {"Shift+keypad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, {0, 72}},
    {"Ctrl+keypad 7 with Num Lock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM | KMOD_LCTRL, {0, 119}},
    {"Alt+keypad 3 with Num Lock", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM | KMOD_LALT, {0, 161}},
    {"Ctrl+keypad - with Num Lock",
     SDLK_KP_MINUS,
     SDL_SCANCODE_KP_MINUS,
     KMOD_NUM | KMOD_RCTRL,
     {0, 142}},
    {"capital letter", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_CAPS, {}},
    // A German layout has Z where a US one has Y: Ctrl follows the printed letter, Alt the place.
    {"Ctrl+Z on a German layout", SDLK_z, SDL_SCANCODE_Y, KMOD_LCTRL, {26}},
    {"Alt+Z on a German layout", SDLK_z, SDL_SCANCODE_Y, KMOD_LALT, {0, 21}},
    {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, {0, 16}},
    {"Alt+P", SDLK_p, SDL_SCANCODE_P, KMOD_LALT, {0, 25}},
    {"Alt+L", SDLK_l, SDL_SCANCODE_L, KMOD_LALT, {0, 38}},
    {"Alt+M", SDLK_m, SDL_SCANCODE_M, KMOD_LALT | KMOD_LSHIFT, {0, 50}},
    // A French layout types & on the 1 key; Alt+1 is still the key's place.
    {"Alt+1 on a French layout", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_LALT, {0, 120}},
    {"Alt+= on a German layout", SDLK_QUOTE, SDL_SCANCODE_EQUALS, KMOD_LALT, {0, 131}},
    {"Alt+umlaut key on a German layout", 0xFC, SDL_SCANCODE_LEFTBRACKET, KMOD_LALT, {0, 26}},
    {"Ctrl+umlaut key on a German layout", 0xFC, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, {}},
    // The right Alt is AltGr for character keys, and so are Ctrl and the left Alt together.
    {"AltGr+Q types", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, {}},
    {"AltGr+7 types", SDLK_7, SDL_SCANCODE_7, KMOD_RALT, {}},
    {"Ctrl+Alt+Q is AltGr", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, {}},
    {"Ctrl+Alt+Space is AltGr", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LCTRL | KMOD_LALT, {}},
    {"AltGr+keypad / types", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, KMOD_RALT, {}},
    // Keys that type nothing take either Alt as Alt, and Alt wins over Ctrl.
    {"right Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_RALT, {0, 104}},
    {"right Alt+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_RALT, {0, 155}},
    {"Ctrl+Alt+F5", SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT, {0, 108}},
    {"right Alt+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_RALT, {0, 165}},
    {"Ctrl+1 gives nothing", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, {}},
};

// The German Z shows both rules at once: Ctrl gives 26 because z is the 26th letter, but Alt gives
// {0, 21}, the code of the place called Y. The umlaut key likewise has an Alt code, {0, 26}, from
// its place, which a US keyboard labels [, and nothing with Ctrl, though Ctrl+[ itself gives 27.
TEST(PcKeyCodesTest, FollowLayoutsAndLocks) {
  for (const KeyCase& key : kKeyCases) {
    EXPECT_EQ(PcKeyCodes(key.key, key.physicalKey, key.modifiers), key.codes) << key.name;
  }
}

// Either Alt and either Enter will do, but both parts are needed. PcKeyCodes still answers 13 for
// Alt+Enter, so a caller has to ask for the toggle first or the program would also receive an
// Enter.
TEST(PcKeyCodesTest, AltEnterIsTheWindowsOwn) {
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_RALT));
  EXPECT_TRUE(IsFullscreenToggle(SDLK_KP_ENTER, KMOD_LALT));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(IsFullscreenToggle(SDLK_a, KMOD_LALT));
}

TEST(PcKeyCodesTest, ScrollLockAloneSwitchesTheScaling) {
  EXPECT_TRUE(IsScalingToggle(SDLK_SCROLLLOCK, KMOD_NONE));
  // Lock states and AltGr's own modifier are no modifiers that matter.
  EXPECT_TRUE(IsScalingToggle(SDLK_SCROLLLOCK, KMOD_NUM | KMOD_CAPS | KMOD_SCROLL | KMOD_MODE));
  // At least one modifier of each kind, and both Alts, since the right one counts as Alt here and
  // not as AltGr.
  for (const uint16_t modifiers : {KMOD_LSHIFT, KMOD_RCTRL, KMOD_LALT, KMOD_RALT, KMOD_LGUI}) {
    EXPECT_FALSE(IsScalingToggle(SDLK_SCROLLLOCK, modifiers)) << modifiers;
  }
  EXPECT_FALSE(IsScalingToggle(SDLK_PAUSE, KMOD_NONE));
  EXPECT_FALSE(IsScalingToggle(SDLK_F12, KMOD_NONE));
}

// Has to agree with PcKeyCodes. Ctrl+A already gives code 1 there, so its text must be held back
// or the key would count twice; AltGr+Q gives nothing there, so its text must pass or the key
// would be lost. Ctrl with the left Alt stands for AltGr and so passes too, though each of them
// alone suppresses.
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

// One text event may carry several characters, and each becomes one byte or none. What cannot be
// converted is skipped without a substitute and without ending the run: the three bytes of the
// euro sign vanish as a whole, and the a after 0xFF, a byte that UTF-8 never uses, still arrives.
TEST(PcKeyCodesTest, TextBecomesCodePage437) {
  const struct {
    // Two of the literals are split because a hex escape takes as many hex digits as follow: \xACb
    // would be read as one escape.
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
