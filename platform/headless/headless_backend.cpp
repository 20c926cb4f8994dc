#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/screen_timeline.h"
#include "platform/system.h"

namespace platform {
namespace {

constexpr uint64_t kNanosecondsPerMillisecond = 1'000'000;
// On a virtual clock a frame takes no time to put up.
constexpr std::chrono::nanoseconds kFrameInterval{16'666'667};
// A program polling KeyPressed this often without the clock moving is waiting for a key.
constexpr int kPollsMeaningIdle = 1000;
// With the script used up, a program that only waits for this long will never ask for a key.
constexpr uint64_t kIdleLimitMilliseconds = 60ull * 60 * 1000;
// The events log goes to its file in blocks of about this size: a write per line would cost more
// than the program's whole work.
constexpr size_t kLogBlockBytes = 256 * 1024;
// 20 digits of time, the longest name (NoSound), 10 digits of argument, blanks and line end.
constexpr size_t kLongestLogLine = 64;

struct ForcedValue {
  uint32_t value;
  int line;
};

struct PendingSnap {
  std::string name;
  uint64_t due;
};

}  // namespace

struct HeadlessBackend::State {
  HeadlessOptions options;
  uint64_t now = 0;  // virtual milliseconds since start
  // The clock in nanoseconds, as Time gives it (asked at every wait): the loop may wake within a
  // wait for a frame between two milliseconds; the program itself only ever runs on whole ones.
  uint64_t clock = 0;
  bool keyInQueue = false;  // a key of the script was handed to the queue and not yet taken
  size_t cursor = 0;        // next item of options.script
  const ScriptItem* next = nullptr;  // NextItem's, until it is taken; null: not looked up yet
  bool scriptFailed = false;
  uint64_t lastKeyRead = 0;
  uint64_t nextKeyDue = 0;
  std::deque<ForcedValue> forced;
  std::deque<PendingSnap> pendingSnaps;
  int idlePolls = 0;
  bool displayOpen = false;
  FILE* log = nullptr;
  // Lines not yet written to the log file: logUsed bytes of a block with room for one more
  // line past kLogBlockBytes.
  std::unique_ptr<char[]> logBlock;
  size_t logUsed = 0;
  char nowText[24] = {};  // nowTextTime in decimal, nowTextLength digits
  size_t nowTextLength = 0;
  uint64_t nowTextTime = 0;
  uint32_t nowTextLastTwo = 0;  // the value of its last two digits
  // "00" to "99", the last two digits of a time.
  static constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (size_t value = 0; value < 100; ++value) {
      pairs[2 * value] = static_cast<char>('0' + value / 10);
      pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
    return pairs;
  }();

  // The clock moves on by a step's wait at a time: the step is added to the last two digits,
  // with a carry into the ones before them now and then, rather than all of them written anew.
  // `line` holds the digits as they were and is changed alike: it was copied from them before
  // they changed, since reading them whole just after changing a few would wait for the change.
  void UpdateNowText(char* line) {
    if (nowTextLength >= 3 && now > nowTextTime && now - nowTextTime < 100) {
      const uint32_t low = nowTextLastTwo + static_cast<uint32_t>(now - nowTextTime);
      if (low >= 100) [[unlikely]] {
        CarryNowText(line, low - 100);
        return;
      }
      PutLastTwo(line, low);
      return;
    }
    WriteNowTextAnew(line);
  }
  void PutLastTwo(char* line, uint32_t low) {
    const size_t last = nowTextLength - 1;
    std::memcpy(nowText + last - 1, kDigitPairs.data() + 2 * low, 2);
    std::memcpy(line + last - 1, kDigitPairs.data() + 2 * low, 2);
    nowTextLastTwo = low;
    nowTextTime = now;
  }
  // The digit before `nines` takes the carry, the nines from there to the pair turn to 0.
  [[gnu::noinline]] void CarryNowText(char* line, uint32_t low) {
    const size_t last = nowTextLength - 1;
    size_t nines = last - 1;
    while (nines > 0 && nowText[nines - 1] == '9') --nines;
    if (nines == 0) {
      WriteNowTextAnew(line);
      return;
    }
    ++nowText[nines - 1];
    ++line[nines - 1];
    for (size_t digit = nines; digit < last - 1; ++digit) {
      nowText[digit] = '0';
      line[digit] = '0';
    }
    PutLastTwo(line, low);
  }
  // One digit more, a long step or the first time. Out of line, as all that the log's lines
  // seldom need, so that making a line needs no stack frame.
  [[gnu::noinline]] void WriteNowTextAnew(char* line) {
    nowTextLength =
        static_cast<size_t>(std::to_chars(nowText, std::end(nowText), now).ptr - nowText);
    nowTextTime = now;
    nowTextLastTwo = static_cast<uint32_t>(now % 100);
    std::memcpy(line, nowText, sizeof nowText);
  }
  // " <argument>" of the log's lines, made once per value: the games' waits and tones come
  // back to a few hundred values, all small. Its length in the low byte, its characters above.
  static constexpr uint32_t kArgumentsKept = 4096;
  std::array<uint64_t, kArgumentsKept> argumentTexts{};
  [[gnu::noinline]] static uint64_t ArgumentText(uint32_t value) {
    char text[16] = {' '};
    const auto length =
        static_cast<uint64_t>(std::to_chars(text + 1, std::end(text), value).ptr - text);
    uint64_t packed = 0;
    std::memcpy(&packed, text, 7);
    return (packed << 8) | length;
  }
  [[gnu::noinline]] static char* PutLargeArgument(char* at, uint32_t value) {
    *at++ = ' ';
    return std::to_chars(at, at + 11, value).ptr;
  }
  char* PutArgument(char* at, uint32_t value) {
    if (value >= kArgumentsKept) [[unlikely]]
      return PutLargeArgument(at, value);
    uint64_t& kept = argumentTexts[value];
    if (kept == 0) [[unlikely]]
      kept = ArgumentText(value);
    return PutKeptArgument(at, kept);
  }
  static char* PutKeptArgument(char* at, uint64_t kept) {
    const uint64_t text = kept >> 8;
    std::memcpy(at, &text, 8);
    return at + (kept & 0xFF);
  }
  // " <name>", the name without its terminating zero.
  template <size_t kNameSize>
  static char* PutName(char* at, const char (&name)[kNameSize]) {
    *at++ = ' ';
    std::memcpy(at, name, kNameSize - 1);
    return at + (kNameSize - 1);
  }
  char lineScratch[kLongestLogLine] = {};  // the line, where it goes to no block
  bool keepEvents = true;
  bool discardEvents = false;  // the log goes nowhere
  std::vector<std::string> events;
  bool capturing = false;
  bool Watched() const { return options.watched || capturing || options.frameTime.count() > 0; }
  std::vector<VideoState> frames;
  std::vector<bool> blinkPhases;

  // The script's next item not yet taken, or null at its end. The program asks at every call,
  // so it is looked up once per item.
  const ScriptItem* NextItem() {
    if (next == nullptr) next = LookUpNextItem();
    return next;
  }

  [[gnu::noinline]] const ScriptItem* LookUpNextItem() {
    if (cursor < options.script.size()) return &options.script[cursor];
    if (!options.scriptReader || scriptFailed) return nullptr;
    const ScriptItem* item = options.scriptReader->Peek();
    if (item == nullptr && !options.scriptReader->error().empty()) {
      scriptFailed = true;
      std::fprintf(stderr, "script %s\n", options.scriptReader->error().c_str());
      Halt(2);
    }
    return item;
  }

  void TakeItem() {
    next = nullptr;
    if (cursor < options.script.size()) {
      ++cursor;
    } else if (options.scriptReader) {
      options.scriptReader->Pop();
    }
  }

  // Takes in every item up to the next key: all keys before them have been read. Asked at every
  // wait and poll, and mostly the next item is a key already.
  void AdvanceScript() {
    if (keyInQueue) return;
    const ScriptItem* item = NextItem();
    if (item == nullptr || item->kind == ScriptItem::Kind::kKey) return;
    TakeItemsBeforeKey();
  }

  [[gnu::noinline]] void TakeItemsBeforeKey() {
    while (const ScriptItem* next = NextItem()) {
      const ScriptItem& item = *next;
      if (item.kind == ScriptItem::Kind::kKey) return;
      if (item.kind == ScriptItem::Kind::kWait) {
        // Consecutive waits add up; the first counts from the last key read.
        nextKeyDue = std::max(nextKeyDue, lastKeyRead) + item.milliseconds;
      } else if (item.kind == ScriptItem::Kind::kRandom) {
        for (uint32_t value : item.values) forced.push_back({value, item.line});
      } else if (item.kind == ScriptItem::Kind::kSnap) {
        pendingSnaps.push_back({item.name, std::max(nextKeyDue, lastKeyRead)});
      }
      TakeItem();
    }
  }

  bool ScriptUsedUp() { return NextItem() == nullptr; }

  // Snaps only watch: the keys after one arrive as they would without it.
  bool KeyDue() {
    AdvanceScript();
    return !keyInQueue && NextItem() != nullptr && now >= nextKeyDue;
  }

  // The script's next key, once due, goes to the loop's queue; one at a time, since the keys
  // after a wait are timed from the read of the key before.
  bool HandOverDueKey() {
    if (!KeyDue()) return false;
    const uint8_t code = NextItem()->code;
    // A queue that other sources have filled takes it later.
    if (!PushKeyCode(code)) return false;
    TakeItem();
    keyInQueue = true;
    return true;
  }

  // On to a time in nanoseconds, as the loop gives it, never back: every wait moves the clock.
  void MoveClockTo(uint64_t nanoseconds) {
    if (nanoseconds <= clock) return;
    clock = nanoseconds;
    now = nanoseconds / kNanosecondsPerMillisecond;
  }

  void OpenLog() {
    const std::string& path = options.eventsLogPath;
    if (!path.empty()) {
      log = std::fopen(path.c_str(), "w");
      if (log == nullptr) {
        std::fprintf(stderr, "cannot write the events log %s: %s\n", path.c_str(),
                     std::strerror(errno));
      }
    }
    // Without a file the log is kept here, or it would be lost.
    keepEvents = log == nullptr || options.keepEvents;
    if (log != nullptr && !keepEvents && WritesNowhere(log)) {
      // A log asked for and thrown away (the benchmark's /dev/null): nothing to make.
      std::fclose(log);
      log = nullptr;
      discardEvents = true;
    }
    if (log != nullptr) {
      logBlock = std::make_unique<char[]>(kLogBlockBytes + kLongestLogLine);
      StartReservingLogRoom();
    }
  }

  static bool WritesNowhere(std::FILE* file) {
    struct stat opened {};
    struct stat null {};
    return fstat(fileno(file), &opened) == 0 && S_ISCHR(opened.st_mode) &&
           stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && opened.st_rdev == null.st_rdev;
  }

  // The log grows by megabytes a minute of play. Its room on the disk is reserved ahead, a few
  // megabytes at a time, which costs the kernel less than finding room a page at a time as the
  // lines come; the file's size and bytes are what was written. Only a regular file on a file
  // system with room to spare, so that nothing else runs out of room for it; what is reserved
  // past the end is given back when the log is complete.
  static constexpr off_t kLogRoomStep = off_t{4} << 20;
  static constexpr uint64_t kRoomToSpare = uint64_t{1} << 30;
  bool reservingLogRoom = false;
  off_t logWritten = 0;
  off_t logReserved = 0;

  void StartReservingLogRoom() {
    struct stat opened {};
    struct statvfs room {};
    reservingLogRoom = fstat(fileno(log), &opened) == 0 && S_ISREG(opened.st_mode) &&
                       fstatvfs(fileno(log), &room) == 0 &&
                       static_cast<uint64_t>(room.f_bavail) * room.f_frsize > kRoomToSpare;
  }

  void ReserveLogRoom(size_t bytes) {
    if (!reservingLogRoom) return;
    const auto end = logWritten + static_cast<off_t>(bytes);
    while (end > logReserved) {
      if (fallocate(fileno(log), FALLOC_FL_KEEP_SIZE, logReserved, kLogRoomStep) != 0) {
        reservingLogRoom = false;  // not to be had here: the file grows as any other
        return;
      }
      logReserved += kLogRoomStep;
    }
  }

  // Cutting a file to the size it has frees what lies reserved past its end.
  void GiveBackLogRoom() {
    if (log == nullptr || logReserved == 0) return;
    struct stat written {};
    if (std::fflush(log) == 0 && fstat(fileno(log), &written) == 0 &&
        ftruncate(fileno(log), written.st_size) == 0) {
      logReserved = 0;
      logWritten = written.st_size;
    }
  }

  // The block goes straight to the file: the stream's own buffer holds nothing, and would only
  // cut the block up. A stop signal that cuts a write short does not lose the rest.
  static bool WriteAll(int descriptor, const char* bytes, size_t size) {
    while (size > 0) {
      const ssize_t written = write(descriptor, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  // Writes out the lines gathered so far. A log that cannot be written is reported once and
  // closed; false then.
  bool FlushLog() {
    if (log == nullptr) return true;
    ReserveLogRoom(logUsed);
    const bool written = WriteAll(fileno(log), logBlock.get(), logUsed);
    logWritten += static_cast<off_t>(logUsed);
    logUsed = 0;
    if (written) return true;
    std::fprintf(stderr, "cannot write the events log %s: %s\n", options.eventsLogPath.c_str(),
                 std::strerror(errno));
    GiveBackLogRoom();
    std::fclose(log);
    log = nullptr;
    return false;
  }

  // "<now> <name>" or "<now> <name> <argument>". The games log a tone and a wait for nearly
  // every step, so the line is made right where it goes. Nearly every line goes to a file at the
  // time of the line before it (a tone and its wait come in pairs) or a short step later, which
  // changes the last two digits and perhaps carries into a digit before them that is not a 9,
  // with an argument whose text is kept: that line is made without a call, so without a stack
  // frame; any other goes the long way.
  template <size_t kNameSize>
  void Log(const char (&name)[kNameSize], std::optional<uint32_t> argument = std::nullopt) {
    // Wraps round when the clock went back, and then is far too long.
    const uint64_t step = now - nowTextTime;
    uint64_t low = nowTextLastTwo + step;
    const bool argumentKept =
        !argument || (*argument < kArgumentsKept && argumentTexts[*argument] != 0);
    if (log == nullptr || keepEvents || nowTextLength < 3 || step >= 100 ||
        (low >= 100 && nowText[nowTextLength - 3] == '9') || !argumentKept) [[unlikely]] {
      LogTheLongWay(name, argument);
      return;
    }
    char* const line = logBlock.get() + logUsed;
    std::memcpy(line, nowText, sizeof nowText);
    if (step != 0) {
      if (low >= 100) {
        ++nowText[nowTextLength - 3];
        ++line[nowTextLength - 3];
        low -= 100;
      }
      PutLastTwo(line, static_cast<uint32_t>(low));
    }
    char* at = PutName(line + nowTextLength, name);
    if (argument) at = PutKeptArgument(at, argumentTexts[*argument]);
    EndLineInBlock(at);
  }

  template <size_t kNameSize>
  [[gnu::noinline]] void LogTheLongWay(const char (&name)[kNameSize],
                                       std::optional<uint32_t> argument) {
    if (discardEvents) return;
    char* const line = log != nullptr ? logBlock.get() + logUsed : lineScratch;
    std::memcpy(line, nowText, sizeof nowText);
    if (now != nowTextTime || nowTextLength == 0) UpdateNowText(line);
    char* at = PutName(line + nowTextLength, name);
    if (argument) at = PutArgument(at, *argument);
    if (keepEvents) KeepEvent(line, static_cast<size_t>(at - line));
    if (log != nullptr) EndLineInBlock(at);
  }

  // The line end after a line made in the block, which goes to the file once it is full.
  void EndLineInBlock(char* at) {
    *at++ = '\n';
    logUsed = static_cast<size_t>(at - logBlock.get());
    if (logUsed >= kLogBlockBytes) FlushFullBlock();
  }

  [[gnu::noinline]] void KeepEvent(const char* line, size_t length) {
    events.emplace_back(line, length);
  }

  [[gnu::noinline]] void FlushFullBlock() {
    if (!FlushLog()) Halt(2);
  }

  void WriteScreen(const std::string& name) {
    if (options.snapshotDirectory.empty()) return;
    const std::string base = options.snapshotDirectory + "/" + name;
    if (!WriteSnapshot(Video(), base)) {
      std::fprintf(stderr, "cannot write the snapshot %s\n", base.c_str());
      Halt(2);
    }
  }

  // Asked at every wait; snaps are rare.
  void TakeSnapsDueBy(uint64_t time) {
    if (!pendingSnaps.empty() && pendingSnaps.front().due <= time) WriteSnapsDueBy(time);
  }

  [[gnu::noinline]] void WriteSnapsDueBy(uint64_t time) {
    while (!pendingSnaps.empty() && pendingSnaps.front().due <= time) {
      const std::string name = std::move(pendingSnaps.front().name);
      pendingSnaps.pop_front();
      WriteScreen(name);
    }
  }

  [[noreturn, gnu::noinline]] void FinishForLackOfKeys() {
    if (options.writeFinalSnapshot) WriteScreen("final");
    Halt(0);
  }

  void EndIfIdleForever() {
    if (now - lastKeyRead > kIdleLimitMilliseconds && ScriptUsedUp()) FinishForLackOfKeys();
  }

  // The program blocks until the script's next key arrives: the clock moves on to it, and snaps
  // that fall due meanwhile see the screen as it stands. Without keys it would block forever.
  void BlockUntilNextKey() {
    if (NextItem() != nullptr) {
      TakeSnapsDueBy(nextKeyDue);
      MoveClockTo(nextKeyDue * kNanosecondsPerMillisecond);
      return;
    }
    TakeSnapsDueBy(UINT64_MAX);
    FinishForLackOfKeys();
  }

  // WaitForEvent's wait for a poll (KeyPressed) or a key (ReadKey).
  [[gnu::noinline]] void WaitForKeyOrPoll(uint64_t untilNanoseconds, bool poll, WaitingIn waiting) {
    if (waiting == WaitingIn::kPoll) {
      // A key already handed over, or one due now, is there without a look at the screen.
      if (keyInQueue || HandOverDueKey()) return;
      TakeSnapsDueBy(now);
      if (++idlePolls >= kPollsMeaningIdle) {
        idlePolls = 0;
        BlockUntilNextKey();
      }
      EndIfIdleForever();
      return;
    }
    if (keyInQueue || HandOverDueKey() || poll) return;
    WaitForKeyUntil(untilNanoseconds);
  }

  // A wait of ReadKey's until `until` (virtual nanoseconds): the clock moves on to the next key
  // or to `until`, whichever comes first.
  void WaitForKeyUntil(uint64_t until) {
    if (NextItem() == nullptr) BlockUntilNextKey();
    const uint64_t keyAt = nextKeyDue * kNanosecondsPerMillisecond;
    if (until >= keyAt) {
      BlockUntilNextKey();
      return;
    }
    TakeSnapsDueBy(until / kNanosecondsPerMillisecond);
    MoveClockTo(until);
  }
};

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : state_(std::make_unique<State>()), syncFiles_(options.syncFiles) {
  state_->options = std::move(options);
  watched_ = state_->Watched();
  state_->OpenLog();
}

// Also where the log is completed when the process ends without Halt.
HeadlessBackend::~HeadlessBackend() {
  if (state_->FlushLog() && state_->log != nullptr) {
    state_->GiveBackLogRoom();
    std::fclose(state_->log);
  }
}

bool HeadlessBackend::OpenDisplay() {
  state_->displayOpen = state_->options.displayAvailable;
  if (state_->displayOpen) DisplayOpened(kFrameInterval, Clock::duration::zero());
  return state_->displayOpen;
}

void HeadlessBackend::CloseDisplay() {
  state_->displayOpen = false;
}

void HeadlessBackend::ShowFrame(const Frame& frame) {
  State& s = *state_;
  if (s.options.frameTime.count() > 0) {
    const uint64_t done = static_cast<uint64_t>(Time().time_since_epoch().count()) +
                          static_cast<uint64_t>(s.options.frameTime.count());
    s.MoveClockTo(done);
  }
  if (!s.capturing) return;
  s.frames.push_back(frame.screen);
  s.frames.back().backgroundHue = frame.backgroundHue;
  s.blinkPhases.push_back(frame.blinkOn);
}

Backend::Clock::time_point HeadlessBackend::Time() {
  const State& s = *state_;
  return Clock::time_point(std::chrono::nanoseconds(s.clock));
}

void HeadlessBackend::DelayRequested(uint16_t milliseconds) {
  State& s = *state_;
  s.Log("Delay", milliseconds);
  s.AdvanceScript();
  s.TakeSnapsDueBy(s.now + milliseconds);
  if (milliseconds > 0) {
    s.idlePolls = 0;
  } else {
    s.EndIfIdleForever();  // the clock does not move on: here is where it is asked
  }
}

void HeadlessBackend::WaitForEvent(Clock::time_point until, WaitingIn waiting) {
  State& s = *state_;
  const auto untilNanoseconds = static_cast<uint64_t>(
      std::max<int64_t>(std::chrono::nanoseconds(until.time_since_epoch()).count(), 0));
  const bool poll = until <= HeadlessBackend::Time();
  // A Delay's wait, by far the most common, is made right here; a poll's or a key's out of line
  // unless a key of the script waits in the queue already.
  if (waiting != WaitingIn::kDelay) [[unlikely]] {
    if (!s.keyInQueue) s.WaitForKeyOrPoll(untilNanoseconds, poll, waiting);
    return;
  }
  // The script's keys wait in it until the program asks for them.
  if (poll) return;
  s.MoveClockTo(untilNanoseconds);
  s.EndIfIdleForever();
}

void HeadlessBackend::KeyTaken() {
  State& s = *state_;
  s.keyInQueue = false;
  s.lastKeyRead = s.now;
  s.idlePolls = 0;
}

void HeadlessBackend::Sound(uint16_t hertz) {
  state_->Log("Sound", hertz);
}

void HeadlessBackend::NoSound() {
  state_->Log("NoSound");
}

TimeOfDay HeadlessBackend::Now() {
  return TimeOfDayAt(MillisecondsOf(state_->options.start) + state_->now);
}

std::optional<uint32_t> HeadlessBackend::ForcedRandom(uint32_t n) {
  State& s = *state_;
  s.AdvanceScript();
  if (s.forced.empty()) return std::nullopt;
  const ForcedValue forced = s.forced.front();
  s.forced.pop_front();
  if (forced.value >= n) {
    std::fprintf(stderr, "script line %d: random value %u is not below %u\n", forced.line,
                 forced.value, n);
    Halt(2);
  }
  return forced.value;
}

void HeadlessBackend::Terminate(int /*exitCode*/) {
  State& s = *state_;
  // The log first: whatever fails below, it holds every call the program made.
  if (!s.FlushLog()) Halt(2);
  s.GiveBackLogRoom();
  // The program ends here: snaps still waiting show the screen it ends with.
  s.AdvanceScript();
  while (!s.pendingSnaps.empty()) {
    const std::string name = std::move(s.pendingSnaps.front().name);
    s.pendingSnaps.pop_front();
    s.WriteScreen(name);
  }
}

uint64_t HeadlessBackend::ElapsedMilliseconds() const {
  return state_->now;
}

const std::vector<std::string>& HeadlessBackend::Events() const {
  return state_->events;
}

void HeadlessBackend::CaptureFramesAtWaits(bool on) {
  state_->capturing = on;
  watched_ = state_->Watched();
  RequestRedraw();  // the screen as it stands counts
}

const std::vector<VideoState>& HeadlessBackend::CapturedFrames() const {
  return state_->frames;
}

const std::vector<bool>& HeadlessBackend::CapturedBlinkPhases() const {
  return state_->blinkPhases;
}

}  // namespace platform
