// A throttle in `isReady()`, the first rule a program writes for a queue:
// each operation is ready once fewer than two of them run, counted by an
// atomic its `main()` raises at its start and lowers at its end, with no
// announcement (the queue asks such a rule again after each addition,
// finish and announcement). Rounds of 50 operations of 0 to 300 µs each
// go to a new queue, which must finish them within 5 s; a round that does
// not has lost the look that would start a held operation, and the
// program stops there with status 1.
//
//   operation_queue_throttle_stress [--operations N] [--rule plain|mutex] [maximum...]
//
// Each maximum ("default" or a number; all of default, 2 and 8 when none is
// named) runs N operations (1,000,000 by default). The mutex rule takes a
// lock and makes a system call before it reads the count. Run it on two
// processors as `taskset -c 0,1 operation_queue_throttle_stress`.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace {

using namespace std::chrono_literals;

constexpr int kPerRound = 50;
constexpr int kRunningAtOnce = 2;

struct Shared {
  std::atomic<int> running{0};
  std::mutex mutex;
};

class Throttled : public vantrel::Operation {
 public:
  Throttled(Shared& shared, bool lockingRule, std::chrono::microseconds work)
      : shared_(shared), lockingRule_(lockingRule), work_(work) {}

  void main() override {
    shared_.running.fetch_add(1);
    std::this_thread::sleep_for(work_);
    shared_.running.fetch_sub(1);
  }

  [[nodiscard]] bool isReady() const override {
    if (!Operation::isReady()) return false;
    if (lockingRule_) {
      std::lock_guard lock(shared_.mutex);
      (void)::getppid();
    }
    return shared_.running.load() < kRunningAtOnce;
  }

 private:
  Shared& shared_;
  const bool lockingRule_;
  const std::chrono::microseconds work_;
};

// False when a round did not finish within its bound.
bool run(std::int64_t maximum, std::int64_t operations, bool lockingRule) {
  std::mt19937_64 random(20261214);
  const auto started = std::chrono::steady_clock::now();
  std::int64_t done = 0;
  std::int64_t round = 0;
  while (done < operations) {
    ++round;
    Shared shared;
    auto queue = vantrel::OperationQueue::create("throttled");
    if (maximum != vantrel::OperationQueue::defaultMaxConcurrentOperationCount) {
      queue->setMaxConcurrentOperationCount(maximum);
    }
    std::vector<std::shared_ptr<Throttled>> round_operations;
    round_operations.reserve(kPerRound);
    for (int i = 0; i < kPerRound; ++i) {
      const auto work = std::chrono::microseconds(random() % 301);
      round_operations.push_back(std::make_shared<Throttled>(shared, lockingRule, work));
    }
    for (const auto& operation : round_operations) queue->addOperation(operation);
    if (!queue->waitUntilAllOperationsAreFinished(5s)) {
      int unstarted = 0;
      for (const auto& operation : round_operations) unstarted += operation->isFinished() ? 0 : 1;
      std::printf("STALL in round %lld after %lld operations: %d not finished after 5 s\n",
                  static_cast<long long>(round), static_cast<long long>(done), unstarted);
      return false;
    }
    done += kPerRound;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%lld operations in %lld rounds, no stall, %.1f s\n", static_cast<long long>(done),
              static_cast<long long>(round), seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t operations = 1'000'000;
  bool lockingRule = false;
  std::vector<std::int64_t> maxima;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--operations" && i + 1 < argc) {
      operations = std::strtoll(argv[++i], nullptr, 10);
    } else if (arg == "--rule" && i + 1 < argc) {
      lockingRule = std::string_view(argv[++i]) == "mutex";
    } else if (arg == "default") {
      maxima.push_back(vantrel::OperationQueue::defaultMaxConcurrentOperationCount);
    } else {
      const long long maximum = std::strtoll(argv[i], nullptr, 10);
      if (maximum < 1) {
        std::fprintf(stderr, "usage: %s [--operations N] [--rule plain|mutex] [default|maximum...]\n", argv[0]);
        return 2;
      }
      maxima.push_back(maximum);
    }
  }
  if (maxima.empty()) maxima = {vantrel::OperationQueue::defaultMaxConcurrentOperationCount, 2, 8};
  bool held = true;
  for (const std::int64_t maximum : maxima) {
    std::printf("maximum %s, %s rule: ",
                maximum < 0 ? "default" : std::to_string(maximum).c_str(), lockingRule ? "mutex" : "plain");
    std::fflush(stdout);
    held = run(maximum, operations, lockingRule) && held;
    std::fflush(stdout);
    if (!held) break;
  }
  return held ? 0 : 1;
}
