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
  explicit ApplicationService(std::shared_ptr<HotKeyService> given) : service(std::move(given)), set(true) {}

  std::mutex mutex;
  std::shared_ptr<HotKeyService> service;
  bool set = false;  // by the program; else chosen here
};

ApplicationService& applicationService() {
  // Never destroyed: a handler may still be called while the process exits.
  // Per process: a thread of the parent may have held the lock at the fork,
  // for a whole X connection's opening. A child keeps the service the
  // program set when no thread of the parent was inside; a service chosen
  // here is the parent's (its thread and connection too), and the child
  // chooses its own.
  static constinit PerProcess<ApplicationService> state;
  return state.getCarrying([](const ApplicationService& parents) {
    return parents.set ? ApplicationService(parents.service) : ApplicationService();
  });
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
  if (!state.service) state.service = chooseService();
  return state.service;
}

void setApplicationHotKeyService(std::shared_ptr<HotKeyService> service) {
  ApplicationService& state = applicationService();
  std::lock_guard lock(state.mutex);
  state.set = service != nullptr;
  state.service = std::move(service);
}

}  // namespace vantrel::hotkeys
