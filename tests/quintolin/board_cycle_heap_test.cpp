// Every board cycle gives its vertices back: however many boards are played, the heap never
// holds more than one cycle needs. Played in-process on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "quintolin/program.h"
#include "tests/support/headless_script.h"

namespace {

// Notes how much of the heap is in use whenever the program waits for a key.
class HeapWatchingBackend : public test_support::ScriptBoundBackend {
 public:
  HeapWatchingBackend(platform::HeadlessOptions options, std::vector<size_t>& used)
      : ScriptBoundBackend(std::move(options)), used_(used) {}
  void KeyTaken() override {
    used_.push_back(platform::HeapUsed());
    ScriptBoundBackend::KeyTaken();
  }

 private:
  std::vector<size_t>& used_;
};

// Board 11 chosen, piece 4 picked up, moved, turned, put down, and back to the choice.
constexpr char kOneCycle[] =
    "key M M M M M M M M M M M Space H H H H H H H H H Space P d Space e\n";

std::vector<size_t> HeapAtEveryKey(int cycles) {
  std::string script = "key x x\n";
  for (int i = 0; i < cycles; ++i) script += kOneCycle;
  script += "key f\n";
  platform::ResetPlatformState();
  platform::ScriptParse parse = platform::ParseScript(script);
  EXPECT_EQ(parse.error, "");
  platform::HeadlessOptions options;
  options.script = std::move(parse.items);
  options.writeFinalSnapshot = false;
  std::vector<size_t> used;
  platform::InstallBackend(std::make_unique<HeapWatchingBackend>(std::move(options), used));
  EXPECT_EQ(quintolin::RunQuintolin(), 0);
  used.push_back(platform::HeapUsed());
  platform::ResetPlatformState();
  return used;
}

TEST(BoardCycleHeap, AThousandBoardsNeedNoMoreThanOne) {
  const std::vector<size_t> one = HeapAtEveryKey(1);
  const std::vector<size_t> many = HeapAtEveryKey(1000);
  const size_t keysPerCycle = (one.size() - 4);  // beyond the welcome, task, 'f' and the end
  ASSERT_EQ(many.size(), 4 + 1000 * keysPerCycle);
  EXPECT_GT(*std::max_element(one.begin(), one.end()), 0u) << "a board cycle makes vertices";
  EXPECT_EQ(*std::max_element(many.begin(), many.end()), *std::max_element(one.begin(), one.end()));
  // Every cycle's choice screen starts from the same heap, and the end gives everything back.
  for (size_t cycle = 0; cycle < 1000; ++cycle) {
    ASSERT_EQ(many[2 + cycle * keysPerCycle], one[2]) << "cycle " << cycle + 1;
  }
  EXPECT_EQ(many.back(), 0u);
}

}  // namespace
