// File: vantrel/platform/foundation/operations/operation_queue.h
//
// `Operation` and `OperationQueue`: units of work with observable status,
// and a queue that runs them on worker threads, in place of the platform's
// operations.
//
//   class Resize : public Operation { void main() override { resize(); } };
//   auto queue = OperationQueue::create("images");
//   queue->setMaxConcurrentOperationCount(4);
//   auto op = std::make_shared<Resize>();
//   op->addObserver("isFinished", [](Operation& o, std::string_view, bool prior) {
//     if (!prior && o.isFinished()) announce();
//   });
//   queue->addOperation(op);
//   queue->waitUntilAllOperationsAreFinished();
//
// Key-value observation: `willChangeValueForKey` / `didChangeValueForKey`
// call the observers of that key (with `prior` true, then false) and of
// every key that declares it as affecting it
// (`keyPathsForValuesAffectingValueForKey`, asked once per operation and
// key path, and the answer kept), synchronously on the changing thread,
// outside any lock of the operation. A change that nobody observes costs
// no copy. The queue's and the dependents' own account of an operation is
// not kept by observers: on `didChangeValueForKey` of a key that is, or
// affects, "isFinished", "isReady" or "isCancelled", first the operations
// that depend on it count its finish (in the order they named it), then
// the observers are told, in the order added, and then its queue takes the
// change into account. So an observer of a finish sees the dependents
// count it while its queue still counts the operation, and a wait for the
// queue returns after the observers of the last finish were told. The
// completion block runs at the end of the first change announced once the
// operation is finished. The plain `start()` announces "isExecuting" before
// "isFinished", so its block runs before the observers of the finish are
// told, while the queue still counts the operation (the block never sees
// `operationCount()` leave its own operation out), and a wait for the queue
// returns after it ran. An operation that announces "isFinished" alone (as
// the plain `start()` does for a cancelled one) runs its block after the
// queue has taken the finish into account, so a wait may return while the
// block runs.
//
// The plain `start()` runs `main()` on the calling thread between the
// "isExecuting" and "isFinished" changes; a cancelled operation goes
// straight to finished. An operation runs at most once. Once an operation
// is finished its completion block runs, once, on the thread that finished
// it, and is then let go (`completionBlock()` answers an empty function).
// Closures (completion blocks, observers) are destroyed outside the
// operation's lock: by the setter that replaces one, by `removeObserver`
// (or, while a change is announced to it, when that call returns), after the
// completion block ran, or with the operation. The queue runs ready
// operations by priority, then in the order added, calling `start()` on a
// worker of the global pool, and counts one as done when it announces
// "isFinished" (so an operation may finish later, on any thread). An
// operation is ready once every operation it depends on has announced that
// it finished (a cancelled one counts once it has finished); it announces
// "isReady" when a dependency finishes, is added or is removed. A queued
// operation that is cancelled starts (and so finishes) without waiting for
// its dependencies. A change of priority while queued reorders it. Adding,
// starting and finishing an operation cost the same however many are
// queued: the queue looks at an operation's readiness when it is added and
// when it announces "isReady" or "isCancelled", not at every start. What a
// change makes startable (a finish's freed slot and dependents) starts once
// every observer of that change has been told, so all of it competes by
// priority (an observer of the change must not wait for such a start;
// `waitUntilAllOperationsAreFinished` called there starts them first).
// A subclass that overrides `isReady()` announces each change of its answer
// (`willChangeValueForKey("isReady")`, the change, then
// `didChangeValueForKey("isReady")`); the queue then looks at it at once. One
// that does not announce is still started: while it answers false with
// every dependency finished (it is held), the queue asks it again after
// each event of the queue, made on any thread whatever the queue is doing.
// The events are: an addition (`addOperation`), the finish of one of its
// operations, an announcement of "isReady" or "isCancelled" by one of its
// operations (whether or not that leaves the operation ready;
// `addDependency()`, `removeDependency()`, a dependency's finish and
// `cancel()` announce), and a call of `setMaxConcurrentOperationCount`.
// A held operation's "no" stands only if no event came to the queue
// after that ask began; otherwise it is asked again, whatever its place
// and whatever the maximum: at once when a place is free, else by the
// look of the finish or give-back that frees one. The held operations are
// asked at most once a look for the events made from within that look's
// own asks on its own thread (a rule that adds to its own queue at each
// ask does not make the look run for ever). Each finish of what such a
// rule added is an event, though, so the queue asks it again after each:
// while it answers no, its queue keeps a processor busy. A rule should not
// add work to its own queue while it answers no. A rule that reads state
// that changes outside the queue (a timer's, another queue's, a count the
// program keeps) waits for the queue's next event unless it announces the
// change, as a throttle does here:
//
//   class Throttled : public Operation {
//    public:
//     bool isReady() const override { return Operation::isReady() && gRunning.load() < 2; }
//     void main() override { ... }
//   };
//   // where `gRunning` falls, for each queued Throttled operation `op`:
//   op->willChangeValueForKey("isReady");
//   gRunning.fetch_sub(1);
//   op->didChangeValueForKey("isReady");
//
// While it answers false with a dependency unfinished, the queue asks it
// again when a dependency finishes.
// Operations added keep running when the queue object is dropped. The
// queue lets go of a finished operation once every observer of its finish
// has been told and its completion block ran, so an operation outlives its
// own finish announcement even when the queue held the last reference.
// The code of an operation's class (a plugin's subclass) stays loaded for
// as long as the library holds the operation: from the moment it is added
// to a queue until the queue has let go of it, while another operation
// lists it as a dependency (until that one removes it or is freed, a chain
// freed in a loop included), and while it is told that a dependency
// finished; so the library never calls into, nor destroys it with,
// unmapped code.
// The queue asks an operation's `isReady()` and `isCancelled()` (the
// class's own code) outside every lock of its own and of the operation's,
// and calls no other code of the program under one: an override may call
// any public method of its own queue, of another queue or of its own
// operation (a wait for its own queue cannot return there, see the waits).
// An override of `isReady()` or `isCancelled()` that throws: the ask counts
// as a "not ready" it did not announce (the operation stays queued, held
// once its dependencies have finished, and is asked again at the queue's
// next look), the queue loses nothing (every operation it took to start
// and did not start gives its place back; its count and maximum stay
// right), the look goes on to its end, and then the first exception
// reaches the caller whose call made the ask: `addOperation` (when it is
// the added operation's own first ask, the operation is not added and may
// be added again; a later ask's, with the operation added),
// `setMaxConcurrentOperationCount`, `cancelAllOperations` (once every
// operation is cancelled), or the outermost `didChangeValueForKey` of the
// change that made the look (`cancel()`, `start()`, `addDependency()`, an
// announcement of the program's own), once the change was told to every
// dependent, observer and queue and the completion block ran. Asked on a
// worker of the global pool (the look after a finish there), it is an
// exception escaping a block of that pool: the program stops with
// "Uncaught exception in a block on queue", as for any other.
// Operations are made with `std::make_shared`; an operation can be in one
// queue, once (else `fatal`). Thread-safe.
// Forked child: the operations added in the parent are the parent's; the
// child's copy of the queue neither starts, counts nor waits for them, and
// never waits for a lock a thread of the parent held at the fork. What the
// child adds runs as usual.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

namespace core_internal {
template <class Signature>
class KeptClosure;
}

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  enum class QueuePriority : int { veryLow = -8, low = -4, normal = 0, high = 4, veryHigh = 8 };
  using KeyValueObserver = std::function<void(Operation& operation, std::string_view keyPath, bool prior)>;

  Operation();
  virtual ~Operation();
  Operation(const Operation&) = delete;  // identity is the object
  Operation& operator=(const Operation&) = delete;

  virtual void start();
  // The work of the plain `start()`; does nothing here.
  virtual void main();
  virtual void cancel();

  [[nodiscard]] virtual bool isExecuting() const;
  [[nodiscard]] virtual bool isFinished() const;
  [[nodiscard]] virtual bool isCancelled() const;
  [[nodiscard]] virtual bool isReady() const;
  [[nodiscard]] virtual bool isAsynchronous() const;

  [[nodiscard]] std::function<void()> completionBlock() const;
  void setCompletionBlock(std::function<void()> block);
  [[nodiscard]] QueuePriority queuePriority() const;
  void setQueuePriority(QueuePriority priority);

  // Dependencies are held strongly (with the code of their class), and a
  // dependency knows its dependents weakly; adding one twice, or the
  // operation itself, does nothing. Both need operations held by
  // `std::shared_ptr`.
  // `dependencies()` answers them in the order added. Adding or removing
  // one, a dependency's finish and `isReady()` cost the same however many
  // an operation has, and an operation observed by many costs the same to
  // observe and stop observing. Letting go of the last operation of a chain
  // of any length frees the chain in a loop on the releasing thread, never
  // by destructors nested as deep as the chain.
  void addDependency(const std::shared_ptr<Operation>& operation);
  void removeDependency(const std::shared_ptr<Operation>& operation);
  [[nodiscard]] std::vector<std::shared_ptr<Operation>> dependencies() const;

  // Registers `observer` for `keyPath`; answers a token for removal.
  std::uint64_t addObserver(std::string keyPath, KeyValueObserver observer);
  void removeObserver(std::uint64_t token);
  void willChangeValueForKey(std::string_view key);
  void didChangeValueForKey(std::string_view key);
  // The keys whose changes also change `key`; none here.
  [[nodiscard]] virtual std::vector<std::string> keyPathsForValuesAffectingValueForKey(std::string_view key) const;

 private:
  friend class OperationQueue;
  struct Observer;
  struct Dependency;
  struct Dependent;

  // A change: the dependents, the observers, then the queue.
  void changed(std::string_view key);
  // Whether a queue or a dependent keeps account of this operation.
  [[nodiscard]] bool hasBookkeeping();
  // Tells the queue of a change of the status keys `status` (bits, as
  // below), of its finish when `finished`.
  void tellQueue(unsigned status, bool finished);
  // Tells each dependent that this operation finished.
  void tellDependents();
  void notifyObservers(std::string_view key, bool prior);
  void runCompletionBlockIfFinished();
  void announceReadiness();
  // A dependency announced that it finished: counts it once.
  void dependencyFinished(const Operation& dependency);
  // Which of "isFinished", "isReady" and "isCancelled" (bits 1, 2, 4) a
  // change of `key` changes: the key itself, or one the class says affects it.
  [[nodiscard]] unsigned statusKeysChangedBy(std::string_view key);
  // Whether a change of `key` changes the observed `keyPath`.
  [[nodiscard]] bool changes(std::string_view key, const std::string& keyPath) const;

  // The observers of one key path, by token (the order added).
  using Observers = std::map<std::uint64_t, std::shared_ptr<const Observer>>;
  using ObserversByKeyPath = std::map<std::string, Observers, std::less<>>;

  mutable std::mutex mutex_;  // program-owned: guards the fields below it that are not atomic
  // A change is told only to the observers of the key paths it affects.
  ObserversByKeyPath observers_;
  std::unordered_map<std::uint64_t, ObserversByKeyPath::iterator> observerKeyPaths_;  // by token
  std::uint64_t nextToken_ = 1;
  std::atomic<std::size_t> observerCount_{0};  // a change with none copies nothing
  // The class's answer of `keyPathsForValuesAffectingValueForKey` for each
  // key path observed, asked once; for the status keys in `statusKeys_`,
  // written once before `statusKeysKnown_` is set.
  std::map<std::string, std::vector<std::string>, std::less<>> affectingKeys_;
  std::vector<std::string> statusKeys_[3];
  std::atomic<bool> statusKeysKnown_{false};
  // Kept with its code (a plugin's block keeps the plugin loaded); let go
  // once it has run.
  std::shared_ptr<const core_internal::KeptClosure<void()>> completionBlock_;
  QueuePriority queuePriority_ = QueuePriority::normal;
  std::list<Dependency> dependencies_;  // in the order added
  std::unordered_map<const Operation*, std::list<Dependency>::iterator> dependencyPlaces_;
  // The operations that depend on this one, held weakly, each removed by
  // its own entry in `dependencies_`.
  std::list<Dependent> dependents_;
  std::atomic<bool> hasDependents_{false};  // set once one is listed
  // Dependencies not yet known to have finished; written under mutex_.
  std::atomic<std::size_t> unfinishedDependencies_{0};

  std::atomic<bool> executing_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> completionRan_{false};
  std::atomic<bool> enqueued_{false};
  // The queue's state (`OperationQueue::State`) once added, held for as
  // long as the operation: written before `queued_` points at it, and read
  // by a queue only for an operation it lists.
  std::shared_ptr<void> queue_;
  std::atomic<void*> queued_{nullptr};
  // The states of queues whose addition of it failed (its first ask
  // threw) before it was added to another: a change told meanwhile may be
  // on its way to one. Only `addOperation` touches it, one at a time.
  std::vector<std::shared_ptr<void>> formerQueues_;
  // Changes of "isReady" or "isCancelled" told to the queue, which asks the
  // operation outside its lock and asks again when one came meanwhile.
  std::atomic<std::uint64_t> readinessChanges_{0};
};

class OperationQueue : public std::enable_shared_from_this<OperationQueue> {
 public:
  // As many operations at once as the machine has processors.
  static constexpr std::int64_t defaultMaxConcurrentOperationCount = -1;

  [[nodiscard]] static std::shared_ptr<OperationQueue> create(std::string name = "");

  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;  // identity is the pointer
  OperationQueue& operator=(const OperationQueue&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] std::int64_t maxConcurrentOperationCount() const;
  // 1 makes a serial queue; values below 1 other than the default stop the
  // program.
  void setMaxConcurrentOperationCount(std::int64_t count);

  // A queue with the default settings whose maximum is `count`.
  [[nodiscard]] static std::shared_ptr<OperationQueue> fromMaxConcurrentOperationCount(std::int64_t count);

  void addOperation(std::shared_ptr<Operation> operation);
  // Operations added and not yet finished.
  [[nodiscard]] std::int64_t operationCount() const;
  void cancelAllOperations();
  // Waits until every operation added has finished. A wait cannot return
  // while the queue still counts an operation whose own code waits: never
  // call it from an operation of this queue (its `main()`, an override of
  // `isReady()` or `isCancelled()`), from an observer of the finish of one
  // (the queue counts the finish after its observers were told), nor from
  // the completion block of the plain `start()` (it runs before the
  // finish is announced). There the timed wait answers false once its
  // limit passes.
  void waitUntilAllOperationsAreFinished();
  // The same with a limit; false when it passed first.
  [[nodiscard]] bool waitUntilAllOperationsAreFinished(std::chrono::steady_clock::duration timeout);

  struct State;

 private:
  struct Passkey {};

 public:
  OperationQueue(Passkey, std::string name);

 private:
  std::string name_;
  std::shared_ptr<State> state_;  // also held by the observers of its operations
};

}  // namespace vantrel
