// Recordings kept from earlier versions must replay exactly as they did: the same table entry
// (a recording proves its score), the same files, the same tones and waits, the same screens.
// A change that alters any of these breaks every recording players have kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "falling/high_scores.h"
#include "tests/support/replay_scenario.h"

namespace {

using scenario::ReplayRun;
using scenario::ReplayScenario;

// FNV-1a, to pin down a log or a picture in a line of the table below.
uint64_t Fingerprint(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return hash;
}

struct KeptRecording {
  const char* file;
  scenario::GameUnderTest game;
  const char* farewell;
  // The all-time table's first entry it proves; no name for Quintolin, which keeps none.
  const char* name;
  int points;
  int rows;
  uint64_t eventsFingerprint;  // of events.log, the tones and waits of the whole run
  int keysToPicture;           // the picture where the program waits after this many keys
  uint64_t pictureFingerprint;
};

void PrintTo(const KeptRecording& recording, std::ostream* out) {
  *out << recording.file;
}

constexpr scenario::GameUnderTest kQuintolin = {"quintolin", "", ""};

const KeptRecording kKept[] = {
    // The speed check run first (times of day), a row cleared by two bars and a block, a
    // mirrored piece, the name entered.
    {"sixfall_speed_check_and_cleared_row.rec", scenario::kSixfall, "Tschüß\n", "Anna", 1271, 1,
     2637511863557938794u, 31, 16402162371050904238u},
    // Typed in the real window: turned, moved, mirrored, dropped, given up, the name entered.
    {"sixfall_in_the_window.rec", scenario::kSixfall, "Tschüß\n", "Fenster", 424, 0,
     13813963806430818146u, 12, 11709607736753974650u},
    // Keys of its own assigned, bars dropped side by side until rows clear, the statistics.
    {"fivefall_own_keys_and_rows.rec", scenario::kFivefall, "Tschüß\n", "Fenster", 4478, 5,
     2224123908987128890u, 86, 9562355291008399341u},
    // Board 4 covered with nine pieces, then back to the choice and the end.
    {"quintolin_board_covered.rec", kQuintolin, "\n  Tschüß!", nullptr, 0, 0, 14695981039346656037u,
     374, 10194856220401276686u},
};

class KeptRecordings : public ReplayScenario, public ::testing::WithParamInterface<KeptRecording> {
 protected:
  static std::filesystem::path Recording() {
    return std::filesystem::path(RECORDINGS_DIR) / GetParam().file;
  }
};

TEST_P(KeptRecordings, ReplayAsTheyDidWhenTheyWereMade) {
  const KeptRecording& kept = GetParam();
  const ReplayRun run = PlayRecording(Recording());
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(run.standardOutput, kept.farewell);
  if (kept.name != nullptr) {
    UseGame(kept.game);
    const falling::ScoreEntry best = AllTimeTable().rows[0];
    EXPECT_EQ(falling::EntryName(best), kept.name);
    EXPECT_EQ(best.points, kept.points);
    EXPECT_EQ(best.rows, kept.rows);
  }
  EXPECT_EQ(Fingerprint(scenario::ReadText(OutPath("events.log"))), kept.eventsFingerprint);
}

TEST_P(KeptRecordings, ShowTheSameScreenWhereTheProgramWaits) {
  const KeptRecording& kept = GetParam();
  const ReplayRun run = PlayRecording(Recording(), "--keys " + std::to_string(kept.keysToPicture));
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  const test_support::Picture picture = Snapshot("final");
  ASSERT_EQ(picture.colors.size(), 640u * 480u);
  EXPECT_EQ(Fingerprint(std::string_view(reinterpret_cast<const char*>(picture.colors.data()),
                                         picture.colors.size())),
            kept.pictureFingerprint);
}

INSTANTIATE_TEST_SUITE_P(Recordings, KeptRecordings, ::testing::ValuesIn(kKept),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
