// The replay script language, parsed without side effects, from text in memory or line by line
// from a file.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// `value`'s digits in `base` (small letters), at least `width` of them with zeros in front: what
// printf's "%0*x" gives, without printf, whose floating-point part the browser's build would carry
// for this alone.
std::string Digits(uint64_t value, int base, size_t width) {
  char text[24];
  const char* const end = std::to_chars(text, text + sizeof text, value, base).ptr;
  std::string digits(text, static_cast<size_t>(end - text));
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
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
// Of a word that an error message quotes, no more than this.
constexpr size_t kLongestQuote = 40;

std::string LineError(int lineNumber, const std::string& message) {
  return "line " + std::to_string(lineNumber) + ": " + message;
}

// `word` for a message, in quotes: its beginning and "..." when it is long, cut between two
// characters. Appended piece by piece: GCC 12 at -O3 takes "'" + std::string(...) for an
// overlapping copy.
std::string Quoted(std::string_view word) {
  std::string quoted = "'";
  if (word.size() <= kLongestQuote) {
    quoted.append(word);
  } else {
    size_t end = kLongestQuote;
    while (end > 0 && (static_cast<uint8_t>(word[end]) & 0xC0) == 0x80) --end;
    quoted.append(word.substr(0, end));
    quoted += "...";
  }
  quoted += '\'';
  return quoted;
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
    parsed.hasItem = false;
    error_.clear();
    if (TakeKeptKeys(line, parsed)) return {};
    parsed.keys.clear();
    const uint64_t checkBefore = check_;
    keyLine_ = false;
    Parse(line);
    if (keyLine_ && error_.empty()) KeepKeys(line, parsed.keys);
    // The check covers every line before its own, as written.
    if (recording_ && !checked_) check_ = AddToRecordingCheck(checkBefore, line);
    if (!error_.empty()) {
      parsed.keys.clear();
      parsed.hasItem = false;
    }
    return std::move(error_);
  }

 private:
  // A script's key lines come back again and again (a bot's moves, a test's rounds): the keys of
  // the last few dozen, by their text. Outside a recording a key line means the same keys
  // wherever it stands, after the first line.
  struct KeptKeys {
    std::string line;
    std::string keys;
  };
  static constexpr size_t kKeptKeyLines = 256;
  // Lines whose hashes fall together share a set of four instead of pushing each other out: a
  // bot's thirty lines would otherwise keep missing each other in a table of one line a place.
  static constexpr size_t kKeptLinesASet = 4;
  static constexpr size_t kLongestKeptLine = 256;

  std::span<KeptKeys, kKeptLinesASet> KeptSetFor(std::string_view line) {
    const size_t set = std::hash<std::string_view>{}(line) % (kKeptKeyLines / kKeptLinesASet);
    return std::span<KeptKeys, kKeptLinesASet>(keptKeys_.data() + set * kKeptLinesASet,
                                               kKeptLinesASet);
  }

  bool TakeKeptKeys(std::string_view line, ParsedLine& parsed) {
    if (recording_ || !sawCommand_ || line.size() > kLongestKeptLine) return false;
    for (const KeptKeys& kept : KeptSetFor(line)) {
      if (kept.keys.empty() || kept.line != line) continue;
      parsed.keys = kept.keys;
      afterAt_ = false;
      return true;
    }
    return false;
  }

  void KeepKeys(std::string_view line, const std::string& keys) {
    if (recording_ || line.size() > kLongestKeptLine || keys.empty()) return;
    const std::span<KeptKeys, kKeptLinesASet> set = KeptSetFor(line);
    KeptKeys* kept = &set[keptReplaced_++ % kKeptLinesASet];  // a full set: one in turn goes
    for (KeptKeys& free : set) {
      if (free.keys.empty()) {
        kept = &free;
        break;
      }
    }
    kept->line.assign(line);
    kept->keys = keys;
  }

  void Fail(const std::string& message) {
    if (error_.empty()) error_ = LineError(lineNumber_, message);
  }

  void AddKey(uint8_t code) { parsed_->keys.push_back(static_cast<char>(code)); }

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
    std::string digits = Digits(value, 16, 4);
    for (char& digit : digits) digit = static_cast<char>(std::toupper(digit));
    return digits;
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
    // Kept from line to line: a script of a million lines makes no million allocations. A key
    // line's words are taken as they come instead: a line of a million keys keeps no list.
    static thread_local std::vector<std::string_view> words;
    words.clear();
    if (command != "key" && command != "type") Words(line.substr(at), words);
    // From a pointer and a size: older standard libraries (the browser build's) lack the
    // constructor from iterators.
    const std::span<const std::string_view> arguments(words.data(), words.size());
    const bool handled = ParseRecordingCommand(command, arguments);
    afterAt_ = command == "at";
    if (handled) return;
    keyLine_ = command == "key" || command == "type";
    if (command == "key") {
      std::string_view word = NextWord(line, at);
      if (word.empty()) return Fail("key needs at least one key");
      for (; !word.empty(); word = NextWord(line, at)) {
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

  // The lines of a recording. True when `command` was one of them or has no place where it
  // stands; false for key and random, which a script and a recording share, and for the
  // script's own commands outside a recording.
  bool ParseRecordingCommand(std::string_view command, std::span<const std::string_view> words) {
    const bool first = !sawCommand_;
    sawCommand_ = true;
    if (command == "recording") {
      if (!first) Fail("'recording' can only be the first line");
      if (first) ParseRecordingLine(words);
      return true;
    }
    const bool ours = command == "start" || command == "time" || command == "file" ||
                      command == "at" || command == "end" || command == "check";
    if (!recording_) {
      if (ours) Fail(Quoted(command) + " belongs in a recording");
      return ours;
    }
    if (checked_) {
      Fail("nothing may follow the check line");
    } else if (command == "check") {
      Check(words);
    } else if (ended_) {
      Fail("only the check line may follow the end line");
    } else if (!started_ && command != "start") {
      Fail("the second line of a recording is its start");
    } else if (command == "start") {
      if (started_) return Fail("a second start"), true;
      started_ = true;
      AddTime(ScriptItem::Kind::kStart, words);
    } else if (command == "time") {
      AddTime(ScriptItem::Kind::kTime, words);
    } else if (command == "file") {
      AddFile(words);
    } else if (command == "at") {
      AddAt(words);
    } else if (command == "end") {
      AddEnd(words);
    } else if (command != "key" && command != "random") {
      Fail(Quoted(command) + " has no place in a recording");
    } else if (command == "key" && !afterAt_) {
      Fail("a key in a recording follows its at line");
    } else {
      return false;
    }
    return true;
  }

  // "check HASH": the recording's lines before it, as they were written. A recording damaged
  // anywhere on the way fails here at the latest, before the program starts.
  void Check(std::span<const std::string_view> words) {
    if (!ended_) return Fail("the check line comes after the end line");
    if (words.size() != 1 || words[0] != RecordingCheckText(check_)) {
      return Fail("the recording is damaged: its lines do not match their check");
    }
    checked_ = true;
  }

  ScriptItem& AddItem(ScriptItem::Kind kind) {
    ScriptItem& item = parsed_->item;
    item = ScriptItem{};
    item.kind = kind;
    item.line = lineNumber_;
    parsed_->hasItem = true;
    return item;
  }

  void ParseRecordingLine(std::span<const std::string_view> words) {
    const std::optional<int> version =
        words.size() == 2 ? ParseNumber<int>(words[0]) : std::nullopt;
    if (!version || *version < 1 || !IsFileName(words[1])) {
      return Fail("'recording' needs a version and a program's name");
    }
    if (*version > kRecordingVersion) {
      return Fail("recording version " + std::to_string(*version) +
                  " is newer than this program plays (" + std::to_string(kRecordingVersion) +
                  "): a later version made it");
    }
    recording_ = true;
    AddItem(ScriptItem::Kind::kRecording).name = std::string(words[1]);
  }

  void AddTime(ScriptItem::Kind kind, std::span<const std::string_view> words) {
    const std::optional<TimeOfDay> time =
        words.size() == 1 ? ParseTimeOfDay(words[0]) : std::nullopt;
    if (!time) return Fail("a time of day is HH:MM:SS.hh");
    AddItem(kind).time = *time;
  }

  // "file NAME absent", "file NAME empty" or "file NAME" and the bytes in hexadecimal.
  void AddFile(std::span<const std::string_view> words) {
    if (words.size() != 2 || !IsFileName(words[0]) || words[0].find('/') != std::string::npos) {
      return Fail("file needs a name and 'absent', 'empty' or its bytes in hexadecimal");
    }
    std::vector<uint8_t> bytes;
    const std::string_view content = words[1];
    if (content != "absent" && content != "empty") {
      if (content.size() % 2 != 0)
        return Fail("the bytes of file " + std::string(words[0]) +
                    " are not whole (an odd number of digits)");
      for (size_t at = 0; at < content.size(); at += 2) {
        const std::optional<uint8_t> byte = HexByte(content.substr(at, 2));
        if (!byte)
          return Fail("bad byte '" + std::string(content.substr(at, 2)) + "' of file " +
                      std::string(words[0]));
        bytes.push_back(*byte);
      }
    }
    ScriptItem& item = AddItem(ScriptItem::Kind::kFile);
    item.name = std::string(words[0]);
    item.absent = content == "absent";
    item.bytes = std::move(bytes);
  }

  static std::optional<uint8_t> HexByte(std::string_view digits) {
    uint8_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, value, 16);
    if (error != std::errc{} || end != digits.data() + 2) return std::nullopt;
    return value;
  }

  // "at POINT MS": the next key was first seen at the program's wait or poll POINT, MS ms after
  // the start.
  void AddAt(std::span<const std::string_view> words) {
    const std::optional<uint64_t> point =
        words.size() == 2 ? ParseNumber<uint64_t>(words[0]) : std::nullopt;
    const std::optional<uint32_t> milliseconds =
        words.size() == 2 ? ParseNumber<uint32_t>(words[1]) : std::nullopt;
    if (!point || !milliseconds) return Fail("at needs a point and milliseconds");
    ScriptItem& item = AddItem(ScriptItem::Kind::kAt);
    item.point = *point;
    item.milliseconds = *milliseconds;
  }

  // "end CODE": the program ended with CODE; "end CODE POINT": it was stopped during POINT.
  void AddEnd(std::span<const std::string_view> words) {
    const std::optional<int> exitCode =
        !words.empty() && words.size() <= 2 ? ParseNumber<int>(words[0]) : std::nullopt;
    const std::optional<uint64_t> point =
        words.size() == 2 ? ParseNumber<uint64_t>(words[1]) : std::optional<uint64_t>(0);
    if (!exitCode || !point || *exitCode < 0 || *exitCode > 255) {
      return Fail("end needs an exit code 0..255 and perhaps a point");
    }
    ended_ = true;
    ScriptItem& item = AddItem(ScriptItem::Kind::kEnd);
    item.exitCode = *exitCode;
    item.point = *point;
  }

 public:
  // After the last line, which was `lineNumber`: "" or what is missing at the end.
  std::string Finish(int lineNumber) const {
    if (!recording_ || checked_) return {};
    return LineError(lineNumber, "the recording breaks off without its end and check lines");
  }

 private:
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
  bool sawCommand_ = false;
  bool recording_ = false;
  bool started_ = false;
  bool ended_ = false;
  bool checked_ = false;
  bool afterAt_ = false;  // the line before was an at line
  bool keyLine_ = false;  // the line parsed last is a key or type line
  std::array<KeptKeys, kKeptKeyLines> keptKeys_;
  size_t keptReplaced_ = 0;
  uint64_t check_ = kRecordingCheckStart;
};

bool ParseTimeField(std::string_view text, int maximum, uint16_t& field) {
  const std::optional<uint16_t> value =
      text.size() == 2 ? ParseNumber<uint16_t>(text) : std::nullopt;
  if (!value || *value > maximum) return false;
  field = *value;
  return true;
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string TooLong(int lineNumber) {
  return LineError(lineNumber, "longer than " + std::to_string(kLongestLine) + " bytes");
}

// Lines are read in pieces of this size: the script's own lines fit in one.
constexpr size_t kLinePiece = 256;

// A piece of a line as fgets leaves it: fgets reads up to its line end, finding it in the
// stream's buffer at once rather than a character at a time, and reads no further (a pipe is
// not waited on for more than a line). A line may hold zero bytes, so where the piece ends is
// told from `piece` filled with line ends beforehand: fgets writes its bytes and a zero, and
// the first line end is either the line's own, with that zero right after it, or the first one
// left past the zero.
struct LinePiece {
  size_t length = 0;   // the bytes read, without a line end
  bool ended = false;  // the line's end was read
};

LinePiece TakeLinePiece(const std::array<char, kLinePiece>& piece) {
  const auto* found = static_cast<const char*>(std::memchr(piece.data(), '\n', piece.size()));
  if (found == nullptr) return {piece.size() - 1, false};  // a full piece
  const auto at = static_cast<size_t>(found - piece.data());
  if (at + 1 < piece.size() && piece[at + 1] == '\0') return {at, true};
  return {at - 1, false};  // cut short by the file's end or an error
}

// The next line of `file` into `buffer`, without its line end; false at the end of the file,
// or with `error` set when it cannot be read or is too long to be a script's line.
bool ReadLine(std::FILE* file, std::string& buffer, int& lineNumber, std::string& error) {
  buffer.clear();
  errno = 0;
  std::array<char, kLinePiece> piece;
  std::memset(piece.data(), '\n', piece.size());
  bool ended = false;
  while (std::fgets(piece.data(), static_cast<int>(piece.size()), file) != nullptr) {
    const LinePiece taken = TakeLinePiece(piece);
    buffer.append(piece.data(), taken.length);
    if (buffer.size() > kLongestLine) {
      error = TooLong(lineNumber + 1);
      return false;
    }
    ended = taken.ended;
    if (ended) break;
    // The bytes and the zero after them are line ends again for the next piece.
    std::memset(piece.data(), '\n', std::min(taken.length + 1, piece.size()));
  }
  if (!ended) {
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

// Hands the items of a parsed line to `items`, the keys one item each.
void AppendItems(ParsedLine& parsed, int lineNumber, std::vector<ScriptItem>& items) {
  for (const char code : parsed.keys) {
    ScriptItem& item = items.emplace_back();
    item.kind = ScriptItem::Kind::kKey;
    item.line = lineNumber;
    item.code = static_cast<uint8_t>(code);
  }
  if (parsed.hasItem) items.push_back(std::move(parsed.item));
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
    AppendItems(parsed, lineNumber, result.items);
  }
  if (result.error.empty()) result.error = parser.Finish(lineNumber);
  if (!result.error.empty()) result.items.clear();
  return result;
}

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  TimeOfDay time;
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
  if (!ParseTimeField(text.substr(0, 2), 23, time.hour) ||
      !ParseTimeField(text.substr(3, 2), 59, time.minute) ||
      !ParseTimeField(text.substr(6, 2), 59, time.second) ||
      !ParseTimeField(text.substr(9, 2), 99, time.hundredths)) {
    return {};
  }
  return time;
}

uint64_t AddToRecordingCheck(uint64_t check, std::string_view line) {
  constexpr uint64_t kPrime = 1099511628211ull;
  for (const char c : line) check = (check ^ static_cast<uint8_t>(c)) * kPrime;
  return (check ^ '\n') * kPrime;
}

std::string RecordingCheckText(uint64_t check) {
  return Digits(check, 16, 16);
}

std::string TimeOfDayText(const TimeOfDay& time) {
  return Digits(time.hour % 100u, 10, 2) + ":" + Digits(time.minute % 100u, 10, 2) + ":" +
         Digits(time.second % 100u, 10, 2) + "." + Digits(time.hundredths % 100u, 10, 2);
}

class ScriptReader::LineParser : public Parser {};

ScriptReader::ScriptReader(std::FILE* file)
    : file_(file), parser_(std::make_unique<LineParser>()) {}

ScriptReader::ScriptReader(std::string text)
    : text_(std::move(text)), parser_(std::make_unique<LineParser>()) {}

ScriptReader::~ScriptReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ScriptReader::ReadNextLine() {
  if (!error_.empty()) return false;
  bool read = false;
  if (file_ != nullptr) {
    read = ReadLine(file_, line_, lineNumber_, error_);
    if (read) error_ = parser_->ParseLine(line_, lineNumber_, parsed_);
  } else if (!text_.empty()) {
    std::string_view line;
    read = NextLine(text_, textAt_, line);
    if (read) error_ = parser_->ParseLine(line, ++lineNumber_, parsed_);
  }
  if (!read && error_.empty()) error_ = parser_->Finish(lineNumber_);
  if (!read) {
    parsed_.keys.clear();
    parsed_.hasItem = false;
  }
  nextKey_ = 0;
  itemTaken_ = false;
  key_.line = lineNumber_;
  return read && error_.empty();
}

const ScriptItem* ScriptReader::PeekPastKeys() {
  for (;;) {
    if (parsed_.hasItem && !itemTaken_) return &parsed_.item;
    if (!ReadNextLine()) return nullptr;
    if (!parsed_.keys.empty()) return Peek();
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
  if (error.empty()) error = parser.Finish(lineNumber);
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
  if (error.empty()) error = parser.Finish(lineNumber);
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
