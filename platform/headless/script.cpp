// The replay script language, parsed without side effects, from text in memory or line by line
// from a file.
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "platform/pc_keys.h"

namespace platform {
namespace {

// A named key's code in each column: below 0x100 a character code, X(scan) an extended key (0
// first, then the scan code), kNone no such key.
constexpr int kNone = -1;
constexpr int X(int scan) {
  return 0x100 | scan;
}

struct NamedKey {
  std::string name;
  int plain, shift, control, alt;
};

// The keys a script names besides the character keys.
constexpr std::pair<std::string_view, PcKey> kKeyNames[] = {
    {"Space", PcKey::kSpace},   {"Enter", PcKey::kEnter},
    {"Esc", PcKey::kEscape},    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},       {"Home", PcKey::kHome},
    {"Up", PcKey::kUp},         {"PgUp", PcKey::kPageUp},
    {"Left", PcKey::kLeft},     {"Right", PcKey::kRight},
    {"End", PcKey::kEnd},       {"Down", PcKey::kDown},
    {"PgDn", PcKey::kPageDown}, {"Ins", PcKey::kInsert},
    {"Del", PcKey::kDelete},    {"F1", PcKey::kF1},
    {"F2", PcKey::kF2},         {"F3", PcKey::kF3},
    {"F4", PcKey::kF4},         {"F5", PcKey::kF5},
    {"F6", PcKey::kF6},         {"F7", PcKey::kF7},
    {"F8", PcKey::kF8},         {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},       {"F11", PcKey::kF11},
    {"F12", PcKey::kF12},
};

// What the window delivers for `press` with `modifiers`, as one column's entry: the key's own
// codes, or the character it types (Space), or kNone where it gives nothing of its own or
// belongs to the display (Alt+Enter).
int WindowCode(PcKeyPress press, const PcModifiers& modifiers) {
  press.modifiers = modifiers;
  if (IsFullscreenToggle(press) || IsScalingToggle(press)) return kNone;
  const std::vector<uint8_t> codes = PcKeyCodes(press);
  if (codes.size() == 2 && codes[0] == 0) return X(codes[1]);
  if (codes.size() == 1) return codes[0];
  if (codes.empty() && press.key == PcKey::kSpace) return ' ';  // typed as text
  return kNone;
}

NamedKey NamedKeyOf(std::string name, const PcKeyPress& press) {
  PcModifiers shift, control, alt;
  shift.shift = true;
  control.control = true;
  alt.leftAlt = true;
  return {std::move(name), WindowCode(press, {}), WindowCode(press, shift),
          WindowCode(press, control), WindowCode(press, alt)};
}

// The script's key names with the codes the window gives for them (platform/pc_keys.h), worked
// out once. Character keys alone are typed as themselves; only their Ctrl and Alt forms are
// names, a letter named in capitals, and Alt names the key's place on a US keyboard.
const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> kNamedKeys = [] {
    std::vector<NamedKey> keys;
    for (const auto& [name, key] : kKeyNames) {
      PcKeyPress press;
      press.key = key;
      keys.push_back(NamedKeyOf(std::string(name), press));
    }
    for (const UsKey& key : UsCharacterKeys()) {
      PcKeyPress press;
      press.key = PcKey::kCharacter;
      press.character = static_cast<char32_t>(key.character);
      press.place = key.place;
      const char name = key.character >= 'a' && key.character <= 'z'
                            ? static_cast<char>(key.character - 'a' + 'A')
                            : key.character;
      keys.push_back(NamedKeyOf(std::string(1, name), press));
    }
    return keys;
  }();
  return kNamedKeys;
}

// "Shift+", "Ctrl+" or "Alt+" and a key name; a letter after a modifier in either case.
std::optional<int> NamedKeyCode(std::string_view word) {
  static constexpr struct {
    std::string_view prefix;
    int NamedKey::*column;
  } kModifiers[] = {
      {"Shift+", &NamedKey::shift}, {"Ctrl+", &NamedKey::control}, {"Alt+", &NamedKey::alt}};
  int NamedKey::*column = &NamedKey::plain;
  for (const auto& modifier : kModifiers) {
    if (word.size() > modifier.prefix.size() && word.starts_with(modifier.prefix)) {
      word.remove_prefix(modifier.prefix.size());
      column = modifier.column;
      break;
    }
  }
  char capital = 0;
  if (column != &NamedKey::plain && word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') {
    capital = static_cast<char>(word[0] - 'a' + 'A');
    word = std::string_view(&capital, 1);
  }
  if (word.empty()) return std::nullopt;
  // The names by their first letter: this runs for every key of a script, and a single letter
  // such as "m" would otherwise be compared with every name.
  static const auto kByFirstLetter = [] {
    std::array<std::vector<const NamedKey*>, 256> index;
    for (const NamedKey& key : NamedKeys()) {
      index[static_cast<uint8_t>(key.name.front())].push_back(&key);
    }
    return index;
  }();
  for (const NamedKey* key : kByFirstLetter[static_cast<uint8_t>(word.front())]) {
    if (key->name == word && key->*column != kNone) return key->*column;
  }
  return std::nullopt;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The blank-separated words of `text` into `words`, which keeps its storage from line to line.
void Words(std::string_view text, std::vector<std::string_view>& words) {
  words.clear();
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A line longer than this is taken for a file that is no script (a device, binary data).
constexpr size_t kLongestLine = size_t{1} << 20;
// Of a word or text that an error message quotes, no more than this.
constexpr size_t kLongestQuote = 40;

std::string LineError(int lineNumber, const std::string& message) {
  return "line " + std::to_string(lineNumber) + ": " + message;
}

// `text` for a message: its beginning and "..." when it is long, cut between two characters.
std::string Quoted(std::string_view text) {
  if (text.size() <= kLongestQuote) return "'" + std::string(text) + "'";
  size_t end = kLongestQuote;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return "'" + std::string(text.substr(0, end)) + "...'";
}

// The first blank-separated word of `text` from `at` on, and `at` moved past it; empty at the
// end.
std::string_view NextWord(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !IsBlank(text[at])) ++at;
  return text.substr(start, at - start);
}

// One line at a time, so that text in memory and a file read line by line give the same items.
// A key or type line gives its keys, one byte each; any other line at most one item.
class Parser {
 public:
  // Parses `line` (without its line end) into `parsed`. Returns the error, "line N: ...", and
  // then `parsed` holds nothing.
  std::string ParseLine(std::string_view line, int lineNumber, ParsedLine& parsed) {
    lineNumber_ = lineNumber;
    parsed_ = &parsed;
    parsed.keys.clear();
    parsed.hasItem = false;
    error_.clear();
    Parse(line);
    if (!error_.empty()) {
      parsed.keys.clear();
      parsed.hasItem = false;
    }
    return std::move(error_);
  }

 private:
  void Fail(const std::string& message) {
    if (error_.empty()) error_ = LineError(lineNumber_, message);
  }

  void AddKey(uint8_t code) { parsed_->keys.push_back(static_cast<char>(code)); }

  void AddExtendedKey(uint8_t scan) {
    AddKey(0);
    AddKey(scan);
  }

  ScriptItem& AddItem(ScriptItem::Kind kind) {
    ScriptItem& item = parsed_->item;
    item = ScriptItem{};
    item.kind = kind;
    item.line = lineNumber_;
    parsed_->hasItem = true;
    return item;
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
    if (const std::optional<int> code = NamedKeyCode(word)) {
      if (*code >= 0x100) {
        AddExtendedKey(static_cast<uint8_t>(*code));
      } else {
        AddKey(static_cast<uint8_t>(*code));
      }
      return;
    }
    for (const std::string_view prefix : {"code:", "scan:"}) {
      if (word.substr(0, prefix.size()) != prefix) continue;
      const std::optional<unsigned> value = ParseNumber<unsigned>(word.substr(prefix.size()));
      if (!value || *value > 255) {
        Fail("bad key code " + Quoted(word) + " (0..255)");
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
    Fail("unknown key " + Quoted(word));
  }

  void Parse(std::string_view line) {
    size_t at = 0;
    const std::string_view command = NextWord(line, at);
    if (command.empty() || command.front() == '#') return;
    if (command == "key") {
      // Word by word as they come: a line of a million keys keeps no list of its words.
      std::string_view word = NextWord(line, at);
      if (word.empty()) return Fail("key needs at least one key");
      for (; !word.empty(); word = NextWord(line, at)) {
        ParseKey(word);
        if (!error_.empty()) return;
      }
      return;
    }
    if (command == "type") {
      // The text is the rest of the line after the command and one blank, blanks included.
      std::string_view text = line.substr(line.find("type") + 4);
      if (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
      AddCharacters(text);
      return;
    }
    // Kept from line to line: a script of a million lines makes no million allocations.
    static thread_local std::vector<std::string_view> words;
    Words(line.substr(at), words);
    const std::span<const std::string_view> arguments(words);
    if (command == "wait") {
      const std::optional<uint32_t> milliseconds =
          arguments.size() == 1 ? ParseNumber<uint32_t>(arguments[0]) : std::nullopt;
      if (!milliseconds) return Fail("wait needs one number of milliseconds");
      AddItem(ScriptItem::Kind::kWait).milliseconds = *milliseconds;
    } else if (command == "random") {
      if (arguments.empty()) return Fail("random needs at least one value");
      std::vector<uint32_t> values;
      for (std::string_view word : arguments) {
        const std::optional<uint32_t> value = ParseNumber<uint32_t>(word);
        if (!value) return Fail("bad random value " + Quoted(word));
        values.push_back(*value);
      }
      AddItem(ScriptItem::Kind::kRandom).values = std::move(values);
    } else if (command == "snap") {
      if (arguments.size() != 1 || !IsFileName(arguments[0])) {
        return Fail("snap needs one name of letters, digits, '-', '_' or '.'");
      }
      AddItem(ScriptItem::Kind::kSnap).name = std::string(arguments[0]);
    } else {
      Fail("unknown command " + Quoted(command));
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

  ParsedLine* parsed_ = nullptr;
  std::string error_;
  int lineNumber_ = 0;
};

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string TooLong(int lineNumber) {
  return LineError(lineNumber, "longer than " + std::to_string(kLongestLine) + " bytes");
}

// The next line of `file` into `buffer`, without its line end; false at the end of the file,
// or with `error` set when it cannot be read or is too long to be a script's line.
bool ReadLine(std::FILE* file, std::string& buffer, int& lineNumber, std::string& error) {
  buffer.clear();
  errno = 0;
  int c = 0;
  while ((c = getc_unlocked(file)) != EOF && c != '\n') {
    if (buffer.size() >= kLongestLine) {
      error = TooLong(lineNumber + 1);
      return false;
    }
    buffer.push_back(static_cast<char>(c));
  }
  if (c == EOF) {
    if (std::ferror(file)) {
      error = LineError(lineNumber + 1, std::string("cannot be read: ") + std::strerror(errno));
      return false;
    }
    if (buffer.empty()) return false;  // the end; a last line without a line end still counts
  }
  ++lineNumber;
  if (!buffer.empty() && buffer.back() == '\r') buffer.pop_back();
  return true;
}

// The next line of `text` from `at` on, and `at` moved past it; false at its end.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
  if (at > text.size()) return false;
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) end = text.size();
  line = WithoutLineEnd(text.substr(at, end - at));
  at = end + 1;
  return true;
}

}  // namespace

ScriptParse ParseScript(std::string_view text) {
  ScriptParse result;
  Parser parser;
  ParsedLine parsed;
  int lineNumber = 0;
  size_t at = 0;
  std::string_view line;
  while (NextLine(text, at, line)) {
    result.error = parser.ParseLine(line, ++lineNumber, parsed);
    if (!result.error.empty()) {
      result.items.clear();
      break;
    }
    for (const char code : parsed.keys) {
      ScriptItem item;
      item.kind = ScriptItem::Kind::kKey;
      item.line = lineNumber;
      item.code = static_cast<uint8_t>(code);
      result.items.push_back(std::move(item));
    }
    if (parsed.hasItem) result.items.push_back(std::move(parsed.item));
  }
  return result;
}

ScriptReader::ScriptReader(std::FILE* file) : file_(file) {}

ScriptReader::ScriptReader(std::string text) : text_(std::move(text)) {}

ScriptReader::~ScriptReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ScriptReader::ReadNextLine() {
  if (!error_.empty()) return false;
  if (file_ != nullptr) {
    if (!ReadLine(file_, line_, lineNumber_, error_)) return false;
    error_ = Parser().ParseLine(line_, lineNumber_, parsed_);
  } else {
    std::string_view line;
    if (!NextLine(text_, textAt_, line)) return false;
    error_ = Parser().ParseLine(line, ++lineNumber_, parsed_);
  }
  nextKey_ = 0;
  itemTaken_ = false;
  return error_.empty();
}

const ScriptItem* ScriptReader::Peek() {
  for (;;) {
    if (nextKey_ < parsed_.keys.size()) {
      key_.kind = ScriptItem::Kind::kKey;
      key_.line = lineNumber_;
      key_.code = static_cast<uint8_t>(parsed_.keys[nextKey_]);
      return &key_;
    }
    if (parsed_.hasItem && !itemTaken_) return &parsed_.item;
    if (!ReadNextLine()) return nullptr;
  }
}

void ScriptReader::Pop() {
  if (nextKey_ < parsed_.keys.size()) {
    ++nextKey_;
  } else if (parsed_.hasItem) {
    itemTaken_ = true;
  }
}

std::optional<ScriptItem> ScriptReader::Next() {
  const ScriptItem* item = Peek();
  if (item == nullptr) return std::nullopt;
  ScriptItem taken = *item;
  Pop();
  return taken;
}

std::string FirstScriptError(std::FILE* file) {
  Parser parser;
  ParsedLine parsed;
  std::string line;
  int lineNumber = 0;
  std::string error;
  while (error.empty() && ReadLine(file, line, lineNumber, error)) {
    error = parser.ParseLine(line, lineNumber, parsed);
  }
  return error;
}

std::string FirstScriptError(std::string_view text) {
  Parser parser;
  ParsedLine parsed;
  int lineNumber = 0;
  size_t at = 0;
  std::string_view line;
  std::string error;
  while (error.empty() && NextLine(text, at, line)) {
    error = parser.ParseLine(line, ++lineNumber, parsed);
  }
  return error;
}

std::string ReadScriptText(std::FILE* file, std::string& text) {
  text.clear();
  std::string line;
  int lineNumber = 0;
  std::string error;
  while (ReadLine(file, line, lineNumber, error)) {
    text += line;
    text += '\n';
  }
  return error;
}

}  // namespace platform
