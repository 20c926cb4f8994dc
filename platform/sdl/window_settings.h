// The window's size, place and full-screen state, remembered per game from one start to the
// next in the user's configuration folder, as desktop games do. A missing, unreadable or damaged
// setting gives the default: the window opens centred at its usual size.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

struct WindowSettings {
  // The windowed size and place, kept while in full screen for the way back.
  std::optional<int> width, height;
  std::optional<int> x, y;
  bool fullscreen = false;

  bool operator==(const WindowSettings&) const = default;
};

// The settings file's text: one "name=value" line per setting that is known.
std::string FormatWindowSettings(const WindowSettings& settings);
// Each setting on its own: one that is missing, malformed or out of range keeps its default, as
// do a size smaller than `minimumWidth` x `minimumHeight` and a place given only half.
WindowSettings ParseWindowSettings(std::string_view text, int minimumWidth, int minimumHeight);

// How the window opens: the remembered size, though no larger than the usable area of the
// display it opens on (else the default size); the remembered place while the window's corner
// still lies on a display (one may have gone since), else none (centred); full screen as
// remembered. Needs SDL's video to be up.
WindowSettings OpeningSettings(const WindowSettings& remembered, int defaultWidth,
                               int defaultHeight, int minimumWidth, int minimumHeight);

// ${XDG_CONFIG_HOME:-~/.config}/GAME/window; none without an absolute folder for it.
std::optional<std::string> WindowSettingsPath(std::string_view game);
WindowSettings LoadWindowSettings(std::string_view game, int minimumWidth, int minimumHeight);
// Written beside the old file and then put in its place. A failure only costs the memory of
// this start, so it is passed over in silence.
void SaveWindowSettings(std::string_view game, const WindowSettings& settings);
// Where `window` stands, as SDL_CreateWindow and SDL_SetWindowPosition take it: a window manager's
// frame is reported around the place asked for, and taken as is it would creep at every start.
void GetWindowPlace(SDL_Window* window, int& x, int& y);
// Saves `window` as it is: its size and place, or in full screen those of `windowed`, which it
// returns to. Reads only what SDL keeps of the window, so nothing waits for a display that may
// be gone.
void RememberWindow(std::string_view game, SDL_Window* window, const WindowSettings& windowed);

}  // namespace platform
