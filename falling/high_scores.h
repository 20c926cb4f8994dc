// Today's and the all-time top ten of a falling game: the tables, their text-screen display, the
// name entry and the all-time score file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace falling {

constexpr int kScoreTableRows = 10;
constexpr size_t kNameCapacity = 20;
constexpr size_t kScoreEntryBytes = 27;  // length byte, 20 name bytes, points, rows
constexpr size_t kScoreTableBytes = kScoreEntryBytes * kScoreTableRows;

struct ScoreEntry {
  uint8_t nameLength = 0;                     // 0..kNameCapacity
  std::array<uint8_t, kNameCapacity> name{};  // code page 437; zero after nameLength
  int32_t points = 0;
  int16_t rows = 0;
  friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};

struct ScoreTable {
  std::array<ScoreEntry, kScoreTableRows> rows{};  // rows[0] is row 1, the highest score
  friend bool operator==(const ScoreTable&, const ScoreTable&) = default;
};

// `name` in code page 437; only its first kNameCapacity characters are kept.
ScoreEntry MakeEntry(std::string_view name, int32_t points, int16_t rows);
std::string EntryName(const ScoreEntry& entry);  // code page 437

ScoreTable DefaultTable();  // ten " NOBODY " rows with 0 points and 0 rows

// The place rule: a new score goes to the first row it beats strictly, so equal scores rank
// below the older entry.
bool Qualifies(int32_t points, const ScoreTable& table);
void InsertEntry(ScoreTable& table, const ScoreEntry& entry);

// The table on the text screen from the cursor's row on; `title` is code page 437.
void ShowTable(std::string_view title, const ScoreTable& table);
// Makes room at the score's place, shows the table and reads the name on the new row into
// `name` (the whole line); the row keeps its first 20 characters and the low 16 bits of `rows`.
void EnterName(std::string& name, ScoreTable& table, int32_t rows, int32_t points,
               std::string_view title);

// The 270-byte record of the score file.
std::array<uint8_t, kScoreTableBytes> EncodeTable(const ScoreTable& table);
// A damaged name length above 20 is read as 20.
ScoreTable DecodeTable(const uint8_t* record);

struct HighScores {
  ScoreTable today = DefaultTable();  // lives only while the program runs
  ScoreTable allTime = DefaultTable();
  std::string scorePath;   // set by LoadScoreTables
  std::string playerName;  // the last line typed at a name entry
};

// Reads the all-time table from `directory` + `dosFileName` ("\\sixsc", "\\highsc"), creating
// the file with the default table when it is missing, unreadable or shorter than one record.
void LoadScoreTables(HighScores& scores, const std::string& directory,
                     std::string_view dosFileName);
// Both tables on the text screen until a key is pressed, then back to the graphics screen.
void ShowBothTables(const HighScores& scores);
// After a game, on the text screen: name entry for the table the score enters, the all-time
// file saved when that table changed; ends back on the graphics screen.
void UpdateTables(HighScores& scores, int32_t points, int16_t rows);

}  // namespace falling
