#include "vantrel/platform/dispatch/run_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vantrel/core/fatal.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/core/internal/kept_closure.h"
#include "vantrel/core/thread.h"
#include "vantrel/core/thread_cache.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/internal/main_queue.h"
#include "vantrel/platform/posix/write_all.h"

namespace vantrel {

constinit const std::string_view RunLoop::defaultMode = "default";
constinit const std::string_view RunLoop::commonModes = "common";

// ---- timers and sources ---------------------------------------------------

RunLoopTimer::RunLoopTimer(Passkey, Clock::time_point fireTime, Clock::duration interval,
                           Handler handler)
    : fireTime_(fireTime),
      interval_(interval),
      handler_(std::make_unique<core_internal::ClosureSlot<void(const std::shared_ptr<RunLoopTimer>&)>>(
          std::move(handler))) {}

RunLoopTimer::~RunLoopTimer() = default;

std::shared_ptr<RunLoopTimer> RunLoopTimer::create(Clock::time_point fireTime, Clock::duration interval,
                                                   Handler handler) {
  return std::make_shared<RunLoopTimer>(Passkey{}, fireTime, interval, std::move(handler));
}

void RunLoopTimer::invalidate() {
  valid_.store(false);
  handler_->release();
}

RunLoopSource::RunLoopSource(Passkey, int fd, std::function<void()> handler, std::weak_ptr<RunLoop> loop)
    : fd_(fd), handler_(std::make_unique<core_internal::ClosureSlot<void()>>(std::move(handler))), loop_(std::move(loop)) {}

RunLoopSource::~RunLoopSource() = default;

void RunLoopSource::cancel() {
  cancelled_.store(true);
  handler_->release();
  // A loop asleep in poll() must stop watching the descriptor, which its
  // owner may close next.
  if (auto loop = loop_.lock()) loop->wakeUp();
}

// ---- the loop of each thread ----------------------------------------------

namespace {
constexpr std::size_t kFirstSweep = 64;

// Moves the entries that are gone (an invalidated timer, a cancelled
// source) out of `list` into `out`, keeping the others in order, and marks
// the next sweep at twice what is left. A pass of the loop sweeps; so does
// an add that finds the list at its mark, so a loop that is not run for a
// while (its thread busy elsewhere) holds at most twice the entries still
// live, for a constant cost per add on average. Under the lock; `out` is
// destroyed after it (what goes may be the last hold on a timer).
template <class Entry, class Gone>
void sweep(std::vector<Entry>& list, std::size_t& sweepAt, std::vector<Entry>& out, Gone gone) {
  // Nothing is moved before the first entry gone: a pass with none only reads.
  auto kept = std::find_if(list.begin(), list.end(), gone);
  if (kept != list.end()) {
    // Room for what goes is made first, so that nothing below throws and
    // leaves a moved-from entry in the list.
    out.reserve(out.size() + static_cast<std::size_t>(std::count_if(kept, list.end(), gone)));
    for (auto it = kept; it != list.end(); ++it) {
      // One undone only since it was counted stays for the next sweep.
      if (out.size() < out.capacity() && gone(*it)) {
        out.push_back(std::move(*it));
      } else {
        if (kept != it) *kept = std::move(*it);
        ++kept;
      }
    }
    list.erase(kept, list.end());
  }
  sweepAt = std::max(kFirstSweep, 2 * list.size());
}
template <class Entry, class Gone>
void sweepWhenDue(std::vector<Entry>& list, std::size_t& sweepAt, std::vector<Entry>& out, Gone gone) {
  if (list.size() >= sweepAt) sweep(list, sweepAt, out, gone);
}
constexpr auto timerGone = [](const auto& entry) { return !entry.timer->isValid(); };
constexpr auto sourceGone = [](const auto& entry) { return entry.source->isCancelled(); };
}  // namespace

// A loop's timers and sources. The main thread's loop is the library's,
// kept for the process, and any thread may add to its lists: a child forked
// while a thread of the parent held their lock makes lists of its own with
// a lock of its own (empty: the parent's timers and sources, whose
// descriptors the two processes share, stay the parent's). A loop made
// before the fork hands every call in the child to the child's main loop,
// so the parent's lists are never used there.
struct RunLoop::Lists {
  struct TimerEntry {
    std::shared_ptr<RunLoopTimer> timer;
    std::string mode;
  };
  struct SourceEntry {
    std::shared_ptr<RunLoopSource> source;
    std::string mode;
  };
  struct Part {
    std::mutex mutex;  // guards the lists and their sweep marks
    std::vector<TimerEntry> timers;
    std::vector<SourceEntry> sources;
    // The size at which an add sweeps the list (see `sweep`).
    std::size_t sweepTimersAt = kFirstSweep;
    std::size_t sweepSourcesAt = kFirstSweep;
  };
  PerProcessPart<Part> part;

  Part& here() { return part.get(); }
};

struct RunLoopThreadHolder {
  std::shared_ptr<RunLoop> loop;
  ~RunLoopThreadHolder() {
    // The thread ends: what its loop holds would never run. Drop it here, on
    // the owning thread, so handlers are destroyed where they were used.
    if (loop) loop->dropAll();
  }
};

namespace {
constinit thread_local ThreadCache<RunLoopThreadHolder> tLoop;

// The main thread's loop, never destroyed: main-queue work may arrive until
// the process is gone. A forked child has a loop of its own (the parent's
// timers and sources, whose descriptors the two processes share, stay the
// parent's).
constinit PerProcess<std::shared_ptr<RunLoop>> gMainLoop;

void writeWake(int fd) {
  const std::uint64_t one = 1;
  // A full counter (EAGAIN) is still readable, so the wake-up is not lost.
  (void)posix::writeAll(fd, &one, sizeof one);
}

void readWake(int fd) {
  std::uint64_t value = 0;
  while (::read(fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

timespec toTimespec(RunLoop::Clock::duration d) {
  if (d < RunLoop::Clock::duration::zero()) d = RunLoop::Clock::duration::zero();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - seconds);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds.count());
  ts.tv_nsec = static_cast<long>(nanos.count());
  return ts;
}
}  // namespace

RunLoop::RunLoop(Passkey, bool servesMainQueue)
    : owner_(std::this_thread::get_id()),
      servesMainQueue_(servesMainQueue),
      generation_(forkGeneration()),
      lists_(std::make_unique<Lists>()) {
  wakeFd_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wakeFd_) fatal("Cannot create a run loop's wake-up descriptor");
}

RunLoop::~RunLoop() = default;

std::shared_ptr<RunLoop> RunLoop::current() {
  if (isMainThread()) return mainLoop();
  RunLoopThreadHolder& holder = tLoop.get();
  if (!holder.loop) holder.loop = std::make_shared<RunLoop>(Passkey{}, false);
  return holder.loop;
}

const std::shared_ptr<RunLoop>& RunLoop::mainLoop() {
  return gMainLoop.get([] { return std::make_shared<RunLoop>(Passkey{}, true); });
}

RunLoop* RunLoop::inThisProcess() {
  if (generation_ == forkGeneration()) [[likely]] return this;
  return mainLoop().get();
}

void RunLoop::dropAll() {
  if (generation_ != forkGeneration()) return;  // the parent's, to drop there
  std::vector<Lists::TimerEntry> timers;
  std::vector<Lists::SourceEntry> sources;
  {
    Lists::Part& lists = lists_->here();
    std::lock_guard lock(lists.mutex);
    timers.swap(lists.timers);
    sources.swap(lists.sources);
  }
  for (auto& entry : timers) entry.timer->invalidate();
  for (auto& entry : sources) {
    entry.source->cancelled_.store(true);
    entry.source->handler_->release();
  }
}

bool RunLoop::matches(std::string_view registered, std::string_view mode) {
  return registered == commonModes || registered == mode;
}

void RunLoop::stop() {
  if (RunLoop* loop = inThisProcess(); loop != this) return loop->stop();
  stopRequested_.store(true);
  wakeUp();
}

void RunLoop::wakeUp() {
  if (RunLoop* loop = inThisProcess(); loop != this) return loop->wakeUp();
  writeWake(wakeFd_.get());
}

void RunLoop::addTimer(const std::shared_ptr<RunLoopTimer>& timer, std::string_view mode) {
  if (RunLoop* loop = inThisProcess(); loop != this) return loop->addTimer(timer, mode);
  if (!timer) return;
  if (timer->scheduled_.exchange(true)) fatal("A RunLoopTimer can be added to one run loop only, once");
  std::vector<Lists::TimerEntry> gone;  // released outside the lock
  {
    Lists::Part& lists = lists_->here();
    std::lock_guard lock(lists.mutex);
    lists.timers.push_back(Lists::TimerEntry{timer, std::string(mode)});
    sweepWhenDue(lists.timers, lists.sweepTimersAt, gone, timerGone);
  }
  wakeUp();
}

std::shared_ptr<RunLoopSource> RunLoop::addReadSource(int fd, std::function<void()> handler,
                                                      std::string_view mode) {
  if (RunLoop* loop = inThisProcess(); loop != this) return loop->addReadSource(fd, std::move(handler), mode);
  auto source = std::make_shared<RunLoopSource>(RunLoopSource::Passkey{}, fd, std::move(handler),
                                                weak_from_this());
  std::vector<Lists::SourceEntry> gone;  // released outside the lock
  {
    Lists::Part& lists = lists_->here();
    std::lock_guard lock(lists.mutex);
    lists.sources.push_back(Lists::SourceEntry{source, std::string(mode)});
    sweepWhenDue(lists.sources, lists.sweepSourcesAt, gone, sourceGone);
  }
  wakeUp();
  return source;
}

void RunLoop::fireDueTimers(std::string_view mode) {
  std::vector<std::shared_ptr<RunLoopTimer>> due;
  std::vector<Lists::TimerEntry> finished;  // released outside the lock
  const auto now = Clock::now();
  {
    Lists::Part& lists = lists_->here();
    std::lock_guard lock(lists.mutex);
    sweep(lists.timers, lists.sweepTimersAt, finished, timerGone);
    for (const auto& entry : lists.timers) {
      if (matches(entry.mode, mode) && entry.timer->fireTime_ <= now) due.push_back(entry.timer);
    }
  }
  for (const auto& timer : due) {
    if (!timer->isValid() || timer->fireTime_ > now) continue;  // a nested run got it first
    const auto interval = timer->interval_;
    if (interval > Clock::duration::zero()) {
      // Skip the firings that were missed, as a busy loop would.
      const auto behind = now - timer->fireTime_;
      const auto missed = behind / interval + 1;
      // Saturate: an interval of centuries must not wrap the clock around.
      if (interval > (Clock::time_point::max() - timer->fireTime_) / missed) {
        timer->fireTime_ = Clock::time_point::max();
      } else {
        timer->fireTime_ += missed * interval;
      }
    } else {
      timer->fireTime_ = Clock::time_point::max();
    }
    timer->handler_->call(timer);
    if (interval <= Clock::duration::zero()) timer->invalidate();
    if (generation_ != forkGeneration()) return;  // the handler forked: the other timers are the parent's
  }
}

RunLoop::Clock::time_point RunLoop::nextFireTime(std::string_view mode) {
  Lists::Part& lists = lists_->here();
  std::lock_guard lock(lists.mutex);
  auto next = Clock::time_point::max();
  for (const auto& entry : lists.timers) {
    if (entry.timer->isValid() && matches(entry.mode, mode)) next = std::min(next, entry.timer->fireTime_);
  }
  return next;
}

RunLoop::RunResult RunLoop::run(Clock::time_point until, std::string_view mode) {
  if (RunLoop* loop = inThisProcess(); loop != this) return loop->run(until, mode);
  // The main loop belongs to whichever thread is the main thread (in a child
  // forked on another thread, that thread).
  if (servesMainQueue_ ? !isMainThread() : std::this_thread::get_id() != owner_) {
    fatal("RunLoop::run() must be called on the loop's own thread");
  }
  const int mainFd = servesMainQueue_ ? runtime_internal::mainQueueWakeDescriptor() : -1;
  std::vector<pollfd> fds;
  std::vector<std::shared_ptr<RunLoopSource>> watched;
  std::vector<Lists::SourceEntry> gone;  // released outside the lock
  for (;;) {
    fireDueTimers(mode);
    if (servesMainQueue_) DispatchQueue::drainMain();
    // A handler or block forked and this is the child: the parent's loop
    // waits for nothing more here, and the child's goes on.
    if (RunLoop* loop = inThisProcess(); loop != this) return loop->run(until, mode);
    if (stopRequested_.exchange(false)) return RunResult::stopped;
    const auto now = Clock::now();
    if (now >= until) return RunResult::timedOut;

    fds.clear();
    watched.clear();
    fds.push_back(pollfd{wakeFd_.get(), POLLIN, 0});
    if (mainFd >= 0) fds.push_back(pollfd{mainFd, POLLIN, 0});
    const std::size_t firstSource = fds.size();
    {
      Lists::Part& lists = lists_->here();
      std::lock_guard lock(lists.mutex);
      sweep(lists.sources, lists.sweepSourcesAt, gone, sourceGone);
      for (const auto& entry : lists.sources) {
        if (!matches(entry.mode, mode)) continue;
        fds.push_back(pollfd{entry.source->fd_, POLLIN, 0});
        watched.push_back(entry.source);
      }
    }
    gone.clear();
    const timespec timeout = toTimespec(std::min(until, nextFireTime(mode)) - now);
    const int ready = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
    if (ready < 0 && errno != EINTR) fatal("RunLoop: poll failed");
    if (ready <= 0) continue;
    if (fds[0].revents & POLLIN) readWake(wakeFd_.get());
    // A main-queue wake-up written after the drain that took its blocks
    // (see DispatchQueue's posts) is read here, so the next poll sleeps;
    // the drain of the next pass takes whatever came with it.
    if (mainFd >= 0 && (fds[1].revents & POLLIN)) readWake(mainFd);
    for (std::size_t i = firstSource; i < fds.size(); ++i) {
      const short revents = fds[i].revents;
      if (revents == 0) continue;
      const auto& source = watched[i - firstSource];
      if (revents & POLLNVAL) {
        source->cancelled_.store(true);  // closed under us: watching it would spin
        source->handler_->release();
        continue;
      }
      if (!source->isCancelled()) source->handler_->call();
      if (RunLoop* loop = inThisProcess(); loop != this) return loop->run(until, mode);
      if (stopRequested_.load()) break;
    }
    watched.clear();
  }
}

}  // namespace vantrel
