/*
 * Checks window settings in two layers: the text form, written and parsed in memory, and the file
 * that keeps it under a per-game folder. The text tests pass every string through one helper with
 * a fixed minimum size. The file tests share a fixture that points XDG_CONFIG_HOME at a temporary
 * folder of its own, so it must be set before any save, load or path lookup.
 */
#include "platform/sdl/window_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;

WindowSettings Parse(std::string_view text) {
  return ParseWindowSettings(text, kMinimumWidth, kMinimumHeight);
}

TEST(WindowSettingsText, WhatIsWrittenIsReadBack) {
  // The cases sit on the edges: 640 by 480 is exactly the minimum and must be accepted, x may be
  // negative, and the empty settings show that absent values survive the round trip too.
  const WindowSettings cases[] = {
      {1000, 750, 50, 60, false},
      {1280, 960, -20, 0, true},
      {640, 480, std::nullopt, std::nullopt, true},
      {},
  };
  for (const WindowSettings& settings : cases) {
    EXPECT_EQ(Parse(FormatWindowSettings(settings)), settings) << FormatWindowSettings(settings);
  }
}

// Each damaged setting falls back on its own default; the rest still count.
TEST(WindowSettingsText, DamagedSettingsGiveTheirDefaults) {
  struct Case {
    const char* text;
    WindowSettings expected;
  };
  // Width and height count as one setting, and so do x and y: a bad or absent half drops its
  // partner. With "x=" and "y=6" the position is lost, yet the size 1000 by 750 stays.
  const Case cases[] = {
      {"", {}},
      {"\377\000garbage", {}},
      {"width=1000\nheight=750\nx=5\ny=6\nfullscreen=1\n", {1000, 750, 5, 6, true}},
      {"width=1000\n", {}},  // half a size
      {"x=5\nfullscreen=1\n", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true}},
      {"width=639\nheight=750\n", {}},           // smaller than the screen
      {"width=1000\nheight=99999999999\n", {}},  // beyond int
      {"width=1000 \nheight=750\n", {}},         // trailing blank
      {"width=+1000\nheight=750\n", {}},
      {"width=1000\nheight=750\nx=\ny=6\n", {1000, 750, std::nullopt, std::nullopt, false}},
      {"fullscreen=yes\n", {}},
      {"fullscreen=2\n", {}},
      {"unknown=1\nwidth=800\nheight=600\n", {800, 600, std::nullopt, std::nullopt, false}},
      {"width=800\r\nheight=600\r\n", {}},  // a line end of another system
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

class WindowSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("window-settings-" + std::to_string(::getpid()));
    // Clears anything left by an earlier run that had the same process id. The folder is not
    // created here, so saving has to make it.
    std::filesystem::remove_all(folder_);
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(WindowSettingsFile, SavedInTheConfigFolderAndLoadedAgain) {
  const WindowSettings settings{1000, 750, 50, 60, true};
  SaveWindowSettings("sixfall", settings);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "sixfall" / "window"));
  EXPECT_EQ(LoadWindowSettings("sixfall", kMinimumWidth, kMinimumHeight), settings);
  EXPECT_EQ(LoadWindowSettings("fivefall", kMinimumWidth, kMinimumHeight), WindowSettings{})
      << "each game has its own";
  // A default-constructed directory_iterator is the end, so the distance counts the entries; the
  // one expected is the settings file itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "sixfall"),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file left";
}

TEST_F(WindowSettingsFile, ARelativeOrMissingFolderIsNotUsed) {
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  const char* home = std::getenv("HOME");
  // Copied because the setenv and unsetenv calls below may invalidate the pointer that getenv
  // returned.
  const std::string savedHome = home != nullptr ? home : "";
  setenv("HOME", folder_.c_str(), 1);
  EXPECT_EQ(WindowSettingsPath("sixfall"), (folder_ / ".config/sixfall/window").string());
  unsetenv("HOME");
  EXPECT_EQ(WindowSettingsPath("sixfall"), std::nullopt);
  SaveWindowSettings("sixfall", {1000, 750, 1, 2, false});  // nowhere to go: nothing happens
  EXPECT_EQ(LoadWindowSettings("sixfall", kMinimumWidth, kMinimumHeight), WindowSettings{});
  if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(WindowSettingsFile, AFileFarTooLongIsNotASettingsFile) {
  std::filesystem::create_directories(folder_ / "sixfall");
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is loaded. Its first two lines are valid alone, so getting defaults means the length ruled out
  // the whole file.
  std::ofstream(folder_ / "sixfall" / "window") << "width=1000\nheight=750\n"
                                                << std::string(10000, '#') << '\n';
  EXPECT_EQ(LoadWindowSettings("sixfall", kMinimumWidth, kMinimumHeight), WindowSettings{});
}

}  // namespace
}  // namespace platform
