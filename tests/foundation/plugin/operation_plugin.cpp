// A plugin the foundation tests load and close. Its operation's block goes
// on running after the operation has finished, and the host closes the
// plugin as soon as the queue has told it that all its operations finished.
// It names no inline variable of the libraries and makes nothing with
// std::make_shared, whose unique symbols would keep it loaded.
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
