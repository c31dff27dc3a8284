// Internal: the machinery shared by the log files (`CsvLogger`,
// `VtEventLogger`); include their headers instead.
//
// `LogFileWriter` owns one log file opened with O_APPEND and a serial queue
// of its own. Callers hand it dated entries on their own thread; one queued
// block writes every entry that arrived before it runs as one `write()`, so a
// burst costs one system call. Every writer with entries is known to an
// `atexit` hook that writes what is still queued within
// `kExitDrainBound` in all; `flush` does the same on demand and `flushAll`
// for every writer of the process.
//
// Entries stay queued until the writer holds the file's lock, and no wait
// for it is unbounded (another process may hold it as long as it likes): a
// `drain` waits until its deadline and then answers false with the entries
// still queued; the queued block tries for `kBackgroundLockTry` and, when the
// lock stays taken, gives its pool thread back and tries again later (after
// `kFirstRetryDelay`, doubling up to `kLastRetryDelay`), so a locked file
// never holds a thread other loggers need. Entries that do not reach the
// file (a failed write: a full disk, a file-size limit; or no memory to build
// the batch) are lost: the first loss after a write that succeeded prints
// one line on standard error, "<owner>: lines lost writing <path>: <reason>",
// and the next `drain` that covers one of them answers false. At exit, a
// writer whose entries are still queued when the bound runs out prints the
// same line.
//
// A forked child writes only what it logs itself. What was queued, being
// written or lost before the fork is its parent's: the child's first call
// sets the writer's state aside as the fork left it (with flags, and maybe
// a held mutex, of threads the child does not have) and starts its own,
// with no entries and nothing known of the file's end; its exit hook
// neither writes the parent's entries, nor waits for them, nor says they
// are lost. Its first write opens the file anew (the same file, through
// the inherited descriptor's /proc/self/fd entry, else by its path): the
// inherited descriptor shares the parent's `flock` (a lock belongs to the
// open), so through it a lock the parent holds would seem the child's, and
// the child's unlock would end the parent's.
//
// The line form is the owner's: a function that appends an entry's date.
// An entry is date + "," + text (row), date + text (dated line) or text
// alone (plain line), always followed by "\n".
//
// Before each batch the writer looks at the file's tail for a record cut
// short (a writer stopped mid-record), and first ends it so that the next
// entry starts a record of its own; the torn bytes stay as they are, and a
// CAN ("cancel") as the torn record's last character tells a reader it
// never finished. Writers of one file (loggers, processes) take turns for
// the look and the write (an exclusive `flock`), so none takes a record
// another is still writing for a torn one. How a record ends is the
// owner's `Records`:
//
// - `lines` (the event log, whose parts never hold a line break): a file
//   that does not end in a line feed gets `kTornLineEnd`.
// - `csvRows` (the CSV log): a value quoted per RFC 4180 may hold line
//   feeds, so the tail ends a record only at a line feed outside quotes.
//   The writer reads the tail as an RFC 4180 reader would (a quote opens a
//   quoted value only at the start of a field, as lenient readers take it)
//   and ends a torn record by the state it stopped in: inside a field (or
//   right after a comma) `kTornLineEnd`, inside a quoted value
//   `kTornQuotedEnd` (which closes the quote), right after a quote that may
//   have closed the value `kTornAfterQuoteEnd` (a last field of its own).
//   The writer's own lines may leave a quoted value open as well (the text
//   of a line is the owner's, written as given; a row's values are quoted):
//   the entry after such a line, in the same batch too, starts with the end
//   of that record.
//   The writer knows the state at the end of what it wrote last, so it
//   reads only what others appended since (mostly nothing: one fstat and
//   one pread). It trusts that end only while the last 32 bytes it knows
//   the file holds there (of its own writes, and of others' it read before
//   them) are still there: a file cut short and written again by others,
//   even to the same size and ending in the writer's last short line, reads
//   afresh, and so does one whose last 32 bytes it does not all know (the
//   look before its last write could not read them).
//   Otherwise (its first batch, a file changed under it, or more than a
//   window appended by others) it reads the last `kTailWindow` bytes: the
//   whole file when it is no longer, else from the last line in them that
//   starts with a log date, where a record starts. With no such line there
//   (undated lines only, or one record longer than the window) the torn
//   record started further back, and its state is read from its true
//   start: the writer looks back, in pieces of `kTailWindow`, for the last
//   line that starts with a log date, stopping at its own last end when
//   that still holds (then what others appended is all it reads) or at the
//   file's start, and reads forward from there, piece by piece, to the
//   window. That costs the torn record's bytes read twice (back to its
//   start, then forward), with a window or two of memory whatever its
//   length; it happens only when the writer does not know its end within
//   the last MiB and that MiB holds no dated line, and an undated file is
//   read from its start on a writer's first batch. Reading from its own end
//   or from the file's start is exact; the search for a dated line can be
//   misled only by a quoted value holding a line feed directly followed by
//   a log date.
//   No deadline bounds that look: it runs once the writer holds the lock,
//   and neither a `drain`'s deadline nor the exit hook's `kExitDrainBound`
//   cuts it short (stopping it half way would lose what it learnt). A
//   first batch on a file with no dated line in its last MiB takes as long
//   as reading the torn record twice (an undated file: all of it), some 2
//   to 4 s per GB from the page cache (longer from a disk), with about
//   2 MiB of memory whatever its size. A `drain` that makes that batch itself (a flush, the
//   exit hook) answers once it is written, past its deadline (true when
//   the entries were written); one that waits for the queued block making
//   it answers at its deadline as ever (at exit, the entries are then said
//   lost: the process ends before the block does). Other writers of the
//   file wait for the lock within their own deadlines.
//   A read of the look that comes short (the file was cut shorter
//   meanwhile) starts it again from a fresh fstat, as an end that no longer
//   holds does; and the end a look back found is kept as the writer's own
//   and confirmed by one more pass (one fstat, one pread), so a file cut
//   past what the look still had to read is looked at again too. When six
//   passes (a look back and its confirmation are two) settle no state, as
//   for a file cut again and again, the writer writes `kTornQuotedEnd`,
//   which ends the record whatever the state, as a lenient reader reads it
//   (at a record's start, as a record of its own). So no entry goes out
//   inside a value that a cut left open.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vantrel/platform/foundation/files/url.h"
#include "vantrel/platform/posix/unique_fd.h"

namespace vantrel {
class DispatchQueue;
}

namespace vantrel::foundation_internal {

// Where an RFC 4180 reader stands after some bytes of a CSV file: at the
// start of a record, at the start of a field after a comma, inside an
// unquoted field, inside a quoted value, or right after a quote inside a
// quoted value (which closes it unless another quote follows).
enum class CsvScan { recordStart, fieldStart, inField, inQuotes, afterQuote };

// The state after `bytes`, read from `state`.
[[nodiscard]] CsvScan scanCsv(std::string_view bytes, CsvScan state = CsvScan::recordStart);

// What ends a record a writer stopped in `state`, so that the next record
// starts its own: "" at a record's start, else the torn-record ends of
// `LogFileWriter`.
[[nodiscard]] std::string_view tornCsvRecordEnd(CsvScan state);

// The state at the end of `window`, the last bytes of a file (all of it
// when `wholeFile`): read from its start, or else from the last line in it
// that starts with a log date. nullopt when the window holds no such line.
[[nodiscard]] std::optional<CsvScan> csvTailState(std::string_view window, bool wholeFile);

class LogFileWriter : public std::enable_shared_from_this<LogFileWriter> {
 public:
  enum class Kind { row, datedLine, plainLine };
  enum class Records { lines, csvRows };
  enum class OpenResult { opened, cannotCreateFile, cannotOpenHandle };
  using DateAppender = void (*)(std::string& out, std::chrono::system_clock::time_point date);

  static constexpr std::chrono::milliseconds kExitDrainBound{3000};
  static constexpr std::chrono::milliseconds kBackgroundLockTry{10};
  static constexpr std::chrono::milliseconds kFirstRetryDelay{10};
  static constexpr std::chrono::milliseconds kLastRetryDelay{500};
  static constexpr std::string_view kTornLineEnd = "\x18\n";
  static constexpr std::string_view kTornQuotedEnd = "\x18\"\n";
  static constexpr std::string_view kTornAfterQuoteEnd = ",\x18\n";
  static constexpr std::size_t kTailWindow = std::size_t{1} << 20;

  // Creates the file when missing (never truncates it) and opens it for
  // appending. `owner` names the logger in the messages about lost lines.
  [[nodiscard]] static std::shared_ptr<LogFileWriter> open(const URL& url, std::string_view queueLabel,
                                                           std::string_view owner, DateAppender appendDate,
                                                           Records records, OpenResult& result);

  ~LogFileWriter();
  LogFileWriter(const LogFileWriter&) = delete;
  LogFileWriter& operator=(const LogFileWriter&) = delete;

  // Queues one entry. `keepAlive` (the logger) is held until the entries
  // queued with it are written or lost.
  void enqueue(std::shared_ptr<const void> keepAlive, std::chrono::system_clock::time_point date, Kind kind,
               std::string text);

  // Writes what is queued, waiting for the file's lock and for a write in
  // progress at most until `deadline`; answers whether every entry queued
  // before the call is in the file: false when one is still queued at the
  // deadline, or was lost and no earlier `drain` answered false for it.
  bool drain(std::chrono::steady_clock::time_point deadline);

  // `drain` for every live writer of the process, `bound` in all. With
  // `reportLate` (the exit hook), a writer whose entries are still queued
  // at the end prints that they are lost.
  static void flushAll(std::chrono::milliseconds bound, bool reportLate = false);

  [[nodiscard]] const URL& url() const { return url_; }

  // Tests only: a batch whose bytes exceed `bytes` fails as an allocation
  // would (std::bad_alloc); nullopt ends it. For every writer of the process.
  static void setBatchByteLimitForTesting(std::optional<std::size_t> bytes);
  // Tests only: `hook` runs before each read of a CSV writer's look at its
  // file's tail (the window, then each piece of a look back), with the
  // descriptor and the read's offset, on the writing thread, under the
  // file's lock; nullptr ends it. For every writer of the process.
  static void setLookReadHookForTesting(void (*hook)(int fd, std::int64_t offset));

  struct Entry {
    std::chrono::system_clock::time_point date;
    Kind kind;
    std::string text;
  };

 private:
  struct Passkey {};

 public:
  LogFileWriter(Passkey, const URL& url, std::string_view owner, DateAppender appendDate, Records records,
                posix::UniqueFd fd, bool readable);

 private:
  enum class DrainResult { written, lost, late };
  // Entry numbers count from 1 in the order `enqueue` took them.
  struct LostRange {
    std::uint64_t first;
    std::uint64_t last;
  };

  // What one process holds of the writer: its descriptor, its queued
  // entries and their numbers, its flags and retry delay, and what it knows
  // of the file's end (in the .cpp).
  struct State;
  static constexpr std::size_t kKnownTailBytes = 32;

  // This process's state: a forked child's first call makes its own.
  State& state();
  DrainResult drainUntil(State& s, std::chrono::steady_clock::time_point deadline);
  void finishWrite(State& s, bool wrote);
  // The queued block: writes what is queued unless the file stays locked
  // for `kBackgroundLockTry`, then tries again later.
  void drainInBackground();
  void queueBlock(State& s, std::chrono::milliseconds delay);
  // With `writing` set: takes the file's lock (until `deadline`), then the
  // queued entries, and writes them. False when the lock was not had in
  // time; the entries stay queued.
  bool writePending(State& s, std::chrono::steady_clock::time_point deadline);
  // A forked child's descriptor of its own, opened before its first write.
  std::error_code openOwnDescriptor(State& s);
  // Writes `batch` (entries `first`...) under the lock; answers the number
  // of the first entry that did not reach the file (one past the last when
  // all did), with the reason in `error`.
  std::uint64_t writeBatch(State& s, const std::vector<Entry>& batch, std::uint64_t first, std::error_code& error);
  void report(std::string_view reason);
  // The bytes that end a torn last record ("" when the tail ends one);
  // `size` is the file's size it looked at.
  [[nodiscard]] std::string_view tornRecordEnd(State& s, std::int64_t& size);
  // The state at `size`; nullopt when a read failed or came short (the file
  // was cut shorter). `lookedBack` tells whether it read before the window.
  [[nodiscard]] std::optional<CsvScan> csvTail(State& s, std::int64_t size, bool& lookedBack);
  // Whether the last bytes the writer knows the file ends with are still
  // where it left them.
  [[nodiscard]] bool knownEndHolds(State& s);

  URL url_;
  std::string owner_;
  DateAppender appendDate_;
  Records records_;
  std::shared_ptr<DispatchQueue> queue_;
  // This process's `State`; replaced once in a forked child.
  std::atomic<State*> state_;
};

}  // namespace vantrel::foundation_internal
