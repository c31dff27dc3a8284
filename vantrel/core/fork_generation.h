// File: vantrel/core/fork_generation.h
//
// `forkGeneration()`: a number that a forked child sees change. State that
// a later call may find inherited from a parent process (queued work,
// pending changes, what an exit handler still has to write) records the
// number when it is made, and treats itself as the parent's once the
// number differs:
//
//   if (pending.generation != forkGeneration()) pending = {};  // the parent's to write
//
// Every copy of the process counts (fork, _Fork, a raw clone): the number
// is kept beside a marker in a wipe-on-fork page, which the kernel zeroes in
// each child, so the first call there moves it on. The check costs a load;
// the page is made on the first call. Thread-safe, and sound in a child
// until it calls anything else.
#pragma once

#include <cstdint>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

[[nodiscard]] std::uint64_t forkGeneration() noexcept;

}  // namespace vantrel
