// File: vantrel/core/thread.h
//
// `isMainThread()`: true on the process's first thread (its thread id equals
// the process id), whichever thread first touched the library. A thread
// asks the kernel once (again in a forked child, where the thread that
// forked is the main thread); later calls answer from what it kept.
#pragma once

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

[[nodiscard]] bool isMainThread() noexcept;

}  // namespace vantrel
