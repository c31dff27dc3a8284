// The checker's sample of locks a forked child shares with its parent
// (scripts/check-fork-locks/checker.py). Each line marked "finding:" must be
// reported once for each name it lists, and nothing else in this file. It
// compiles: clang++ -std=c++20 -fsyntax-only -I. <this file>.
#include <pthread.h>
#include <semaphore.h>

#include <array>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "bad.hpp"
#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"

#define SAMPLE_LOCK(name) std::mutex name

namespace sample_bad {

using vantrel::FirstUse;
using vantrel::PerProcess;
using vantrel::PerProcessPart;

// Every spelling of a lock at namespace scope.
std::mutex gPlain;                                // finding: gPlain
static ::std::recursive_mutex gLeadingColons;     // finding: gLeadingColons
using Lock = std::timed_mutex;
Lock gAliased;                                    // finding: gAliased
using std::recursive_timed_mutex;
recursive_timed_mutex gUsingDeclaration;          // finding: gUsingDeclaration
int gCount = 0, gOther = 1;
std::shared_mutex gFirst, gSecond;                // finding: gFirst gSecond
SAMPLE_LOCK(gFromMacro);                          // finding: gFromMacro
std::condition_variable gChanged;                 // finding: gChanged
thread_local std::mutex tPerThread;               // finding: tPerThread
extern std::mutex gDeclaredElsewhere;             // finding: gDeclaredElsewhere

// Semaphores, spin locks, barriers and the POSIX locks.
std::counting_semaphore<8> gSlots{8};             // finding: gSlots
std::binary_semaphore gSignal{0};                 // finding: gSignal
sem_t gPosixSemaphore;                            // finding: gPosixSemaphore
pthread_spinlock_t gSpin;                         // finding: gSpin
std::atomic_flag gBusy;                           // finding: gBusy
pthread_mutex_t gPosixMutex = PTHREAD_MUTEX_INITIALIZER;  // finding: gPosixMutex
pthread_cond_t gPosixCondition = PTHREAD_COND_INITIALIZER;  // finding: gPosixCondition
pthread_rwlock_t gPosixReadWrite = PTHREAD_RWLOCK_INITIALIZER;  // finding: gPosixReadWrite
pthread_barrier_t gPosixBarrier;                  // finding: gPosixBarrier
std::latch gLatch{1};                             // finding: gLatch
std::barrier<> gBarrier{2};                       // finding: gBarrier
using Spin = pthread_spinlock_t;
std::array<Spin, 2> gSpins;                       // finding: gSpins

// Locks inside other types.
std::unique_ptr<std::mutex> gOwned;               // finding: gOwned
std::shared_ptr<std::condition_variable> gShared;  // finding: gShared
std::array<std::mutex, 4> gStripes;               // finding: gStripes
std::optional<std::shared_mutex> gMaybe;          // finding: gMaybe
std::vector<std::map<int, std::unique_ptr<std::mutex>>> gNested;  // finding: gNested
std::mutex gRow[3];                               // finding: gRow
std::atomic<std::mutex*> gPublished{nullptr};     // finding: gPublished

template <class T>
struct Box {
  T value;
};
Box<std::recursive_mutex> gBoxed;                 // finding: gBoxed

struct Guarded : std::mutex {
  int value = 0;
};
Guarded gGuarded;                                 // finding: gGuarded

struct Base {
  std::condition_variable_any changed;
};
struct Derived : Base {};
Derived gDerived;                                 // finding: gDerived

struct alignas(64) Padded {
  std::mutex mutex;
};
Padded gPadded;                                   // finding: gPadded

struct [[maybe_unused]] Attributed {
  std::mutex mutex;
};
Attributed gAttributed;                           // finding: gAttributed

template <int N>
struct Sized {};
struct Parenthesised : Sized<(1 + 2)> {
  std::mutex mutex;
};
Parenthesised gParenthesised;                     // finding: gParenthesised

// A lock in a state defined where this file does not see it.
Hidden gHidden;                                   // finding: gHidden

// A lock behind a pointer the library keeps (a leaked singleton).
struct Center {
  std::mutex mutex;
};
Center* gCenter = nullptr;                        // finding: gCenter

// "program-owned" on a member held by value excuses nothing.
struct Holder {
  Center center;  // program-owned
};
Holder gHolder;                                   // finding: gHolder

std::mutex& leaked() {
  static auto* mutex = new std::mutex;            // finding: mutex
  return *mutex;
}

std::mutex& leakedByReference() {
  static std::mutex& mutex = *new std::mutex;     // finding: mutex
  return mutex;
}

// Statics in functions, lambdas and local structs.
int counted() {
  static std::mutex guard;                        // finding: guard
  std::lock_guard lock(guard);
  auto run = [] {
    static std::mutex inLambda;                   // finding: inLambda
    std::lock_guard inner(inLambda);
  };
  run();
  struct Local {
    std::mutex mutex;
  };
  static Local local;                             // finding: local
  std::lock_guard other(local.mutex);
  return 0;
}

// FirstUse of a lock, or of anything holding one.
std::mutex& pathMutex() {
  static constinit FirstUse<std::mutex> mutex;    // finding: mutex
  return mutex.get();
}

// A struct kept per process, also held by a plain FirstUse.
struct Kept {
  std::mutex mutex;
  int value = 0;
};
constinit PerProcess<Kept> gKept;
Kept gKeptByAStatic;                              // finding: gKeptByAStatic
Kept& keptTwice() {
  static constinit FirstUse<Kept> kept;           // finding: kept
  return kept.get();
}

// A struct with the name of a kept one, in another namespace.
namespace other {
struct Kept {
  std::mutex mutex;
};
Kept gNamesake;                                   // finding: gNamesake
}  // namespace other

// A class whose instances the program owns, also held by a library static:
// the mark on its member does not excuse the static.
class Semaphore {
 public:
  void signal() {
    std::lock_guard lock(mutex_);
    ++count_;
  }

 private:
  std::mutex mutex_;  // program-owned: a semaphore the program made
  int count_ = 0;
};
Semaphore gSemaphore;                             // finding: gSemaphore

template <class Signature>
class Slot;
template <class R>
class Slot<R()> {
  // program-owned: the slot of a timer the program made
  std::mutex mutex_;
};
Slot<void()>& librarySlot() {
  static constinit FirstUse<Slot<void()>> slot;   // finding: slot
  return slot.get();
}

// The mark is read for its own declaration only.
std::mutex gMarked;  // one process's: used by the process that made it
std::mutex gBelowMarked;                          // finding: gBelowMarked
struct Session {
  std::mutex first;  // one process's
  std::mutex second;
};
Session gSession;                                 // finding: gSession
// "one thread's" excuses a thread_local only.
std::mutex gNotPerThread;  // one thread's        // finding: gNotPerThread

// Statics of class templates, their specialisations and their members.
struct Registry {
  static std::mutex mutex;                        // finding: mutex
  static inline std::condition_variable changed;  // finding: changed
};
std::mutex Registry::mutex;                       // finding: mutex

template <class T>
struct Traits {
  static inline std::mutex pattern;               // finding: pattern
};
template <>
struct Traits<int> {
  static inline std::recursive_mutex specialised;  // finding: specialised
};
template <class T>
struct Traits<T*> {
  static inline std::timed_mutex partial;         // finding: partial
};

template <class T>
struct Cache {
  static inline Box<std::mutex> boxed;            // finding: boxed
  static inline Box<T> dependent;
};

template <class T>
T& perType() {
  static T value;
  static std::mutex mutex;                        // finding: mutex
  std::lock_guard lock(mutex);
  return value;
}

template <class T>
inline std::shared_mutex gVariableTemplate;       // finding: gVariableTemplate

// Statics whose type a template parameter gives: found in the
// instantiations the code uses, each walked with its own arguments.
struct Locked {
  std::mutex mutex;
};

template <class T>
T& madeOnce() {
  static T value;                                 // finding: value
  return value;
}

template <class T>
T& madeOnFirstUse() {
  static constinit FirstUse<T> value;             // finding: value
  return value.get();
}

template <class T>
struct Stored {
  static inline T value;                          // finding: value
};

// Reached only through another instantiation's body.
template <class T>
struct Table {
  static inline T entries[2];                     // finding: entries
  static T& first() { return entries[0]; }
};
template <class T>
T& lookUp() {
  return Table<T>::first();
}

// A singleton base that keeps the class deriving from it.
template <class Derived>
class Singleton {
 public:
  static Derived& instance() {
    static Derived made;                          // finding: made
    return made;
  }
};
class Registrar : public Singleton<Registrar> {
  std::mutex mutex_;
};

void useTemplates() {
  madeOnce<Locked>();
  madeOnFirstUse<std::condition_variable>();
  Stored<std::optional<Locked>>::value.reset();
  lookUp<std::pair<int, std::binary_semaphore*>>();
  Registrar::instance();
}

// A pointer to a class reaches the classes of the library deriving from it:
// an interface's implementations, here and in other files.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(int value) = 0;
};
class LockedSink final : public Sink {
 public:
  void write(int value) override {
    std::lock_guard lock(mutex_);
    last_ = value;
  }

 private:
  std::mutex mutex_;
  int last_ = 0;
};
std::unique_ptr<Sink> gSink;                      // finding: gSink
std::shared_ptr<const Sink> gSharedSink;          // finding: gSharedSink
Sink& sink() {
  static constinit FirstUse<std::shared_ptr<Sink>> made;  // finding: made
  return *made.get([] { return std::shared_ptr<Sink>(new LockedSink); });
}
Source* gSource = nullptr;                        // finding: gSource

// An implementation local to a function, whose body names no static.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual long now() = 0;
};
std::unique_ptr<Clock> makeClock() {
  struct Ticking final : Clock {
    long now() override {
      std::lock_guard lock(mutex);
      return ++ticks;
    }
    std::mutex mutex;
    long ticks = 0;
  };
  return std::make_unique<Ticking>();
}
std::atomic<Clock*> gClock{nullptr};              // finding: gClock

}  // namespace sample_bad
