// Runs a game against the headless backend from a script: for tests, bug reports and
// screenshots.
//
//   replay PROGRAM [--dir DIR] [--out DIR] [--start HH:MM:SS.hh] [SCRIPT]
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tools/game_programs.h"

namespace {

constexpr int kUsageError = 2;

struct Arguments {
  const tools::GameProgram* program = nullptr;
  std::string dir = ".";
  std::optional<std::string> out;
  platform::TimeOfDay start{10, 0, 0, 0};
  std::string script = "-";
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "replay: " << message << '\n';
  std::exit(kUsageError);
}

void Usage() {
  Fail("usage: replay PROGRAM [--dir DIR] [--out DIR] [--start HH:MM:SS.hh] [SCRIPT]");
}

bool ParseField(std::string_view text, int maximum, uint16_t& field) {
  if (text.size() != 2 || !std::isdigit(static_cast<unsigned char>(text[0])) ||
      !std::isdigit(static_cast<unsigned char>(text[1]))) {
    return false;
  }
  const int value = (text[0] - '0') * 10 + (text[1] - '0');
  if (value > maximum) return false;
  field = static_cast<uint16_t>(value);
  return true;
}

// HH:MM:SS.hh, every field two digits.
std::optional<platform::TimeOfDay> ParseTimeOfDay(std::string_view text) {
  platform::TimeOfDay time;
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
  if (!ParseField(text.substr(0, 2), 23, time.hour) ||
      !ParseField(text.substr(3, 2), 59, time.minute) ||
      !ParseField(text.substr(6, 2), 59, time.second) ||
      !ParseField(text.substr(9, 2), 99, time.hundredths)) {
    return {};
  }
  return time;
}

Arguments ParseArguments(int argc, char** argv) {
  if (argc < 2) Usage();
  Arguments arguments;
  const std::string_view name = argv[1];
  arguments.program = tools::FindGameProgram(name);
  if (arguments.program == nullptr) Fail("unknown program: " + std::string(name));
  bool haveScript = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(std::string(argument) + " needs a value");
      return argv[++i];
    };
    if (argument == "--dir") {
      arguments.dir = value();
    } else if (argument == "--out") {
      arguments.out = value();
    } else if (argument == "--start") {
      const std::string text = value();
      const auto start = ParseTimeOfDay(text);
      if (!start) Fail("--start wants HH:MM:SS.hh, not " + text);
      arguments.start = *start;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
      Fail("unknown option: " + std::string(argument));
    } else if (!haveScript) {
      arguments.script = argument;
      haveScript = true;
    } else {
      Usage();
    }
  }
  return arguments;
}

// The script is read once, as a stream, so that a pipe, a FIFO or a process substitution
// replays as a file would: it is checked as a whole before the game starts, and then read from
// memory item by item as the game goes. A line too long for a script (a device, binary data)
// ends the reading.
std::shared_ptr<platform::ScriptReader> OpenScript(const std::string& path) {
  std::FILE* file = stdin;
  if (path != "-") {
    // A directory opens like a file but reads as nothing: that would replay an empty script.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
      Fail("cannot read script " + path + ": a directory");
    file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) Fail("cannot read script " + path + ": " + std::strerror(errno));
  }
  std::string text;
  std::string error = platform::ReadScriptText(file, text);
  if (file != stdin) std::fclose(file);
  if (error.empty()) error = platform::FirstScriptError(text);
  if (!error.empty()) {
    std::cerr << "script " << error << '\n';
    std::exit(kUsageError);
  }
  return std::make_shared<platform::ScriptReader>(std::move(text));
}

// Every path is checked without exceptions: a folder near the system's path limit is the game's
// to report (its data files' paths are then too long), and any other problem is replay's own
// message with exit code 2, never an abort.
int Replay(int argc, char** argv) {
  const Arguments arguments = ParseArguments(argc, argv);
  // Paths on the command line are taken from where replay was started, before it moves into
  // the game's directory.
  std::shared_ptr<platform::ScriptReader> script = OpenScript(arguments.script);
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::absolute(arguments.dir, error);
  if (error) Fail("no such directory: " + arguments.dir + ": " + error.message());
  if (!std::filesystem::is_directory(dir, error)) {
    Fail("no such directory: " + arguments.dir + (error ? ": " + error.message() : ""));
  }
  const std::filesystem::path out =
      arguments.out ? std::filesystem::absolute(*arguments.out, error) : dir;
  if (error) Fail("cannot create " + *arguments.out + ": " + error.message());
  std::filesystem::create_directories(out, error);
  if (error || !std::filesystem::is_directory(out, error)) {
    Fail("cannot create " + out.string() + ": " + error.message());
  }
  if (chdir(dir.c_str()) != 0) Fail("cannot enter " + dir.string() + ": " + std::strerror(errno));

  platform::HeadlessOptions options;
  options.start = arguments.start;
  options.scriptReader = std::move(script);
  options.snapshotDirectory = out.string();
  options.eventsLogPath = (out / "events.log").string();
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(std::move(options)));
  platform::Halt(arguments.program->run());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Replay(argc, argv);
  } catch (const std::exception& exception) {
    Fail(exception.what());
  }
}
