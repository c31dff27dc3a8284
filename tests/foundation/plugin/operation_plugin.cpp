// A plugin the foundation tests load and close. Its operation's block goes
// on running after the operation has finished, and the host closes the
// plugin as soon as the queue has told it that all its operations finished.
// It also hands the host operations of its own class, which the host queues
// (or not), makes its own operations depend on, and lets go of before
// closing the plugin. It names no inline variable of
// the libraries and makes nothing with std::make_shared, whose unique
// symbols would keep it loaded.
#include <chrono>
#include <memory>
#include <thread>

#include <vantrel/foundation/operations/block_operation.h>
#include <vantrel/platform/foundation/operations/operation_queue.h>

extern "C" __attribute__((visibility("default"))) void pluginOperationFinishedAndWaitedFor() {
  auto queue = vantrel::OperationQueue::create("plugin");
  std::shared_ptr<int> capture(new int(0));
  queue->addOperation(vantrel::VtBlockOperation::create([capture](vantrel::VtBlockOperation::FinishCallback finish) {
    finish();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }));
  queue->waitUntilAllOperationsAreFinished();
}

namespace {

// An operation of the plugin's own class: the queue asks it its readiness
// and cancellation through code of the plugin, and the queue or a dependent
// that lists it destroys it with code of the plugin (its destructor and its
// shared_ptr's control block).
class PluginOperation : public vantrel::Operation {
 public:
  [[nodiscard]] bool isReady() const override { return Operation::isReady(); }
  [[nodiscard]] bool isCancelled() const override { return Operation::isCancelled(); }
  void main() override { ran_ = true; }

 private:
  bool ran_ = false;
};

}  // namespace

// Hands the host a new operation of the plugin's class.
extern "C" __attribute__((visibility("default"))) void pluginMakeOperation(std::shared_ptr<vantrel::Operation>* out) {
  *out = std::shared_ptr<vantrel::Operation>(new PluginOperation);
}
