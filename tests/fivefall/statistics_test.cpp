// The statistics screen after a game: the counts at their pieces, the five lines, the wait.
#include "fivefall/statistics.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fivefall/catalogue.h"
#include "gtest/gtest.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "tests/support/headless_script.h"
#include "tests/support/screen_text.h"

namespace fivefall {
namespace {

using test_support::StartHeadless;
using test_support::TextShownAt;

using Counts = std::array<int16_t, kPieceCount + 1>;  // [0] unused

// `total` pieces spread as evenly as they go.
Counts CountsAddingUpTo(int total) {
  Counts counts{};
  for (int k = 1; k <= kPieceCount; ++k) {
    // The remainder goes to the first pieces, one each: 37 over twelve pieces is 3 with 1 left, so
    // piece 1 gets 4 and the others 3. Entry 0 stays zero.
    counts[k] = static_cast<int16_t>(total / kPieceCount + (k <= total % kPieceCount ? 1 : 0));
  }
  return counts;
}

class Statistics : public testing::Test {
 protected:
  // The script must contain Enter, since ShowStatistics returns only after it. Each call sets up
  // the screen and the catalogue again, so a test can show several cases in a row.
  void Show(const Counts& counts, int32_t score, int16_t lines,
            std::string_view script = "key Enter\n") {
    StartHeadless(script);
    int driver = platform::kDetect, mode = 0;
    platform::InitGraph(driver, mode, "");
    BuildCatalogue(cat);
    ShowStatistics(cat, counts, score, lines);
  }
  Catalogue cat;
};

// The five texts are in screen order, from y 180 down to 260 in steps of 20.
struct LinesCase {
  int total;
  int32_t score;
  int16_t lines;
  std::string_view totalLine, averageLine, linesLine, scoreLine, perRowLine;
};

// Worked out without floating point, the average reads as printf's "%5.2f" of total / 12 gives
// it, for every total the 16-bit counter can hold.
TEST(AverageText, IsPrintfsFixedPointOfTheTotalByTwelve) {
  // The counter is an int because an int16_t could never pass INT16_MAX and the loop would not
  // end. No twelfth lies exactly half-way between two hundredths, so there are no ties whose
  // rounding could differ.
  for (int total = INT16_MIN; total <= INT16_MAX; ++total) {
    std::array<char, 32> expected{};
    std::snprintf(expected.data(), expected.size(), "%5.2f", total / 12.0);
    ASSERT_EQ(AverageText(static_cast<int16_t>(total)), expected.data()) << total;
  }
}

// Points per row are a quotient only when the rows are above zero; with 0 or -3 rows the line says
// "nicht definiert". Averages are rounded, 5 / 12 = 0.4167 to 0.42, while points per row are cut,
// 123456 / 300 = 411.52 to 411.
TEST_F(Statistics, FiveLinesGiveTotalAverageRowsPointsAndPointsPerRow) {
  const LinesCase cases[] = {
      // The blank fills the average's five-character field.
      {37, 0, 0, "Steine insgesamt: 37", "Erwartungswert:  3.08", "Reihen :0", "Punkte: 0",
       "Punkte pro Reihe: nicht definiert"},
      // The remainder of 999 / 7 is dropped.
      {120, 999, 7, "Steine insgesamt: 120", "Erwartungswert: 10.00", "Reihen :7", "Punkte: 999",
       "Punkte pro Reihe: 142"},
      // Wider than the field: it takes six characters.
      {1200, 123456, 300, "Steine insgesamt: 1200", "Erwartungswert: 100.00", "Reihen :300",
       "Punkte: 123456", "Punkte pro Reihe: 411"},
      // Short drops cost points; the division truncates toward zero.
      {1, -999, 7, "Steine insgesamt: 1", "Erwartungswert:  0.08", "Reihen :7", "Punkte: -999",
       "Punkte pro Reihe: -142"},
      {5, 40, -3, "Steine insgesamt: 5", "Erwartungswert:  0.42", "Reihen :-3", "Punkte: 40",
       "Punkte pro Reihe: nicht definiert"},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " pieces");
    Show(CountsAddingUpTo(c.total), c.score, c.lines);
    EXPECT_TRUE(TextShownAt(220, 180, c.totalLine, 15));
    EXPECT_TRUE(TextShownAt(220, 200, c.averageLine, 15));
    EXPECT_TRUE(TextShownAt(220, 220, c.linesLine, 15));
    EXPECT_TRUE(TextShownAt(220, 240, c.scoreLine, 15));
    EXPECT_TRUE(TextShownAt(220, 260, c.perRowLine, 15));
  }
}

TEST_F(Statistics, EachCountStandsAtItsPieceInThePieceColour) {
  constexpr int kPlaces[kPieceCount][2] = {{20, 100},  {70, 90},   {140, 80},  {210, 80},
                                           {280, 80},  {380, 80},  {460, 80},  {560, 70},
                                           {560, 145}, {560, 210}, {560, 290}, {25, 180}};
  Counts counts{};
  // If this entry were added in, the total would read 1046 instead of 546.
  counts[0] = 500;  // not a piece
  // Every piece gets a different count, so two swapped places would be noticed. The sum is 7 * (1
  // + ... + 12) = 7 * 78 = 546.
  for (int k = 1; k <= kPieceCount; ++k) counts[k] = static_cast<int16_t>(7 * k);
  Show(counts, 0, 0);
  for (int k = 1; k <= kPieceCount; ++k) {
    EXPECT_TRUE(TextShownAt(kPlaces[k - 1][0], kPlaces[k - 1][1], std::to_string(7 * k), k))
        << "piece " << k;
  }
  EXPECT_TRUE(TextShownAt(220, 180, "Steine insgesamt: 546", 15));
}

TEST_F(Statistics, PiecesTitleAndReturnPromptAreShown) {
  Show(CountsAddingUpTo(12), 0, 0);
  for (int n = 1; n <= kPieceCount; ++n) {
    // The offsets count from 0 but the catalogue from 1, hence n - 1 here and n below. A piece's
    // number is also its colour.
    const auto [dx, dy] = kDisplayOffsets[n - 1];
    for (const shape::Point& c : cat[n].cells) {
      EXPECT_EQ(platform::GetPixel(c.x + dx, c.y + dy), n) << "piece " << n;
    }
  }
  EXPECT_TRUE(TextShownAt(220, 140, "Die Statistik des Spiels", 15));
  EXPECT_TRUE(TextShownAt(220, 290, "  (RETURN)", 15));
}

// The letters a, b and c before Enter must be read and ignored, while y behind it must still be
// waiting for whoever reads next.
TEST_F(Statistics, WaitsForReturnAndReadsNoFurther) {
  Show(CountsAddingUpTo(3), 0, 0, "type abc\nkey Enter\nkey y\n");
  // Asserted first, because ReadKey would otherwise wait for a key that the script no longer has.
  ASSERT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 'y');
}

}  // namespace
}  // namespace fivefall
