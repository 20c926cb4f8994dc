#include "fivefall/statistics.h"

#include <array>
#include <string>

#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/placed_text.h"

namespace fivefall {
namespace {

struct TextPlace {
  int x, y;
};

// Where the count of piece k stands: kCountPlaces[k - 1], close to the piece.
constexpr std::array<TextPlace, kPieceCount> kCountPlaces = {{
    {20, 100},
    {70, 90},
    {140, 80},
    {210, 80},
    {280, 80},
    {380, 80},
    {460, 80},
    {560, 70},
    {560, 145},
    {560, 210},
    {560, 290},
    {25, 180},
}};

std::string PointsPerRowText(int32_t score, int16_t lines) {
  if (lines < 1) return "nicht definiert";
  return std::to_string(score / lines);
}

}  // namespace

// Worked out in hundredths, as printf's "%5.2f" rounds total / kPieceCount: in whole numbers,
// so that the browser's build goes without printf's floating-point part. 100 / 12 leaves a third
// or two, never a half, so rounding to the nearest hundredth has no ties.
std::string AverageText(int16_t total) {
  static_assert(kPieceCount == 12);
  const int32_t thirds = 25 * int32_t{total};  // total / 12 in hundredths, times 3
  int32_t hundredths = thirds / 3;
  if (thirds % 3 == 2) ++hundredths;
  if (thirds % 3 == -2) --hundredths;
  const int32_t size = hundredths < 0 ? -hundredths : hundredths;
  std::string text = std::to_string(size / 100) + "." + std::to_string(size % 100 / 10) +
                     std::to_string(size % 10);
  if (hundredths < 0) text.insert(0, 1, '-');
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text;
}

void ShowStatistics(Catalogue& cat, std::span<const int16_t> pieceCount, int32_t score,
                    int16_t lines) {
  ShowCatalogue(cat);
  platform::ShowTexts({{220, 140, "Die Statistik des Spiels"}});
  // 16 bits like the counters: a game of more than 32767 pieces is not provided for.
  int16_t total = 0;
  for (int k = 1; k <= kPieceCount; ++k) {
    const int16_t count = pieceCount[static_cast<size_t>(k)];
    total = static_cast<int16_t>(total + count);
    platform::SetColor(k);
    const TextPlace& place = kCountPlaces[static_cast<size_t>(k - 1)];
    platform::OutTextXY(place.x, place.y, std::to_string(count));
  }
  const std::string totalLine = "Steine insgesamt: " + std::to_string(total);
  const std::string averageLine = "Erwartungswert: " + AverageText(total);
  const std::string linesLine = "Reihen :" + std::to_string(lines);
  const std::string scoreLine = "Punkte: " + std::to_string(score);
  const std::string perRowLine = "Punkte pro Reihe: " + PointsPerRowText(score, lines);
  platform::ShowTexts({
      {220, 180, totalLine},
      {220, 200, averageLine},
      {220, 220, linesLine},
      {220, 240, scoreLine},
      {220, 260, perRowLine},
      {220, 290, "  (RETURN)"},
  });
  platform::ReadLn();
}

}  // namespace fivefall
