// Callers on several threads while the service's X server goes away: the
// end of the service's thread is reported, and every caller is answered.
// Not run under ThreadSanitizer: libX11 itself unlocks a display lock it
// does not hold on its lost-connection path (XPending after the I/O error).
#include "vantrel/platform/hotkeys/x11_hot_key_service.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/core/console.h"
#include "vantrel/platform/dispatch/run_loop.h"
#include "xvfb_support.h"  // last: the X headers define None, Bool, Status...

namespace vantrel {
namespace {

using hotkeys::EventHotKeyRef;
using hotkeys::HotKeyStatus;
using hotkeys::X11HotKeyService;
using testing::KeyInjector;
using testing::runMainLoopUntil;

constexpr std::int64_t kKeyK = 40;  // the K key
constexpr std::int64_t kKeyJ = 38;  // the J key

std::size_t openDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// "3 -> pipe:[123]" lines, for a failure's message.
std::string describeDescriptors() {
  std::string out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    out += entry.path().filename().string() + " -> " + target + "\n";
  }
  return out;
}

// A server that ends, or that drops its clients as it starts over (a
// hangup, here while stopped with callers waiting), ends the service's
// thread, which is said on standard error; later calls answer
// `unavailable`.
TEST(X11HotKeyServiceLostDisplay, ALostDisplayIsReportedAndAnswersEveryCaller) {
  struct Case {
    const char* name;
    bool startsOver;  // else the server ends
  };
  const Case cases[] = {{"the server ends", false}, {"the server starts over while stopped", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VANTREL_REQUIRE_XVFB(server);
    // The main thread's run loop and queue hold a wake-up descriptor each
    // for good, made on their first use: by the wait for the loss below,
    // unless the loss is seen at once. They exist before the count.
    (void)RunLoop::current()->run(std::chrono::steady_clock::now());
    const std::size_t descriptorsBefore = openDescriptors();
    const std::string before = describeDescriptors();
    const std::set<std::string> socketsBefore = testing::openSockets();
    auto service = X11HotKeyService::open(server->displayName());
    ASSERT_TRUE(service);
    EventHotKeyRef ref;
    ASSERT_EQ(service->registerEventHotKey(kKeyK, 0x1000, {1, 1}, ref), HotKeyStatus::success);
    ConsoleCapture capture;
    if (c.startsOver) {
      ASSERT_TRUE(testing::awaitUnreadBytes(socketsBefore, false));
      server->pause();
      std::vector<std::thread> callers;
      for (std::uint32_t i = 0; i < 5; ++i) {
        callers.emplace_back([&service, i] {
          EventHotKeyRef other;
          (void)service->registerEventHotKey(i, 0x1000, {2, i}, other);  // A, S, D, F, H
        });
      }
      // The callers wait once a request lies unread in the service's
      // connection (the server had read every earlier one).
      EXPECT_TRUE(testing::awaitUnreadBytes(socketsBefore, true)) << "no request reached the stopped server";
      server->hangUp();
      for (std::thread& caller : callers) caller.join();
    } else {
      server->stop();
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return !service->isConnected(); }));
    EXPECT_EQ(service->registerEventHotKey(kKeyJ, 0x1000, {1, 2}, ref), HotKeyStatus::unavailable);
    EXPECT_EQ(service->unregisterEventHotKey(ref), HotKeyStatus::unavailable);
    EXPECT_EQ(capture.standardError(), "The hot-key service lost its connection to the X display \"" +
                                           server->displayName() + "\": its hot keys no longer work\n");
    // The service still exists but holds no descriptor: its connection
    // and its thread's wake pipe went with the thread (the limit is for a
    // broken run).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (openDescriptors() != descriptorsBefore && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore) << "before:\n" << before << "now:\n" << describeDescriptors();
    // A server that started over serves the next client.
    if (c.startsOver) {
      EXPECT_TRUE(KeyInjector(server->displayName()).ok());
    }
  }
}

}  // namespace
}  // namespace vantrel
