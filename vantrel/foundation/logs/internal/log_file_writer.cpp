#include "vantrel/foundation/logs/internal/log_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>

#include <fmt/format.h>

#include "vantrel/core/console.h"
#include "vantrel/core/deadline.h"
#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/foundation/logs/internal/log_date.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/foundation/files/file_manager.h"
#include "vantrel/platform/posix/lock_file.h"
#include "vantrel/platform/posix/read_full.h"
#include "vantrel/platform/posix/write_all.h"

namespace vantrel::foundation_internal {

namespace {

// Every writer that may hold queued entries in this process, for the exit
// hook. Never destroyed: the hook runs while statics are being torn down.
// A forked child has a registry of its own, which knows the writers its
// own entries went to; the parent's is the parent's.
struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<LogFileWriter>> writers;
};

constinit PerProcess<Registry> gRegistry;

void drainAtExit() { LogFileWriter::flushAll(LogFileWriter::kExitDrainBound, true); }

// The bytes of a date as the loggers write them (23 or 24), with room.
constexpr std::size_t kDateBytes = 32;
// Ranges of lost entries a writer keeps for the drains still to answer.
constexpr std::size_t kLostRangesKept = 64;

std::atomic<std::size_t> batchByteLimit{std::numeric_limits<std::size_t>::max()};

void registerWriter(const std::shared_ptr<LogFileWriter>& writer) {
  // Registered after the statics made so far, so it runs before their
  // destructors; every later static that the drain touches is leaked. A
  // forked child has its parent's hook.
  static constinit FirstUse<const bool> hooked;
  (void)hooked.get([] { return std::atexit(drainAtExit) == 0; });
  Registry& r = gRegistry.get();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.writers, [](const std::weak_ptr<LogFileWriter>& w) { return w.expired(); });
  r.writers.push_back(writer);
}

// Opens `path` for appending. Read access only serves the look at the
// tail; a file we may only write to is still logged to, without that look.
posix::UniqueFd openForAppending(const char* path, bool& readable) {
  posix::UniqueFd fd(::open(path, O_RDWR | O_APPEND | O_CLOEXEC));
  readable = static_cast<bool>(fd);
  if (!fd && errno == EACCES) fd = posix::UniqueFd(::open(path, O_WRONLY | O_APPEND | O_CLOEXEC));
  return fd;
}

// Tests only: called before each read of the look at a CSV file's tail.
std::atomic<void (*)(int, std::int64_t)> lookReadHook{nullptr};

// How many times a batch's look at a CSV file's tail may start, from a
// fresh fstat, before the writer stops trying to learn the state there.
constexpr int kTailLooks = 6;

// `bytes` becomes the `bytes.size()` bytes of `fd` from `offset` on; false
// when a read fails or comes short (a file cut shorter meanwhile). The one
// read of the look at a CSV file's tail.
bool readAt(int fd, std::int64_t offset, std::string& bytes) {
  if (const auto hook = lookReadHook.load(std::memory_order_acquire)) hook(fd, offset);
  // The descriptor's offset serves no write: O_APPEND places every one.
  if (::lseek(fd, offset, SEEK_SET) != offset) return false;
  const posix::ReadFullResult read = posix::readFull(fd, bytes.data(), bytes.size());
  return !read.error && read.bytesRead == bytes.size();
}

// The state at `end` of a file whose bytes from `end` on hold no line that
// starts with a log date, so the record torn there started before `end`:
// read from that start, the last line before `end` that starts with a log
// date, else `stop` (the file's start, or an end where the state is known
// to be `stopState`), whichever comes first. Both ways in pieces of
// `kTailWindow`, so a record of any length costs that much memory: back
// to its start, then forward to `end`. nullopt when a read fails.
std::optional<CsvScan> csvStateBefore(int fd, std::int64_t end, std::int64_t size, std::int64_t stop,
                                      CsvScan stopState) {
  const auto window = static_cast<std::int64_t>(LogFileWriter::kTailWindow);
  std::string piece;
  // The piece in hand holds [from, to), and a few bytes past it, so that a
  // line feed at its very end shows whether a date follows.
  std::int64_t from = end;
  std::int64_t to = end;
  std::optional<std::int64_t> dated;
  while (!dated && from > stop) {
    to = from;
    from = std::max(stop, to - window);
    piece.resize(static_cast<std::size_t>(std::min(size, to + static_cast<std::int64_t>(kDateBytes)) - from));
    if (!readAt(fd, from, piece)) return std::nullopt;
    for (auto e = static_cast<std::size_t>(to - from); e > 0;) {
      const std::size_t feed = piece.rfind('\n', e - 1);
      if (feed == std::string::npos) break;
      if (startsWithLogDate(std::string_view(piece).substr(feed + 1))) {
        dated = from + static_cast<std::int64_t>(feed) + 1;
        break;
      }
      e = feed;
    }
  }
  const std::int64_t recordStart = dated.value_or(stop);
  CsvScan state = dated ? CsvScan::recordStart : stopState;
  if (recordStart < to) {
    state = scanCsv(std::string_view(piece).substr(static_cast<std::size_t>(recordStart - from),
                                                   static_cast<std::size_t>(to - recordStart)),
                    state);
  }
  for (std::int64_t at = to; at < end; at = to) {
    to = std::min(end, at + window);
    piece.resize(static_cast<std::size_t>(to - at));
    if (!readAt(fd, at, piece)) return std::nullopt;
    state = scanCsv(piece, state);
  }
  return state;
}

// `out` (which has room for them) becomes the last `count` bytes of
// `before` followed by `after`, or all of them when there are fewer.
void keepLastBytes(std::string& out, std::size_t count, std::string_view before, std::string_view after) {
  const std::size_t fromAfter = std::min(after.size(), count);
  const std::size_t fromBefore = std::min(before.size(), count - fromAfter);
  out.assign(before.substr(before.size() - fromBefore));
  out.append(after.substr(after.size() - fromAfter));
}

}  // namespace

CsvScan scanCsv(std::string_view bytes, CsvScan state) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    switch (state) {
      case CsvScan::recordStart:
      case CsvScan::fieldStart:
      // After a quote in a quoted value: a second one stands for a quote,
      // anything else follows a closing quote (text there joins the field,
      // as lenient readers take it).
      case CsvScan::afterQuote:
        state = c == '"' ? CsvScan::inQuotes
                : c == ',' ? CsvScan::fieldStart
                : c == '\n' ? CsvScan::recordStart
                : CsvScan::inField;
        break;
      case CsvScan::inField:
        // A quote inside an unquoted field is a character like any other.
        if (c == ',') state = CsvScan::fieldStart;
        else if (c == '\n') state = CsvScan::recordStart;
        break;
      case CsvScan::inQuotes: {
        // A long quoted value is passed over at once.
        const std::size_t quote = bytes.find('"', i);
        if (quote == std::string_view::npos) return state;
        i = quote;
        state = CsvScan::afterQuote;
        break;
      }
    }
  }
  return state;
}

std::string_view tornCsvRecordEnd(CsvScan state) {
  switch (state) {
    case CsvScan::recordStart: return {};
    case CsvScan::fieldStart:
    case CsvScan::inField: return LogFileWriter::kTornLineEnd;
    case CsvScan::inQuotes: return LogFileWriter::kTornQuotedEnd;
    case CsvScan::afterQuote: return LogFileWriter::kTornAfterQuoteEnd;
  }
  return {};
}

std::optional<CsvScan> csvTailState(std::string_view window, bool wholeFile) {
  if (wholeFile) return scanCsv(window);
  // The last line that starts with a date: a record starts there, unless a
  // quoted value holds a line feed followed by a date.
  for (std::size_t end = window.size(); end > 0;) {
    const std::size_t feed = window.rfind('\n', end - 1);
    if (feed == std::string_view::npos) break;
    const std::string_view line = window.substr(feed + 1);
    if (startsWithLogDate(line)) return scanCsv(line);
    end = feed;
  }
  return std::nullopt;
}

// What one process holds of the writer. A forked child has a copy of its
// parent's: entries and numbers that are the parent's to write or report,
// flags of blocks and writes under way in threads the child does not
// have, and a mutex one of them may have held. The child's first call
// makes a state of its own and leaves the parent's as the fork left it,
// never used again (but for its descriptor's number) nor freed.
struct LogFileWriter::State {
  State(std::uint64_t generation, State* parent) : generation(generation), parent(parent) {
    // Kept at this size, so noting them after a write never allocates.
    knownTail.reserve(kKnownTailBytes);
    lookedTail.reserve(kKnownTailBytes);
  }

  const std::uint64_t generation;  // `forkGeneration()` of the process that made it
  State* const parent;             // in a forked child's, its parent's
  State* nextKept = nullptr;       // in the list of the parents' states a child keeps

  // Only by the writing thread (`writing` set):
  posix::UniqueFd fd;      // a forked child's is opened for its first write
  bool readable = false;   // whether `fd` can read the file's tail
  // For `csvRows`: where the writer's last write ended (-1 when unknown),
  // the reader's state there, and the last bytes (up to `kKnownTailBytes`)
  // the file is known to hold up to there: those of its last write, and
  // before them what the look before it saw. They tell whether the file is
  // still the one it wrote to.
  std::int64_t knownEnd = -1;
  CsvScan knownState = CsvScan::recordStart;
  std::string knownTail;
  std::string lookedTail;  // the same for the end the look before a batch saw
  std::string tail;
  std::string buffer;
  std::vector<std::size_t> ends;  // where each entry ends in `buffer`
  bool failureReported = false;

  std::mutex mutex;  // one process's, as the whole state
  std::vector<Entry> pending;
  std::shared_ptr<const void> keepAlive;  // while entries are queued
  std::uint64_t enqueued = 0;             // the number of the last entry queued
  std::uint64_t processed = 0;            // the last entry written or lost
  std::uint64_t acknowledged = 0;         // entries up to here were answered for by a drain
  std::vector<LostRange> lost;            // lost entries after `acknowledged`, in order
  bool registered = false;                // known to this process's registry
  bool drainQueued = false;               // a block is queued, or waits to try again
  std::chrono::milliseconds retryDelay = kFirstRetryDelay;
  bool lockTimedOut = false;  // the last wait for the lock ran out
  // Set while one thread takes a batch from `pending` and writes it, so
  // batches reach the file in the order they were taken, whoever writes
  // them. A flag and a condition variable rather than a timed mutex:
  // waiting for it has a deadline at exit.
  bool writing = false;
  std::condition_variable writerDone;  // one process's
};

LogFileWriter::LogFileWriter(Passkey, const URL& url, std::string_view owner, DateAppender appendDate,
                             Records records, posix::UniqueFd fd, bool readable)
    : url_(url), owner_(owner), appendDate_(appendDate), records_(records) {
  auto state = std::make_unique<State>(forkGeneration(), nullptr);
  state->fd = std::move(fd);
  state->readable = readable;
  state_.store(state.release(), std::memory_order_release);
}

// In a forked child the writer's state is its own, and its parent's is kept.
LogFileWriter::~LogFileWriter() { delete state_.load(std::memory_order_acquire); }

LogFileWriter::State& LogFileWriter::state() {
  // The parents' states this process set aside, reachable for its life: a
  // list through the states themselves, so setting one aside allocates
  // nothing and cannot fail.
  static constinit std::atomic<State*> kept{nullptr};
  const std::uint64_t generation = forkGeneration();
  State* current = state_.load(std::memory_order_acquire);
  while (current->generation != generation) {
    auto* own = new State(generation, current);
    if (state_.compare_exchange_strong(current, own, std::memory_order_acq_rel)) {
      current->nextKept = kept.load(std::memory_order_relaxed);
      while (!kept.compare_exchange_weak(current->nextKept, current, std::memory_order_release)) {
      }
      return *own;
    }
    delete own;  // another thread was first
  }
  return *current;
}

void LogFileWriter::setBatchByteLimitForTesting(std::optional<std::size_t> bytes) {
  batchByteLimit.store(bytes.value_or(std::numeric_limits<std::size_t>::max()));
}

void LogFileWriter::setLookReadHookForTesting(void (*hook)(int fd, std::int64_t offset)) {
  lookReadHook.store(hook, std::memory_order_release);
}

std::shared_ptr<LogFileWriter> LogFileWriter::open(const URL& url, std::string_view queueLabel,
                                                   std::string_view owner, DateAppender appendDate,
                                                   Records records, OpenResult& result) {
  const std::string& path = url.path();
  if (!FileManager::defaultManager().fileExistsAtPath(path)) {
    posix::UniqueFd created(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!created && errno != EEXIST) {
      result = OpenResult::cannotCreateFile;
      return nullptr;
    }
  }
  // O_APPEND: every write lands at the end as it is then, so another
  // logger's or process's lines are never overwritten.
  bool readable = false;
  posix::UniqueFd fd = openForAppending(path.c_str(), readable);
  if (!fd) {
    result = OpenResult::cannotOpenHandle;
    return nullptr;
  }
  auto writer = std::make_shared<LogFileWriter>(Passkey{}, url, owner, appendDate, records, std::move(fd), readable);
  writer->queue_ = DispatchQueue::create(std::string(queueLabel));
  result = OpenResult::opened;
  return writer;
}

void LogFileWriter::enqueue(std::shared_ptr<const void> keepAlive, std::chrono::system_clock::time_point date,
                            Kind kind, std::string text) {
  State& s = state();
  bool queueNow = false;
  bool registerNow = false;
  {
    std::lock_guard lock(s.mutex);
    s.pending.push_back(Entry{date, kind, std::move(text)});
    ++s.enqueued;
    // The entries outlive their caller: they hold the logger.
    if (!s.keepAlive) s.keepAlive = std::move(keepAlive);
    // A writer at work queues the block itself when it is done.
    if (!s.drainQueued && !s.writing) s.drainQueued = queueNow = true;
    if (!s.registered) s.registered = registerNow = true;
  }
  // Known to the exit hook from its first entry on.
  if (registerNow) registerWriter(shared_from_this());
  // One queued block writes every entry that arrived before it runs: a burst
  // becomes one write.
  if (queueNow) queueBlock(s, std::chrono::milliseconds(0));
}

void LogFileWriter::queueBlock(State& s, std::chrono::milliseconds delay) {
  try {
    auto block = [self = shared_from_this()] { self->drainInBackground(); };
    if (delay.count() == 0) queue_->async(std::move(block));
    else queue_->asyncAfter(delay, std::move(block));
  } catch (const std::bad_alloc&) {
    // The next entry, flush or the exit hook tries again.
    std::lock_guard lock(s.mutex);
    s.drainQueued = false;
  }
}

void LogFileWriter::drainInBackground() {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    s.drainQueued = false;
    // A writer at work (a flush) queues the block again when it is done.
    if (s.writing || s.pending.empty()) return;
    s.writing = true;
  }
  // A pool thread is not kept waiting for a lock another process holds: it
  // is given back, and the block comes again later.
  finishWrite(s, writePending(s, deadlineAfter(kBackgroundLockTry)));
}

void LogFileWriter::finishWrite(State& s, bool wrote) {
  std::shared_ptr<const void> released;
  std::optional<std::chrono::milliseconds> delay;
  {
    std::lock_guard lock(s.mutex);
    s.writing = false;
    if (wrote) s.retryDelay = kFirstRetryDelay;
    if (s.pending.empty()) {
      released = std::move(s.keepAlive);
    } else if (!s.drainQueued) {
      s.drainQueued = true;
      delay = wrote ? std::chrono::milliseconds(0) : s.retryDelay;
      if (!wrote) s.retryDelay = std::min(s.retryDelay * 2, kLastRetryDelay);
    }
  }
  s.writerDone.notify_all();
  if (delay) queueBlock(s, *delay);
}

LogFileWriter::DrainResult LogFileWriter::drainUntil(State& s, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(s.mutex);
  const std::uint64_t target = s.enqueued;
  const std::uint64_t from = s.acknowledged;
  while (s.processed < target) {
    if (s.writing) {
      const auto done = [&] { return !s.writing || s.processed >= target; };
      if (deadline == std::chrono::steady_clock::time_point::max()) {
        s.writerDone.wait(lock, done);
      } else if (!s.writerDone.wait_until(lock, deadline, done)) {
        return DrainResult::late;
      }
      continue;
    }
    s.writing = true;
    lock.unlock();
    const bool wrote = writePending(s, deadline);
    finishWrite(s, wrote);
    lock.lock();
    if (!wrote) return DrainResult::late;
  }
  const bool lost = std::any_of(s.lost.begin(), s.lost.end(),
                                [&](const LostRange& r) { return r.last > from && r.first <= target; });
  s.acknowledged = std::max(s.acknowledged, target);
  return lost ? DrainResult::lost : DrainResult::written;
}

bool LogFileWriter::drain(std::chrono::steady_clock::time_point deadline) {
  return drainUntil(state(), deadline) == DrainResult::written;
}

std::optional<CsvScan> LogFileWriter::csvTail(State& s, std::int64_t size, bool& lookedBack) {
  lookedBack = false;
  // Only what others appended since the writer's own last write, when that
  // is known; else the end of the file.
  const auto window = static_cast<std::int64_t>(kTailWindow);
  const bool fromKnown = s.knownEnd >= 0 && s.knownEnd <= size && size - s.knownEnd <= window;
  const std::int64_t start = fromKnown ? s.knownEnd : std::max<std::int64_t>(0, size - window);
  s.tail.resize(static_cast<std::size_t>(size - start));
  // Appends since the fstat leave these bytes as they were; a file cut
  // shorter since reads short, and is looked at again.
  if (!readAt(s.fd.get(), start, s.tail)) return std::nullopt;
  keepLastBytes(s.lookedTail, kKnownTailBytes, fromKnown ? s.knownTail : std::string_view(), s.tail);
  if (fromKnown) return scanCsv(s.tail, s.knownState);
  if (const std::optional<CsvScan> state = csvTailState(s.tail, start == 0)) return state;
  // No line in the window starts a record: the torn one started before it.
  // The search for its start ends at the writer's own end when that still
  // holds (it lies before the window), else at the file's start.
  lookedBack = true;
  const bool knownBefore = s.knownEnd >= 0 && s.knownEnd < start;
  const std::optional<CsvScan> before = csvStateBefore(s.fd.get(), start, size, knownBefore ? s.knownEnd : 0,
                                                       knownBefore ? s.knownState : CsvScan::recordStart);
  if (!before) return std::nullopt;
  return scanCsv(s.tail, *before);
}

bool LogFileWriter::knownEndHolds(State& s) {
  // A file cut short and written again by others may have grown past the
  // writer's end, even to the very size, and end in the bytes the writer
  // wrote last; the 32 before its end are seldom the same. Fewer known
  // than that prove nothing: the tail is read afresh.
  const std::size_t n = s.knownTail.size();
  if (static_cast<std::int64_t>(n) != std::min(static_cast<std::int64_t>(kKnownTailBytes), s.knownEnd)) return false;
  char bytes[kKnownTailBytes];
  return ::pread(s.fd.get(), bytes, n, s.knownEnd - static_cast<std::int64_t>(n)) == static_cast<ssize_t>(n) &&
         std::string_view(bytes, n) == s.knownTail;
}

std::string_view LogFileWriter::tornRecordEnd(State& s, std::int64_t& size) {
  size = -1;
  s.lookedTail.clear();
  if (!s.readable) return {};
  // A look that finds the file changed under it (a read that came short:
  // the file was cut shorter) starts again from a fresh fstat. So does one
  // that went back over a long torn record, which takes its time: its end
  // is kept as the writer's own, which the next pass confirms (one fstat
  // and one pread) or, when the file was cut meanwhile, drops.
  for (int look = 0; look < kTailLooks; ++look) {
    struct stat status {};
    if (::fstat(s.fd.get(), &status) != 0) {
      size = -1;
      return {};
    }
    size = status.st_size;
    if (size == 0) return {};
    if (records_ != Records::csvRows) {
      // Appends since the fstat leave this byte as it was.
      char last = '\n';
      return ::pread(s.fd.get(), &last, 1, size - 1) == 1 && last != '\n' ? kTornLineEnd : std::string_view();
    }
    if (s.knownEnd >= 0 && (s.knownEnd > size || !knownEndHolds(s))) s.knownEnd = -1;
    s.lookedTail.clear();
    if (size == s.knownEnd) {
      s.lookedTail.assign(s.knownTail);
      return tornCsvRecordEnd(s.knownState);
    }
    bool lookedBack = false;
    const std::optional<CsvScan> state = csvTail(s, size, lookedBack);
    if (!state) continue;
    if (!lookedBack) return tornCsvRecordEnd(*state);
    s.knownEnd = size;
    s.knownState = *state;
    s.knownTail.assign(s.lookedTail);
  }
  // A file changed under every look (a look back and its confirmation are
  // two passes): the end an open quoted value needs, which ends the record
  // in any other state as well, as a lenient reader reads it (at a
  // record's start, as a record of its own).
  s.lookedTail.clear();
  return kTornQuotedEnd;
}

std::error_code LogFileWriter::openOwnDescriptor(State& s) {
  // The descriptor a forked child inherits shares its parent's open file
  // description, and a flock belongs to that: a lock the parent holds would
  // count as the child's, and the child's unlock would end the parent's.
  // The child opens the file anew, through the inherited descriptor's
  // entry in /proc (the path may name another file by now), else by its
  // path; the inherited one stays open, the parent's state's.
  int inherited = -1;
  for (const State* p = s.parent; p != nullptr && inherited < 0; p = p->parent) inherited = p->fd.get();
  posix::UniqueFd fd;
  bool readable = false;
  if (inherited >= 0) {
    char path[32] = {};
    fmt::format_to_n(path, sizeof path - 1, "/proc/self/fd/{}", inherited);
    fd = openForAppending(path, readable);
  }
  if (!fd) fd = openForAppending(url_.path().c_str(), readable);
  if (!fd) return {errno, std::generic_category()};
  s.fd = std::move(fd);
  s.readable = readable;
  return {};
}

bool LogFileWriter::writePending(State& s, std::chrono::steady_clock::time_point deadline) {
  // A forked child writes through a descriptor of its own; one it cannot
  // open loses the batch as a failed write does.
  std::error_code error = s.fd ? std::error_code() : openOwnDescriptor(s);
  // Writers of one file (loggers, processes) take turns for the look and the
  // write, so that none looks at a record another is still writing and ends
  // it as torn. The entries stay queued until the turn is had. A writer
  // that dies holding its turn gives it up with its descriptor; a file
  // system without locks goes without turns.
  bool holdsLock = false;
  if (!error) {
    const std::error_code locked = posix::lockExclusiveUntil(s.fd.get(), deadline);
    if (locked == std::errc::timed_out) {
      std::lock_guard lock(s.mutex);
      s.lockTimedOut = true;
      return false;
    }
    holdsLock = !locked;
  }
  std::vector<Entry> batch;
  std::uint64_t first = 0;
  {
    std::lock_guard lock(s.mutex);
    s.lockTimedOut = false;
    batch.swap(s.pending);
    first = s.processed + 1;
  }
  std::uint64_t firstLost = first;
  if (batch.empty()) error.clear();
  else if (!error) firstLost = writeBatch(s, batch, first, error);
  if (holdsLock) posix::unlockFile(s.fd.get());
  const std::uint64_t last = first + batch.size() - 1;
  {
    std::lock_guard lock(s.mutex);
    s.processed = last;
    if (firstLost <= last) {
      // Lost entries no drain can still ask about are forgotten; a writer
      // that only ever loses some keeps few ranges all the same (merged
      // oldest first, which can only make a drain answer false).
      if (!s.lost.empty() && s.lost.back().last + 1 == firstLost) {
        s.lost.back().last = last;
      } else {
        std::erase_if(s.lost, [&](const LostRange& r) { return r.last <= s.acknowledged; });
        if (s.lost.size() >= kLostRangesKept) {
          s.lost[1].first = s.lost[0].first;
          s.lost.erase(s.lost.begin());
        }
        s.lost.push_back({firstLost, last});
      }
    }
  }
  if (!error) {
    s.failureReported = false;
  } else if (!s.failureReported) {
    // Once per run of failing writes: a full disk fails every batch.
    s.failureReported = true;
    report(FileSystemError(error.value(), url_.path()).description());
  }
  return true;
}

void LogFileWriter::report(std::string_view reason) {
  try {
    consolePrintError(fmt::format("{}: lines lost writing {}: {}", owner_, url_.path(), reason));
  } catch (const std::bad_alloc&) {
    // No memory left even for the message.
  }
}

std::uint64_t LogFileWriter::writeBatch(State& s, const std::vector<Entry>& batch, std::uint64_t first,
                                        std::error_code& error) {
  s.buffer.clear();
  s.ends.clear();
  // Checked for every batch, not once at opening: another process on the
  // same file may have died mid-record since.
  std::int64_t size = -1;
  // For `csvRows`: where a reader stands in the batch so far. A line of
  // `logLine` may leave a quoted value open; the next entry first ends that
  // record as a torn one is ended, so it stands on its own. A row's values
  // are quoted as RFC 4180 asks (`CsvLogger::log`): it ends its record.
  CsvScan state = CsvScan::recordStart;
  try {
    std::size_t bytes = kTornQuotedEnd.size();
    for (const Entry& entry : batch) {
      bytes += kDateBytes + entry.text.size() + 2;
      // The end the next entry may need after a line.
      if (records_ == Records::csvRows && entry.kind != Kind::row) bytes += kTornQuotedEnd.size();
    }
    if (bytes > batchByteLimit.load(std::memory_order_relaxed)) throw std::bad_alloc();
    s.buffer.reserve(bytes);
    s.ends.reserve(batch.size());
    s.buffer += tornRecordEnd(s, size);
    for (const Entry& entry : batch) {
      s.buffer += tornCsvRecordEnd(state);
      const std::size_t start = s.buffer.size();
      if (entry.kind != Kind::plainLine) appendDate_(s.buffer, entry.date);
      if (entry.kind == Kind::row) s.buffer += ',';
      s.buffer += entry.text;
      s.buffer += '\n';
      s.ends.push_back(s.buffer.size());
      if (records_ == Records::csvRows) {
        state = entry.kind == Kind::row ? CsvScan::recordStart : scanCsv(std::string_view(s.buffer).substr(start));
      }
    }
  } catch (const std::bad_alloc&) {
    // Nothing was written: the batch is lost, and the writer goes on.
    std::string().swap(s.buffer);
    std::vector<std::size_t>().swap(s.ends);
    std::string().swap(s.tail);
    error = std::make_error_code(std::errc::not_enough_memory);
    return first;
  }
  std::size_t written = 0;
  error = posix::writeAll(s.fd.get(), s.buffer.data(), s.buffer.size(), written);
  // The entries whose every byte reached the file are in it; a cut one
  // is ended as torn by the next batch.
  const auto whole =
      static_cast<std::size_t>(std::upper_bound(s.ends.begin(), s.ends.end(), written) - s.ends.begin());
  if (records_ == Records::csvRows) {
    // Where this write ended (O_APPEND leaves the offset there) is where the
    // next batch's look starts, unless another writer's bytes came between
    // the look and the write: then the next look reads the tail again.
    // A line of `logLine` may leave a quote open; the state says so.
    const std::int64_t end = error ? -1 : ::lseek(s.fd.get(), 0, SEEK_CUR);
    const bool adjacent = size >= 0 && end == size + static_cast<std::int64_t>(s.buffer.size());
    s.knownEnd = adjacent ? end : -1;
    if (adjacent) {
      s.knownState = state;
      keepLastBytes(s.knownTail, kKnownTailBytes, s.lookedTail, s.buffer);
    }
  }
  if (s.buffer.capacity() > (1u << 20)) std::string().swap(s.buffer);  // a burst's buffer is not kept
  if (s.ends.capacity() > (1u << 14)) std::vector<std::size_t>().swap(s.ends);
  if (s.tail.capacity() > (1u << 16)) std::string().swap(s.tail);
  return first + whole;
}

void LogFileWriter::flushAll(std::chrono::milliseconds bound, bool reportLate) {
  const auto deadline = deadlineAfter(bound);
  // The writers this process's own entries went to: what a forked child's
  // parent queued is the parent's.
  Registry& r = gRegistry.get();
  std::vector<std::shared_ptr<LogFileWriter>> live;
  {
    std::lock_guard lock(r.mutex);
    for (const auto& weak : r.writers) {
      if (auto writer = weak.lock()) live.push_back(std::move(writer));
    }
  }
  for (const auto& writer : live) {
    State& s = writer->state();
    if (writer->drainUntil(s, deadline) != DrainResult::late || !reportLate) continue;
    bool locked = false;
    {
      std::lock_guard lock(s.mutex);
      locked = s.lockTimedOut;
    }
    writer->report(locked ? "the file stayed locked by another writer" : "the write did not finish in time");
  }
}

}  // namespace vantrel::foundation_internal
