#include "vantrel/platform/foundation/operations/operation_queue.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vantrel/core/deadline.h"
#include "vantrel/core/fatal.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/core/internal/kept_closure.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"

namespace vantrel {

namespace {

// The change being announced on this thread (the outermost one): the queues
// to look for operations to start once every observer has been told of it,
// so that all it made ready (a finish's dependents) compete together.
// Lives in the frame of the outermost `didChangeValueForKey`.
struct Announcement {
  std::vector<std::shared_ptr<OperationQueue::State>> queues;
};
thread_local Announcement* announcing = nullptr;

void startQueued(std::vector<std::shared_ptr<OperationQueue::State>> queues);

}  // namespace

// ---- Operation ------------------------------------------------------------

namespace {

// The dependencies let go of by the operations being destroyed on this
// thread, while an outer destructor lets go of them in turn: a chain of any
// length is freed in a loop, never by destructors nested as deep as it.
thread_local std::vector<std::shared_ptr<Operation>>* releasingDependencies = nullptr;

}  // namespace

Operation::Operation() = default;
Operation::~Operation() {
  if (dependencies_.empty()) return;
  // The dependencies may outlive this operation: take its observers off them.
  for (const Dependency& d : dependencies_) d.operation->removeObserver(d.observerToken);
  dependencyPlaces_.clear();
  if (releasingDependencies != nullptr) {
    for (Dependency& d : dependencies_) releasingDependencies->push_back(std::move(d.operation));
    return;
  }
  std::vector<std::shared_ptr<Operation>> pending;
  pending.reserve(dependencies_.size());
  for (Dependency& d : dependencies_) pending.push_back(std::move(d.operation));
  releasingDependencies = &pending;
  while (!pending.empty()) {
    std::shared_ptr<Operation> next = std::move(pending.back());
    pending.pop_back();
    next.reset();  // a dependency destroyed here adds its own to `pending`
  }
  releasingDependencies = nullptr;
}

void Operation::start() {
  if (started_.exchange(true)) return;  // an operation runs at most once
  if (isCancelled()) {
    willChangeValueForKey("isFinished");
    finished_ = true;
    didChangeValueForKey("isFinished");
    return;
  }
  willChangeValueForKey("isExecuting");
  executing_ = true;
  didChangeValueForKey("isExecuting");
  main();
  willChangeValueForKey("isExecuting");
  willChangeValueForKey("isFinished");
  executing_ = false;
  finished_ = true;
  didChangeValueForKey("isExecuting");
  didChangeValueForKey("isFinished");
}

void Operation::main() {}

void Operation::cancel() {
  if (isFinished() || isCancelled()) return;
  willChangeValueForKey("isCancelled");
  cancelled_ = true;
  didChangeValueForKey("isCancelled");
}

bool Operation::isExecuting() const { return executing_; }
bool Operation::isFinished() const { return finished_; }
bool Operation::isCancelled() const { return cancelled_; }
bool Operation::isReady() const { return unfinishedDependencies_.load() == 0; }
bool Operation::isAsynchronous() const { return false; }

std::function<void()> Operation::completionBlock() const {
  std::shared_ptr<const core_internal::KeptClosure<void()>> kept;
  {
    std::lock_guard lock(mutex_);
    kept = completionBlock_;
  }
  if (!kept) return {};
  // Each copy holds the kept block, so its code stays loaded with it.
  return [kept] { (*kept)(); };
}

void Operation::setCompletionBlock(std::function<void()> block) {
  std::shared_ptr<const core_internal::KeptClosure<void()>> kept;
  if (block) kept = std::make_shared<const core_internal::KeptClosure<void()>>(std::move(block));
  std::lock_guard lock(mutex_);
  std::swap(kept, completionBlock_);  // the old block goes after the lock (declared before it)
}

Operation::QueuePriority Operation::queuePriority() const {
  std::lock_guard lock(mutex_);
  return queuePriority_;
}


void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
  if (!operation || operation.get() == this) return;
  std::weak_ptr<Operation> weakSelf = weak_from_this();
  if (weakSelf.expired()) fatal("Operation: addDependency on an operation not held by std::shared_ptr");
  {
    std::lock_guard lock(mutex_);
    if (dependencyPlaces_.count(operation.get()) != 0) return;
  }
  // Observed before it is listed, so a finish in between is still seen (by
  // the look at its state below). The observer holds this operation weakly:
  // the dependency must not keep its dependents alive.
  const std::uint64_t token =
      operation->addObserver("isFinished", [weakSelf](Operation& dependency, std::string_view, bool prior) {
        if (prior || !dependency.isFinished()) return;
        if (auto self = weakSelf.lock()) self->dependencyFinished(dependency);
      });
  bool added = false;
  {
    std::lock_guard lock(mutex_);
    if (dependencyPlaces_.count(operation.get()) == 0) {
      auto place = dependencies_.insert(dependencies_.end(), Dependency{operation, token, true});
      dependencyPlaces_.emplace(operation.get(), place);
      unfinishedDependencies_.fetch_add(1);
      added = true;
    }
  }
  if (!added) {
    operation->removeObserver(token);  // another thread listed it meanwhile
    return;
  }
  // Asked outside the lock (a subclass's answer is its own code). A finish
  // announced before the listing is seen here, one after it by the observer;
  // each counts it once.
  if (operation->isFinished()) {
    dependencyFinished(*operation);
  } else {
    announceReadiness();
  }
}

void Operation::dependencyFinished(const Operation& dependency) {
  {
    std::lock_guard lock(mutex_);
    auto found = dependencyPlaces_.find(&dependency);
    if (found == dependencyPlaces_.end() || !found->second->unfinished) return;
    found->second->unfinished = false;
    unfinishedDependencies_.fetch_sub(1);
  }
  announceReadiness();
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
  if (!operation) return;
  std::optional<Dependency> removed;
  {
    std::lock_guard lock(mutex_);
    auto found = dependencyPlaces_.find(operation.get());
    if (found == dependencyPlaces_.end()) return;
    removed = std::move(*found->second);
    dependencies_.erase(found->second);
    dependencyPlaces_.erase(found);
    if (removed->unfinished) unfinishedDependencies_.fetch_sub(1);
  }
  operation->removeObserver(removed->observerToken);
  announceReadiness();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Operation>> out;
  out.reserve(dependencies_.size());
  for (const Dependency& d : dependencies_) out.push_back(d.operation);
  return out;
}

void Operation::announceReadiness() {
  willChangeValueForKey("isReady");
  didChangeValueForKey("isReady");
}

std::uint64_t Operation::addObserver(std::string keyPath, KeyValueObserver observer) {
  auto kept = std::make_shared<const KeptObserver>(std::move(observer));
  std::lock_guard lock(mutex_);
  const std::uint64_t token = nextToken_++;
  auto path = observers_.try_emplace(std::move(keyPath)).first;
  path->second.emplace_hint(path->second.end(), token, std::move(kept));
  observerKeyPaths_.emplace(token, path);
  return token;
}

void Operation::removeObserver(std::uint64_t token) {
  std::shared_ptr<const KeptObserver> gone;  // destroyed after the lock is released (declared before it)
  std::lock_guard lock(mutex_);
  auto found = observerKeyPaths_.find(token);
  if (found == observerKeyPaths_.end()) return;
  const auto path = found->second;
  observerKeyPaths_.erase(found);
  auto observer = path->second.find(token);
  gone = std::move(observer->second);
  path->second.erase(observer);
  if (path->second.empty()) observers_.erase(path);
}

std::vector<std::string> Operation::keyPathsForValuesAffectingValueForKey(std::string_view) const { return {}; }

void Operation::notifyObservers(std::string_view key, bool prior) {
  // The observed key paths that `key` affects, each asked once (outside the
  // lock: the answer is the class's own code).
  std::vector<std::string> paths;
  {
    std::lock_guard lock(mutex_);
    paths.reserve(observers_.size());
    for (const auto& [path, observers] : observers_) paths.push_back(path);
  }
  std::erase_if(paths, [&](const std::string& path) {
    if (path == key) return false;
    const auto keys = keyPathsForValuesAffectingValueForKey(path);
    return std::find(keys.begin(), keys.end(), key) == keys.end();
  });
  if (paths.empty()) return;
  struct Call {
    std::uint64_t token;
    const std::string* keyPath;
    std::shared_ptr<const KeptObserver> observer;
  };
  std::vector<Call> snapshot;
  {
    std::lock_guard lock(mutex_);
    for (const std::string& path : paths) {
      const auto found = observers_.find(path);
      if (found == observers_.end()) continue;
      for (const auto& [token, observer] : found->second) snapshot.push_back(Call{token, &path, observer});
    }
  }
  // In the order added, across key paths.
  if (paths.size() > 1) {
    std::sort(snapshot.begin(), snapshot.end(), [](const Call& a, const Call& b) { return a.token < b.token; });
  }
  for (Call& call : snapshot) {
    (*call.observer)(*this, *call.keyPath, prior);
    call.observer.reset();  // one removed meanwhile goes as its call returns
  }
}

void Operation::willChangeValueForKey(std::string_view key) { notifyObservers(key, true); }

void Operation::didChangeValueForKey(std::string_view key) {
  if (announcing != nullptr) {  // told within another change: its queues look after it
    notifyObservers(key, false);
  } else {
    Announcement announcement;
    announcing = &announcement;
    try {
      notifyObservers(key, false);
    } catch (...) {
      announcing = nullptr;
      startQueued(std::move(announcement.queues));
      throw;
    }
    announcing = nullptr;
    startQueued(std::move(announcement.queues));
  }
  runCompletionBlockIfFinished();
}

void Operation::runCompletionBlockIfFinished() {
  if (!isFinished() || completionRan_.exchange(true)) return;
  std::shared_ptr<const core_internal::KeptClosure<void()>> block;
  {
    std::lock_guard lock(mutex_);
    block = std::move(completionBlock_);  // runs once: let go after the call
  }
  if (block) (*block)();
}

// ---- OperationQueue -------------------------------------------------------

namespace {

// The pool block that starts an operation. It may hold the operation's last
// reference, so it also keeps loaded the code of the operation's own class
// (a plugin's subclass), which releasing the operation runs.
struct StartOperation {
  std::shared_ptr<const core_internal::ClosureCode> code;  // declared first: let go last
  std::shared_ptr<Operation> operation;
  void operator()() const { operation->start(); }
};

}  // namespace

struct OperationQueue::State {
  // Where a queued operation stands. Waiting: not ready, with a dependency
  // unfinished; its dependencies' finishes announce "isReady" on it. Held:
  // not ready although every dependency finished, so a rule of its own
  // class holds it, which may change unannounced: asked again at each turn.
  // Ready: ordered by priority, then by the order added. Running: started.
  enum class Place : std::uint8_t { waiting, held, ready, running };
  // Highest priority first, then first added first.
  using ReadyKey = std::pair<int, std::uint64_t>;
  struct Entry {
    // Keeps loaded the code of the operation's class (a plugin's subclass)
    // while the queue may call it or let go of the operation: declared
    // first, let go last.
    core_internal::ClosureCode code;
    std::shared_ptr<Operation> operation;
    std::uint64_t order = 0;
    Place place = Place::waiting;
    ReadyKey readyKey{};
  };
  // What one process has of the queue. In a forked child the parent's part
  // is the parent's: its operations run (or wait to run) on its threads,
  // which may have held its mutex or waited on its condition variable at
  // the fork; the child neither starts nor counts nor waits for them, nor
  // releases them. The child's queue starts empty, with a lock of its own.
  struct Part {
    std::mutex mutex;
    std::condition_variable changed;
    // Every operation added and not yet finished (entries stay put: the
    // maps below point at them).
    std::unordered_map<const Operation*, Entry> entries;
    std::map<ReadyKey, Entry*> ready;
    std::map<std::uint64_t, Entry*> held;
    std::size_t running = 0;
    std::uint64_t nextOrder = 0;
    // Finished operations being let go outside the lock: a waiter returns
    // only after they are gone, as their code may be a plugin's.
    std::size_t releasing = 0;

    [[nodiscard]] bool allDone() const { return entries.empty() && releasing == 0; }
  };
  PerProcessPart<Part> part;
  std::atomic<std::int64_t> maxCount = defaultMaxConcurrentOperationCount;

  Part& here() { return part.get(); }

  [[nodiscard]] std::size_t limit() const {
    const std::int64_t count = maxCount.load();
    if (count > 0) return static_cast<std::size_t>(count);
    return std::max(2u, std::thread::hardware_concurrency());
  }

  [[nodiscard]] static bool startable(const Operation& operation) {
    return operation.isReady() || operation.isCancelled();
  }

  static void unlist(Part& p, Entry& entry) {
    if (entry.place == Place::ready) p.ready.erase(entry.readyKey);
    if (entry.place == Place::held) p.held.erase(entry.order);
    entry.place = Place::waiting;
  }

  // Puts a queued operation that is not running where its readiness says
  // (under the part's lock).
  static void place(Part& p, Entry& entry, bool isStartable) {
    unlist(p, entry);
    const Operation& operation = *entry.operation;
    if (isStartable) {
      entry.readyKey = ReadyKey{-static_cast<int>(operation.queuePriority()), entry.order};
      p.ready.emplace(entry.readyKey, &entry);
      entry.place = Place::ready;
    } else if (operation.Operation::isReady()) {
      p.held.emplace(entry.order, &entry);
      entry.place = Place::held;
    }
  }

  // Takes the operations that may start now (under the part's lock); the
  // caller starts them after releasing the lock.
  std::vector<StartOperation> takeStartable(Part& p) {
    std::vector<StartOperation> out;
    if (p.running >= limit()) return out;
    for (auto it = p.held.begin(); it != p.held.end();) {
      Entry& entry = *(it++)->second;
      if (startable(*entry.operation)) place(p, entry, true);
    }
    while (p.running < limit() && !p.ready.empty()) {
      Entry& entry = *p.ready.begin()->second;
      if (!startable(*entry.operation)) {  // it took back its readiness unannounced
        place(p, entry, false);
        continue;
      }
      unlist(p, entry);
      entry.place = Place::running;
      ++p.running;
      out.push_back(StartOperation{std::make_shared<const core_internal::ClosureCode>(entry.code.copy()),
                                   entry.operation});
    }
    return out;
  }

  // Looks for operations to start, at once or, while a change is announced
  // on this thread, once it has been told to every observer.
  static void startOrDefer(const std::shared_ptr<State>& state) {
    if (announcing != nullptr) {
      auto& queues = announcing->queues;
      if (std::find(queues.begin(), queues.end(), state) == queues.end()) queues.push_back(state);
      return;
    }
    state->startWhatMay();
  }

  void startWhatMay() {
    std::vector<StartOperation> startable;
    {
      Part& p = here();
      std::lock_guard lock(p.mutex);
      startable = takeStartable(p);
    }
    launch(std::move(startable));
  }

  // An operation announced "isReady" or "isCancelled".
  static void readinessChanged(const std::shared_ptr<State>& state, const Operation& operation) {
    {
      Part& p = state->here();
      std::lock_guard lock(p.mutex);
      auto found = p.entries.find(&operation);
      if (found == p.entries.end() || found->second.place == Place::running) return;
      const bool isStartable = startable(operation);
      place(p, found->second, isStartable);
      if (!isStartable) return;
    }
    startOrDefer(state);
  }

  // An operation announced that it finished.
  static void finished(const std::shared_ptr<State>& state, const Operation& operation) {
    // Let go of after the lock: the queue may be the operation's last
    // holder. Its code goes after it.
    core_internal::ClosureCode code;
    std::shared_ptr<Operation> done;
    Part& p = state->here();
    {
      std::lock_guard lock(p.mutex);
      auto found = p.entries.find(&operation);
      if (found == p.entries.end()) return;
      Entry& entry = found->second;
      if (entry.place == Place::running) --p.running;
      unlist(p, entry);
      code = std::move(entry.code);
      done = std::move(entry.operation);
      p.entries.erase(found);
      ++p.releasing;
    }
    done.reset();
    code = core_internal::ClosureCode();
    {
      std::lock_guard lock(p.mutex);
      --p.releasing;
      p.changed.notify_all();
    }
    startOrDefer(state);
  }

  void priorityChanged(const Operation& operation) {
    Part& p = here();
    std::lock_guard lock(p.mutex);
    auto found = p.entries.find(&operation);
    if (found == p.entries.end() || found->second.place != Place::ready) return;
    place(p, found->second, true);
  }

  static void launch(std::vector<StartOperation> operations) {
    for (auto& start : operations) DispatchQueue::global()->async(std::move(start));
  }
};

// The operation's side of its queue, which needs the queue's state.

void Operation::setQueuePriority(QueuePriority priority) {
  std::shared_ptr<void> queue;
  {
    std::lock_guard lock(mutex_);
    queuePriority_ = priority;
    queue = queue_.lock();
  }
  if (queue) static_cast<OperationQueue::State*>(queue.get())->priorityChanged(*this);
}

namespace {

void startQueued(std::vector<std::shared_ptr<OperationQueue::State>> queues) {
  for (const auto& state : queues) state->startWhatMay();
}

// An observer that waits: what the change being announced made startable
// starts now, not after the wait.
void startQueuedBeforeWaiting() {
  if (announcing != nullptr) startQueued(std::exchange(announcing->queues, {}));
}

}  // namespace

OperationQueue::OperationQueue(Passkey, std::string name) : name_(std::move(name)), state_(std::make_shared<State>()) {}

OperationQueue::~OperationQueue() = default;

std::shared_ptr<OperationQueue> OperationQueue::create(std::string name) {
  return std::make_shared<OperationQueue>(Passkey{}, std::move(name));
}

std::shared_ptr<OperationQueue> OperationQueue::fromMaxConcurrentOperationCount(std::int64_t count) {
  auto queue = create();
  queue->setMaxConcurrentOperationCount(count);
  return queue;
}

std::int64_t OperationQueue::maxConcurrentOperationCount() const { return state_->maxCount.load(); }

void OperationQueue::setMaxConcurrentOperationCount(std::int64_t count) {
  if (count < 1 && count != defaultMaxConcurrentOperationCount) {
    fatal(fmt::format("OperationQueue: maxConcurrentOperationCount {} is neither positive nor the default", count));
  }
  {
    State::Part& p = state_->here();
    std::lock_guard lock(p.mutex);
    state_->maxCount = count;
  }
  State::startOrDefer(state_);
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation) fatal("OperationQueue: addOperation with no operation");
  if (operation->enqueued_.exchange(true)) fatal("OperationQueue: the operation was already added to a queue");
  if (operation->isFinished() || operation->isExecuting()) {
    fatal("OperationQueue: the operation is already executing or finished");
  }
  // The observers hold the queue's state: operations added keep running
  // (and being counted) even when the queue object itself is dropped. The
  // state lets go of each operation once it has finished.
  std::shared_ptr<State> state = state_;
  {
    std::lock_guard lock(operation->mutex_);
    operation->queue_ = state;
  }
  operation->addObserver("isFinished", [state](Operation& op, std::string_view, bool prior) {
    if (!prior && op.isFinished()) State::finished(state, op);
  });
  const auto readinessChanged = [state](Operation& op, std::string_view, bool prior) {
    if (!prior) State::readinessChanged(state, op);
  };
  operation->addObserver("isReady", readinessChanged);
  operation->addObserver("isCancelled", readinessChanged);
  // Taken before the queue holds it: from now on the queue may call the
  // operation's class, and may be the one that lets go of it.
  core_internal::ClosureCode code = core_internal::ClosureCode::ofClassOf(*operation);
  {
    State::Part& p = state_->here();
    std::lock_guard lock(p.mutex);
    const Operation* key = operation.get();
    State::Entry& entry = p.entries[key];
    entry.code = std::move(code);
    entry.operation = std::move(operation);
    entry.order = p.nextOrder++;
    State::place(p, entry, State::startable(*entry.operation));
  }
  State::startOrDefer(state_);
}

std::int64_t OperationQueue::operationCount() const {
  State::Part& p = state_->here();
  std::lock_guard lock(p.mutex);
  return static_cast<std::int64_t>(p.entries.size());
}

void OperationQueue::cancelAllOperations() {
  // Those waiting first, then those running, each in the order added. Each
  // with its code: the queue may let go of one meanwhile, leaving this call
  // its last holder.
  struct Cancelled {
    std::uint64_t order;
    core_internal::ClosureCode code;
    std::shared_ptr<Operation> operation;
  };
  std::vector<Cancelled> waiting;
  std::vector<Cancelled> running;
  {
    State::Part& p = state_->here();
    std::lock_guard lock(p.mutex);
    for (const auto& [key, entry] : p.entries) {
      (entry.place == State::Place::running ? running : waiting)
          .push_back(Cancelled{entry.order, entry.code.copy(), entry.operation});
    }
  }
  const auto byOrder = [](const Cancelled& a, const Cancelled& b) { return a.order < b.order; };
  std::sort(waiting.begin(), waiting.end(), byOrder);
  std::sort(running.begin(), running.end(), byOrder);
  // Cancelled outside the lock: cancelling announces changes, and observers
  // may come back to this queue. Each is let go of as soon as it is
  // cancelled, then its code.
  for (std::vector<Cancelled>* list : {&waiting, &running}) {
    for (Cancelled& each : *list) {
      each.operation->cancel();
      each.operation.reset();
      each.code = core_internal::ClosureCode();
    }
  }
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  startQueuedBeforeWaiting();
  State::Part& p = state_->here();
  std::unique_lock lock(p.mutex);
  p.changed.wait(lock, [&p] { return p.allDone(); });
}

bool OperationQueue::waitUntilAllOperationsAreFinished(std::chrono::steady_clock::duration timeout) {
  startQueuedBeforeWaiting();
  State::Part& p = state_->here();
  std::unique_lock lock(p.mutex);
  return p.changed.wait_until(lock, deadlineAfter(timeout), [&p] { return p.allDone(); });
}

}  // namespace vantrel
