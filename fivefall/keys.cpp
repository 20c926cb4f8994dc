#include "fivefall/keys.h"

#include <string_view>

#include "falling/data_file.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/system.h"

namespace fivefall {
namespace {

struct Action {
  uint8_t KeyTable::*key;
  std::string_view prompt;  // UTF-8
  std::string_view label;
};

// In the order of the key file.
constexpr std::array<Action, kKeyRecordBytes> kActions = {{
    {&KeyTable::left, "Taste für links drücken: ", "links: "},
    {&KeyTable::right, "Taste für rechts drücken: ", "  rechts: "},
    {&KeyTable::drop, "Taste für fallenlassen drücken: ", "  fallen: "},
    {&KeyTable::mirror, "Taste für spiegeln drücken: ", "  spiegeln: "},
    {&KeyTable::rotate, "Taste für drehen drücken: ", "  drehen: "},
    {&KeyTable::giveUp, "Taste für aufgeben drücken: ", "  aufgeben: "},
}};

std::string KeyName(uint8_t code) {
  switch (code) {
    case 72:
      return "\x18";  // the arrows of the scan codes Up, Left, Right, Down
    case 75:
      return "\x1B";
    case 77:
      return "\x1A";
    case 80:
      return "\x19";
    case 32:
      return "SPACE";
    case 27:
      return "ESC";
    case 13:
      return "RETURN";
    default:
      return std::string(1, static_cast<char>(code));
  }
}

// A key as the table stores it: an extended key by its scan code.
uint8_t ReadActionKey() {
  const uint8_t code = platform::ReadKey();
  return code == 0 ? platform::ReadKey() : code;
}

// Throws away one waiting key, if there is one: what was typed ahead is not an answer.
void DiscardWaitingKey() {
  if (platform::KeyPressed()) platform::ReadKey();
}

// Whether one of the first `actions` actions of the dialog already has `code`.
bool GivenEarlier(const KeyTable& table, size_t actions, uint8_t code) {
  for (size_t i = 0; i < actions; ++i) {
    if (table.*kActions[i].key == code) return true;
  }
  return false;
}

KeyTable ReadKeyFile(const std::string& path) {
  std::array<uint8_t, kKeyRecordBytes> record{};
  falling::ReadFirstRecord(path, kKeyRecordBytes, record.data());
  return DecodeKeyTable(record.data());
}

}  // namespace

std::array<uint8_t, kKeyRecordBytes> EncodeKeyTable(const KeyTable& table) {
  std::array<uint8_t, kKeyRecordBytes> record{};
  for (size_t i = 0; i < kActions.size(); ++i) record[i] = table.*kActions[i].key;
  return record;
}

KeyTable DecodeKeyTable(const uint8_t* record) {
  KeyTable table{};
  for (size_t i = 0; i < kActions.size(); ++i) table.*kActions[i].key = record[i];
  return table;
}

void AssignKeys(KeyTable& table) {
  platform::ClrScr();
  platform::TextColor(15);
  DiscardWaitingKey();
  for (size_t i = 0; i < kActions.size(); ++i) {
    uint8_t code = 0;
    do {
      platform::WriteLn(platform::Cp437(kActions[i].prompt));
      code = ReadActionKey();
      DiscardWaitingKey();
    } while (GivenEarlier(table, i, code));
    table.*kActions[i].key = code;
  }
}

std::string KeyLegend(const KeyTable& table) {
  std::string legend;
  for (const Action& action : kActions) {
    legend += platform::Cp437(action.label);
    legend += KeyName(table.*action.key);
  }
  return legend;
}

// Drawn before every piece with the same keys: the legend is made again only when they change.
void ShowKeyLine(const KeyTable& table) {
  static KeyTable shownKeys{};
  static std::string legend;
  if (legend.empty() || table != shownKeys) {
    legend = KeyLegend(table);
    shownKeys = table;
  }
  platform::OutTextXY(5, 1, legend);
}

void KeyFileStep(KeyTable& table, const std::string& directory, char menuKey) {
  platform::RestoreCrtMode();
  const std::string path = platform::DataFilePath(directory, kKeyFileName);
  platform::RecordFile file;
  falling::OpenWithDefault(file, path, kKeyRecordBytes, EncodeKeyTable(table).data());
  platform::Close(file);
  platform::ClrScr();
  if (menuKey == 't') {
    AssignKeys(table);
    falling::SaveFirstRecord(path, kKeyRecordBytes, EncodeKeyTable(table).data());
    platform::ClrScr();
  }
  // The file holds the keys the next game uses; a hand-edited one is taken as it stands.
  table = ReadKeyFile(path);
  platform::SetGraphMode(platform::GetGraphMode());
}

}  // namespace fivefall
