// A plugin that a host loads with dlopen and closes with dlclose: it runs
// work on dispatch queues (whose pool threads stay behind, waiting for more)
// and writes JSON on a worker thread (whose per-thread buffer is destroyed
// by a thread-exit callback); its last pool block goes on running after it
// has let the host go on. It makes no shared pointer with
// std::make_shared, whose tag is a unique symbol that would keep the plugin,
// and the libraries it loaded, from ever being unloaded.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <vantrel/json/json.h>
#include <vantrel/platform/dispatch/dispatch_queue.h>
#include <vantrel/platform/dispatch/dispatch_semaphore.h>

extern "C" __attribute__((visibility("default"))) int pluginRun() {
  auto queue = vantrel::DispatchQueue::create("plugin");
  std::atomic<int> total{0};
  for (int i = 1; i <= 4; ++i) queue->async([&total, i] { total += i; });
  queue->sync([] {});
  std::shared_ptr<vantrel::DispatchSemaphore> done(new vantrel::DispatchSemaphore(0));
  vantrel::DispatchQueue::global()->async([&total, done] {
    total += static_cast<int>(vantrel::Json::fromParseString("[1, 2, 3]").makeData().size());
    done->signal();
    // The host closes the plugin now; the block still returns through this
    // code, and the pool destroys it after that: the runtime keeps the code
    // loaded until then.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  done->wait();
  return total;
}
