// The six keys Fivefall's player steers with: the table, its record in the key file "\ftast",
// the text-screen dialog that assigns them and the legend at the top of the game screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "falling/action_keys.h"

namespace fivefall {

// The key file in the current directory, by the name the program opens it with.
inline constexpr std::string_view kKeyFileName = "\\ftast";

// Byte order of the key file: left, right, drop, mirror, rotate, give up. An extended key is
// stored as its scan code, so Left (75) and "K" are the same entry.
using KeyTable = falling::ActionKeys;

// Left and Right arrows, Space, "s", "d", "g".
constexpr KeyTable kDefaultKeys = {75, 77, 32, 's', 'd', 'g'};

constexpr size_t kKeyRecordBytes = 6;

std::array<uint8_t, kKeyRecordBytes> EncodeKeyTable(const KeyTable& table);
// The bytes as they are: a hand-edited file may hold equal codes or a 0.
KeyTable DecodeKeyTable(const uint8_t* record);

// The dialog on the text screen: one prompt per action, one below the other; a key already
// given to an earlier action is asked for again on the next line.
void AssignKeys(KeyTable& table);

// The legend in code page 437: each action's label and the name of its key (arrow glyphs,
// "SPACE", "ESC", "RETURN" or the key's character).
std::string KeyLegend(const KeyTable& table);
// Draws the legend at the top of the game screen in the current drawing colour.
void ShowKeyLine(const KeyTable& table);

// The key file's part of a menu pass: makes sure "\ftast" exists in `directory` (holding the
// table in memory when it has no whole record), runs the dialog and stores its keys when
// `menuKey` is 't', and loads the table from the file. Starts with the switch to the text
// screen and ends back on the cleared graphics screen.
void KeyFileStep(KeyTable& table, const std::string& directory, char menuKey);

}  // namespace fivefall
