// File: vantrel/core/console.h
//
// The console sink: every line the library prints goes through here, so a
// line is written whole (one write to the stream's descriptor under the
// stream's lock, never interleaved with another thread's line) and tests
// can capture it.
//
//   consolePrint("hello");                 // "hello\n" on standard output
//   {
//     ConsoleCapture capture;              // from now on lines go to memory
//     qlog.red("x");
//     EXPECT_EQ(capture.standardOutput(), "\x1b[fg255,0,0;x\x1b[;\n");
//   }                                      // restored
//
// A line is written before the call returns and never passes through
// stdio's buffer: what the host's own printf/std::cout output left in the
// stream's buffer is flushed first, so their lines keep their order, and a
// forked child that calls `exit` (which flushes the child's copy of that
// buffer) never writes the parent's console lines again. A write that fails
// (a full disk; a pipe nobody reads, while SIGPIPE is ignored or blocked)
// loses the rest of the line and sets the stream's error indicator
// (`ferror`), as a failed stdio write does; a pipe nobody reads raises
// SIGPIPE, as every write to it does. A stream without a descriptor (a
// memory stream made `stdout`) is written and flushed through stdio.
// Another process writing to the same pipe or terminal can cut into a line
// longer than 4,096 bytes (the system keeps a pipe's writes whole only up
// to that size). What the program's own printf/std::cout output still has
// in stdio's buffer at a fork is the child's too: the README's note on a
// child that calls `exit` ("Forked children") applies.
//
// Captures nest; while one is active it receives the lines of every thread
// of its process (a forked child prints to its standard streams until it
// makes a capture of its own). Thread-safe, and no lock a thread of the
// parent held at a fork is met in the child.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

// Writes `line` and a line feed to standard output as one unit.
void consolePrint(std::string_view line);

// Writes `line` and a line feed to standard error as one unit.
void consolePrintError(std::string_view line);

// Writes `text` to standard output as one unit, without a line end (a
// print with its own terminator); captured like lines.
void consoleWrite(std::string_view text);

// While alive, console lines are kept in memory instead of being written.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;  // the sink points at this object
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  // Everything captured so far, line feeds included.
  [[nodiscard]] std::string standardOutput() const;
  [[nodiscard]] std::string standardError() const;
  // Forgets what was captured so far.
  void clear();

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<State> previous_;
};

}  // namespace vantrel
