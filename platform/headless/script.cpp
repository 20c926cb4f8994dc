// The replay script language, parsed without side effects, from text in memory or line by line
// from a file.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string LineError(int lineNumber, const std::string& message) {
  return "line " + std::to_string(lineNumber) + ": " + message;
}

// One line at a time, so that text in memory and a file read line by line give the same items.
class Parser {
 public:
  // Appends the items of `line` (without its line end) to `items`. Returns the error, "line N:
  // ...", and then appends nothing.
  std::string ParseLine(std::string_view line, int lineNumber, std::vector<ScriptItem>& items) {
    lineNumber_ = lineNumber;
    items_ = &items;
    error_.clear();
    const size_t before = items.size();
    Parse(line);
    if (!error_.empty()) items.resize(before);
    return std::move(error_);
  }

 private:
  void Fail(const std::string& message) {
    if (error_.empty()) error_ = LineError(lineNumber_, message);
  }

  void AddKey(uint8_t code) {
    ScriptItem item;
    item.kind = ScriptItem::Kind::kKey;
    item.line = lineNumber_;
    item.code = code;
    items_->push_back(std::move(item));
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

  void Parse(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words.front().front() == '#') return;
    const std::string_view command = words.front();
    const std::vector<std::string_view> arguments(words.begin() + 1, words.end());
    if (command == "key") {
      if (arguments.empty()) return Fail("key needs at least one key");
      for (std::string_view word : arguments) {
        ParseKey(word);
        if (!error_.empty()) return;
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
      items_->push_back(std::move(item));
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
      items_->push_back(std::move(item));
    } else if (command == "snap") {
      if (arguments.size() != 1 || !IsFileName(arguments[0])) {
        return Fail("snap needs one name of letters, digits, '-', '_' or '.'");
      }
      ScriptItem item;
      item.kind = ScriptItem::Kind::kSnap;
      item.line = lineNumber_;
      item.name = std::string(arguments[0]);
      items_->push_back(std::move(item));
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

  std::vector<ScriptItem>* items_ = nullptr;
  std::string error_;
  int lineNumber_ = 0;
};

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The next line of `file` into getline's buffer; false at the end of the file, or with `error`
// set when it cannot be read.
bool ReadLine(std::FILE* file, char*& buffer, size_t& capacity, int& lineNumber,
              std::string_view& line, std::string& error) {
  errno = 0;
  const ssize_t length = getline(&buffer, &capacity, file);
  if (length < 0) {
    if (std::ferror(file)) {
      error = LineError(lineNumber + 1, std::string("cannot be read: ") + std::strerror(errno));
    }
    return false;
  }
  ++lineNumber;
  line = WithoutLineEnd(std::string_view(buffer, static_cast<size_t>(length)));
  return true;
}

}  // namespace

ScriptParse ParseScript(std::string_view text) {
  ScriptParse result;
  Parser parser;
  int lineNumber = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    result.error =
        parser.ParseLine(WithoutLineEnd(text.substr(at, end - at)), ++lineNumber, result.items);
    if (!result.error.empty()) {
      result.items.clear();
      break;
    }
    at = end + 1;
  }
  return result;
}

ScriptReader::ScriptReader(std::FILE* file) : file_(file) {}

ScriptReader::~ScriptReader() {
  std::free(line_);
  if (file_ != nullptr) std::fclose(file_);
}

std::optional<ScriptItem> ScriptReader::Next() {
  Parser parser;
  while (next_ == items_.size()) {
    items_.clear();
    next_ = 0;
    std::string_view line;
    if (!error_.empty() || file_ == nullptr ||
        !ReadLine(file_, line_, capacity_, lineNumber_, line, error_)) {
      return std::nullopt;
    }
    error_ = parser.ParseLine(line, lineNumber_, items_);
  }
  return std::move(items_[next_++]);
}

std::string FirstScriptError(std::FILE* file) {
  Parser parser;
  std::vector<ScriptItem> items;
  char* buffer = nullptr;
  size_t capacity = 0;
  int lineNumber = 0;
  std::string_view line;
  std::string error;
  while (error.empty() && ReadLine(file, buffer, capacity, lineNumber, line, error)) {
    items.clear();
    error = parser.ParseLine(line, lineNumber, items);
  }
  std::free(buffer);
  return error;
}

}  // namespace platform
