// The replay script language, parsed without side effects.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/headless/headless.h"

namespace platform {
namespace {

struct NamedKey {
  std::string_view name;
  bool extended;  // 0 first, then `code` as the scan code
  uint8_t code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Space", false, 32},      {"Enter", false, 13}, {"Esc", false, 27}, {"Backspace", false, 8},
    {"Tab", false, 9},         {"Up", true, 72},     {"Left", true, 75}, {"Right", true, 77},
    {"Down", true, 80},        {"Home", true, 71},   {"End", true, 79},  {"PgUp", true, 73},
    {"PgDn", true, 81},        {"Ins", true, 82},    {"Del", true, 83},  {"F1", true, 59},
    {"F2", true, 60},          {"F3", true, 61},     {"F4", true, 62},   {"F5", true, 63},
    {"F6", true, 64},          {"F7", true, 65},     {"F8", true, 66},   {"F9", true, 67},
    {"F10", true, 68},         {"F11", true, 133},   {"F12", true, 134}, {"Ctrl+Left", true, 115},
    {"Ctrl+Right", true, 116},
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

class Parser {
 public:
  ScriptParse Run(std::string_view text) {
    size_t at = 0;
    while (at <= text.size() && result_.error.empty()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNumber_;
      ParseLine(line);
      at = end + 1;
    }
    if (!result_.error.empty()) result_.items.clear();
    return std::move(result_);
  }

 private:
  void Fail(const std::string& message) {
    if (result_.error.empty())
      result_.error = "line " + std::to_string(lineNumber_) + ": " + message;
  }

  void AddKey(uint8_t code) {
    ScriptItem item;
    item.kind = ScriptItem::Kind::kKey;
    item.line = lineNumber_;
    item.code = code;
    result_.items.push_back(std::move(item));
  }

  void AddExtendedKey(uint8_t scan) {
    AddKey(0);
    AddKey(scan);
  }

  // A character of the script's UTF-8 text as the key that types it.
  bool AddCharacters(std::string_view text) {
    size_t index = 0;
    while (index < text.size()) {
      const std::optional<char32_t> character = DecodeUtf8(text, index);
      if (!character) {
        Fail("text is not valid UTF-8");
        return false;
      }
      const uint8_t code = Cp437FromUnicode(*character);
      if (code == 0 && *character != 0) {
        Fail("character U+" + Hex(*character) + " has no code page 437 form");
        return false;
      }
      AddKey(code);
    }
    return true;
  }

  static std::string Hex(char32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
  }

  void ParseKey(std::string_view word) {
    for (const NamedKey& key : kNamedKeys) {
      if (word == key.name) {
        if (key.extended) {
          AddExtendedKey(key.code);
        } else {
          AddKey(key.code);
        }
        return;
      }
    }
    if (word.size() == 6 && word.substr(0, 5) == "Ctrl+") {
      const char letter = word[5];
      if (letter >= 'A' && letter <= 'Z') return AddKey(static_cast<uint8_t>(letter - 'A' + 1));
      if (letter >= 'a' && letter <= 'z') return AddKey(static_cast<uint8_t>(letter - 'a' + 1));
    }
    for (const std::string_view prefix : {"code:", "scan:"}) {
      if (word.substr(0, prefix.size()) != prefix) continue;
      const std::optional<unsigned> value = ParseNumber<unsigned>(word.substr(prefix.size()));
      if (!value || *value > 255) {
        Fail("bad key code '" + std::string(word) + "' (0..255)");
      } else if (prefix == "scan:") {
        AddExtendedKey(static_cast<uint8_t>(*value));
      } else {
        AddKey(static_cast<uint8_t>(*value));
      }
      return;
    }
    size_t index = 0;
    if (DecodeUtf8(word, index) && index == word.size()) {
      AddCharacters(word);
      return;
    }
    Fail("unknown key '" + std::string(word) + "'");
  }

  void ParseLine(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words.front().front() == '#') return;
    const std::string_view command = words.front();
    const std::vector<std::string_view> arguments(words.begin() + 1, words.end());
    if (command == "key") {
      if (arguments.empty()) return Fail("key needs at least one key");
      for (std::string_view word : arguments) {
        ParseKey(word);
        if (!result_.error.empty()) return;
      }
    } else if (command == "type") {
      // The text is the rest of the line after the command and one blank, blanks included.
      const size_t start = line.find("type") + 4;
      std::string_view text = line.substr(start);
      if (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
      AddCharacters(text);
    } else if (command == "wait") {
      const std::optional<uint32_t> milliseconds =
          arguments.size() == 1 ? ParseNumber<uint32_t>(arguments[0]) : std::nullopt;
      if (!milliseconds) return Fail("wait needs one number of milliseconds");
      ScriptItem item;
      item.kind = ScriptItem::Kind::kWait;
      item.line = lineNumber_;
      item.milliseconds = *milliseconds;
      result_.items.push_back(std::move(item));
    } else if (command == "random") {
      if (arguments.empty()) return Fail("random needs at least one value");
      ScriptItem item;
      item.kind = ScriptItem::Kind::kRandom;
      item.line = lineNumber_;
      for (std::string_view word : arguments) {
        const std::optional<uint32_t> value = ParseNumber<uint32_t>(word);
        if (!value) return Fail("bad random value '" + std::string(word) + "'");
        item.values.push_back(*value);
      }
      result_.items.push_back(std::move(item));
    } else if (command == "snap") {
      if (arguments.size() != 1 || !IsFileName(arguments[0])) {
        return Fail("snap needs one name of letters, digits, '-', '_' or '.'");
      }
      ScriptItem item;
      item.kind = ScriptItem::Kind::kSnap;
      item.line = lineNumber_;
      item.name = std::string(arguments[0]);
      result_.items.push_back(std::move(item));
    } else {
      Fail("unknown command '" + std::string(command) + "'");
    }
  }

  // Snapshot names become file names in the output directory, and must stay in it.
  static bool IsFileName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
      const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
      if (!allowed) return false;
    }
    return true;
  }

  ScriptParse result_;
  int lineNumber_ = 0;
};

}  // namespace

ScriptParse ParseScript(std::string_view text) {
  return Parser().Run(text);
}

}  // namespace platform
