/*
 * Turns a window's size, place and full-screen flag into a few lines of text and back, and keeps
 * that text in one small file per game. Loading runs from path to text to parsed settings, which
 * OpeningSettings then fits to the displays present now; saving starts from the live window in
 * RememberWindow. No state is kept between calls, and a failed load or save gives empty settings
 * or no new file, not an error.
 */
#include "platform/sdl/window_settings.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Far beyond any display, yet safe to add and multiply in int.
constexpr int kLargestCoordinate = 1 << 16;
// A settings file is a few lines; anything much longer is not one.
constexpr std::streamsize kLargestFile = 4096;

// The whole text has to be the number: from_chars takes no leading space or plus sign, and `stop
// != end` turns away a tail, so "640px" gives none. A number too large for int comes back as an
// error, not wrapped.
std::optional<int> NumberIn(std::string_view text, int lowest, int highest) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < lowest || value > highest) return std::nullopt;
  return value;
}

// An empty value fails the test for '/' too, and so counts as unset.
std::optional<std::string> AbsoluteEnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::string FormatWindowSettings(const WindowSettings& settings) {
  std::ostringstream text;
  // Written in pairs, since ParseWindowSettings drops a width without a height and an x without a
  // y.
  if (settings.width && settings.height) {
    text << "width=" << *settings.width << "\nheight=" << *settings.height << '\n';
  }
  if (settings.x && settings.y) text << "x=" << *settings.x << "\ny=" << *settings.y << '\n';
  text << "fullscreen=" << (settings.fullscreen ? 1 : 0) << '\n';
  return text.str();
}

WindowSettings ParseWindowSettings(std::string_view text, int minimumWidth, int minimumHeight) {
  WindowSettings settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    // A name given twice takes its last line, even when that one is out of range and clears a good
    // earlier value.
    if (name == "width") {
      settings.width = NumberIn(value, minimumWidth, kLargestCoordinate);
    } else if (name == "height") {
      settings.height = NumberIn(value, minimumHeight, kLargestCoordinate);
    } else if (name == "x") {
      settings.x = NumberIn(value, -kLargestCoordinate, kLargestCoordinate);
    } else if (name == "y") {
      settings.y = NumberIn(value, -kLargestCoordinate, kLargestCoordinate);
    } else if (name == "fullscreen") {
      settings.fullscreen = NumberIn(value, 0, 1).value_or(0) == 1;
    }
  }
  // Half a size or half a place means nothing.
  if (!settings.width || !settings.height) settings.width = settings.height = std::nullopt;
  if (!settings.x || !settings.y) settings.x = settings.y = std::nullopt;
  return settings;
}

WindowSettings OpeningSettings(const WindowSettings& remembered, int defaultWidth,
                               int defaultHeight, int minimumWidth, int minimumHeight) {
  WindowSettings opening{defaultWidth, defaultHeight, std::nullopt, std::nullopt,
                         remembered.fullscreen};
  int display = 0;
  if (remembered.x && remembered.y) {
    // A little inside the corner, where the window can be taken hold of.
    const SDL_Point corner{*remembered.x + 16, *remembered.y + 16};
    const int displays = SDL_GetNumVideoDisplays();
    for (int index = 0; index < displays; ++index) {
      SDL_Rect bounds;
      // A remembered place of (1920, 0) tests the point (1936, 16), which lies on a second display
      // beginning at x 1920. The first match also picks the display whose usable area limits the
      // size below; without one that stays display 0.
      if (SDL_GetDisplayBounds(index, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) {
        opening.x = remembered.x;
        opening.y = remembered.y;
        display = index;
        break;
      }
    }
  }
  if (remembered.width && remembered.height) {
    opening.width = remembered.width;
    opening.height = remembered.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
      // std::clamp needs a lower bound no higher than the upper one, so a display smaller than the
      // minimum raises the upper bound: a minimum of 640 on 600 usable pixels gives 640.
      opening.width = std::clamp(*opening.width, minimumWidth, std::max(minimumWidth, usable.w));
      opening.height =
          std::clamp(*opening.height, minimumHeight, std::max(minimumHeight, usable.h));
    }
  }
  return opening;
}

std::optional<std::string> WindowSettingsPath(std::string_view game) {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  std::optional<std::string> folder = AbsoluteEnvironmentFolder("XDG_CONFIG_HOME");
  if (!folder) {
    const std::optional<std::string> home = AbsoluteEnvironmentFolder("HOME");
    if (!home) return std::nullopt;
    folder = *home + "/.config";
  }
  return *folder + "/" + std::string(game) + "/window";
}

WindowSettings LoadWindowSettings(std::string_view game, int minimumWidth, int minimumHeight) {
  const std::optional<std::string> path = WindowSettingsPath(game);
  if (!path) return {};
  std::ifstream file(*path, std::ios::binary);
  if (!file) return {};
  std::string text(static_cast<size_t>(kLargestFile), '\0');
  file.read(text.data(), kLargestFile);
  // Reaching the end of a short file sets the stream's fail bit, so the byte count decides
  // instead: 4095 bytes are parsed, 4096 or more are refused.
  if (file.gcount() >= kLargestFile) return {};
  text.resize(static_cast<size_t>(file.gcount()));
  return ParseWindowSettings(text, minimumWidth, minimumHeight);
}

void SaveWindowSettings(std::string_view game, const WindowSettings& settings) {
  const std::optional<std::string> path = WindowSettingsPath(game);
  if (!path) return;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), error);
  if (error) return;
  // Another start of the same game may be saving at the same moment: each has a file of its own
  // until the rename, and the last to finish wins.
  const std::string temporary = *path + ".new-" + std::to_string(getpid());
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << FormatWindowSettings(settings);
    // Closing first writes out what is still buffered, so that a full disk shows in the test
    // below, before the old file is replaced.
    file.close();
    if (!file) {
      std::remove(temporary.c_str());
      return;
    }
  }
  // Both names lie in one folder, so the rename swaps the file in one step and a reader finds
  // either the old text or the new.
  if (std::rename(temporary.c_str(), path->c_str()) != 0) std::remove(temporary.c_str());
}

void GetWindowPlace(SDL_Window* window, int& x, int& y) {
  SDL_GetWindowPosition(window, &x, &y);
  int top = 0;
  int left = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
    x -= left;
    y -= top;
  }
}

void RememberWindow(std::string_view game, SDL_Window* window, const WindowSettings& windowed) {
  WindowSettings settings = windowed;
  // The flag comes from the live window, whatever `windowed` says. SDL's desktop full-screen flag
  // includes this bit, so both kinds count.
  settings.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!settings.fullscreen) {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    SDL_GetWindowSize(window, &width, &height);
    GetWindowPlace(window, x, y);
    settings = {width, height, x, y, false};
  }
  SaveWindowSettings(game, settings);
}

}  // namespace platform
