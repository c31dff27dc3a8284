// The checker's sample of locks kept soundly (scripts/check-fork-locks/
// checker.py): nothing here may be reported. It compiles:
// clang++ -std=c++20 -fsyntax-only -I. <this file>.
// std::mutex gInAComment;  a lock named in a comment is no lock
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"

namespace sample_good {

using vantrel::FirstUse;
using vantrel::forkGeneration;
using vantrel::PerProcess;
using vantrel::PerProcessPart;

/* std::condition_variable gInABlockComment; */
const char* const gText = "std::mutex gInAString;";

// Locks in a struct held by PerProcess, nested structs included.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  struct Inner {
    std::mutex inner;
  } inner;
  std::vector<std::unique_ptr<std::mutex>> stripes;
};
constinit PerProcess<State> gState;
constinit PerProcess<std::mutex> gTurn;
State& state() {
  static constinit PerProcess<State> made;
  return made.get();
}

// An object the library keeps for the process whose lock lives in a
// PerProcessPart.
class [[gnu::visibility("hidden")]] Queue {
 public:
  void post() {
    Part& part = part_.get();
    std::lock_guard lock(part.mutex);
    part.items.push_back(1);
  }

 private:
  struct Part {
    std::mutex mutex;
    std::deque<int> items;
  };
  PerProcessPart<Part> part_;
};
Queue& mainQueue() {
  static constinit FirstUse<Queue> queue;
  return queue.get();
}

// A function's locals that are not static, and a struct made per call.
void wait() {
  std::mutex local;
  std::unique_lock<std::mutex> lock(local);
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
  };
  auto shared = std::make_shared<Shared>();
  auto run = [&] {
    std::condition_variable done;
    pthread_mutex_t posix = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_destroy(&posix);
  };
  run();
}

// A class whose instances callers own: no static holds one.
class Semaphore {
 public:
  void signal() {
    std::lock_guard lock(mutex_);
    changed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};
Semaphore makeOne();

// Marked declarations: an object only the process that made it uses (it
// checks the fork generation first), and objects the program owns,
// referred to by the library.
struct Writer {
  explicit Writer(std::uint64_t made) : generation(made) {}
  std::uint64_t generation;  // forkGeneration() of the process that made it
  // one process's: a child checks the generation and leaves it alone
  std::mutex mutex;
};
Writer& writer() {
  // one process's: the writer of the process that made it
  static auto* made = new Writer(forkGeneration());
  return *made;
}
struct Timer {
  std::mutex mutex;
};
struct Scheduler {
  std::vector<Timer*> timers;  // program-owned: timers the program made
  std::weak_ptr<Timer> next;   // program-owned
};
Scheduler gScheduler;
thread_local Semaphore* tWaitingOn = nullptr;  // program-owned: the caller's semaphore
// one thread's: no other thread is given its address
thread_local Semaphore tOwnSemaphore;

// Types that only name a lock: a function type, a pointer to a function.
std::function<void(std::mutex&)> gHook;
void (*gWithLock)(std::mutex*) = nullptr;

// Plain state with no lock: atomics, two copies and an index.
template <class T>
struct TwoCopies {
  T copies[2];
  std::atomic<unsigned char> index{0};
};
TwoCopies<std::string> gTwoCopies;
std::atomic<std::uint64_t> gWord{0};
constinit FirstUse<std::string> gName;

// Constants and concepts of templates.
template <class T>
inline constexpr bool kIsSample = sizeof(T) > 0;
template <class T>
concept Sampled = kIsSample<T>;

// A one-time call: glibc gives a once control the fork generation, so a
// child forked while a parent thread is inside the call runs it itself.
void once() {
  static std::once_flag flag;
  std::call_once(flag, [] {});
}

// Statics whose type a template parameter gives, in instantiations that
// hold no lock, or keep it per process, or are marked.
template <class T>
T& madeOnce() {
  static T value;
  return value;
}
template <class T>
T& madeOnFirstUse() {
  static constinit FirstUse<T> value;
  return value.get();
}
template <class T>
struct Stored {
  static inline T value;
};
template <class Derived>
class Singleton {
 public:
  static Derived& instance() {
    static Derived made;
    return made;
  }
};
class Counter : public Singleton<Counter> {
  std::atomic<int> count_{0};
};
template <class T>
void keepOld(T&& value) {
  struct Kept {
    Kept* next;
    std::decay_t<T> value;
  };
  // one process's: the parent's objects, kept unused for the rest of the
  // process, never locked by a child
  static constinit std::atomic<Kept*> kept{nullptr};
  auto* node = new Kept{kept.load(), std::forward<T>(value)};
  while (!kept.compare_exchange_weak(node->next, node)) {
  }
}
void useTemplates() {
  madeOnce<std::string>();
  madeOnce<PerProcess<State>>();
  madeOnFirstUse<std::vector<int>>();
  Stored<std::atomic<int>>::value.store(1);
  Counter::instance();
  keepOld(std::make_unique<State>());
}

// Pointers to interfaces whose implementations hold no lock, or keep it in
// a PerProcessPart; and one the program implements, marked.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(int value) = 0;
};
class CountingSink final : public Sink {
 public:
  void write(int value) override { total_.fetch_add(value); }

 private:
  std::atomic<long> total_{0};
};
class QueuedSink final : public Sink {
 public:
  void write(int value) override {
    Part& part = part_.get();
    std::lock_guard lock(part.mutex);
    part.items.push_back(value);
  }

 private:
  struct Part {
    std::mutex mutex;
    std::deque<int> items;
  };
  PerProcessPart<Part> part_;
};
std::unique_ptr<Sink> gSink;
Sink& sink() {
  static constinit FirstUse<std::shared_ptr<Sink>> made;
  return *made.get([] { return std::shared_ptr<Sink>(new CountingSink); });
}
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void changed() = 0;
};
class LockingListener : public Listener {
 public:
  void changed() override { std::lock_guard lock(mutex_); }

 private:
  std::mutex mutex_;
};
std::atomic<Listener*> gListener{nullptr};  // program-owned: the program's listener

}  // namespace sample_good
