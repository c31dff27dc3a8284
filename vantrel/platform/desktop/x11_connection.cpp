#include "vantrel/platform/desktop/internal/x11_connection.h"

#if VANTREL_WITH_X11
#include <pthread.h>
#include <setjmp.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "vantrel/core/console.h"
#include "vantrel/core/deadline.h"
#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/desktop/internal/x11_connecting.h"
#endif

namespace vantrel::desktop_internal {

struct X11Connection::State {
  _XDisplay* display = nullptr;  // Xlib's Display
  int error = 0;
  bool lost = false;
  bool blocksBrokenPipes = false;    // counted in the thread's SIGPIPE block
  State* next = nullptr;  // the thread's connection opened before this one
};

#if VANTREL_WITH_X11

namespace {

// The connections this thread has open, newest first. The entries live on
// the heap (owned by their X11Connection), so the list never points into a
// stack frame.
thread_local X11Connection::State* tConnections = nullptr;
XErrorHandler gPreviousErrorHandler = nullptr;
XIOErrorHandler gPreviousIOErrorHandler = nullptr;

X11Connection::State* ours(Display* display) {
  for (X11Connection::State* s = tConnections; s != nullptr; s = s->next) {
    if (s->display == display) return s;
  }
  return nullptr;
}

// Errors of our connections answer our own requests; the rest belong to the
// process's other Xlib users.
int onXError(Display* display, XErrorEvent* error) {
  if (X11Connection::State* state = ours(display)) {
    if (state->error == 0) state->error = error->error_code;
    return 0;
  }
  return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}

// A display this thread is opening: XOpenDisplay talks to the server before
// it hands the display out (the resource database, XKB), and its exit
// handler, which ends the process, cannot be replaced before then. A server
// lost meanwhile brings libX11 here (it holds no lock of its own then), and
// the open is left where it stands: the display, never handed out, is kept
// (reachable, never freed) and its descriptor closed.
struct Opening {
  sigjmp_buf jump;
  Display* lost = nullptr;
};
thread_local Opening* tOpening = nullptr;

struct AbandonedOpens {
  std::mutex mutex;
  std::vector<Display*> displays;
};

AbandonedOpens& abandonedOpens() {
  // Per process: a thread of the parent may have held the lock at the fork
  // (the parent's list stays reachable, as the child's copy of the
  // holder keeps it).
  static constinit PerProcess<AbandonedOpens> abandoned;
  return abandoned.get();
}

// Xlib's own handler ends the process when a server goes away; for our
// connections the exit handler marks them lost and Xlib returns instead.
int onXIOError(Display* display) {
  if (ours(display) != nullptr) return 0;
  if (Opening* opening = tOpening) {
    tOpening = nullptr;
    opening->lost = display;
    siglongjmp(opening->jump, 1);
  }
  return gPreviousIOErrorHandler != nullptr ? gPreviousIOErrorHandler(display) : 0;
}

void onIOErrorExit(Display*, void* userData) { static_cast<X11Connection::State*>(userData)->lost = true; }

// Installed before the first open, so that an I/O error inside it already
// comes here; the handlers found (libX11's defaults when the program set
// none) get every other display's errors.
void installErrorHandlersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gPreviousErrorHandler = XSetErrorHandler(onXError);
    gPreviousIOErrorHandler = XSetIOErrorHandler(onXIOError);
  });
}

Display* openDisplay(const char* name) {
  Opening opening;
  Display* volatile display = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  // What an open left half-way had made is kept on purpose, some of it
  // not yet linked to the display: not a leak to report.
  __lsan_disable();
#endif
  tOpening = &opening;
  if (sigsetjmp(opening.jump, 0) == 0) display = XOpenDisplay(name);
  tOpening = nullptr;
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
  if (opening.lost != nullptr) {
    ::close(ConnectionNumber(opening.lost));
    AbandonedOpens& abandoned = abandonedOpens();
    std::lock_guard lock(abandoned.mutex);
    abandoned.displays.push_back(opening.lost);
    return nullptr;
  }
  return display;
}

// Opens and forks. libX11 holds its process-wide lock while it connects (and
// while it sets its handlers); a fork copies the lock as it is, and a child
// that got it held would wait for it in its first connection forever. So
// the opens under way are counted, the count tagged with the fork
// generation of the process that keeps it: a child finds its parent's count
// as it was at the fork (fork, _Fork or a raw clone alike), and knows
// whether an open was under way. A fork() also waits a short while for them
// (its preparation handler), holding new ones back, so that its child can
// connect.
constexpr int kCountBits = 16;
constexpr std::uint64_t kCountMask = (std::uint64_t{1} << kCountBits) - 1;

struct ForkGate {
  std::atomic<std::uint64_t> opens{0};      // generation << kCountBits | opens under way
  std::atomic<std::uint64_t> forkingIn{0};  // the generation of a process whose fork waits for them; 0: none
  std::atomic<bool> unusable{false};        // an open was under way at a fork that made this process (or its parent)
  std::atomic<std::uint64_t> reportedIn{0};  // the generation of a process that has said so
};

ForkGate& forkGate() {
  // Never destroyed: opens run on the library's threads until exit.
  static constinit FirstUse<ForkGate> gate;
  return gate.get();
}

// This process's opens under way (a count copied from the parent is none).
std::uint64_t opensUnderWay(std::uint64_t generation) {
  const std::uint64_t seen = forkGate().opens.load();
  return (seen >> kCountBits) == generation ? (seen & kCountMask) : 0;
}

// The fork waits a short while for the opens under way; it cannot wait
// longer, as one may wait for a server that never answers.
void beforeFork() {
  ForkGate& gate = forkGate();
  const std::uint64_t generation = forkGeneration();
  gate.forkingIn = generation;
  const auto deadline = deadlineAfter(kForkWaitForOpens);
  while (opensUnderWay(generation) > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void afterForkInParent() { forkGate().forkingIn = 0; }

void endOpen() { forkGate().opens.fetch_sub(1); }

// Counts an open, once no fork of this process waits for the opens under
// way (or a little over that wait has passed: the count stays exact, and
// such a fork's child finds this one); false, counting nothing, in a child
// forked while one was under way.
bool startOpen() {
  static std::once_flag installed;
  std::call_once(installed, [] { ::pthread_atfork(beforeFork, afterForkInParent, nullptr); });
  ForkGate& gate = forkGate();
  const std::uint64_t generation = forkGeneration();
  const auto patience = deadlineAfter(2 * kForkWaitForOpens);
  for (;;) {
    if (gate.unusable) return false;
    std::uint64_t seen = gate.opens.load();
    std::uint64_t next = 0;
    do {
      if ((seen >> kCountBits) == generation) {
        next = seen + 1;
      } else {
        // The process's first open: the count found is its parent's at the fork.
        if ((seen & kCountMask) != 0) gate.unusable = true;
        next = (generation << kCountBits) | 1;
      }
    } while (!gate.opens.compare_exchange_weak(seen, next));
    if (gate.unusable) {
      endOpen();
      return false;
    }
    if (gate.forkingIn.load() != generation || std::chrono::steady_clock::now() >= patience) return true;
    endOpen();
    while (gate.forkingIn.load() == generation && std::chrono::steady_clock::now() < patience) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace

X11ProcessLockUse::X11ProcessLockUse() : counted_(startOpen()) {}

X11ProcessLockUse::~X11ProcessLockUse() {
  if (counted_) endOpen();
}

bool X11ProcessLockUse::allowed() const {
  if (counted_) return true;
  const std::uint64_t generation = forkGeneration();
  if (forkGate().reportedIn.exchange(generation) != generation) {
    consolePrintError(
        "X connections are unavailable in this process: it was forked while another thread was connecting to an X "
        "server");
  }
  return false;
}

X11Connection::X11Connection(const std::string& displayName) : state_(std::make_unique<State>()) {
  if (displayName.empty()) {
    const char* env = std::getenv("DISPLAY");
    if (env == nullptr || *env == '\0') return;
  }
  const X11ProcessLockUse opening;
  if (!opening.allowed()) return;
  installErrorHandlersOnce();
  blockBrokenPipes();
  Display* display = nullptr;
  {
    const auto turn = takeOpenTurn();
    display = openDisplay(displayName.empty() ? nullptr : displayName.c_str());
  }
  if (display == nullptr) {
    unblockBrokenPipes();
    return;
  }
  state_->blocksBrokenPipes = true;
  state_->display = display;
  state_->next = tConnections;
  tConnections = state_.get();
  XSetIOErrorExitHandler(display, onIOErrorExit, state_.get());
}

X11Connection::~X11Connection() {
  if (state_->display == nullptr) return;
  // Closing flushes what is still queued; errors it meets are still ours.
  // It takes libX11's process-wide lock too (extensions let go of the
  // display). A connection never opened in a child that refuses opens is
  // never closed there either.
  if (const X11ProcessLockUse closing; closing.allowed()) XCloseDisplay(state_->display);
  for (State** link = &tConnections; *link != nullptr; link = &(*link)->next) {
    if (*link == state_.get()) {
      *link = state_->next;
      break;
    }
  }
  if (state_->blocksBrokenPipes) unblockBrokenPipes();
}

#else

X11ProcessLockUse::X11ProcessLockUse() : counted_(false) {}

X11ProcessLockUse::~X11ProcessLockUse() = default;

bool X11ProcessLockUse::allowed() const { return true; }

X11Connection::X11Connection(const std::string&) : state_(std::make_unique<State>()) {}

X11Connection::~X11Connection() = default;

#endif  // VANTREL_WITH_X11

_XDisplay* X11Connection::display() const { return state_->display; }

bool X11Connection::isOpen() const { return state_->display != nullptr && !state_->lost; }

bool X11Connection::isLost() const { return state_->lost; }

int X11Connection::takeError() {
  const int error = state_->error;
  state_->error = 0;
  return error;
}

}  // namespace vantrel::desktop_internal
