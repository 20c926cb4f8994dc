// Runs a game against the headless backend from a script: for tests, bug reports and
// screenshots.
//
//   replay PROGRAM [--dir DIR] [--out DIR] [--start HH:MM:SS.hh] [--record FILE] [SCRIPT]
//   replay --play RECORDING [--dir DIR] [--out DIR] [--keys N]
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
#include "platform/recording.h"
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
  std::optional<std::string> record;  // --record FILE
  std::optional<std::string> play;    // --play RECORDING: the program comes from it
  bool dirGiven = false;
  std::optional<uint64_t> keys;  // --keys N: only the first N keys of the recording
};

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "replay: " << message << '\n';
  std::exit(kUsageError);
}

void Usage() {
  Fail(
      "usage: replay PROGRAM [--dir DIR] [--out DIR] [--start HH:MM:SS.hh] [--record FILE] "
      "[SCRIPT]\n"
      "       replay --play RECORDING [--dir DIR] [--out DIR] [--keys N]");
}

Arguments ParseArguments(int argc, char** argv) {
  if (argc < 2) Usage();
  Arguments arguments;
  const std::string_view name = argv[1];
  int first = 2;
  if (name == "--play") {
    if (argc < 3) Usage();
    arguments.play = argv[2];
    first = 3;
  }
  arguments.program = tools::FindGameProgram(name);
  if (arguments.program == nullptr && !arguments.play) {
    Fail("unknown program: " + std::string(name));
  }
  bool haveScript = false;
  for (int i = first; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(std::string(argument) + " needs a value");
      return argv[++i];
    };
    if (argument == "--dir") {
      arguments.dir = value();
      arguments.dirGiven = true;
    } else if (argument == "--out") {
      arguments.out = value();
    } else if (argument == "--keys" && arguments.play) {
      const std::string text = value();
      char* end = nullptr;
      const unsigned long long keys = std::strtoull(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        Fail("--keys wants a number, not " + text);
      }
      arguments.keys = keys;
    } else if (argument == "--record" && !arguments.play) {
      arguments.record = value();
    } else if (argument == "--start" && !arguments.play) {
      const std::string text = value();
      const auto start = platform::ParseTimeOfDay(text);
      if (!start) Fail("--start wants HH:MM:SS.hh, not " + text);
      arguments.start = *start;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
      Fail("unknown option: " + std::string(argument));
    } else if (!haveScript && !arguments.play) {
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
  auto reader = std::make_shared<platform::ScriptReader>(std::move(text));
  const platform::ScriptItem* first = reader->Peek();
  if (first != nullptr && first->kind == platform::ScriptItem::Kind::kRecording) {
    Fail(path + " is a recording: replay --play " + path);
  }
  return reader;
}

// Checks and starts the recording of --play: the program is the one it names, and it runs in a
// folder of its own unless --dir names one (where the recorded files then replace what is there).
platform::PlaybackStart OpenRecording(Arguments& arguments) {
  std::string fault;
  std::optional<platform::PlaybackStart> start =
      platform::StartPlayback(*arguments.play, platform::PlaybackPace::kAtOnce, fault);
  if (!start) Fail("cannot play the recording " + fault);
  arguments.program = tools::FindGameProgram(start->program);
  if (arguments.program == nullptr) Fail(*arguments.play + ": no such program: " + start->program);
  if (!arguments.dirGiven) {
    static std::string folder = std::filesystem::temp_directory_path().string() + "/replay-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
      Fail(std::string("cannot make a folder: ") + std::strerror(errno));
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    arguments.dir = folder;
    if (!arguments.out) arguments.out = ".";
  }
  return *start;
}

// Every path is checked without exceptions: a folder near the system's path limit is the game's
// to report (its data files' paths are then too long), and any other problem is replay's own
// message with exit code 2, never an abort.
int Replay(int argc, char** argv) {
  Arguments arguments = ParseArguments(argc, argv);
  // Paths on the command line are taken from where replay was started, before it moves into
  // the game's directory.
  std::shared_ptr<platform::ScriptReader> script;
  std::optional<platform::PlaybackStart> recording;
  if (arguments.play) {
    recording = OpenRecording(arguments);
  } else {
    script = OpenScript(arguments.script);
  }
  std::error_code error;
  if (arguments.record) arguments.record = std::filesystem::absolute(*arguments.record).string();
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
  options.watched = false;  // only the log, the snapshots and the files come out
  options.scriptReader = std::move(script);
  if (recording && arguments.keys) {
    // Where the recording's keys stop, the program waits for one the script lacks: final.
    platform::PlayOnlyKeys(*arguments.keys);
  } else if (recording) {
    // The keys come from the recording; the twin's own script only writes the screen the
    // program ends with, as final, and is never used up.
    options.script = platform::ParseScript("wait 4294967295\nsnap final\nkey x").items;
  }
  if (recording) options.start = recording->start;
  options.snapshotDirectory = out.string();
  options.eventsLogPath = (out / "events.log").string();
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>(std::move(options)));
  if (arguments.record) {
    const std::string fault = platform::StartRecording(*arguments.record, arguments.program->name);
    if (!fault.empty()) Fail("cannot write the recording " + *arguments.record + ": " + fault);
  }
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
