// Operations a plugin queues: the code of their blocks must stay loaded
// while the queue holds them, and nothing may keep the plugin loaded
// afterwards.
#include <dlfcn.h>

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/plugin_unload.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"
#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace vantrel::plugin_operation_test {
namespace {

using namespace std::chrono_literals;

#ifdef VANTREL_OPERATION_PLUGIN
TEST(PluginOperationTest, AFinishedOperationKeepsItsBlocksCodeUntilDestroyedThenLetsThePluginGo) {
  // The block sleeps 50 ms after finishing its operation; the queue's
  // waiter returns meanwhile. Without the block's code kept, the pool thread
  // returns into, and then destroys the operation with, code unmapped
  // meanwhile: the process crashes within the wait.
  EXPECT_TRUE(::testing::pluginUnloadsAfter(VANTREL_OPERATION_PLUGIN, "pluginOperationFinishedAndWaitedFor", 100ms));
}

// Holds its serial queue until opened.
class Gate : public Operation {
 public:
  void main() override {
    started->signal();
    (void)opened->waitFor(300s);
  }
  std::shared_ptr<DispatchSemaphore> started = std::make_shared<DispatchSemaphore>(0);
  std::shared_ptr<DispatchSemaphore> opened = std::make_shared<DispatchSemaphore>(0);
};

// The host queues an operation of the plugin's class behind a busy one,
// cancels it or not, lets go of it and closes the plugin: the queue keeps
// the plugin loaded until it has let go of the operation (asking its
// readiness and cancellation, starting and destroying it meanwhile), and
// then lets the plugin go.
TEST(PluginOperationTest, AQueuedOperationOfThePluginsClassKeepsItLoadedUntilTheQueueLetsGoOfIt) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled before the plugin is closed" : "not cancelled");
    auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
    auto gate = std::make_shared<Gate>();
    queue->addOperation(gate);
    ASSERT_TRUE(gate->started->waitFor(300s));

    void* plugin = ::dlopen(VANTREL_OPERATION_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << ::dlerror();
    auto make = reinterpret_cast<void (*)(std::shared_ptr<Operation>*)>(::dlsym(plugin, "pluginMakeOperation"));
    ASSERT_NE(make, nullptr);
    std::shared_ptr<Operation> op;
    make(&op);
    queue->addOperation(op);
    if (cancel) op->cancel();
    op.reset();
    ::dlclose(plugin);
    EXPECT_TRUE(::testing::isMappedInThisProcess(VANTREL_OPERATION_PLUGIN));

    gate->opened->signal();
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(300s));
    EXPECT_TRUE(::testing::leavesThisProcess(VANTREL_OPERATION_PLUGIN));
  }
}
#endif

}  // namespace
}  // namespace vantrel::plugin_operation_test
