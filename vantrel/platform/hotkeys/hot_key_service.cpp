#include "vantrel/platform/hotkeys/hot_key_service.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/hotkeys/in_process_hot_key_service.h"
#include "vantrel/platform/hotkeys/x11_hot_key_service.h"

namespace vantrel::hotkeys {
namespace {

struct ApplicationService {
  ApplicationService() = default;
  explicit ApplicationService(const std::shared_ptr<HotKeyService>& setByProgram) : carried(setByProgram) {}

  std::mutex mutex;
  Carried<std::shared_ptr<HotKeyService>> carried;  // the service the program set; null: none
  std::shared_ptr<HotKeyService> chosen;            // chosen here while the program set none
};

ApplicationService& applicationService() {
  // Never destroyed: a handler may still be called while the process exits.
  // Per process: a thread of the parent may have held the lock at the fork,
  // for a whole X connection's opening. A child keeps the service the
  // program set; a service chosen here is the parent's (its thread and
  // connection too), and the child chooses its own.
  static constinit PerProcess<ApplicationService> state;
  return state.getCarrying();
}

std::shared_ptr<HotKeyService> chooseService() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    if (auto x11 = X11HotKeyService::open(display)) return x11;
  }
  return InProcessHotKeyService::create();
}

}  // namespace

std::shared_ptr<HotKeyService> applicationHotKeyService() {
  ApplicationService& state = applicationService();
  std::lock_guard lock(state.mutex);
  if (const std::shared_ptr<HotKeyService>& set = *state.carried) return set;
  if (!state.chosen) state.chosen = chooseService();
  return state.chosen;
}

void setApplicationHotKeyService(std::shared_ptr<HotKeyService> service) {
  // The services replaced go after the lock is released (destroying one may
  // stop its thread).
  std::shared_ptr<HotKeyService> previous;
  std::shared_ptr<HotKeyService> previousChosen;
  ApplicationService& state = applicationService();
  std::lock_guard lock(state.mutex);
  previous = state.carried.exchange(std::move(service));
  previousChosen = std::move(state.chosen);
}

}  // namespace vantrel::hotkeys
