// The key dialog on the text screen and the legend on the game screen.
#include "fivefall/keys.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/video.h"
#include "tests/support/headless_script.h"
#include "tests/support/screen_text.h"

namespace fivefall {
namespace {

using test_support::StartHeadless;
using test_support::TextAt;
using test_support::TextShownAt;

// The position in this array is the index that DialogCase::prompts uses, so the order must stay
// that of the key table's fields: 0 for links up to 5 for aufgeben.
constexpr std::string_view kPrompts[] = {
    "Taste für links drücken: ",        "Taste für rechts drücken: ",
    "Taste für fallenlassen drücken: ", "Taste für spiegeln drücken: ",
    "Taste für drehen drücken: ",       "Taste für aufgeben drücken: ",
};

// Keys pressed one at a time, as a player answers the prompts: none is waiting when the next
// prompt appears.
std::string Answers(std::initializer_list<std::string_view> keys) {
  std::string script;
  // Each wait stands before its key, so Answers({"a", "b"}) gives "wait 10", "key a", "wait 10",
  // "key b", and the result can be joined to other script lines, as the typed-ahead test does.
  for (std::string_view key : keys) script += "wait 10\nkey " + std::string(key) + "\n";
  return script;
}

// The text screen's row as the dialog leaves it: `text` followed by blanks.
std::string Row(std::string_view utf8) {
  // The conversion has to come before the padding: "ü" is two bytes in UTF-8 but one in code page
  // 437, and only there does a byte equal a screen column. Padded first, a row with an umlaut
  // would end up short of the full width.
  std::string row = platform::Cp437(utf8);
  row.resize(platform::kTextColumns, ' ');
  return row;
}

class KeyDialog : public testing::Test {
 protected:
  // The dialog belongs to the text screen, so graphics are started and then left again with
  // RestoreCrtMode before AssignKeys reads the script's keys into `table`.
  void Run(const std::string& script) {
    StartHeadless(script);
    int driver = platform::kDetect, mode = 0;
    platform::InitGraph(driver, mode, "");
    platform::RestoreCrtMode();
    AssignKeys(table);
  }
  KeyTable table = kDefaultKeys;
};

struct DialogCase {
  std::string_view name;
  std::string script;
  KeyTable expected;
  // One entry for each key of the script, because a refused key brings its prompt up again on the
  // next row.
  std::vector<int> prompts;  // the prompt on each row, as an index of kPrompts
};

// GoogleTest finds this overload through the namespace of DialogCase and names the case in its
// messages instead of dumping the bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* out) {
  *out << c.name;
}

// KeyDialog is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EveryDialog : public KeyDialog, public testing::WithParamInterface<DialogCase> {};

TEST_P(EveryDialog, StoresTheKeysAndRepeatsThePromptOfARefusedOne) {
  const DialogCase& c = GetParam();
  Run(c.script);
  EXPECT_EQ(EncodeKeyTable(table), EncodeKeyTable(c.expected));
  const platform::VideoState& video = platform::Video();
  int row = 1;
  for (int prompt : c.prompts) {
    // All 80 columns are compared, so an echoed answer or remains of an earlier prompt behind the
    // text would fail too.
    EXPECT_EQ(TextAt(video, row, 1, 80), Row(kPrompts[prompt])) << "row " << row;
    EXPECT_EQ(test_support::AttributeAt(video, row, 1), 0x0F) << "white, not blinking";
    ++row;
  }
  // `row` is now one below the last prompt. After seven prompts it is 8: that row must be blank
  // and hold the cursor.
  EXPECT_EQ(TextAt(video, row, 1, 80), Row(""));
  EXPECT_EQ(video.cursorRow, row);
  EXPECT_FALSE(platform::KeyPressed());
}

// In KeysOfSeveralEarlierActions a, b and c are taken for the first three actions. Then b, a and c
// are each refused for spiegeln, so prompt 3 appears four times before d is accepted, and e and f
// finish the nine rows.
INSTANTIATE_TEST_SUITE_P(
    Keys, EveryDialog,
    testing::Values(DialogCase{"SixNewKeys",
                               Answers({"a", "b", "c", "d", "e", "f"}),
                               {'a', 'b', 'c', 'd', 'e', 'f'},
                               {0, 1, 2, 3, 4, 5}},
                    DialogCase{"KeyOfLinksGivenAgainForRechts",
                               Answers({"Left", "Left", "Right", "Space", "s", "d", "g"}),
                               kDefaultKeys,
                               {0, 1, 1, 2, 3, 4, 5}},
                    // Both are code 75.
                    DialogCase{"LeftArrowThenCapitalK",
                               Answers({"Left", "K", "Right", "Space", "s", "d", "g"}),
                               kDefaultKeys,
                               {0, 1, 1, 2, 3, 4, 5}},
                    DialogCase{"KeysOfSeveralEarlierActions",
                               Answers({"a", "b", "c", "b", "a", "c", "d", "e", "f"}),
                               {'a', 'b', 'c', 'd', 'e', 'f'},
                               {0, 1, 2, 3, 3, 3, 3, 4, 5}},
                    DialogCase{"EscapeReturnAndSpace",
                               Answers({"Esc", "Enter", "Space", "x", "y", "z"}),
                               {27, 13, 32, 'x', 'y', 'z'},
                               {0, 1, 2, 3, 4, 5}},
                    // F1 arrives as 0 and its scan code 59, the code of ";"; Up is 72 like "H".
                    DialogCase{"ExtendedKeysByTheirScanCodes",
                               Answers({"F1", ";", "Up", "H", "Down", "x", "y", "z"}),
                               {59, 72, 80, 'x', 'y', 'z'},
                               {0, 1, 1, 2, 2, 3, 4, 5}}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// Just one key goes each time, not the whole queue: z is dropped before the first prompt, a
// answers it and b is dropped, but c survives to answer the second. After d, e and f, g is the
// sixth answer and h is dropped behind it, which leaves nothing waiting.
TEST_F(KeyDialog, KeysTypedAheadAreThrownAwayOneBeforeTheFirstPromptAndOneAfterEachAnswer) {
  // "z" waits when the dialog starts; "b" comes with "a" and goes, "c" is the next answer.
  Run("key z\nwait 10\nkey a b c\n" + Answers({"d", "e", "f"}) + "wait 10\nkey g h\n");
  EXPECT_EQ(EncodeKeyTable(table), EncodeKeyTable({'a', 'c', 'd', 'e', 'f', 'g'}));
  EXPECT_FALSE(platform::KeyPressed());
}

// The arrows are the characters 0x18 to 0x1B. 0x1B is also 27, the code of the Escape key, but as
// a key it must read ESC; the arrow in the legend comes from key code 75.
struct LegendCase {
  std::string_view name;
  KeyTable keys;
  std::string_view legend;  // code page 437
};

void PrintTo(const LegendCase& c, std::ostream* out) {
  *out << c.name;
}

class Legend : public testing::TestWithParam<LegendCase> {};

// KeyLegend only builds the text from the table, so no screen is started here.
TEST_P(Legend, NamesEveryKeyAfterItsLabel) {
  EXPECT_EQ(KeyLegend(GetParam().keys), GetParam().legend);
}

// The codes 72 and 80 become arrows, 27, 13 and 32 become words, and 59 reads as ";" even if F1
// was pressed. The last case uses 32 twice: the dialog would refuse that, but the legend just
// names the key twice.
INSTANTIATE_TEST_SUITE_P(
    Keys, Legend,
    testing::Values(
        LegendCase{"Defaults", kDefaultKeys,
                   "links: \x1B  rechts: \x1A  fallen: SPACE  spiegeln: s  drehen: d  aufgeben: g"},
        LegendCase{
            "UpDownEscapeReturnAndF1",
            {72, 80, 27, 13, 59, 'k'},
            "links: \x18  rechts: \x19  fallen: ESC  spiegeln: RETURN  drehen: ;  aufgeben: k"},
        LegendCase{"SpaceForTwoActions",
                   {32, 32, 'a', 'b', 'c', 'd'},
                   "links: SPACE  rechts: SPACE  fallen: a  spiegeln: b  drehen: c  aufgeben: d"}),
    [](const testing::TestParamInfo<LegendCase>& info) { return std::string(info.param.name); });

TEST(KeyLine, StandsAtTheTopOfTheScreenInTheCurrentColour) {
  StartHeadless("");
  int driver = platform::kDetect, mode = 0;
  platform::InitGraph(driver, mode, "");
  // Colour 14 is set beforehand to show that the line takes the caller's colour and that the same
  // colour is still current afterwards.
  platform::SetColor(14);
  ShowKeyLine(kDefaultKeys);
  EXPECT_TRUE(TextShownAt(5, 1, KeyLegend(kDefaultKeys), 14));
  EXPECT_EQ(platform::GetColor(), 14);
}

// The line follows the table it is given, however often the same one came before.
TEST(KeyLine, ShowsTheKeysOfEachTableInTurn) {
  StartHeadless("");
  int driver = platform::kDetect, mode = 0;
  platform::InitGraph(driver, mode, "");
  const KeyTable others = {72, 80, 27, 13, 59, 'k'};
  // The order covers a table repeated, a change to another one, and the return to the first after
  // the other was shown.
  for (const KeyTable& keys : {kDefaultKeys, kDefaultKeys, others, others, kDefaultKeys}) {
    // Without clearing, the text of the previous pass would still be there and could satisfy the
    // check when the same table comes twice.
    platform::ClearDevice();
    platform::SetColor(14);
    ShowKeyLine(keys);
    EXPECT_TRUE(TextShownAt(5, 1, KeyLegend(keys), 14));
  }
}

}  // namespace
}  // namespace fivefall
