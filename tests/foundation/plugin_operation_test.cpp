// Operations a plugin queues: the code of their blocks must stay loaded
// while the queue holds them, and nothing may keep the plugin loaded
// afterwards.
#include <dlfcn.h>

#include <atomic>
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

// A serial queue kept busy by a gate, and an operation of the plugin's own
// class, made by the plugin opened here (the caller closes it).
struct BusyQueueAndPluginOperation {
  std::shared_ptr<OperationQueue> queue = OperationQueue::fromMaxConcurrentOperationCount(1);
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  void* plugin = nullptr;
  std::shared_ptr<Operation> operation;
};

// Fails the test (and answers false) when the gate does not start or the
// plugin cannot be opened.
bool setUp(BusyQueueAndPluginOperation& setup) {
  setup.queue->addOperation(setup.gate);
  EXPECT_TRUE(setup.gate->started->waitFor(300s));
  setup.plugin = ::dlopen(VANTREL_OPERATION_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(setup.plugin, nullptr) << ::dlerror();
  if (setup.plugin == nullptr) return false;
  auto make = reinterpret_cast<void (*)(std::shared_ptr<Operation>*)>(::dlsym(setup.plugin, "pluginMakeOperation"));
  EXPECT_NE(make, nullptr);
  if (make == nullptr) return false;
  make(&setup.operation);
  return setup.operation != nullptr;
}

// The host queues an operation of the plugin's class behind a busy one,
// cancels it or not, lets go of it and closes the plugin: the queue keeps
// the plugin loaded until it has let go of the operation (asking its
// readiness and cancellation, starting and destroying it meanwhile), and
// then lets the plugin go.
TEST(PluginOperationTest, AQueuedOperationOfThePluginsClassKeepsItLoadedUntilTheQueueLetsGoOfIt) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled before the plugin is closed" : "not cancelled");
    BusyQueueAndPluginOperation setup;
    ASSERT_TRUE(setUp(setup));
    auto& [queue, gate, plugin, op] = setup;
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

// The program's own operation, which the host makes depend on the plugin's.
class Dependent : public Operation {
 public:
  void main() override { ran = true; }
  std::atomic<bool> ran = false;
};

// The host's operations depend on an operation of the plugin's class: the
// host lets go of every reference and closes the plugin while they wait
// behind a busy one. Whatever holds the plugin's operation (the queue, a
// dependent's list of dependencies, the loop that frees a chain of them)
// keeps the plugin loaded until it lets go of it, and then the plugin
// leaves. Several cycles a case: the plugin's code was let go of early in
// some runs only, and a run that unmapped it crashed as the last dependent
// was let go of.
TEST(PluginOperationTest, AnOperationOfThePluginsClassThatAnotherDependsOnKeepsItLoadedUntilLetGoOf) {
  struct Case {
    const char* name;
    bool queuePlugins;     // the plugin's operation is added to the queue too
    bool startPlugins;     // the host starts the plugin's operation itself
    bool cancelPlugins;    // the plugin's operation is cancelled while it waits
    bool cancelDependent;  // the dependent is cancelled while it waits
    bool chain;            // a second operation of the host depends on the dependent
  };
  const Case cases[] = {
      {"both queued", true, false, false, false, false},
      {"both queued, the plugin's cancelled", true, false, true, false, false},
      {"both queued, the dependent cancelled", true, false, false, true, false},
      {"the dependent queued, the plugin's started by the host", false, true, false, false, false},
      {"the dependent queued and cancelled, the plugin's never queued", false, false, false, true, false},
      {"a chain of the host's over it, all queued", true, false, false, false, true},
      {"a chain of the host's over it, the plugin's never queued, the first cancelled", false, false, false, true,
       true},
  };
  constexpr int kCycles = 4;
  for (const Case& c : cases) {
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      SCOPED_TRACE(::testing::Message() << c.name << ", cycle " << cycle);
      BusyQueueAndPluginOperation setup;
      ASSERT_TRUE(setUp(setup));
      auto& [queue, gate, plugin, pluginOperation] = setup;
      auto dependent = std::make_shared<Dependent>();
      dependent->addDependency(pluginOperation);
      std::shared_ptr<Dependent> last;
      if (c.chain) {
        last = std::make_shared<Dependent>();
        last->addDependency(dependent);
      }
      if (c.queuePlugins) queue->addOperation(pluginOperation);
      queue->addOperation(dependent);
      if (last) queue->addOperation(last);
      if (c.startPlugins) pluginOperation->start();
      if (c.cancelPlugins) pluginOperation->cancel();
      if (c.cancelDependent) dependent->cancel();
      std::weak_ptr<Dependent> watched = last ? last : dependent;
      pluginOperation.reset();
      dependent.reset();
      last.reset();
      ::dlclose(plugin);
      EXPECT_TRUE(::testing::isMappedInThisProcess(VANTREL_OPERATION_PLUGIN));

      gate->opened->signal();
      ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(300s));
      EXPECT_TRUE(::testing::leavesThisProcess(VANTREL_OPERATION_PLUGIN));
      EXPECT_TRUE(watched.expired());
    }
  }
}
#endif

}  // namespace
}  // namespace vantrel::plugin_operation_test
