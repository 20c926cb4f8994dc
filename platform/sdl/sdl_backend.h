// The real thing: an SDL2 window with crisp scaling, speaker-like audio and the keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace platform {

std::unique_ptr<Backend> MakeSdlBackend(const std::string& windowTitle);

}  // namespace platform
