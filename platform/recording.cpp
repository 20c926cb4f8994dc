#include "platform/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/path_parts.h"
#include "platform/platform_state.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The data files are a few hundred bytes; anything larger is no file of a game's.
constexpr size_t kLargestDataFile = 64 * 1024;
// A wait for a key at the recorded pace goes in steps this long, so that the stop key works.
constexpr uint32_t kWatchingStepMilliseconds = 20;

uint32_t MillisecondsSince(Clock::time_point start) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return static_cast<uint32_t>(std::min<int64_t>(elapsed.count(), UINT32_MAX));
}

// The name of `path`'s file when it lies in the current directory, where the games keep their
// data files; "" for any other.
std::string DataFileName(const std::string& path) {
  const std::string_view parent = ParentPath(path);
  if (parent.empty()) return {};
  const std::string here = GetDir(0);  // "." when the current directory cannot be told
  if (here == "." || !SamePathAsWritten(parent, here)) return {};
  return std::string(FileNameOf(path));
}

// A key as the script language writes it: the character itself where that reads plainly.
std::string KeyWord(uint8_t code) {
  if (code == ' ') return "Space";
  if (code > ' ' && code < 127) return std::string(1, static_cast<char>(code));
  return "code:" + std::to_string(code);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The file's bytes, or nothing when there is no plain file to read.
std::optional<std::vector<uint8_t>> ReadDataFile(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::vector<uint8_t>> bytes;
  if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.emplace(std::min<size_t>(static_cast<size_t>(info.st_size), kLargestDataFile));
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got =
          pread(descriptor, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    bytes->resize(done);
  }
  close(descriptor);
  return bytes;
}

// The file as the recorded run found it, in place of whatever has the name (a link is replaced,
// not followed); false when it cannot be put there.
bool PutDataFile(const std::string& path, const ScriptItem& file) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  if (file.absent) return true;
  const int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  size_t done = 0;
  while (done < file.bytes.size()) {
    const ssize_t put = write(descriptor, file.bytes.data() + done, file.bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  return close(descriptor) == 0 && done == file.bytes.size();
}

struct Recorder {
  std::string path;
  std::FILE* file = nullptr;
  Clock::time_point start;
  // The key at the front of the backend's queue, once a KeyPressed has seen it.
  std::optional<uint64_t> frontSeenAt;
  uint32_t frontSeenMilliseconds = 0;
  // An extended key's 0, written with its scan code as one key.
  std::optional<std::pair<uint64_t, uint32_t>> extendedAt;
  std::set<std::string> filesSeen;
  uint64_t check = kRecordingCheckStart;

  void Line(const std::string& text, bool flush = false) {
    if (file == nullptr) return;
    check = AddToRecordingCheck(check, text);
    if (std::fputs(text.c_str(), file) < 0 || std::fputc('\n', file) < 0 ||
        (flush && std::fflush(file) != 0)) {
      GiveUp();
    }
  }

  void GiveUp() {
    std::fprintf(stderr, "cannot write the recording %s: %s; the game goes on unrecorded\n",
                 path.c_str(), std::strerror(errno));
    std::fclose(file);
    file = nullptr;
  }

  void Key(uint64_t point, uint32_t milliseconds, const std::string& word) {
    Line("at " + std::to_string(point) + " " + std::to_string(milliseconds));
    Line("key " + word, true);
  }
};

// A key of the recording being played: its code and when it was first seen.
struct PlayedKey {
  uint8_t code;
  uint64_t point;
  uint32_t milliseconds;
  uint64_t number;  // of its at line, from 1
};

struct Player {
  std::string path;
  PlaybackPace pace = PlaybackPace::kAtOnce;
  std::unique_ptr<ScriptReader> reader;
  Clock::time_point start;
  // Read ahead of the program, each kind in its order.
  std::deque<PlayedKey> keys;
  std::deque<uint32_t> randoms;
  std::deque<TimeOfDay> times;
  std::map<std::string, ScriptItem> files;
  std::set<std::string> filesPut;
  std::optional<ScriptItem> end;
  uint64_t at = 0;  // of the key lines read last
  uint32_t atMilliseconds = 0;
  uint64_t atLines = 0;
  std::optional<uint64_t> keysToPlay;  // the keys after these go to the backend
  bool stopping = false;

  // Whether the recording's keys are played no further: from then on the backend has them.
  bool HandedOver() {
    if (stopping || !keysToPlay) return stopping;
    NeedKey();
    if (keys.empty() || keys.front().number <= *keysToPlay) return false;
    stopping = true;  // the program ends where the backend leaves it
    return true;
  }

  // One more item into its queue; false at the end.
  bool ReadOne() {
    std::optional<ScriptItem> item = reader->Next();
    if (!item) {
      if (!reader->error().empty()) Fail(reader->error());
      return false;
    }
    switch (item->kind) {
      case ScriptItem::Kind::kKey:
        keys.push_back({item->code, at, atMilliseconds, atLines});
        break;
      case ScriptItem::Kind::kRandom:
        randoms.insert(randoms.end(), item->values.begin(), item->values.end());
        break;
      case ScriptItem::Kind::kTime:
        times.push_back(item->time);
        break;
      case ScriptItem::Kind::kFile:
        files.emplace(item->name, std::move(*item));
        break;
      case ScriptItem::Kind::kAt:
        ++atLines;
        at = item->point;
        atMilliseconds = item->milliseconds;
        break;
      case ScriptItem::Kind::kEnd:
        end = std::move(*item);
        break;
      default:  // the header, read before
        break;
    }
    return true;
  }

  template <typename Wanted>
  void ReadUntil(Wanted wanted) {
    while (!wanted() && ReadOne()) {
    }
  }

  [[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "recording %s: %s\n", path.c_str(), message.c_str());
    stopping = true;
    Halt(2);
  }

  [[noreturn]] void WentAnotherWay(uint64_t point, const std::string& what) {
    Fail("at point " + std::to_string(point) + " the program " + what +
         ": it goes another way than the recorded run (made by another version?)");
  }

  void NeedKey() {
    ReadUntil([&] { return !keys.empty() || end.has_value(); });
  }

  void DrainBackendKeys();
  void WaitUntil(uint32_t milliseconds);

  // The next recorded value of `queue`, or nothing where the program's own counts: once the keys
  // are handed over, what the recording still has comes first.
  template <typename Value>
  std::optional<Value> Next(std::deque<Value>& queue, const std::string& lacking);
};

struct RecordingState {
  uint64_t point = 0;  // of the program's waits and polls, from 1
  // In a call of the backend: a program that ends now was stopped from outside.
  bool insideBackend = false;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<Player> player;
};

RecordingState& State() {
  static RecordingState state;
  return state;
}

template <typename Call>
auto Live(Call call) {
  State().insideBackend = true;
  const auto result = call();
  State().insideBackend = false;
  return result;
}

template <typename Value>
std::optional<Value> Player::Next(std::deque<Value>& queue, const std::string& lacking) {
  ReadUntil([&] { return !queue.empty(); });
  if (queue.empty()) {
    if (stopping) return std::nullopt;
    WentAnotherWay(State().point, lacking);
  }
  const Value value = queue.front();
  queue.pop_front();
  return value;
}

// Keys typed while watching go nowhere, but the stop key ends the program.
void Player::DrainBackendKeys() {
  while (Live([] { return detail::LoopKeyPressed(); })) {
    const uint8_t code = Live([] { return detail::LoopReadKey(); });
    if (code == 0) {
      Live([] { return detail::LoopReadKey(); });  // an extended key's scan code
    } else if (code == kStopWatchingKey) {
      stopping = true;
      Halt(0);
    }
  }
}

void Player::WaitUntil(uint32_t milliseconds) {
  for (uint32_t now = MillisecondsSince(start); now < milliseconds;
       now = MillisecondsSince(start)) {
    const auto step =
        static_cast<uint16_t>(std::min(milliseconds - now, kWatchingStepMilliseconds));
    Live([&] {
      detail::LoopDelay(step);
      return true;
    });
    DrainBackendKeys();
  }
}

// Every wait and poll passes here first. A played program stopped from outside during this
// point in the recorded run stops here.
uint64_t PassPoint() {
  RecordingState& state = State();
  const uint64_t point = ++state.point;
  if (Player* player = state.player.get()) {
    player->NeedKey();
    if (player->end && player->end->point == point && player->keys.empty() && !player->keysToPlay) {
      player->stopping = true;
      Halt(player->end->exitCode);
    }
  }
  return point;
}

}  // namespace

std::string StartRecording(const std::string& path, std::string_view program) {
  RecordingState& state = State();
  // A file that holds something else (a table given by mistake) is not written over.
  if (const std::optional<std::vector<uint8_t>> old = ReadDataFile(path)) {
    constexpr std::string_view kFirstWord = "recording ";
    if (!old->empty() && !std::string_view(reinterpret_cast<const char*>(old->data()), old->size())
                              .starts_with(kFirstWord)) {
      return "it exists and holds no recording; it is left as it is";
    }
  }
  auto recorder = std::make_unique<Recorder>();
  recorder->path = path;
  recorder->file = std::fopen(path.c_str(), "w");
  if (recorder->file == nullptr) return std::strerror(errno);
  recorder->start = Clock::now();
  recorder->Line("recording " + std::to_string(kRecordingVersion) + " " + std::string(program));
  recorder->Line("start " + TimeOfDayText(CurrentBackend().Now()), true);
  if (recorder->file == nullptr) return "cannot be written";
  state.point = 0;
  state.recorder = std::move(recorder);
  detail::gRecordingActive = true;
  return {};
}

std::optional<PlaybackStart> StartPlayback(const std::string& path, PlaybackPace pace,
                                           std::string& error) {
  const auto fail = [&](const std::string& message) {
    error = path + ": " + message;
    return std::nullopt;
  };
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return fail("a directory");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail(std::strerror(errno));
  const std::string fault = FirstScriptError(file);
  if (!fault.empty()) {
    std::fclose(file);
    return fail(fault);
  }
  std::rewind(file);
  auto player = std::make_unique<Player>();
  player->path = path;
  player->pace = pace;
  player->reader = std::make_unique<ScriptReader>(file);
  const std::optional<ScriptItem> header = player->reader->Next();
  if (!header || header->kind != ScriptItem::Kind::kRecording) {
    return fail(header ? "not a recording: its first line is no 'recording' line"
                       : "empty: not a recording");
  }
  const std::optional<ScriptItem> start = player->reader->Next();
  PlaybackStart result{header->name, start ? start->time : TimeOfDay{}};
  player->start = Clock::now();
  RecordingState& state = State();
  state.point = 0;
  state.player = std::move(player);
  detail::gRecordingActive = true;
  return result;
}

void PlayOnlyKeys(uint64_t keys) {
  if (State().player) State().player->keysToPlay = keys;
}

namespace detail {

bool gRecordingActive = false;

uint8_t RecordedReadKey(uint8_t (*live)()) {
  RecordingState& state = State();
  const uint64_t point = PassPoint();
  if (Player* player = state.player.get(); player != nullptr && !player->HandedOver()) {
    if (player->keys.empty() || player->keys.front().point > point) {
      player->WentAnotherWay(point, player->keys.empty()
                                        ? "reads a key where the recording has none left"
                                        : "reads a key the recording has only at point " +
                                              std::to_string(player->keys.front().point));
    }
    if (player->pace == PlaybackPace::kRecorded) {
      player->WaitUntil(player->keys.front().milliseconds);
    }
    const uint8_t code = player->keys.front().code;
    player->keys.pop_front();
    return code;
  }
  const uint8_t code = Live(live);
  if (Recorder* recorder = state.recorder.get()) {
    const uint64_t seen = recorder->frontSeenAt.value_or(point);
    const uint32_t milliseconds = recorder->frontSeenAt ? recorder->frontSeenMilliseconds
                                                        : MillisecondsSince(recorder->start);
    recorder->frontSeenAt.reset();
    if (recorder->extendedAt) {
      recorder->Key(recorder->extendedAt->first, recorder->extendedAt->second,
                    "scan:" + std::to_string(code));
      recorder->extendedAt.reset();
    } else if (code == 0) {
      recorder->extendedAt.emplace(seen, milliseconds);
    } else {
      recorder->Key(seen, milliseconds, KeyWord(code));
    }
  }
  return code;
}

bool RecordedKeyPressed(bool (*live)()) {
  RecordingState& state = State();
  const uint64_t point = PassPoint();
  if (Player* player = state.player.get(); player != nullptr && !player->HandedOver()) {
    if (player->pace == PlaybackPace::kRecorded) player->DrainBackendKeys();
    return !player->keys.empty() && player->keys.front().point <= point;
  }
  const bool pressed = Live(live);
  if (Recorder* recorder = state.recorder.get(); recorder != nullptr && pressed) {
    if (!recorder->frontSeenAt) {
      recorder->frontSeenAt = point;
      recorder->frontSeenMilliseconds = MillisecondsSince(recorder->start);
    }
  }
  return pressed;
}

void RecordedDelay(uint16_t milliseconds, void (*live)(uint16_t)) {
  RecordingState& state = State();
  PassPoint();
  if (state.player && state.player->pace == PlaybackPace::kRecorded) {
    state.player->DrainBackendKeys();
  }
  Live([&] {
    live(milliseconds);
    return true;
  });
}

uint32_t RecordedRandom(uint32_t n, uint32_t (*live)(uint32_t)) {
  RecordingState& state = State();
  if (Player* player = state.player.get()) {
    if (const std::optional<uint32_t> value =
            player->Next(player->randoms, "draws a random number the recording lacks")) {
      if (n > 0 && *value >= n) {
        player->WentAnotherWay(state.point, "draws a random number below " + std::to_string(n) +
                                                ", and the recording has " +
                                                std::to_string(*value));
      }
      return *value;
    }
  }
  const uint32_t value = live(n);
  if (state.recorder) state.recorder->Line("random " + std::to_string(value));
  return value;
}

TimeOfDay TimeOfDayThroughRecording() {
  RecordingState& state = State();
  if (Player* player = state.player.get()) {
    if (const std::optional<TimeOfDay> time =
            player->Next(player->times, "reads the time of day once more than recorded")) {
      return *time;
    }
  }
  const TimeOfDay time = ProgramTimeOfDay();
  if (state.recorder) state.recorder->Line("time " + TimeOfDayText(time));
  return time;
}

void DataFileAssigned(const std::string& path) {
  RecordingState& state = State();
  if (!state.player && !state.recorder) return;
  const std::string name = DataFileName(path);
  if (name.empty()) return;
  if (Player* player = state.player.get()) {
    if (!player->filesPut.insert(name).second) return;
    player->ReadUntil([&] { return player->files.contains(name); });
    const auto found = player->files.find(name);
    if (found == player->files.end() && player->stopping) return;
    if (found == player->files.end()) {
      player->WentAnotherWay(state.point,
                             "opens the file " + name + ", which the recorded run did not");
    }
    if (!PutDataFile(path, found->second)) {
      player->Fail("cannot put the recorded " + name + " in place: " + std::strerror(errno));
    }
    player->files.erase(found);
    return;
  }
  Recorder& recorder = *state.recorder;
  if (!recorder.filesSeen.insert(name).second) return;
  struct stat data {
  }, recording{};
  if (recorder.file != nullptr && stat(path.c_str(), &data) == 0 &&
      fstat(fileno(recorder.file), &recording) == 0 && data.st_dev == recording.st_dev &&
      data.st_ino == recording.st_ino) {
    // The game would read the recording as its file and write over it.
    std::fprintf(stderr, "the recording %s is the game's own file %s: record into another one\n",
                 recorder.path.c_str(), name.c_str());
    Halt(2);
  }
  const std::optional<std::vector<uint8_t>> bytes = ReadDataFile(path);
  recorder.Line("file " + name + " " +
                    (!bytes           ? "absent"
                     : bytes->empty() ? "empty"
                                      : Hex(*bytes)),
                true);
}

// RecordingEnds without the flag.
static int EndRecordingAndPlayback(int exitCode) {
  RecordingState& state = State();
  if (std::unique_ptr<Recorder> recorder = std::move(state.recorder)) {
    if (recorder->extendedAt) {
      recorder->Key(recorder->extendedAt->first, recorder->extendedAt->second, "code:0");
    }
    std::string end = "end " + std::to_string(exitCode);
    if (state.insideBackend) end += " " + std::to_string(state.point);
    recorder->Line(end);
    recorder->Line("check " + RecordingCheckText(recorder->check), true);
    if (recorder->file != nullptr && std::fclose(recorder->file) != 0) {
      std::fprintf(stderr, "cannot write the recording %s: %s\n", recorder->path.c_str(),
                   std::strerror(errno));
    }
    recorder->file = nullptr;
  }
  if (std::unique_ptr<Player> player = std::move(state.player)) {
    // Stopped from outside (Esc, the window closed, a signal) or where it was told to stop.
    if (player->stopping || state.insideBackend) return exitCode;
    // Followed to its end: nothing of it may be left, or the program went another way.
    state.player = std::move(player);
    Player& played = *state.player;
    played.ReadUntil([] { return false; });
    std::string left;
    if (!played.keys.empty()) left = std::to_string(played.keys.size()) + " keys";
    if (left.empty() && !played.randoms.empty()) {
      left = std::to_string(played.randoms.size()) + " random numbers";
    }
    if (left.empty() && !played.times.empty()) {
      left = std::to_string(played.times.size()) + " times of day";
    }
    if (left.empty() && played.end &&
        (played.end->exitCode != exitCode || played.end->point != 0)) {
      left = "its end (exit code " + std::to_string(played.end->exitCode) + ")";
    }
    const std::string path = played.path;
    state.player.reset();
    if (!left.empty()) {
      std::fprintf(stderr,
                   "recording %s: the program ended with exit code %d before %s of the "
                   "recording: it goes another way than the recorded run\n",
                   path.c_str(), exitCode, left.c_str());
      return 2;
    }
  }
  return exitCode;
}

int RecordingEnds(int exitCode) {
  const int code = EndRecordingAndPlayback(exitCode);
  gRecordingActive = false;
  return code;
}

void ResetRecordingState() {
  RecordingState& state = State();
  if (state.recorder && state.recorder->file != nullptr) std::fclose(state.recorder->file);
  state = RecordingState{};
  gRecordingActive = false;
}

}  // namespace detail

}  // namespace platform
