#include "vantrel/platform/desktop/system_pasteboard.h"

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation_x11/clipboard_take.h"
#include "tests/support/xvfb_server.h"
#include "clipboard_owner.h"  // last: the X headers define None, Bool, Status...

namespace vantrel::system_pasteboard_concurrency_test {
namespace {

// Threads reading one pasteboard at once each get the owner's whole data:
// every read has its own connection, and the error handlers are installed
// once.
TEST(SystemPasteboardConcurrency, ThreadsReadTheDesktopClipboardAtOnce) {
  std::string whyNot;
  auto server = testing::XvfbServer::start(whyNot);
  if (!server) GTEST_SKIP() << whyNot << "; X11 clipboard test skipped";
  std::vector<std::uint8_t> big(200 * 1024);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251);
  {
    testing::ClipboardOwner owner(server->displayName(),
                                  {{"UTF8_STRING", {'h', 'i'}}, {"application/octet-stream", big}});
    ASSERT_TRUE(owner.owning());
    // An answer limit no loaded machine reaches: the reads' data is checked
    // here, not their limits.
    SystemPasteboard board(server->displayName(), std::chrono::seconds(60));
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 5; ++i) {
          const bool text = board.stringForType(PasteboardType::string()) == std::optional<std::string>("hi");
          const bool data = board.dataForType(PasteboardType("application/octet-stream")) == std::optional(big);
          if (text && data) ++good;
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 20);
  }
}

// While a write waits for a server that stopped answering, a read on
// another thread gives no data after its own limit (it waited behind the
// write's lock: 11 s where the header says about 1 s), and another write
// ends within its 5 s, the wait for the first one included.
TEST(SystemPasteboardConcurrency, WhileAWriteWaitsForAStoppedServerOtherCallsKeepTheirLimits) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kLimit = std::chrono::milliseconds(400);
  std::string whyNot;
  auto server = testing::XvfbServer::start(whyNot);
  if (!server) GTEST_SKIP() << whyNot << "; X11 clipboard test skipped";
  const std::set<std::string> socketsBefore = testing::openSockets();
  SystemPasteboard board(server->displayName(), kLimit);
  const auto item = [](std::string text) {
    PasteboardItem made;
    made.setString(std::move(text), PasteboardType::string());
    return made;
  };
  ASSERT_TRUE(testing::writeTakesClipboard(board, {item("copied first")}));

  // The write waits for the server once its request lies unread in the
  // board's connection (the server had read everything before it stopped).
  ASSERT_TRUE(testing::awaitUnreadBytes(socketsBefore, false));
  server->pause();
  std::thread firstWriter([&] { board.writeItems({item("copied second")}); });
  EXPECT_TRUE(testing::awaitUnreadBytes(socketsBefore, true)) << "the write sent the stopped server nothing";
  Clock::duration secondWrite{};
  std::thread secondWriter([&] {
    const auto start = Clock::now();
    board.writeItems({item("copied third")});
    secondWrite = Clock::now() - start;
  });
  const auto start = Clock::now();
  EXPECT_TRUE(board.ownsDesktopClipboard());
  EXPECT_EQ(board.types(), std::optional(std::vector<PasteboardType>{}));
  EXPECT_LT(Clock::now() - start, kLimit + std::chrono::milliseconds(600));
  secondWriter.join();
  EXPECT_LT(secondWrite, std::chrono::milliseconds(5500));
  server->resume();
  firstWriter.join();
  // Reads answer again once the waiting one has ended; its connection closes
  // before the server stops (the limit is for a broken run).
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (board.types() == std::optional(std::vector<PasteboardType>{}) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(board.types(), std::optional(std::vector<PasteboardType>{PasteboardType::string()}));
}

}  // namespace
}  // namespace vantrel::system_pasteboard_concurrency_test
