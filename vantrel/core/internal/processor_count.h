// File: vantrel/core/internal/processor_count.h
//
// Internal to the library (exported for the modules above core, never
// installed): the number of processors online, for the sizes of the
// library's thread pools.
//
// `processorCount()`: read once for the process, at the first call, and
// kept (at least 1). The C library reads it from a file each time it is
// asked (an open, a read and a close), which a pool that sizes itself at
// every look, under its lock, would pay per unit of work. Thread-safe,
// takes no lock; threads that make the first call at once may each read
// it, and keep the same number.
#pragma once

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

[[nodiscard]] unsigned processorCount() noexcept;

}  // namespace vantrel
