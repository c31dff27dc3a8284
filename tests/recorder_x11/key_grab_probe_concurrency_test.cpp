#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/xvfb_server.h"
#include "vantrel/shortcuts/recorder/key_grab_probe.h"

namespace vantrel::key_grab_probe_concurrency_test {
namespace {

constexpr std::int64_t kKeyK = 40;
constexpr std::uint32_t kControl = 0x1000;
constexpr std::uint32_t kOption = 0x0800;

// The fault: each of two probes of one combination at once really grabbed
// the key and met the other's grab, and answered that another client held
// it. This process's probes of a combination take turns.
TEST(KeyGrabProbeConcurrency, ProbesOfOneFreeCombinationAtOnceFindItFree) {
  std::string whyNot;
  const auto server = testing::XvfbServer::start(whyNot);
  if (!server) GTEST_SKIP() << whyNot << "; X11 key-grab test skipped";
  // A first probe that answers (on a loaded machine one can take longer
  // than the probe's 5 s; the limit here is for a server that takes no
  // connection).
  const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (probeKeyGrab(kKeyK, kControl | kOption, server->displayName()) == KeyGrabProbe::unavailable) {
    if (std::chrono::steady_clock::now() > ready) GTEST_SKIP() << "the Xvfb server took no connection in 120 s";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  constexpr int kThreads = 4;
  constexpr int kRounds = 10;
  std::atomic<int> held{0};
  std::atomic<int> foundFree{0};
  std::atomic<int> unavailable{0};
  std::barrier together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        together.arrive_and_wait();
        switch (probeKeyGrab(kKeyK, kControl | kOption, server->displayName())) {
          case KeyGrabProbe::free: ++foundFree; break;
          case KeyGrabProbe::heldByAnotherClient: ++held; break;
          case KeyGrabProbe::heldByThisProcess: ++held; break;
          case KeyGrabProbe::unavailable: ++unavailable; break;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(held.load(), 0) << "probes that found the free combination held, of " << kThreads * kRounds;
  // No connection (the server's limit on clients, met by other programs)
  // or no answer within 5 s on a busy machine is not the fault checked
  // here: it is told, and the answers that came are checked.
  if (unavailable.load() > 0) {
    std::cout << unavailable.load() << " probes of " << kThreads * kRounds
              << " got no answer from the server (no connection or none within 5 s)\n";
  }
  EXPECT_GT(foundFree.load(), 0) << "no probe got an answer from the server";
}

}  // namespace
}  // namespace vantrel::key_grab_probe_concurrency_test
