#include "vantrel/platform/foundation/operations/operation_queue.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <iterator>
#include <list>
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
#include "vantrel/core/internal/processor_count.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"

namespace vantrel {

namespace {

// What the queues let go of while a change is announced: held until every
// observer of the change has been told and the completion block ran, so an
// operation outlives its own finish announcement even when its queue held
// the last reference. Its code goes after it.
struct Hold {
  core_internal::ClosureCode code;  // declared first: let go last
  std::shared_ptr<Operation> operation;  // program-owned
};

// The change being announced on this thread (the outermost one): the queues
// to look for operations to start once every observer has been told of it,
// so that all it made ready (a finish's dependents) compete together, and
// what the queues let go of meanwhile. Lives in the frame of the outermost
// `didChangeValueForKey`; most changes need one queue and one hold at most,
// kept in place.
struct Announcement {
  Announcement() = default;
  Announcement(const Announcement&) = delete;
  Announcement& operator=(const Announcement&) = delete;
  ~Announcement() {
    firstHold.operation.reset();
    firstHold.code = core_internal::ClosureCode();
    while (!moreHolds.empty()) moreHolds.pop_back();  // each operation, then its code
  }

  void look(const std::shared_ptr<OperationQueue::State>& state) {
    if (gathered(state)) return;
    if (!firstQueue) {
      firstQueue = state;
    } else {
      moreQueues.push_back(state);
    }
  }
  // A queue whose event made nothing of its own startable (an announcement
  // that leaves its operation not ready), for its held operations: looked
  // at after the others.
  void lookLast(const std::shared_ptr<OperationQueue::State>& state) {
    if (!lastQueues) lastQueues = std::make_unique<std::vector<std::shared_ptr<OperationQueue::State>>>();
    if (std::find(lastQueues->begin(), lastQueues->end(), state) == lastQueues->end()) lastQueues->push_back(state);
  }
  [[nodiscard]] bool gathered(const std::shared_ptr<OperationQueue::State>& state) const {
    return firstQueue == state || std::find(moreQueues.begin(), moreQueues.end(), state) != moreQueues.end();
  }
  void hold(Hold held) {
    if (!firstHold.operation) {
      firstHold = std::move(held);
    } else {
      moreHolds.push_back(std::move(held));
    }
  }
  // What an ask of an operation's own rule threw while the change was
  // told: the change is told to the end first, then the first one thrown
  // reaches the caller of the outermost `didChangeValueForKey`.
  void keep(std::exception_ptr error) {
    if (!thrown) thrown = std::move(error);
  }
  // Looks at the queues gathered so far, each even when another one's look
  // threw, and forgets them; answers the first exception kept or thrown.
  [[nodiscard]] std::exception_ptr startQueued();

  std::shared_ptr<OperationQueue::State> firstQueue;
  std::vector<std::shared_ptr<OperationQueue::State>> moreQueues;
  std::unique_ptr<std::vector<std::shared_ptr<OperationQueue::State>>> lastQueues;  // rare: made when needed
  Hold firstHold;
  std::vector<Hold> moreHolds;
  std::exception_ptr thrown;
};
thread_local Announcement* announcing = nullptr;

// The status keys a queue and a dependent keep account of, by bit.
constexpr std::string_view statusKeyNames[3] = {"isFinished", "isReady", "isCancelled"};
constexpr unsigned finishedKey = 1;
constexpr unsigned readyKey = 2;
constexpr unsigned cancelledKey = 4;

bool lists(const std::vector<std::string>& keys, std::string_view key) {
  for (const std::string& each : keys) {
    if (each == key) return true;
  }
  return false;
}

}  // namespace

// ---- Operation ------------------------------------------------------------

// An observer, with the key path it was added for (which the calls name).
struct Operation::Observer {
  std::string keyPath;
  core_internal::KeptClosure<void(Operation&, std::string_view, bool)> closure;
};

// An operation that depends on this one, held weakly, with the code of its
// class (a plugin's subclass), which letting go of the last reference runs.
struct Operation::Dependent {
  core_internal::ClosureCode code;  // declared first: let go last
  std::weak_ptr<Operation> operation;
};

// An operation this one depends on, held strongly, with the code of its
// class: it stays loaded for as long as this operation holds it.
struct Operation::Dependency {
  core_internal::ClosureCode code;  // declared first: let go last
  std::shared_ptr<Operation> operation;
  std::list<Dependent>::iterator dependent;  // this operation's place among its dependents
  bool unfinished;                           // counted in unfinishedDependencies_
};

namespace {

// The dependencies let go of by the operations being destroyed on this
// thread, while an outer destructor lets go of them in turn: a chain of any
// length is freed in a loop, never by destructors nested as deep as it.
// Each with the code of its class, let go after it.
thread_local std::vector<Hold>* releasingDependencies = nullptr;

}  // namespace

Operation::Operation() = default;
Operation::~Operation() {
  if (dependencies_.empty()) return;
  // The dependencies may outlive this operation: take it off their lists of
  // dependents (each entry goes after the dependency's lock).
  for (const Dependency& d : dependencies_) {
    std::list<Dependent> gone;
    std::lock_guard lock(d.operation->mutex_);
    gone.splice(gone.end(), d.operation->dependents_, d.dependent);
  }
  dependencyPlaces_.clear();
  if (releasingDependencies != nullptr) {
    for (Dependency& d : dependencies_) {
      releasingDependencies->push_back(Hold{std::move(d.code), std::move(d.operation)});
    }
    return;
  }
  std::vector<Hold> pending;
  pending.reserve(dependencies_.size());
  for (Dependency& d : dependencies_) pending.push_back(Hold{std::move(d.code), std::move(d.operation)});
  releasingDependencies = &pending;
  while (!pending.empty()) {
    Hold next = std::move(pending.back());
    pending.pop_back();
    next.operation.reset();  // a dependency destroyed here adds its own to `pending`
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
  // Listed among its dependents before it is listed here, so a finish in
  // between is still seen (by the look at its state below). It holds this
  // operation weakly: a dependency must not keep its dependents alive.
  std::list<Dependent> link;
  link.push_back(Dependent{core_internal::ClosureCode::ofClassOf(*this), std::move(weakSelf)});
  const auto place = link.begin();
  {
    std::lock_guard lock(operation->mutex_);
    operation->dependents_.splice(operation->dependents_.end(), link, place);
    operation->hasDependents_.exchange(true, std::memory_order_acq_rel);
  }
  // Its code is taken while the caller holds it.
  core_internal::ClosureCode code = core_internal::ClosureCode::ofClassOf(*operation);
  bool added = false;
  {
    std::lock_guard lock(mutex_);
    if (dependencyPlaces_.count(operation.get()) == 0) {
      auto entry = dependencies_.insert(dependencies_.end(), Dependency{std::move(code), operation, place, true});
      dependencyPlaces_.emplace(operation.get(), entry);
      unfinishedDependencies_.fetch_add(1);
      added = true;
    }
  }
  if (!added) {  // another thread listed it meanwhile
    std::lock_guard lock(operation->mutex_);
    link.splice(link.end(), operation->dependents_, place);  // goes after the lock (declared before it)
    return;
  }
  // Asked outside the lock (a subclass's answer is its own code). A finish
  // announced before the listing is seen here, one after it by the
  // dependency's own account of its dependents; each counts it once.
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
  // Both go after the locks; the caller still holds the dependency.
  std::list<Dependency> removed;
  std::list<Dependent> link;
  {
    std::lock_guard lock(mutex_);
    auto found = dependencyPlaces_.find(operation.get());
    if (found == dependencyPlaces_.end()) return;
    removed.splice(removed.end(), dependencies_, found->second);
    dependencyPlaces_.erase(found);
    if (removed.front().unfinished) unfinishedDependencies_.fetch_sub(1);
  }
  {
    std::lock_guard lock(operation->mutex_);
    link.splice(link.end(), operation->dependents_, removed.front().dependent);
  }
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
  auto kept = std::make_shared<const Observer>(Observer{keyPath, std::move(observer)});
  std::lock_guard lock(mutex_);
  const std::uint64_t token = nextToken_++;
  auto path = observers_.try_emplace(std::move(keyPath)).first;
  path->second.emplace_hint(path->second.end(), token, std::move(kept));
  observerKeyPaths_.emplace(token, path);
  observerCount_.fetch_add(1, std::memory_order_release);
  return token;
}

void Operation::removeObserver(std::uint64_t token) {
  std::shared_ptr<const Observer> gone;  // destroyed after the lock is released (declared before it)
  std::lock_guard lock(mutex_);
  auto found = observerKeyPaths_.find(token);
  if (found == observerKeyPaths_.end()) return;
  const auto path = found->second;
  observerKeyPaths_.erase(found);
  auto observer = path->second.find(token);
  gone = std::move(observer->second);
  path->second.erase(observer);
  if (path->second.empty()) observers_.erase(path);
  observerCount_.fetch_sub(1, std::memory_order_relaxed);
}

std::vector<std::string> Operation::keyPathsForValuesAffectingValueForKey(std::string_view) const { return {}; }

unsigned Operation::statusKeysChangedBy(std::string_view key) {
  if (!statusKeysKnown_.load(std::memory_order_acquire)) {
    // Asked outside the lock: the answer is the class's own code. Two
    // threads announcing the first changes at once may both ask; one
    // answer is kept.
    std::vector<std::string> asked[3];
    for (std::size_t i = 0; i < 3; ++i) asked[i] = keyPathsForValuesAffectingValueForKey(statusKeyNames[i]);
    std::lock_guard lock(mutex_);
    if (!statusKeysKnown_.load(std::memory_order_relaxed)) {
      for (std::size_t i = 0; i < 3; ++i) statusKeys_[i] = std::move(asked[i]);
      statusKeysKnown_.store(true, std::memory_order_release);
    }
  }
  unsigned changed = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (key == statusKeyNames[i] || lists(statusKeys_[i], key)) changed |= 1U << i;
  }
  return changed;
}

bool Operation::changes(std::string_view key, const std::string& keyPath) const {
  if (keyPath == key) return true;
  for (std::size_t i = 0; i < 3; ++i) {
    if (keyPath == statusKeyNames[i]) return lists(statusKeys_[i], key);
  }
  const auto found = affectingKeys_.find(keyPath);
  return found != affectingKeys_.end() && lists(found->second, key);
}

bool Operation::hasBookkeeping() {
  if (queued_.load(std::memory_order_acquire) != nullptr || hasDependents_.load(std::memory_order_acquire)) {
    return true;
  }
  // Neither seen: a read-modify-write of each, as `addOperation` and
  // `addDependency` make of them before they look at this operation's
  // state, orders this change and theirs: either it sees the queue or the
  // dependent, or they see the state it made.
  void* queued = nullptr;
  bool dependents = false;
  queued_.compare_exchange_strong(queued, nullptr, std::memory_order_acq_rel, std::memory_order_acquire);
  hasDependents_.compare_exchange_strong(dependents, false, std::memory_order_acq_rel, std::memory_order_acquire);
  return queued != nullptr || dependents;
}

void Operation::changed(std::string_view key) {
  const unsigned status = hasBookkeeping() ? statusKeysChangedBy(key) : 0;
  if (status == 0) {
    notifyObservers(key, false);
    return;
  }
  const bool finished = (status & finishedKey) != 0 && isFinished();
  // The dependents first: an observer of the finish sees them count it.
  if (finished) tellDependents();
  // The queue last: a wait for it returns after the observers of the last
  // finish were told, also when one of them throws.
  try {
    notifyObservers(key, false);
  } catch (...) {
    tellQueue(status, finished);
    throw;
  }
  tellQueue(status, finished);
}

void Operation::tellDependents() {
  struct Told {
    core_internal::ClosureCode code;  // declared first: let go last
    std::shared_ptr<Operation> operation;
  };
  std::vector<Told> told;  // let go after the lock, each before its code
  {
    std::lock_guard lock(mutex_);
    if (dependents_.empty()) return;
    told.reserve(dependents_.size());
    for (const Dependent& d : dependents_) {
      if (auto dependent = d.operation.lock()) told.push_back(Told{d.code.copy(), std::move(dependent)});
    }
  }
  for (const Told& each : told) each.operation->dependencyFinished(*this);
}

void Operation::notifyObservers(std::string_view key, bool prior) {
  if (observerCount_.load(std::memory_order_acquire) == 0) return;
  // The class is asked once per observed key path which keys affect it
  // (outside the lock: the answer is its own code), and the answer kept.
  if (!statusKeysKnown_.load(std::memory_order_acquire)) (void)statusKeysChangedBy(key);
  std::vector<std::string> unasked;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [path, observers] : observers_) {
      if (path == key || affectingKeys_.count(path) != 0) continue;
      if (std::find(std::begin(statusKeyNames), std::end(statusKeyNames), path) != std::end(statusKeyNames)) continue;
      unasked.push_back(path);
    }
  }
  for (std::string& path : unasked) {
    auto keys = keyPathsForValuesAffectingValueForKey(path);
    std::lock_guard lock(mutex_);
    affectingKeys_.try_emplace(std::move(path), std::move(keys));
  }
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const Observer>>> snapshot;
  bool severalPaths = false;
  {
    std::lock_guard lock(mutex_);
    bool onePath = false;
    for (const auto& [path, observers] : observers_) {
      if (!changes(key, path)) continue;
      severalPaths = onePath;
      onePath = true;
      for (const auto& [token, observer] : observers) snapshot.emplace_back(token, observer);
    }
  }
  // In the order added, across key paths.
  if (severalPaths) {
    std::sort(snapshot.begin(), snapshot.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  for (auto& [token, observer] : snapshot) {
    observer->closure(*this, observer->keyPath, prior);
    observer.reset();  // one removed meanwhile goes as its call returns
  }
}

void Operation::willChangeValueForKey(std::string_view key) { notifyObservers(key, true); }

void Operation::didChangeValueForKey(std::string_view key) {
  if (announcing != nullptr) {  // told within another change: its frame looks after the queues and holds
    changed(key);
    runCompletionBlockIfFinished();
    return;
  }
  // What the queues let go of meanwhile goes as this returns, after the
  // completion block.
  Announcement announcement;
  announcing = &announcement;
  try {
    changed(key);
  } catch (...) {
    // An observer threw: the queues still look, and its exception goes on
    // (one a rule threw meanwhile is dropped: only one can).
    announcing = nullptr;
    (void)announcement.startQueued();
    throw;
  }
  announcing = nullptr;
  // A rule that threw as the queues were told or looked keeps neither the
  // looks of the other queues nor the completion block from running.
  const std::exception_ptr thrown = announcement.startQueued();
  runCompletionBlockIfFinished();
  if (thrown) std::rethrow_exception(thrown);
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
// (a plugin's subclass), which releasing the operation runs; the program's
// own classes need no hold, and their block carries none. The queue's own
// asks of an operation outside its lock hold it the same way.
struct StartOperation {
  std::shared_ptr<const core_internal::ClosureCode> code;  // declared first: let go last
  std::shared_ptr<Operation> operation;
  void operator()() const { operation->start(); }
};

// The queues this thread is looking at for operations to start, innermost
// first. A look asked for on this thread while it asks one of that queue's
// operations (an override of `isReady()` that adds to its own queue, or
// cancels) is taken when the asks in hand are answered, in a loop, never
// by a look nested in them.
struct Turn {
  const void* state;
  bool again;
  Turn* outer;
  std::exception_ptr thrown;  // the first an ask threw: reaches the caller once the look is over
  // The queue's events this thread made during the look (from within its
  // asks): they are in the look, and do not have the held operations asked
  // again in it.
  std::uint64_t own = 0;
  // When the look last asked the held operations: the queue's event count
  // then, and `own` then.
  bool askedHeld = false;
  std::uint64_t askedHeldAt = 0;
  std::uint64_t ownWhenAskedHeld = 0;
};
thread_local Turn* turning = nullptr;

// The operation whose readiness this thread is asking for a queue: a change
// of its readiness announced within its own answer (an `isReady()` that
// cancels its operation) is in that answer, so the queue neither counts it
// nor asks again for it, which would ask it without end.
thread_local const Operation* asking = nullptr;  // program-owned

}  // namespace

// The queue asks an operation's readiness (`isReady()`, `isCancelled()`,
// the class's own code, which may call back into this queue or another)
// outside its lock, then takes the answer under the lock. A yes stands
// unless the operation announced a change of it meanwhile
// (`readinessChanges_`), in which case it is asked again. A no stands only
// if no event came to the queue since the ask began (`Part::events`: an
// addition, a finish, an announcement of "isReady" or "isCancelled" by one
// of its operations, a change of its maximum), other than those the
// asking thread made from within the asks of its own look; otherwise the
// held operations are due to be asked again (`Part::heldAskedAt`), and the
// thread that took the answer looks again. Each event is followed by a
// look on the thread that made it, which asks the held operations when
// one came since they were last asked and a place is free; an answer
// taken while every place is counted is asked again by the look of the
// thread that frees one (a finish, or a look giving a place back). So no
// event is lost between an ask and its answer, whatever the operation's
// place and whatever the maximum.
struct OperationQueue::State {
  // Where a queued operation stands. Waiting: not ready, with a dependency
  // unfinished; its dependencies' finishes announce "isReady" on it. Held:
  // not ready although every dependency finished, so a rule of its own
  // class holds it, which may change unannounced: asked again after each
  // event. Ready: ordered by priority, then by the order added. Running:
  // started, or taken to start and being asked a last time (its place
  // counted).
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
    // The event count as of which the answers of the held operations
    // stand: they are asked again once `events` has moved past it.
    std::uint64_t heldAskedAt = 0;
  };
  PerProcessPart<Part> part;
  std::atomic<std::int64_t> maxCount = defaultMaxConcurrentOperationCount;
  // The events that came to the queue, counted under the part's lock and
  // read before an ask without it. A forked child goes on from its
  // parent's count, which its new part's first look takes as asked.
  std::atomic<std::uint64_t> events{0};

  Part& here() { return part.get(); }

  [[nodiscard]] std::size_t limit() const {
    const std::int64_t count = maxCount.load();
    if (count > 0) return static_cast<std::size_t>(count);
    // The number the process read once: asked at every look, under the lock.
    return std::max(2u, processorCount());
  }

  // This thread's look at this queue, if it is in one.
  [[nodiscard]] Turn* turnHere() const {
    for (Turn* t = turning; t != nullptr; t = t->outer) {
      if (t->state == this) return t;
    }
    return nullptr;
  }

  // The queue's events as an ask begins, with this thread's own in its look.
  struct Mark {
    std::uint64_t events;
    const Turn* turn;
    std::uint64_t own;
  };
  [[nodiscard]] Mark mark() const { return markIn(turnHere()); }
  [[nodiscard]] Mark markIn(const Turn* turn) const {
    return Mark{events.load(std::memory_order_acquire), turn, turn != nullptr ? turn->own : 0};
  }

  // An event came to the queue (under the part's lock).
  void noteEvent(Part&) {
    events.store(events.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (Turn* turn = turnHere()) ++turn->own;
  }

  // Whether an event came to the queue since `m`, other than this thread's
  // own in its look (under the part's lock).
  [[nodiscard]] bool eventSince(const Mark& m) const {
    const std::uint64_t own = (m.turn != nullptr ? m.turn->own : 0) - m.own;
    return events.load(std::memory_order_relaxed) - m.events != own;
  }

  // Under the part's lock, once an entry was placed after an ask that began
  // at `m`: a no that put it among the held stands only if no event came
  // since; otherwise the held ones are due to be asked again.
  void checkHeldAnswer(Part& p, const Entry& entry, const Mark& m) const {
    if (entry.place == Place::held && eventSince(m)) p.heldAskedAt = std::min(p.heldAskedAt, m.events);
  }

  // Whether this look is to ask the held operations (under the part's
  // lock): an event came since they were last asked, other than this
  // look's own since it asked them.
  bool heldAskDue(const Part& p, const Turn& turn) const {
    const std::uint64_t now = events.load(std::memory_order_relaxed);
    if (now == p.heldAskedAt) return false;
    return !(turn.askedHeld && p.heldAskedAt == turn.askedHeldAt &&
             now - turn.askedHeldAt == turn.own - turn.ownWhenAskedHeld);
  }

  // Never asked under a lock.
  [[nodiscard]] static bool startable(const Operation& operation) {
    struct Asking {
      const Operation* outer;
      ~Asking() { asking = outer; }
    } restore{std::exchange(asking, &operation)};
    return operation.isReady() || operation.isCancelled();
  }

  [[nodiscard]] static std::uint64_t readinessChangesOf(const Operation& operation) {
    return operation.readinessChanges_.load(std::memory_order_acquire);
  }

  // The entry's operation, held with its code for a call outside the lock.
  [[nodiscard]] static StartOperation toStart(const Entry& entry) {
    std::shared_ptr<const core_internal::ClosureCode> code;
    if (entry.code.holdsObject()) code = std::make_shared<const core_internal::ClosureCode>(entry.code.copy());
    return StartOperation{std::move(code), entry.operation};
  }

  static void unlist(Part& p, Entry& entry) {
    if (entry.place == Place::ready) p.ready.erase(entry.readyKey);
    if (entry.place == Place::held) p.held.erase(entry.order);
    entry.place = Place::waiting;
  }

  // Puts a queued operation that is not running where its answer
  // `isStartable` says (under the part's lock; reads only what the
  // operation's own base class keeps).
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

  // A running entry taken to start and given back: where its answer says,
  // or ready again (to be asked again) when it announced a change meanwhile.
  void giveBack(Part& p, const Operation& operation, const Mark& m, std::uint64_t seen) const {
    auto found = p.entries.find(&operation);
    if (found == p.entries.end() || found->second.place != Place::running) return;
    --p.running;
    place(p, found->second, readinessChangesOf(operation) != seen);
    checkHeldAnswer(p, found->second, m);
  }

  // Asks `operation` whether it may start (outside every lock) and puts it
  // where the answer says, unless it is not queued here or running; asks
  // again when it announced a change meanwhile. Answers whether it was put
  // among the ready ones. An ask that throws counts as an unannounced no
  // (held, when its dependencies have finished, and asked again after the
  // next event); the exception goes on. The caller looks at the queue next.
  // `announced`: the operation announced a change of its readiness, an
  // event of the queue, counted as the answer is taken (the look that
  // follows asks whatever was placed before).
  bool settle(const Operation& operation, bool announced = false, bool* heldWaiting = nullptr) {
    for (;;) {
      Mark m = mark();
      const std::uint64_t seen = readinessChangesOf(operation);
      bool isStartable = false;
      std::exception_ptr thrown;
      try {
        isStartable = startable(operation);
      } catch (...) {
        thrown = std::current_exception();
      }
      {
        Part& p = here();
        std::lock_guard lock(p.mutex);
        if (std::exchange(announced, false)) {
          noteEvent(p);
          if (m.turn == nullptr) ++m.events;  // its own event, not one that came meanwhile
        }
        auto found = p.entries.find(&operation);
        if (found == p.entries.end() || found->second.place == Place::running) {
          if (heldWaiting != nullptr) *heldWaiting = !p.held.empty();
          if (thrown) std::rethrow_exception(thrown);
          return false;
        }
        if (!thrown && readinessChangesOf(operation) != seen) continue;
        place(p, found->second, isStartable);
        checkHeldAnswer(p, found->second, m);
        if (heldWaiting != nullptr) *heldWaiting = !p.held.empty();
      }
      if (thrown) std::rethrow_exception(thrown);
      return isStartable;
    }
  }

  // Looks for operations to start, at once or, while a change is announced
  // on this thread, once it has been told to every observer.
  static void startOrDefer(const std::shared_ptr<State>& state) {
    if (announcing != nullptr) {
      announcing->look(state);
      return;
    }
    state->startWhatMay();
  }

  void startWhatMay() {
    if (Turn* t = turnHere()) {  // asked for by an operation this thread is asking: after its answer
      t->again = true;
      return;
    }
    Turn turn{this, false, turning, nullptr};
    turning = &turn;
    struct Restore {
      Turn& turn;
      ~Restore() { turning = turn.outer; }
    } restore{turn};
    for (;;) {
      turn.again = false;
      const bool lookAgain = takeTurn(turn);
      if (!lookAgain && !turn.again) break;
    }
    // The look went to its end: what an ask threw reaches the caller now.
    if (turn.thrown) std::rethrow_exception(turn.thrown);
  }

  // One look: asks the held operations whether they now may start (when an
  // event came since they were last asked), takes the ready ones by
  // priority while places are free, and asks each a last time (it may have
  // taken back its readiness unannounced), all outside the lock; starts
  // those that may. An ask that throws counts as an unannounced no, and the
  // look goes on; the first exception is kept in `turn`. Answers whether to
  // look again: one taken gave its place back, or an answer did not stand.
  bool takeTurn(Turn& turn) {
    const std::uint64_t generation = forkGeneration();
    std::vector<StartOperation> asked;
    std::vector<StartOperation> taken;
    Mark m{};
    {
      Part& p = here();
      std::lock_guard lock(p.mutex);
      if (p.running >= limit()) return false;  // the held ones wait for a place: its look asks them
      m = markIn(&turn);
      if (heldAskDue(p, turn)) {
        p.heldAskedAt = m.events;
        turn.askedHeld = true;
        turn.askedHeldAt = m.events;
        turn.ownWhenAskedHeld = turn.own;
        asked.reserve(p.held.size());
        for (const auto& [order, entry] : p.held) asked.push_back(toStart(*entry));
      }
      if (asked.empty()) taken = take(p);
    }
    const auto keep = [&turn] {
      if (!turn.thrown) turn.thrown = std::current_exception();
    };
    bool lookAgain = false;
    if (!asked.empty()) {
      std::vector<std::pair<const Operation*, std::uint64_t>> nowReady;
      for (const StartOperation& each : asked) {
        const std::uint64_t seen = readinessChangesOf(*each.operation);
        try {
          if (startable(*each.operation)) nowReady.emplace_back(each.operation.get(), seen);
        } catch (...) {
          keep();  // stays held
        }
      }
      if (forkGeneration() != generation) return false;  // forked meanwhile: the parent's to start
      Part& p = here();
      std::lock_guard lock(p.mutex);
      for (const auto& [operation, seen] : nowReady) {
        auto found = p.entries.find(operation);
        if (found == p.entries.end() || found->second.place != Place::held) continue;
        if (readinessChangesOf(*operation) == seen) place(p, found->second, true);
      }
      // The noes stand unless an event came meanwhile (the held ones are
      // then asked again, at once when a place is free).
      if (eventSince(m)) {
        p.heldAskedAt = std::min(p.heldAskedAt, m.events);
        lookAgain = true;
      }
      m = markIn(&turn);
      taken = take(p);
    }
    std::vector<std::pair<std::size_t, std::uint64_t>> gaveBack;  // by place in `taken`
    for (std::size_t i = 0; i < taken.size(); ++i) {
      const Operation& operation = *taken[i].operation;
      const std::uint64_t seen = readinessChangesOf(operation);
      bool may = false;
      try {
        may = startable(operation);
      } catch (...) {
        keep();  // gives its place back, held
      }
      if (!may) {
        gaveBack.emplace_back(i, seen);
      } else if (forkGeneration() == generation) {
        DispatchQueue::global()->async(std::move(taken[i]));
      }
    }
    if (gaveBack.empty()) return lookAgain && forkGeneration() == generation;
    if (forkGeneration() != generation) return false;
    Part& p = here();
    std::lock_guard lock(p.mutex);
    for (const auto& [index, seen] : gaveBack) giveBack(p, *taken[index].operation, m, seen);
    return true;
  }

  // Takes the ready operations, by priority, while places are free (under
  // the part's lock); each is running from here on, its place counted.
  std::vector<StartOperation> take(Part& p) {
    std::vector<StartOperation> out;
    while (p.running < limit() && !p.ready.empty()) {
      Entry& entry = *p.ready.begin()->second;
      unlist(p, entry);
      entry.place = Place::running;
      ++p.running;
      out.push_back(toStart(entry));
    }
    return out;
  }

  // A queued operation announced a change of "isReady" or "isCancelled"
  // (within the announcement): an event of the queue, which looks once the
  // announcement is over, whatever the operation's answer (after the queues
  // with something made startable, when it is not ready).
  // An ask that throws leaves it where an unannounced no would, and its
  // exception for the end of the announcement: the change is still told
  // to the other dependents, the observers and the queues.
  void readinessChanged(const Operation& operation) {
    bool ready = false;
    bool heldWaiting = false;
    try {
      ready = settle(operation, true, &heldWaiting);
    } catch (...) {
      announcing->keep(std::current_exception());
    }
    if (ready) {
      announcing->look(std::static_pointer_cast<State>(operation.queue_));
    } else if (heldWaiting) {
      // A look for the held ones alone; one placed after the count is
      // asked again by the thread that placed it.
      announcing->lookLast(std::static_pointer_cast<State>(operation.queue_));
    }
  }

  // A queued operation announced that it finished (within the
  // announcement): the queue lets go of it once the announcement is over.
  void finished(const Operation& operation) {
    Hold hold;
    {
      Part& p = here();
      std::lock_guard lock(p.mutex);
      auto found = p.entries.find(&operation);
      if (found == p.entries.end()) return;
      Entry& entry = found->second;
      if (entry.place == Place::running) --p.running;
      unlist(p, entry);
      hold.code = std::move(entry.code);
      hold.operation = std::move(entry.operation);
      p.entries.erase(found);
      noteEvent(p);
      if (p.entries.empty()) p.changed.notify_all();
    }
    announcing->hold(std::move(hold));
    announcing->look(std::static_pointer_cast<State>(operation.queue_));
  }

  void priorityChanged(const Operation& operation) {
    Part& p = here();
    std::lock_guard lock(p.mutex);
    auto found = p.entries.find(&operation);
    if (found == p.entries.end() || found->second.place != Place::ready) return;
    place(p, found->second, true);
  }
};

// The operation's side of its queue and its dependents, which needs the
// queue's state.

void Operation::tellQueue(unsigned status, bool finished) {
  void* queued = queued_.load(std::memory_order_acquire);
  if (queued == nullptr) return;
  auto& state = *static_cast<OperationQueue::State*>(queued);
  if (finished) {
    state.finished(*this);
  } else if ((status & (readyKey | cancelledKey)) != 0 && asking != this) {
    // Counted before the queue asks: an answer asked before it is asked again.
    readinessChanges_.fetch_add(1, std::memory_order_acq_rel);
    state.readinessChanged(*this);
  }
}

void Operation::setQueuePriority(QueuePriority priority) {
  {
    std::lock_guard lock(mutex_);
    queuePriority_ = priority;
  }
  if (void* queued = queued_.load(std::memory_order_acquire)) {
    static_cast<OperationQueue::State*>(queued)->priorityChanged(*this);
  }
}

std::exception_ptr Announcement::startQueued() {
  std::exception_ptr first = std::exchange(thrown, nullptr);
  const auto look = [&first](const std::shared_ptr<OperationQueue::State>& state) {
    try {
      state->startWhatMay();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  };
  std::vector<std::shared_ptr<OperationQueue::State>> last;
  if (lastQueues) {
    const auto taken = std::exchange(lastQueues, nullptr);
    for (auto& state : *taken) {
      if (!gathered(state)) last.push_back(std::move(state));
    }
  }
  if (firstQueue) look(std::exchange(firstQueue, nullptr));
  if (!moreQueues.empty()) {
    for (const auto& state : std::exchange(moreQueues, {})) look(state);
  }
  for (const auto& state : last) look(state);
  return first;
}

namespace {

// An observer that waits: what the change being announced made startable
// starts now, not after the wait.
// What an ask threw there reaches the caller of the outermost announcement.
void startQueuedBeforeWaiting() {
  if (announcing != nullptr) announcing->keep(announcing->startQueued());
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
    state_->noteEvent(p);
  }
  State::startOrDefer(state_);
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation) fatal("OperationQueue: addOperation with no operation");
  if (operation->enqueued_.exchange(true)) fatal("OperationQueue: the operation was already added to a queue");
  if (operation->isFinished() || operation->isExecuting()) {
    fatal("OperationQueue: the operation is already executing or finished");
  }
  // The operation holds the queue's state: operations added keep running
  // (and being counted) even when the queue object itself is dropped. The
  // state lets go of each operation once it has finished. From here on its
  // changes are told to the queue (a read-modify-write, as a change that
  // finds it in no queue makes one: a change made meanwhile is seen either
  // there or by the look at its readiness below).
  if (operation->queue_ && operation->queue_ != state_) {
    // Its first ask threw at an addition to another queue: that queue's
    // state stays with the operation, as a change told meanwhile may still
    // be on its way there.
    operation->formerQueues_.push_back(std::move(operation->queue_));
  }
  operation->queue_ = state_;
  operation->queued_.exchange(state_.get(), std::memory_order_acq_rel);
  // Taken before the queue holds it: from now on the queue may call the
  // operation's class, and may be the one that lets go of it.
  core_internal::ClosureCode code = core_internal::ClosureCode::ofClassOf(*operation);
  // Asked before the lock: the answer is the class's own code, which may
  // call this queue. One that announced a change of its readiness before
  // the queue listed it is asked again. One whose ask throws is not added
  // (the queue has not listed it) and may be added again.
  const State::Mark mark = state_->mark();
  const std::uint64_t seen = State::readinessChangesOf(*operation);
  bool isStartable = false;
  try {
    isStartable = State::startable(*operation);
  } catch (...) {
    operation->queued_.store(nullptr, std::memory_order_release);
    operation->enqueued_.store(false);
    throw;
  }
  std::optional<StartOperation> askAgain;
  {
    State::Part& p = state_->here();
    std::lock_guard lock(p.mutex);
    const Operation* key = operation.get();
    State::Entry& entry = p.entries[key];
    entry.code = std::move(code);
    entry.operation = std::move(operation);
    entry.order = p.nextOrder++;
    State::place(p, entry, isStartable);
    state_->checkHeldAnswer(p, entry, mark);
    state_->noteEvent(p);
    if (State::readinessChangesOf(*entry.operation) != seen) askAgain = State::toStart(entry);
  }
  // Added from here on: what a later ask throws reaches the caller once
  // the queue has looked for operations to start.
  std::exception_ptr thrown;
  if (askAgain) {
    try {
      (void)state_->settle(*askAgain->operation);
    } catch (...) {
      thrown = std::current_exception();
    }
  }
  State::startOrDefer(state_);
  if (thrown) std::rethrow_exception(thrown);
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
  // cancelled, then its code. A cancellation that throws (an observer, or
  // a rule the queue asks) does not keep the rest from being cancelled; the
  // first exception then reaches the caller.
  std::exception_ptr thrown;
  for (std::vector<Cancelled>* list : {&waiting, &running}) {
    for (Cancelled& each : *list) {
      try {
        each.operation->cancel();
      } catch (...) {
        if (!thrown) thrown = std::current_exception();
      }
      each.operation.reset();
      each.code = core_internal::ClosureCode();
    }
  }
  if (thrown) std::rethrow_exception(thrown);
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  startQueuedBeforeWaiting();
  State::Part& p = state_->here();
  std::unique_lock lock(p.mutex);
  p.changed.wait(lock, [&p] { return p.entries.empty(); });
}

bool OperationQueue::waitUntilAllOperationsAreFinished(std::chrono::steady_clock::duration timeout) {
  startQueuedBeforeWaiting();
  State::Part& p = state_->here();
  std::unique_lock lock(p.mutex);
  return p.changed.wait_until(lock, deadlineAfter(timeout), [&p] { return p.entries.empty(); });
}

}  // namespace vantrel
