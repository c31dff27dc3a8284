#include "vantrel/core/console.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>

#include <stdio_ext.h>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/posix/write_all.h"

namespace vantrel {

struct ConsoleCapture::State {
  // program-owned: a capture the program made; a forked child's sink has none
  mutable std::mutex mutex;
  std::string out;
  std::string err;
};

namespace {

struct Sink {
  std::mutex mutex;
  std::shared_ptr<ConsoleCapture::State> capture;
};

// Per process, never destroyed (lines may be printed during exit): a child
// forked while a thread of its parent held the mutex (a log writer
// reporting a loss) prints with a sink of its own, which captures nothing.
constinit PerProcess<Sink> gSink;

Sink& sink() { return gSink.get(); }

std::shared_ptr<ConsoleCapture::State> currentCapture() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  return s.capture;
}

// Marks `stream` as having met a write error, as a failed stdio write
// would, so that `ferror` reports the lost line. Under the stream's lock.
void markWriteError([[maybe_unused]] std::FILE* stream) {
#ifdef _IO_ERR_SEEN
  stream->_flags |= _IO_ERR_SEEN;  // glibc: what its own failed writes set
#endif
}

// Writes `text` (and a line feed) to `stream`'s descriptor, never through
// its buffer: a forked child that calls `exit` flushes the copy of the
// buffer it inherited, and would write the line again. Under the stream's
// lock, after flushing what the program itself left in the buffer (its
// printf and std::cout output), so the two keep their order and no other
// thread's stdio output cuts into the line.
void writeThrough(std::FILE* stream, std::string_view text, bool lineEnd) {
  struct StreamLock {
    std::FILE* stream;
    explicit StreamLock(std::FILE* s) : stream(s) { ::flockfile(stream); }
    ~StreamLock() { ::funlockfile(stream); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;
  } lock(stream);
  const int fd = ::fileno(stream);
  if (fd < 0) {  // a stream without a descriptor (a memory stream set as stdout)
    ::fwrite_unlocked(text.data(), 1, text.size(), stream);
    if (lineEnd) ::fputc_unlocked('\n', stream);
    ::fflush_unlocked(stream);
    return;
  }
  if (::__fpending(stream) > 0) ::fflush_unlocked(stream);
  // One write for the line and its line feed: a line of another process
  // writing to the same file cannot cut in (on a pipe or a terminal, into
  // a line of up to 4,096 bytes only: a pipe keeps writes whole up to that).
  const std::size_t size = text.size() + (lineEnd ? 1 : 0);
  char small[4096];
  std::string large;
  char* bytes = small;
  if (size > sizeof small) {
    try {
      large.resize(size);
      bytes = large.data();
    } catch (const std::bad_alloc&) {
      bytes = nullptr;  // no memory for a copy: the line, then its line feed
    }
  }
  std::error_code error;
  if (bytes != nullptr) {
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    if (lineEnd) bytes[text.size()] = '\n';
    error = posix::writeAll(fd, bytes, size);
  } else {
    error = posix::writeAll(fd, text);
    if (!error && lineEnd) error = posix::writeAll(fd, "\n");
  }
  if (error) markWriteError(stream);
}

void emit(std::string_view line, bool error, bool lineEnd = true) {
  if (auto capture = currentCapture()) {
    std::lock_guard lock(capture->mutex);
    std::string& target = error ? capture->err : capture->out;
    target.append(line);
    if (lineEnd) target.push_back('\n');
    return;
  }
  writeThrough(error ? stderr : stdout, line, lineEnd);
}

}  // namespace

void consolePrint(std::string_view line) { emit(line, false); }

void consolePrintError(std::string_view line) { emit(line, true); }

void consoleWrite(std::string_view text) { emit(text, false, false); }

ConsoleCapture::ConsoleCapture() : state_(std::make_shared<State>()) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  previous_ = s.capture;
  s.capture = state_;
}

ConsoleCapture::~ConsoleCapture() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.capture = previous_;
}

std::string ConsoleCapture::standardOutput() const {
  std::lock_guard lock(state_->mutex);
  return state_->out;
}

std::string ConsoleCapture::standardError() const {
  std::lock_guard lock(state_->mutex);
  return state_->err;
}

void ConsoleCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->out.clear();
  state_->err.clear();
}

}  // namespace vantrel
