// Delegates and descriptor counts for the directory-monitor tests.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "vantrel/foundation/monitoring/directory_monitor.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"

namespace vantrel::testing {

// Counts its calls, signals each, and notes whether every call came on the
// monitor's own queue.
class CountingDelegate : public DirectoryMonitorDelegate {
 public:
  void directoryMonitorDidObserveChange(DirectoryMonitor& monitor) override {
    if (!DispatchQueue::isCurrent(*monitor.directoryMonitorQueue())) offQueue = true;
    lastMonitor = &monitor;
    ++calls;
    called->signal();
  }

  // Waits for a call (the limit is generous: a loaded machine may keep the
  // monitor's threads from running for seconds), then for the burst of
  // events behind it to pass, and starts counting afresh.
  bool awaitChange(std::chrono::milliseconds limit = std::chrono::minutes(1)) {
    if (!called->waitFor(limit)) return false;
    settle();
    return true;
  }
  void settle() {
    while (called->waitFor(std::chrono::milliseconds(100))) {
    }
    calls = 0;
  }

  std::shared_ptr<DispatchSemaphore> called = std::make_shared<DispatchSemaphore>(0);
  std::atomic<int> calls = 0;
  std::atomic<bool> offQueue = false;
  std::atomic<DirectoryMonitor*> lastMonitor = nullptr;
};

inline std::size_t openDescriptorCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The system limit this process meets now when it asks for an inotify
// instance and a watch on `folder`, named with its value ("the per-user
// limit of inotify instances (fs.inotify.max_user_instances = 128)"); ""
// when it gets both. Other programs of the same user can exhaust those
// limits: a test whose monitor does not start tells that apart from the
// fault it looks for.
inline std::string inotifyLimitMet(const std::filesystem::path& folder) {
  // "fs.inotify.max_user_instances = 128", read from /proc/sys.
  const auto setting = [](const std::string& name) {
    std::string path = "/proc/sys/" + name;
    std::replace(path.begin(), path.end(), '.', '/');
    std::ifstream in(path);
    std::string value = "?";
    in >> value;
    return name + " = " + value;
  };
  const int instance = ::inotify_init1(IN_CLOEXEC);
  if (instance < 0) {
    const int error = errno;
    if (error == EMFILE) {
      // Also the process's own descriptor limit: a plain open tells which.
      const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (other < 0) return "the process's limit of open descriptors (RLIMIT_NOFILE)";
      ::close(other);
      return "the per-user limit of inotify instances (" + setting("fs.inotify.max_user_instances") + ")";
    }
    if (error == ENFILE) return "the system's limit of open files (" + setting("fs.file-max") + ")";
    if (error == ENOMEM) return "the kernel's memory for inotify instances";
    return "";
  }
  const int watch = ::inotify_add_watch(instance, folder.c_str(), IN_CREATE);
  const int error = errno;
  ::close(instance);
  if (watch < 0 && error == ENOSPC) {
    return "the per-user limit of inotify watches (" + setting("fs.inotify.max_user_watches") + ")";
  }
  return "";
}

// What `startMonitoringWithinLimits` met: the monitor started, or the
// inotify limit that kept it from starting ("" for neither: a fault).
struct MonitorStart {
  bool started = false;
  std::string limitMet;
};

// Starts `monitor` on `folder` for `delegate`; when it does not start, asks
// whether an inotify limit is met (`inotifyLimitMet`). Instances come and
// go with other programs, so a start that failed while the limit was met
// may find it lifted a moment later: the start is tried again until it
// works, a limit is found met, or `patience` has passed (then neither
// holds, which is the fault).
inline MonitorStart startMonitoringWithinLimits(DirectoryMonitor& monitor,
                                                const std::weak_ptr<DirectoryMonitorDelegate>& delegate,
                                                const std::filesystem::path& folder,
                                                std::chrono::milliseconds patience = std::chrono::seconds(3)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (monitor.startMonitoring(delegate)) return {true, ""};
    std::string limit = inotifyLimitMet(folder);
    if (!limit.empty() || std::chrono::steady_clock::now() >= deadline) return {false, std::move(limit)};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

inline void writeText(const std::filesystem::path& path, const std::string& text, bool append = false) {
  std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
  out << text;
}

}  // namespace vantrel::testing
