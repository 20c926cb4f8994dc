// Why the window could not open, said on standard error before the program's own report of a
// screen that is not there: the cause, and which display was tried.
#pragma once

#include <string>

namespace platform {

// Writes "cannot open the screen on display D: WHY" (or says that no display is set) and
// returns false, for OpenDisplay to return. An empty `why` means that no display could be used.
bool ReportDisplayFailure(const std::string& why);

}  // namespace platform
