#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace platform {
namespace {

std::vector<int> KeyCodes(const ScriptParse& parse) {
  std::vector<int> codes;
  for (const ScriptItem& item : parse.items) {
    if (item.kind == ScriptItem::Kind::kKey) codes.push_back(item.code);
  }
  return codes;
}

struct KeyCase {
  std::string line;
  std::vector<int> codes;
};

class ScriptKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ScriptKeys, GiveTheirCodes) {
  const ScriptParse parse = ParseScript(GetParam().line);
  ASSERT_EQ(parse.error, "") << GetParam().line;
  EXPECT_EQ(KeyCodes(parse), GetParam().codes) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptKeys,
    ::testing::Values(
        KeyCase{"key a", {97}}, KeyCase{"key M m 7", {77, 109, 55}},
        KeyCase{"key ä ö ü Ä Ö Ü ß é", {132, 148, 129, 142, 153, 154, 225, 130}},
        KeyCase{"key Space Enter Esc Backspace Tab", {32, 13, 27, 8, 9}},
        KeyCase{"key Up Left Right Down", {0, 72, 0, 75, 0, 77, 0, 80}},
        KeyCase{"key Home End PgUp PgDn Ins Del", {0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83}},
        KeyCase{"key F1 F10 F11 F12", {0, 59, 0, 68, 0, 133, 0, 134}},
        KeyCase{"key Ctrl+Left Ctrl+Right", {0, 115, 0, 116}},
        KeyCase{"key Ctrl+A Ctrl+Z Ctrl+m", {1, 26, 13}},
        KeyCase{"key Shift+F1 Shift+F10 Ctrl+F1 Ctrl+F10 Alt+F1 Alt+F10",
                {0, 84, 0, 93, 0, 94, 0, 103, 0, 104, 0, 113}},
        KeyCase{"key Shift+F11 Shift+F12 Ctrl+F11 Ctrl+F12 Alt+F11 Alt+F12",
                {0, 135, 0, 136, 0, 137, 0, 138, 0, 139, 0, 140}},
        KeyCase{"key Ctrl+Home Ctrl+End Ctrl+PgUp Ctrl+PgDn Ctrl+Up Ctrl+Down Ctrl+Ins Ctrl+Del",
                {0, 119, 0, 117, 0, 132, 0, 118, 0, 141, 0, 145, 0, 146, 0, 147}},
        KeyCase{"key Alt+Home Alt+Up Alt+PgUp Alt+Left Alt+Right Alt+End Alt+Down Alt+PgDn",
                {0, 151, 0, 152, 0, 153, 0, 155, 0, 157, 0, 159, 0, 160, 0, 161}},
        KeyCase{"key Alt+Ins Alt+Del Shift+Left Shift+Del", {0, 162, 0, 163, 0, 75, 0, 83}},
        KeyCase{"key Shift+Tab Ctrl+Tab Alt+Tab", {0, 15, 0, 148, 0, 165}},
        KeyCase{"key Alt+Esc Alt+Backspace Ctrl+Backspace Ctrl+Enter Ctrl+Space Alt+Space",
                {0, 1, 0, 14, 127, 10, 32, 32}},
        KeyCase{"key Alt+1 Alt+2 Alt+9 Alt+0 Alt+- Alt+=",
                {0, 120, 0, 121, 0, 128, 0, 129, 0, 130, 0, 131}},
        KeyCase{"key Alt+Q Alt+p Alt+A Alt+l Alt+Z Alt+M",
                {0, 16, 0, 25, 0, 30, 0, 38, 0, 44, 0, 50}},
        KeyCase{"key Alt+[ Alt+] Alt+; Alt+' Alt+` Alt+\\ Alt+, Alt+. Alt+/",
                {0, 26, 0, 27, 0, 39, 0, 40, 0, 41, 0, 43, 0, 51, 0, 52, 0, 53}},
        KeyCase{"key Ctrl+2 Ctrl+6 Ctrl+- Ctrl+[ Ctrl+\\ Ctrl+]", {0, 3, 30, 31, 27, 28, 29}},
        // Names of character keys are names only with a modifier.
        KeyCase{"key 1 = [ A", {49, 61, 91, 65}},
        KeyCase{"key code:200 code:0 scan:72", {200, 0, 0, 72}},
        KeyCase{"key \xE2\x86\x91", {0x18}},  // an arrow glyph typed as a character
        KeyCase{"type Hallo du", {72, 97, 108, 108, 111, 32, 100, 117}},
        KeyCase{"type  zwei", {32, 122, 119, 101, 105}},  // one blank separates, the rest counts
        KeyCase{"type Tschüß", {84, 115, 99, 104, 129, 225}},
        KeyCase{"  key   x  \t y", {120, 121}}, KeyCase{"key x\r\nkey y\r\n", {120, 121}},
        KeyCase{"# key x\n\n   \nkey y", {121}}));

TEST(Script, WaitRandomAndSnapKeepTheirValuesAndLines) {
  const ScriptParse parse =
      ParseScript("key a\nwait 600\nrandom 3 0 33\n\nsnap task-screen_1\nkey b");
  ASSERT_EQ(parse.error, "");
  ASSERT_EQ(parse.items.size(), 5u);
  EXPECT_EQ(parse.items[1].kind, ScriptItem::Kind::kWait);
  EXPECT_EQ(parse.items[1].milliseconds, 600u);
  EXPECT_EQ(parse.items[1].line, 2);
  EXPECT_EQ(parse.items[2].kind, ScriptItem::Kind::kRandom);
  EXPECT_EQ(parse.items[2].values, (std::vector<uint32_t>{3, 0, 33}));
  EXPECT_EQ(parse.items[3].kind, ScriptItem::Kind::kSnap);
  EXPECT_EQ(parse.items[3].name, "task-screen_1");
  EXPECT_EQ(parse.items[3].line, 5);
  EXPECT_EQ(parse.items[4].line, 6);
}

struct ErrorCase {
  std::string script;
  std::string error;  // the start of the message
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, NameTheLine) {
  const ScriptParse parse = ParseScript(GetParam().script);
  EXPECT_EQ(parse.error.substr(0, GetParam().error.size()), GetParam().error)
      << "got: " << parse.error;
  EXPECT_TRUE(parse.items.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        ErrorCase{"key Foo", "line 1: unknown key 'Foo'"},
        ErrorCase{"# comment\n\nkey Enter\nkey Entr", "line 4: unknown key"},
        ErrorCase{"key", "line 1: key needs"}, ErrorCase{"key code:256", "line 1: bad key code"},
        ErrorCase{"key scan:x", "line 1: bad key code"},
        ErrorCase{"key Ctrl+1", "line 1: unknown key"},
        // Alt+Enter is the window's, and Shift gives characters no name.
        ErrorCase{"key Alt+Enter", "line 1: unknown key 'Alt+Enter'"},
        ErrorCase{"key Shift+A", "line 1: unknown key"},
        ErrorCase{"key Alt+", "line 1: unknown key"},
        ErrorCase{"key Ctrl+Alt+F1", "line 1: unknown key"},
        ErrorCase{"key alt+F1", "line 1: unknown key"},
        ErrorCase{"key \xE2\x82\xAC", "line 1: character U+20AC"},
        ErrorCase{"type 10\xE2\x82\xAC", "line 1: character U+20AC"},
        ErrorCase{"type \xFF", "line 1: text is not valid UTF-8"},
        ErrorCase{"wait", "line 1: wait needs"}, ErrorCase{"wait -5", "line 1: wait needs"},
        ErrorCase{"wait 5 6", "line 1: wait needs"},
        ErrorCase{"wait 99999999999", "line 1: wait needs"},
        ErrorCase{"random", "line 1: random needs"},
        ErrorCase{"random 1 x", "line 1: bad random value 'x'"},
        ErrorCase{"snap", "line 1: snap needs"}, ErrorCase{"snap ../escape", "line 1: snap needs"},
        ErrorCase{"snap a b", "line 1: snap needs"},
        ErrorCase{"press a", "line 1: unknown command 'press'"}));

// ScriptReader reads a file line by line as the items are wanted; it must give what ParseScript
// gives for the whole text, line numbers and errors included.

// The script as a file standing at its start; the reader closes it.
std::FILE* ScriptFile(const std::string& text) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  return file;
}

struct ReadScript {
  std::vector<ScriptItem> items;
  std::string error;
};

ReadScript ReadAll(const std::string& text) {
  ReadScript read;
  ScriptReader reader(ScriptFile(text));
  while (const std::optional<ScriptItem> item = reader.Next()) read.items.push_back(*item);
  read.error = reader.error();
  // At the end, and after a bad line, it stays there.
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_EQ(reader.error(), read.error);
  return read;
}

void ExpectSameItems(const std::vector<ScriptItem>& read, const std::vector<ScriptItem>& parsed,
                     const std::string& script) {
  ASSERT_EQ(read.size(), parsed.size()) << script;
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i) + " of: " + script);
    EXPECT_EQ(read[i].kind, parsed[i].kind);
    EXPECT_EQ(read[i].line, parsed[i].line);
    EXPECT_EQ(read[i].code, parsed[i].code);
    EXPECT_EQ(read[i].milliseconds, parsed[i].milliseconds);
    EXPECT_EQ(read[i].values, parsed[i].values);
    EXPECT_EQ(read[i].name, parsed[i].name);
  }
}

class ScriptReaderAgrees : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptReaderAgrees, WithParseScript) {
  const std::string& script = GetParam();
  const ScriptParse parse = ParseScript(script);
  const ReadScript read = ReadAll(script);
  EXPECT_EQ(read.error, parse.error) << script;
  std::FILE* file = ScriptFile(script);
  EXPECT_EQ(FirstScriptError(file), parse.error) << script;
  std::fclose(file);
  if (parse.error.empty()) {
    ExpectSameItems(read.items, parse.items, script);
  } else {
    // Up to the bad line the reader has given out the items of the lines before it.
    const int badLine = std::stoi(parse.error.substr(5));
    std::string before;
    size_t at = 0;
    for (int line = 1; line < badLine; ++line) {
      const size_t end = script.find('\n', at);
      before += script.substr(at, end - at + 1);
      at = end + 1;
    }
    ExpectSameItems(read.items, ParseScript(before).items, script);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptReaderAgrees,
    ::testing::Values(
        "", "\n\n", "key x", "key x\n", "key a b\r\nkey Up\r\n",
        "# comment\n\n   \nkey Enter\nwait 600\nwait 5\nrandom 3 0 33\n"
        "snap task-screen_1\nkey F12 Ctrl+Left\ntype  zwei Wörter \nkey b",
        "key " + std::string(2000, 'x'),  // longer than any first buffer
        "key Foo", "key x\nrandom 1\n\nwait 5 6\nkey y\n", "key x\r\nkey y\r\nkey Entr\r\n",
        "type \xFF", "key x\nsnap ../up\n", "random 1\nrandom 2\nrandom x\nrandom 3\n",
        // Lines about as long as what the reader takes at once, and longer: a comment's tail
        // read as a line of its own would be an unknown command.
        "#" + std::string(253, 'c') + "\nkey y", "#" + std::string(254, 'c') + "\nkey y",
        "#" + std::string(255, 'c') + "\nkey y", "#" + std::string(509, 'c') + "\r\nkey y\r\n",
        "key y\n#" + std::string(254, 'c'), "key y\n#" + std::string(600, 'c'),
        "key" + std::string(300, ' ') + "Space Enter\n",
        // Zero bytes are a line's bytes like any other, at its end too.
        std::string("key a\0b\nkey c", 13), std::string("# \0 \nkey x\n#\0", 13),
        std::string("key x\n\0\0", 8), std::string("key x\n#\0\n\0\n", 11),
        // What a piece before left behind is not taken for a line end: a line that ends a
        // second piece one byte short, at the end of the file.
        "key" + std::string(504, ' ') + "x"));

// Key lines that come back are taken from what the reader kept of them: many different lines,
// more than it keeps, in an order that makes them meet, each still gives its own keys.
TEST(ScriptReader, KeyLinesThatComeBackGiveTheirOwnKeys) {
  const std::vector<std::string> names = {"Left", "Right", "Up", "Down", "Space", "Enter", "x"};
  std::vector<std::string> lines;
  for (size_t first = 0; first < names.size(); ++first) {
    for (size_t second = 0; second < names.size(); ++second) {
      for (size_t count = 1; count <= 8; ++count) {
        std::string line = "key";
        for (size_t i = 0; i < count; ++i) line += " " + names[i % 2 == 0 ? first : second];
        lines.push_back(line);
      }
    }
  }
  std::string script;
  std::vector<int> expected;
  for (size_t round = 0; round < 3; ++round) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[(i * (round * 2 + 1)) % lines.size()];
      script += line + "\n";
      // Alone in a script, a line is parsed afresh.
      const std::vector<int> codes = KeyCodes(ParseScript(line));
      expected.insert(expected.end(), codes.begin(), codes.end());
    }
  }
  const ReadScript read = ReadAll(script);
  ASSERT_EQ(read.error, "");
  std::vector<int> codes;
  for (const ScriptItem& item : read.items) codes.push_back(item.code);
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(KeyCodes(ParseScript(script)), expected);
}

// A script from a pipe (a bot writing its moves as the game goes) is read a line at a time: the
// keys of a line come as soon as the line is there, without waiting for more of the pipe.
TEST(ScriptReader, ReadsAPipeALineAtATimeWithoutWaitingForMore) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ScriptReader reader(fdopen(ends[0], "r"));
  const std::string line = "key a b\n";
  ASSERT_EQ(write(ends[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  std::future<std::vector<int>> keys = std::async(std::launch::async, [&reader] {
    std::vector<int> codes;
    for (int k = 0; k < 2; ++k) {
      const std::optional<ScriptItem> item = reader.Next();
      codes.push_back(item ? item->code : -1);
    }
    return codes;
  });
  const bool came = keys.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  close(ends[1]);  // a reader still waiting meets the end now
  EXPECT_TRUE(came) << "the reader waited for more than the line";
  EXPECT_EQ(keys.get(), (std::vector<int>{'a', 'b'}));
}

TEST(ScriptReader, PeekShowsTheItemNextGives) {
  ScriptReader reader(ScriptFile("key a\n\nwait 5\nkey b"));
  const ScriptItem* first = reader.Peek();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->code, 'a');
  EXPECT_EQ(reader.Peek(), first) << "looking again takes nothing";
  reader.Pop();
  const ScriptItem* wait = reader.Peek();
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->kind, ScriptItem::Kind::kWait);
  EXPECT_EQ(wait->line, 3);
  reader.Pop();
  const std::optional<ScriptItem> last = reader.Next();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->code, 'b');
  EXPECT_EQ(reader.Peek(), nullptr);
  reader.Pop();  // at the end, nothing to take
  EXPECT_EQ(reader.Peek(), nullptr);
  EXPECT_EQ(reader.error(), "");
}

}  // namespace
}  // namespace platform
