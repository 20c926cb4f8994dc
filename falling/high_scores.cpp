#include "falling/high_scores.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "falling/data_file.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/system.h"

namespace falling {
namespace {

constexpr int kTitleColor = 4 + 128;  // blinking red
constexpr int kBlink = 128;
constexpr std::string_view kHeading = " Platz Name                  Punkte       Reihen ";
constexpr std::string_view kTodayTitle = "Heutige TOP-TEN: ";
constexpr std::string_view kAllTimeTitle = "Ewige TOP-TEN: ";
constexpr std::string_view kAllTimeEntryTitle = "Du bist in der \"ewigen\" TOPTEN";
constexpr std::string_view kTodayEntryTitle = "Du bist in der heutigen TOPTEN";

// Index of the first row the points beat strictly, or -1.
int PlaceOf(int32_t points, const ScoreTable& table) {
  for (int i = 0; i < kScoreTableRows; ++i) {
    if (table.rows[i].points < points) return i;
  }
  return -1;
}

// Rows from `place` on move down by one; the last row falls out of the table.
void MakeRoomAt(ScoreTable& table, int place) {
  for (int k = kScoreTableRows - 1; k > place; --k) table.rows[k] = table.rows[k - 1];
}

void PutLittleEndian(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// How many characters of a name a row keeps: a longer line typed, and a damaged length byte in
// the score file, keep the first kNameCapacity.
size_t KeptNameLength(size_t length) {
  return std::min(length, kNameCapacity);
}

uint32_t GetLittleEndian(const uint8_t* in, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

// A save waits this long for another copy of the game that saves the same table.
constexpr int kLockPatienceMilliseconds = 5000;
constexpr uint16_t kNoticeMilliseconds = 3000;  // to read the notice below
constexpr std::string_view kLockNotice =
    "Die ewige TOP-TEN bleibt gesperrt; sie wird ohne Sperre gespeichert.";

// The table as the score file holds it now, if it holds a whole one.
std::optional<ScoreTable> StoredTable(const std::string& path) {
  platform::RecordFile file;
  platform::Assign(file, path);
  platform::ResetUnchecked(file, kScoreTableBytes);
  if (platform::IOResult() != 0) return std::nullopt;
  std::optional<ScoreTable> table;
  if (platform::FileSize(file) > 0) {
    std::array<uint8_t, kScoreTableBytes> record{};
    platform::ReadRecord(file, record.data());
    table = DecodeTable(record.data());
  }
  platform::Close(file);
  return table;
}

// The new entry goes into the table the file holds at this moment, by the place rule: another
// copy of the game in the same folder may have saved its own entry since this one read the
// file, and that entry stays. Read and saved under a lock on the file, so that of two copies
// saving at once the later one reads what the earlier one saved.
void SaveAllTimeEntry(HighScores& scores, const ScoreEntry& entry) {
  platform::FileLock lock;
  const platform::LockOutcome locked =
      platform::LockForChange(lock, scores.scorePath, kLockPatienceMilliseconds);
  if (locked == platform::LockOutcome::kHeldElsewhere) {
    // A copy that hangs in its save must not hang this one as well.
    platform::GotoXY(2, 14);
    platform::TextColor(15);
    platform::Write(platform::Cp437(kLockNotice));
    platform::Delay(kNoticeMilliseconds);
  }
  if (const std::optional<ScoreTable> stored = StoredTable(scores.scorePath)) {
    scores.allTime = *stored;
    InsertEntry(scores.allTime, entry);
  }
  SaveFirstRecord(scores.scorePath, kScoreTableBytes, EncodeTable(scores.allTime).data());
  platform::Unlock(lock);
}

}  // namespace

ScoreEntry MakeEntry(std::string_view name, int32_t points, int16_t rows) {
  ScoreEntry entry;
  const size_t length = KeptNameLength(name.size());
  entry.nameLength = static_cast<uint8_t>(length);
  std::memcpy(entry.name.data(), name.data(), length);
  entry.points = points;
  entry.rows = rows;
  return entry;
}

std::string EntryName(const ScoreEntry& entry) {
  const size_t length = KeptNameLength(entry.nameLength);
  return std::string(reinterpret_cast<const char*>(entry.name.data()), length);
}

ScoreTable DefaultTable() {
  ScoreTable table;
  table.rows.fill(MakeEntry(" NOBODY ", 0, 0));
  return table;
}

bool Qualifies(int32_t points, const ScoreTable& table) {
  return PlaceOf(points, table) >= 0;
}

void InsertEntry(ScoreTable& table, const ScoreEntry& entry) {
  const int place = PlaceOf(entry.points, table);
  if (place < 0) return;
  MakeRoomAt(table, place);
  table.rows[place] = entry;
}

void ShowTable(std::string_view title, const ScoreTable& table) {
  const int firstRow = platform::WhereY();
  platform::TextColor(kTitleColor);
  platform::GotoXY(2, firstRow);
  platform::Write(title);
  platform::WriteLn();
  platform::Write(kHeading);
  for (int i = 1; i <= kScoreTableRows; ++i) {
    const ScoreEntry& entry = table.rows[i - 1];
    const int screenRow = firstRow + 1 + i;
    platform::TextColor(i);
    platform::GotoXY(4, screenRow);
    platform::Write(i);
    platform::Write(". ");
    platform::Write(EntryName(entry));
    platform::WriteLn();
    platform::GotoXY(31, screenRow);
    platform::Write(entry.points);
    platform::WriteLn();
    platform::GotoXY(44, screenRow);
    platform::Write(entry.rows);
    platform::WriteLn();
  }
}

void EnterName(std::string& name, ScoreTable& table, int32_t rows, int32_t points,
               std::string_view title) {
  const int place = PlaceOf(points, table);
  if (place < 0) return;
  // The new row is shown with its old content for a moment: it is overwritten on screen below.
  MakeRoomAt(table, place);
  const int placeNumber = place + 1;
  const int screenRow = placeNumber + 2;
  const auto storedRows = static_cast<int16_t>(rows);
  platform::GotoXY(1, 1);
  ShowTable(title, table);
  platform::TextColor(placeNumber);
  platform::GotoXY(6, screenRow);
  platform::ClrEol();
  platform::GotoXY(31, screenRow);
  platform::Write(points);
  platform::GotoXY(44, screenRow);
  platform::Write(storedRows);
  platform::GotoXY(6, screenRow);
  platform::TextColor(placeNumber + kBlink);
  platform::Write("-");
  name = platform::ReadLn();
  table.rows[place] = MakeEntry(name, points, storedRows);
}

std::array<uint8_t, kScoreTableBytes> EncodeTable(const ScoreTable& table) {
  // Bytes after a name's length stay zero, whatever the entry holds there, so that the same
  // table always gives the same file.
  std::array<uint8_t, kScoreTableBytes> record{};
  for (int k = 0; k < kScoreTableRows; ++k) {
    uint8_t* out = record.data() + kScoreEntryBytes * k;
    const std::string name = EntryName(table.rows[k]);
    out[0] = static_cast<uint8_t>(name.size());
    std::memcpy(out + 1, name.data(), name.size());
    PutLittleEndian(out + 21, static_cast<uint32_t>(table.rows[k].points), 4);
    PutLittleEndian(out + 25, static_cast<uint16_t>(table.rows[k].rows), 2);
  }
  return record;
}

ScoreTable DecodeTable(const uint8_t* record) {
  ScoreTable table;
  for (int k = 0; k < kScoreTableRows; ++k) {
    const uint8_t* in = record + kScoreEntryBytes * k;
    const size_t length = KeptNameLength(in[0]);
    table.rows[k] = MakeEntry(std::string_view(reinterpret_cast<const char*>(in + 1), length),
                              static_cast<int32_t>(GetLittleEndian(in + 21, 4)),
                              static_cast<int16_t>(GetLittleEndian(in + 25, 2)));
  }
  return table;
}

void LoadScoreTables(HighScores& scores, const std::string& directory,
                     std::string_view dosFileName) {
  scores.scorePath = platform::DataFilePath(directory, dosFileName);
  platform::RecordFile file;
  OpenWithDefault(file, scores.scorePath, kScoreTableBytes, EncodeTable(DefaultTable()).data());
  std::array<uint8_t, kScoreTableBytes> record{};
  platform::Seek(file, 0);
  platform::ReadRecord(file, record.data());
  platform::Close(file);
  scores.allTime = DecodeTable(record.data());
}

void ShowBothTables(const HighScores& scores) {
  platform::RestoreCrtMode();
  ShowTable(kTodayTitle, scores.today);
  ShowTable(kAllTimeTitle, scores.allTime);
  platform::ReadKey();
  platform::SetGraphMode(platform::GetGraphMode());
}

void UpdateTables(HighScores& scores, int32_t points, int16_t rows) {
  if (Qualifies(points, scores.allTime)) {
    EnterName(scores.playerName, scores.allTime, rows, points, kAllTimeEntryTitle);
    const ScoreEntry entry = MakeEntry(scores.playerName, points, rows);
    SaveAllTimeEntry(scores, entry);
    // The same name goes into today's table without asking again.
    InsertEntry(scores.today, entry);
    platform::ClrScr();
  } else if (Qualifies(points, scores.today)) {
    EnterName(scores.playerName, scores.today, rows, points, kTodayEntryTitle);
    platform::ClrScr();
  }
  platform::SetGraphMode(platform::GetGraphMode());
}

}  // namespace falling
