// The replay script's key names against the window: a script that names a key must give the
// very codes the window gives when that key is pressed on a US keyboard, and no key that gives
// codes of its own in the window may be missing from the script.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc_keys.h"
#include "platform/sdl/key_map.h"

namespace platform {
namespace {

using Codes = std::vector<uint8_t>;

struct WindowKey {
  std::string scriptName;
  SDL_Keycode key;
  SDL_Scancode place;
  std::string typed;  // the text input the key sends alone
};

std::vector<WindowKey> NamedWindowKeys() {
  std::vector<WindowKey> keys = {
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, " "},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, ""},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, ""},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, ""},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, ""},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, ""},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, ""},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, ""},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, ""},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, ""},
      {"End", SDLK_END, SDL_SCANCODE_END, ""},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, ""},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, ""},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, ""},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, ""},
  };
  for (int n = 1; n <= 12; ++n) {
    const std::string name = "F" + std::to_string(n);
    const SDL_Scancode place = SDL_GetScancodeFromName(name.c_str());
    keys.push_back({name, SDL_SCANCODE_TO_KEYCODE(place), place, ""});
  }
  return keys;
}

// A US keyboard's character keys: SDL names their places by the character printed on them.
std::vector<WindowKey> CharacterWindowKeys() {
  std::vector<WindowKey> keys;
  for (const char character : std::string("1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./")) {
    const std::string text(1, character);
    const SDL_Scancode place = SDL_GetScancodeFromName(text.c_str());
    keys.push_back({text, static_cast<SDL_Keycode>(character), place, text});
  }
  return keys;
}

// What the window delivers: the key's own codes, then the text it types unless a command
// modifier keeps it back. Alt+Enter and Scroll Lock belong to the window.
Codes OwnCodes(const WindowKey& key, uint16_t modifiers) {
  if (IsFullscreenToggle(key.key, modifiers) || IsScalingToggle(key.key, modifiers)) return {};
  return PcKeyCodes(key.key, key.place, modifiers);
}

struct ScriptResult {
  bool accepted = false;
  Codes codes;
};

ScriptResult ScriptCodes(const std::string& word) {
  const ScriptParse parse = ParseScript("key " + word);
  ScriptResult result;
  result.accepted = parse.error.empty();
  for (const ScriptItem& item : parse.items) result.codes.push_back(item.code);
  return result;
}

const struct {
  const char* prefix;
  uint16_t modifiers;
} kModifiers[] = {
    {"", KMOD_NONE},
    {"Shift+", KMOD_LSHIFT},
    {"Ctrl+", KMOD_LCTRL},
    {"Alt+", KMOD_LALT},
};

void ExpectTheWindowsCodes(const WindowKey& key, const std::string& name) {
  for (const auto& modifier : kModifiers) {
    const std::string word = modifier.prefix + name;
    const ScriptResult script = ScriptCodes(word);
    Codes window = OwnCodes(key, modifier.modifiers);
    if (!script.accepted) {
      EXPECT_EQ(window, Codes{}) << word << " gives codes in the window but is no script name";
      continue;
    }
    if (!SuppressesText(modifier.modifiers)) {
      const Codes typed = Cp437FromTextInput(key.typed);
      window.insert(window.end(), typed.begin(), typed.end());
    }
    EXPECT_EQ(script.codes, window) << word;
  }
}

TEST(ScriptKeyNamesTest, NamedKeysGiveTheWindowsCodes) {
  for (const WindowKey& key : NamedWindowKeys()) {
    ASSERT_NE(key.place, SDL_SCANCODE_UNKNOWN) << key.scriptName;
    ExpectTheWindowsCodes(key, key.scriptName);
  }
}

// Alone a character key types itself; its Shift form is no name (it types another character);
// its Ctrl and Alt forms are names, a letter's in either case.
TEST(ScriptKeyNamesTest, CharacterKeysWithCtrlAndAltGiveTheWindowsCodes) {
  for (const WindowKey& key : CharacterWindowKeys()) {
    ASSERT_NE(key.place, SDL_SCANCODE_UNKNOWN) << key.scriptName;
    const char character = key.scriptName[0];
    if (std::islower(static_cast<unsigned char>(character))) {
      const std::string capital(1, static_cast<char>(std::toupper(character)));
      for (const char* prefix : {"Ctrl+", "Alt+"}) {
        const uint16_t modifiers = prefix[0] == 'C' ? KMOD_LCTRL : KMOD_LALT;
        EXPECT_EQ(ScriptCodes(prefix + capital).codes, OwnCodes(key, modifiers))
            << prefix << capital;
      }
    }
    ExpectTheWindowsCodes(key, key.scriptName);
  }
}

}  // namespace
}  // namespace platform
