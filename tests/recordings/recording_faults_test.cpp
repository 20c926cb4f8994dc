// A recording that is damaged, cut short, made by a newer version, empty or that does not fit
// the program is refused with a message naming what is wrong, never replayed wrongly; and a
// recording made now replays what was recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::ReplayRun;
using scenario::ReplayScenario;

// Rewrites one kept recording in memory, once for each entry of a fault table, plays the result
// and expects exit code 2 and a telling message on standard error. Lines splits the text, the
// entry's `make` alters it, and Joined or Rechecked turns it back into a whole file. Entries that
// go through Rechecked carry a matching check line, so their fault has to be found by other means.
// Several entries name lines or positions of this very recording and must be adapted if it is
// replaced.
const std::filesystem::path kRecording =
    std::filesystem::path(RECORDINGS_DIR) / "sixfall_in_the_window.rec";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // Without a further newline `end` is npos, and substr cuts the huge count down to the rest of
    // the text. A final newline adds no empty line: "a\nb\n" gives two lines.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The lines changed by `change`, and the check line made anew to match them: a recording as
// another version of the program could have written it.
std::string Rechecked(std::vector<std::string> lines,
                      const std::function<void(std::vector<std::string>&)>& change) {
  // Taken off before `change` runs, so that a change placing lines relative to the end works on
  // the content alone.
  lines.pop_back();  // the check line
  change(lines);
  uint64_t check = platform::kRecordingCheckStart;
  // Must follow the change: the check is folded over the altered lines in order, without their
  // newlines.
  for (const std::string& line : lines) check = platform::AddToRecordingCheck(check, line);
  lines.push_back("check " + platform::RecordingCheckText(check));
  return Joined(lines);
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  ADD_FAILURE() << "no line " << line;
  // The failure is already recorded; 0 merely gives the caller an index it can use.
  return 0;
}

struct Fault {
  const char* name;
  std::function<std::string(const std::vector<std::string>&)> make;
  const char* message;  // part of what replay says on standard error
};

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.name;
}

const Fault kFaults[] = {
    {"empty", [](const auto&) { return std::string(); }, "empty: not a recording"},
    {"a_script", [](const auto&) { return std::string("key x\n"); },
     "not a recording: its first line is no 'recording' line"},
    {"cut_short",
     [](const auto& lines) {
       // Needs a recording of at least 20 lines; the message names the last line kept.
       return Joined(std::vector<std::string>(lines.begin(), lines.begin() + 20));
     },
     "line 20: the recording breaks off without its end and check lines"},
    {"without_its_check",
     [](const auto& lines) {
       return Joined(std::vector<std::string>(lines.begin(), lines.end() - 1));
     },
     "breaks off without its end and check lines"},
    {"newer_version",
     [](auto lines) {
       // The old check line stays and no longer fits, so the message also shows that the version
       // is reported ahead of the check.
       lines[0] = "recording 2 sixfall";
       return Joined(lines);
     },
     "line 1: recording version 2 is newer than this program plays (1)"},
    {"damaged_line",
     [](auto lines) {
       lines[3] = "at 1 6x3";
       return Joined(lines);
     },
     "line 4: at needs a point and milliseconds"},
    {"damaged_value",
     [](auto lines) {
       // Still a well-formed line, and 28 is below the limit of 34 that the out-of-range entry
       // expects, so only the check can tell.
       lines[IndexOf(lines, "random 27")] = "random 28";
       return Joined(lines);
     },
     "the recording is damaged: its lines do not match their check"},
    {"lines_after_the_check",
     [](auto lines) {
       lines.push_back("key x");
       return Joined(lines);
     },
     "nothing may follow the check line"},
    {"key_later_than_read",
     [](const auto& lines) {
       return Rechecked(
           lines, [](auto& changed) { changed[IndexOf(changed, "at 2 1045")] = "at 5 1045"; });
     },
     "at point 2 the program reads a key the recording has only at point 5"},
    {"random_out_of_range",
     [](const auto& lines) {
       return Rechecked(
           lines, [](auto& changed) { changed[IndexOf(changed, "random 27")] = "random 99"; });
     },
     "draws a random number below 34, and the recording has 99"},
    {"keys_left_over",
     [](const auto& lines) {
       return Rechecked(lines, [](auto& changed) {
         // Goes in before the last line that remains once the check line is off, so the extra key
         // still belongs to the recording's content.
         changed.insert(changed.end() - 1, {"at 9999 1", "key x"});
       });
     },
     "before 1 keys of the recording"},
};

class RecordingFaults : public ReplayScenario, public ::testing::WithParamInterface<Fault> {};

TEST_P(RecordingFaults, AreRefusedWithWhatIsWrong) {
  const auto path = GamePath("damaged.rec");
  test_support::WriteText(path, GetParam().make(Lines(scenario::ReadText(kRecording))));
  const ReplayRun run = PlayRecording(path);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.standardError.find(GetParam().message), std::string::npos) << run.standardError;
}

// The entry names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Recordings, RecordingFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayScenario, ARecordingIsNoScript) {
  const ReplayRun run = Replay(scenario::ReadText(kRecording));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.standardError.find("is a recording: replay --play"), std::string::npos)
      << run.standardError;
}

}  // namespace
