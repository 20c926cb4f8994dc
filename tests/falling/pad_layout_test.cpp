/*
 * Looks up the key codes that each pad button types, for the layout without a key file and for the
 * one that follows a key file. The second layout is built once and the file is rewritten between
 * lookups, so a layout that read it just at construction would fail.
 */
#include "falling/pad_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace falling {
namespace {

using platform::PadButton;
using platform::PadCodes;
using Codes = std::vector<uint8_t>;

TEST(FallingPad, SixfallsKeysOnTheButtons) {
  const platform::PadLayout pad = FallingPadLayout();
  // A button may have no code at all: the right trigger types nothing here, but 't' in the layout
  // with a key file.
  const std::vector<std::pair<PadButton, Codes>> expected = {
      {PadButton::kLeft, {75}},          {PadButton::kRight, {77}},
      {PadButton::kSouth, {' '}},        {PadButton::kDown, {' '}},
      {PadButton::kEast, {'d'}},         {PadButton::kUp, {'d'}},
      {PadButton::kWest, {'s'}},         {PadButton::kNorth, {'g'}},
      {PadButton::kStart, {13}},         {PadButton::kBack, {'e'}},
      {PadButton::kLeftShoulder, {'m'}}, {PadButton::kRightShoulder, {'o'}},
      {PadButton::kLeftTrigger, {'g'}},  {PadButton::kRightTrigger, {}},
  };
  for (const auto& [button, codes] : expected) {
    EXPECT_EQ(PadCodes(pad, button), codes) << "button " << static_cast<int>(button);
  }
}

// Fivefall's buttons type the keys of its key file as it stands at each press: the dialog's
// choices hold. Without a whole record they are Sixfall's, as in the game.
TEST(FallingPad, FivefallsButtonsFollowItsKeyFile) {
  const test_support::ScratchDirectory directory;
  const std::string keyFile = directory.File("ftast");
  // The file does not exist yet; the layout keeps to the default keys until it does.
  const platform::PadLayout pad = FallingPadLayout(keyFile);
  const auto write = [&](const std::string& bytes) {
    // The temporary stream replaces the old content and closes at the end of the statement, so the
    // next lookup finds the whole record.
    std::ofstream(keyFile, std::ios::binary) << bytes;
  };
  EXPECT_EQ(PadCodes(pad, PadButton::kLeft), Codes{75}) << "no key file yet";
  EXPECT_EQ(PadCodes(pad, PadButton::kRightTrigger), Codes{'t'});
  // Six bytes, one per action, in the order in which the buttons are checked below.
  write("jlkiuq");
  EXPECT_EQ(PadCodes(pad, PadButton::kLeft), Codes{'j'});
  EXPECT_EQ(PadCodes(pad, PadButton::kRight), Codes{'l'});
  EXPECT_EQ(PadCodes(pad, PadButton::kSouth), Codes{'k'});
  EXPECT_EQ(PadCodes(pad, PadButton::kWest), Codes{'i'});
  EXPECT_EQ(PadCodes(pad, PadButton::kUp), Codes{'u'});
  EXPECT_EQ(PadCodes(pad, PadButton::kNorth), Codes{'q'});
  EXPECT_EQ(PadCodes(pad, PadButton::kStart), Codes{13}) << "not an action: not from the file";
  // The explicit length is needed because the zero byte would end a plain C string after one
  // character.
  write(std::string("\x3F\0jkl", 5));
  EXPECT_EQ(PadCodes(pad, PadButton::kLeft), Codes{75}) << "a short record";
  write(std::string("\x3F\0jklm", 6));
  EXPECT_EQ(PadCodes(pad, PadButton::kLeft), Codes{0x3F}) << "F5's scan code";
  // A zero inside a whole record leaves the button without a code; it does not bring back the
  // default 77.
  EXPECT_EQ(PadCodes(pad, PadButton::kRight), Codes{}) << "a hand-edited 0";
}

}  // namespace
}  // namespace falling
