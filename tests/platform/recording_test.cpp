// Recording at the platform's operations: a key is kept with the wait or poll point at which the
// program first saw it and given back at exactly that point, Random and the time of day as they
// were; a program that asks at other points is stopped, never fed the keys wrongly. And the
// recording lines in the script language.
#include "platform/recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fresh_platform.h"
#include "tests/support/scratch_directory.h"

namespace platform {
namespace {

// What a program saw of its keys, Random and the clock, call by call.
struct Seen {
  std::vector<std::string> calls;
  bool operator==(const Seen&) const = default;
};

// A program that polls, waits and reads as a falling game does.
Seen RunProgram() {
  Seen seen;
  const auto note = [&](const std::string& what) { seen.calls.push_back(what); };
  note("pressed " + std::to_string(KeyPressed()));  // 1: x is there at once
  Delay(10);                                        // 2
  note("read " + std::to_string(ReadKey()));        // 3: x, seen at 1
  note("pressed " + std::to_string(KeyPressed()));  // 4: nothing yet
  Delay(100);                                       // 5: Left arrives meanwhile
  note("pressed " + std::to_string(KeyPressed()));  // 6
  note("read " + std::to_string(ReadKey()));        // 7: 0
  note("read " + std::to_string(ReadKey()));        // 8: 75
  note("random " + std::to_string(Random(34)));
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
  GetTime(hour, minute, second, hundredths);
  note("time " + std::to_string(minute) + ":" + std::to_string(second) + "." +
       std::to_string(hundredths));
  note("read " + std::to_string(ReadKey()));  // 9: m, blocking until it comes
  return seen;
}

class Recording : public FreshPlatform {
 protected:
  void SetUp() override {
    HeadlessOptions options;
    options.start = {9, 30, 0, 0};
    options.script = ParseScript("key x\nwait 50\nkey Left\nrandom 17\nwait 2000\nkey m\n").items;
    Start(std::move(options));
  }

  std::string Record() {
    EXPECT_EQ(StartRecording(path_, "test"), "");
    recorded_ = RunProgram();
    detail::RecordingEnds(0);
    return test_support::ReadText(path_);
  }

  void StartPlaying() {
    Start(HeadlessOptions{});
    std::string error;
    const std::optional<PlaybackStart> start = StartPlayback(path_, PlaybackPace::kAtOnce, error);
    ASSERT_TRUE(start) << error;
    EXPECT_EQ(start->program, "test");
    EXPECT_EQ(TimeOfDayText(start->start), "09:30:00.00");
  }

  test_support::ScratchDirectory directory_;
  const std::string path_ = directory_.path() + "/run.rec";
  Seen recorded_;
};

TEST_F(Recording, KeepsEachKeyWithThePointItWasFirstSeenAt) {
  const std::string text = Record();
  EXPECT_NE(text.find("at 1 "), std::string::npos) << text;  // seen by the KeyPressed at 1
  EXPECT_NE(text.find("key x\n"), std::string::npos) << text;
  EXPECT_NE(text.find("at 6 "), std::string::npos) << text;
  EXPECT_NE(text.find("key scan:75\n"), std::string::npos) << text;
  EXPECT_NE(text.find("at 9 "), std::string::npos) << text;  // read by the ReadKey at 9
  EXPECT_NE(text.find("random 17\n"), std::string::npos) << text;
  EXPECT_NE(text.find("time 09:30:00.11\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nend 0\ncheck "), std::string::npos) << text;
}

TEST_F(Recording, PlayedBackGivesTheProgramWhatItSawAtTheSamePoints) {
  Record();
  StartPlaying();
  EXPECT_EQ(RunProgram(), recorded_);
  EXPECT_EQ(detail::RecordingEnds(0), 0);
}

TEST_F(Recording, APlayedProgramThatAsksElsewhereIsStopped) {
  Record();
  StartPlaying();
  EXPECT_EXIT(
      {
        ReadKey();  // 1: x
        ReadKey();  // 2: the recording has the next key only at 6
      },
      ::testing::ExitedWithCode(2),
      "at point 2 the program reads a key the recording has only at point 6");
}

TEST_F(Recording, APlayedProgramThatEndsEarlyEndsWithExitCodeTwo) {
  Record();
  StartPlaying();
  ReadKey();
  EXPECT_EQ(detail::RecordingEnds(0), 2);
}

TEST(RecordingLines, AreTheScriptLanguageWithAVersionAndAnEnd) {
  const ScriptParse parse = ParseScript(
      "recording 1 sixfall\nstart 10:01:02.03\nfile sixsc 8a00\nfile speed absent\n"
      "time 10:01:02.50\nrandom 3 4\nat 12 340\nkey Left\nend 0 99\ncheck 2ad6f2ea7d62d2b6\n");
  ASSERT_NE(parse.error.find("do not match their check"), std::string::npos) << parse.error;
  std::string text =
      "recording 1 sixfall\nstart 10:01:02.03\nfile sixsc 8a00\nfile speed absent\n"
      "time 10:01:02.50\nrandom 3 4\nat 12 340\nkey Left\nend 0 99\n";
  uint64_t check = kRecordingCheckStart;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    check = AddToRecordingCheck(check, text.substr(at, end - at));
    at = end + 1;
  }
  const ScriptParse good = ParseScript(text + "check " + RecordingCheckText(check) + "\n");
  ASSERT_EQ(good.error, "");
  using Kind = ScriptItem::Kind;
  std::vector<Kind> kinds;
  for (const ScriptItem& item : good.items) kinds.push_back(item.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kRecording, Kind::kStart, Kind::kFile, Kind::kFile,
                                      Kind::kTime, Kind::kRandom, Kind::kAt, Kind::kKey, Kind::kKey,
                                      Kind::kEnd}));
  EXPECT_EQ(good.items[2].bytes, (std::vector<uint8_t>{0x8a, 0x00}));
  EXPECT_TRUE(good.items[3].absent);
  EXPECT_EQ(good.items[6].point, 12u);
  EXPECT_EQ(good.items[6].milliseconds, 340u);
  EXPECT_EQ(good.items[9].point, 99u);
}

TEST(RecordingLines, HaveNoPlaceInAPlainScript) {
  for (const char* line :
       {"at 1 2", "start 10:00:00.00", "end 0", "file a absent", "time 10:00:00.00"}) {
    EXPECT_NE(ParseScript(line).error.find("belongs in a recording"), std::string::npos) << line;
  }
  EXPECT_NE(ParseScript("key x\nrecording 1 sixfall").error.find("can only be the first line"),
            std::string::npos);
}

}  // namespace
}  // namespace platform
