// A plugin the dispatch tests load and close. It hands the runtime closures
// whose code lives here and tells its host when they have run or been
// undone; the host then closes it at once. It names no inline variable of
// the libraries and makes nothing with std::make_shared, whose unique
// symbols would keep it loaded. Built twice: also without type information
// (-fno-rtti).
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

#include <vantrel/platform/dispatch/dispatch_queue.h>
#include <vantrel/platform/dispatch/dispatch_semaphore.h>
#include <vantrel/platform/dispatch/run_loop.h>

#include "vantrel/core/internal/kept_closure.h"

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// A pool block whose last act lets the host go on; the block is still
// returning through this plugin's code, and then destroyed, after that.
PLUGIN_EXPORT void pluginBlockSignalsItsWaiter() {
  std::shared_ptr<vantrel::DispatchSemaphore> done(new vantrel::DispatchSemaphore(0));
  vantrel::DispatchQueue::global()->async([done] {
    done->signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  done->wait();
}

// A timer and a read source on the calling thread's loop, undone at once:
// the loop keeps none of their handlers.
PLUGIN_EXPORT void pluginTimerAndSourceUndone() {
  auto loop = vantrel::RunLoop::current();
  std::shared_ptr<int> capture(new int(0));
  auto timer = vantrel::RunLoopTimer::create(vantrel::RunLoopTimer::Clock::now() + std::chrono::hours(1), {},
                                             [capture](const std::shared_ptr<vantrel::RunLoopTimer>&) {});
  loop->addTimer(timer);  // the default mode, through the default argument
  timer->invalidate();
  const int fd = ::eventfd(0, EFD_CLOEXEC);
  auto source = loop->addReadSource(fd, [capture] {});
  source->cancel();
  ::close(fd);
}

// Blocks on a serial queue and on the pool from several threads at once,
// each with a copy of one capture; returns when all have run.
PLUGIN_EXPORT void pluginManyBlocksFromSeveralThreads() {
  constexpr int kThreads = 4;
  constexpr int kBlocks = 200;
  std::shared_ptr<vantrel::DispatchSemaphore> done(new vantrel::DispatchSemaphore(0));
  auto serial = vantrel::DispatchQueue::create("plugin");
  std::thread threads[kThreads];
  for (auto& thread : threads) {
    thread = std::thread([&] {
      for (int i = 0; i < kBlocks; ++i) {
        const auto queue = i % 2 == 0 ? serial : vantrel::DispatchQueue::global();
        queue->async([done] { done->signal(); });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < kThreads * kBlocks; ++i) done->wait();
}

// A run of blocks on one serial queue, the last of which lets the host go
// on and then goes on running here.
PLUGIN_EXPORT void pluginSerialBlocksSignalTheirWaiter() {
  std::shared_ptr<vantrel::DispatchSemaphore> done(new vantrel::DispatchSemaphore(0));
  auto serial = vantrel::DispatchQueue::create("plugin");
  std::shared_ptr<int> count(new int(0));
  for (int i = 0; i < 100; ++i) serial->async([count] { ++*count; });
  serial->async([done] {
    done->signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  done->wait();
}

// A block queued behind a shut gate, kept by the queue until
// `pluginLetGoOfTheKeptBlock`; answers whether the holds of this plugin's
// code share the plugin's count (else each block of it pays a `dlopen` and
// a `dlclose`).
namespace {
std::shared_ptr<vantrel::DispatchQueue> gate;
std::shared_ptr<vantrel::DispatchSemaphore> gateOpens;
}  // namespace

PLUGIN_EXPORT bool pluginKeepABlockSharingACount() {
  gate = vantrel::DispatchQueue::create("gate");
  gateOpens.reset(new vantrel::DispatchSemaphore(0));
  gate->async([opens = gateOpens] { opens->wait(); });
  return vantrel::core_internal::ClosureCode::holdAtSharesCount(reinterpret_cast<const void*>(&pluginKeepABlockSharingACount));
}

PLUGIN_EXPORT void pluginLetGoOfTheKeptBlock() {
  gateOpens->signal();
  gate->sync([] {});  // the kept block has returned and is destroyed
  gate.reset();
  gateOpens.reset();
}

// The runtime's room for counts of plugins' holds.
PLUGIN_EXPORT std::size_t pluginCountedHoldRecords() { return vantrel::core_internal::ClosureCode::countedRecords(); }
