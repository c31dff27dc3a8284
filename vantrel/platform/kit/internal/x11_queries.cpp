#include "vantrel/platform/kit/internal/x11_queries.h"

#if VANTREL_WITH_X11
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "vantrel/core/deadline.h"
#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/desktop/internal/server_calls.h"
#include "vantrel/platform/desktop/internal/xcb_connection.h"
#include "vantrel/platform/kit/internal/x11_replies.h"
#endif

namespace vantrel::kit_internal {

#if VANTREL_WITH_X11
namespace {

using desktop_internal::XcbConnection;
using Deadline = std::chrono::steady_clock::time_point;

// The bytes of the server's answer to the set-up before its length's words
// (status, versions, length).
constexpr std::size_t kSetupHead = 8;

// The server's answer to the set-up, read for `screen` (by default the one
// the display's name chose); nullopt when its counts say more than it
// holds, or it has no such screen.
std::optional<X11Setup> setupOf(const XcbConnection& c, int screen) {
  const xcb_setup_t* setup = xcb_get_setup(c.get());
  return setupFromReply(reinterpret_cast<const std::uint8_t*>(setup),
                        kSetupHead + std::size_t{setup->length} * 4, screen);
}
std::optional<X11Setup> setupOf(const XcbConnection& c) { return setupOf(c, c.screenNumber()); }

// The bytes of a reply libxcb handed out: its first 32, then its length in
// 4-byte words.
constexpr std::size_t kReplyHead = 32;
template <typename Reply>
std::size_t replySize(const Reply& reply) {
  static_assert(sizeof(Reply) == kReplyHead);
  return kReplyHead + std::size_t{reply.length} * 4;
}

// Where the readers read the replies libxcb hands out.
static_assert(offsetof(xcb_setup_t, length) == 6 &&
              offsetof(xcb_setup_t, release_number) == kSetupHead);
static_assert(offsetof(xcb_get_property_reply_t, format) == 1 &&
              offsetof(xcb_get_property_reply_t, type) == 8 && offsetof(xcb_get_property_reply_t, value_len) == 16);
static_assert(sizeof(xcb_setup_t) == 40 && sizeof(xcb_format_t) == 8 && sizeof(xcb_screen_t) == 40 &&
              sizeof(xcb_depth_t) == 8 && sizeof(xcb_visualtype_t) == 24);

// Where monitorsFromReply reads a GetMonitors reply.
static_assert(sizeof(xcb_randr_get_monitors_reply_t) == 32 &&
              offsetof(xcb_randr_get_monitors_reply_t, nMonitors) == 12);
static_assert(sizeof(xcb_randr_monitor_info_t) == 24 && offsetof(xcb_randr_monitor_info_t, primary) == 4 &&
              offsetof(xcb_randr_monitor_info_t, nOutput) == 6 && offsetof(xcb_randr_monitor_info_t, x) == 8 &&
              offsetof(xcb_randr_monitor_info_t, y) == 10 && offsetof(xcb_randr_monitor_info_t, width) == 12 &&
              offsetof(xcb_randr_monitor_info_t, height) == 14);

// RandR's active monitors in its order (a reply whose lengths do not add up
// lists none), else the root window as the one area.
std::vector<X11Area> monitorAreas(XcbConnection& c, const X11Setup& setup) {
  std::vector<X11Area> areas;
  if (c.extension(xcb_randr_id) != nullptr) {
    const auto monitors =
        c.reply<xcb_randr_get_monitors_reply_t>(xcb_randr_get_monitors(c.get(), setup.root, 1).sequence);
    if (monitors) {
      auto listed = monitorsFromReply(reinterpret_cast<const std::uint8_t*>(monitors.get()), replySize(*monitors));
      if (listed) areas = std::move(*listed);
    }
  }
  if (areas.empty() && c.isOpen()) areas.push_back(X11Area{0, 0, setup.width, setup.height, true});
  return areas;
}

std::optional<std::vector<X11Area>> askMonitorAreas(const std::string& displayName, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto setup = setupOf(c);
  if (!setup) return std::nullopt;
  auto areas = monitorAreas(c, *setup);
  if (!c.isOpen()) return std::nullopt;
  return areas;
}

std::optional<DisplayImage> askCaptureMonitor(const std::string& displayName, std::uint32_t index, Deadline deadline) {
  XcbConnection c(displayName, deadline);
  if (!c.isOpen()) return std::nullopt;
  const auto setup = setupOf(c);
  if (!setup) return std::nullopt;
  const auto areas = monitorAreas(c, *setup);
  if (index >= areas.size() || !c.isOpen()) return std::nullopt;
  const X11Area& area = areas[index];
  const auto width = static_cast<std::uint16_t>(area.width);
  const auto height = static_cast<std::uint16_t>(area.height);
  const auto image = c.reply<xcb_get_image_reply_t>(
      xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, setup->root, static_cast<std::int16_t>(area.x),
                    static_cast<std::int16_t>(area.y), width, height, 0xffffffffu)
          .sequence);
  if (!image || image->length == 0) return std::nullopt;
  const PixelLayout layout = pixelLayout(*setup, image->depth, image->visual, width);
  return imageFromData(layout, reinterpret_cast<const std::uint8_t*>(image.get()) + kReplyHead,
                       replySize(*image) - kReplyHead, width, height);
}

// Each question waits on a thread of its own: a server that stops
// answering holds that thread, not the caller (see server_calls.h). The
// thread's waits for answers end with the caller's, but libxcb, once a
// reply's first bytes have come, waits for the rest without a limit: a
// server that stops half way through a reply holds the thread until it
// sends the rest or goes away. So the questions are kept apart by server
// (`serverOf`): one that holds a thread makes only its own display's
// questions answer at once.
desktop_internal::ServerCalls& serverCalls() {
  static constinit FirstUse<desktop_internal::ServerCalls> calls;
  return calls.get();
}

// The server a display's name (empty: $DISPLAY) names: its host and display
// number ("unix" is this machine, as no host: ":1", ":1.0" and "unix:1"
// name one server), and the screen. A name libxcb cannot parse names
// itself, screen 0 (such a display does not open).
struct ServerScreen {
  std::string server;
  int screen = 0;
};
ServerScreen serverAndScreenOf(const std::string& displayName) {
  char* host = nullptr;
  int display = 0;
  int screen = 0;
  if (xcb_parse_display(displayName.empty() ? nullptr : displayName.c_str(), &host, &display, &screen) == 0) {
    return {displayName, 0};
  }
  std::string server = host != nullptr && std::strcmp(host, "unix") != 0 ? host : "";
  std::free(host);
  return {server + ":" + std::to_string(display), screen};
}
std::string serverOf(const std::string& displayName) { return serverAndScreenOf(displayName).server; }

// The active window is asked often (a program may ask it in a loop, of
// one server or of several in turn), so it is asked on a connection kept
// for the process and its server, by a thread kept for them: a question
// costs its round trips, not a thread and a connection set-up. They are
// kept by server (`serverAndScreenOf`), not by name: ":1", ":1.0" and
// "unix:1" are asked on one connection, whose set-up holds the root of
// every screen. The caller waits for its answer as a `ServerCalls` caller
// does: at most kServerAnswerLimit, and not at all while the server's
// thread is still on a question whose caller stopped waiting (a server
// that stopped answering holds that one thread, never more, whatever other
// servers are asked meanwhile). At most kKeptServers servers keep theirs:
// a question to one more lets go of the least recently asked one with
// nothing to do (its thread ends, closing its connection); one on a
// question is let go of once it has answered it, if there are still too
// many then.
constexpr std::size_t kKeptServers = 4;

// A question to a kept thread, its answer included; under the askers'
// mutex.
struct WindowQuestion {
  std::string displayName;  // never empty ($DISPLAY is read by the caller)
  int screen = 0;           // the screen the name chose
  Deadline deadline;
  bool answered = false;
  std::optional<std::int64_t> pid;
};

// A thread kept to ask one server, as its callers see it; under the
// askers' mutex. Each has its own wake-ups, so that a question wakes its
// server's thread and an answer its server's callers, never the others.
// Only the process that made it uses it: a forked child has askers of its
// own (`ActiveWindowAskers`).
struct WindowAsker {
  std::string server;  // serverOf the display names it is asked about
  std::deque<std::shared_ptr<WindowQuestion>> questions;  // not yet taken
  std::shared_ptr<WindowQuestion> current;                // taken, not yet answered
  std::uint64_t lastAsked = 0;  // the askers' `asked` at its last question
  bool held = false;     // a caller stopped waiting for `current`
  bool leaving = false;  // ends once `questions` is empty (only set when it is)
  std::condition_variable work;      // one process's: a question came, or it leaves
  std::condition_variable answered;  // one process's: one of its questions was answered

  [[nodiscard]] bool idle() const { return questions.empty() && current == nullptr; }
};

// The process's kept threads: one a server, not counting those leaving;
// past kKeptServers servers, only those on a question stay. A forked child
// has none of its parent's threads: its first question makes its own (the
// parent's connections are never used, nor closed, there).
// A server that left a question unanswered, on the active window's thread
// or on a `ServerCalls` thread of the screens and captures, makes every
// question to it answer nullopt at once until that question has ended:
// `unansweredCalls` holds the screens' and captures' (each one's end is
// marked by its work, once destroyed).
struct ActiveWindowAskers {
  std::mutex mutex;
  std::vector<std::shared_ptr<WindowAsker>> askers;
  std::uint64_t asked = 0;  // the questions so far: the askers' order of use
  std::vector<std::pair<std::string, std::shared_ptr<const std::atomic<bool>>>> unansweredCalls;
};
constinit PerProcess<ActiveWindowAskers> gActiveWindowAskers;

// Under the mutex: whether a question to `server` is still left unanswered.
bool serverHeld(ActiveWindowAskers& state, const std::string& server) {
  std::erase_if(state.unansweredCalls, [](const auto& call) { return call.second->load(); });
  for (const auto& call : state.unansweredCalls) {
    if (call.first == server) return true;
  }
  for (const auto& asker : state.askers) {
    if (asker->server == server && asker->held) return true;
  }
  return false;
}

// Under the mutex: while more than kKeptServers servers keep a thread, the
// least recently asked idle one leaves (its thread is woken to end).
// Those on a question stay until they have answered it.
void letGoPastTheCap(ActiveWindowAskers& state) {
  for (;;) {
    std::size_t kept = 0;
    WindowAsker* oldest = nullptr;
    for (const auto& asker : state.askers) {
      if (asker->leaving) continue;
      ++kept;
      if (asker->idle() && (oldest == nullptr || asker->lastAsked < oldest->lastAsked)) oldest = asker.get();
    }
    if (kept <= kKeptServers || oldest == nullptr) return;
    oldest->leaving = true;
    oldest->work.notify_one();
  }
}

// Marks the end of a `ServerCalls` question's work when the work is
// destroyed: after it ran, or at once when it was not run.
struct CallEnd {
  explicit CallEnd(std::shared_ptr<std::atomic<bool>> ended) : ended(std::move(ended)) {}
  CallEnd(const CallEnd&) = delete;
  CallEnd& operator=(const CallEnd&) = delete;
  ~CallEnd() { ended->store(true); }
  std::shared_ptr<std::atomic<bool>> ended;
};

// The kept thread's connection to its server, with what it learnt of it:
// the roots of the screens asked about and the atoms of the two
// properties (kept once the server has them; a name not yet interned is
// asked again next time). It is opened with the name of the question that
// finds none (any name of the server), and used for every screen of that
// server; opened, used and closed on that thread.
class ActiveWindowConnection {
 public:
  std::optional<std::int64_t> ask(const WindowQuestion& question) {
    const bool kept = connection_ != nullptr;
    if (!kept) open(question.displayName, question.deadline);
    if (!connection_) return std::nullopt;
    connection_->setDeadline(question.deadline);
    auto pid = askPid(question.screen);
    if (!connection_->isOpen()) {
      // A reply that came too late, or a server gone: the next question
      // asks afresh. A kept connection finds its server gone (ended, or
      // started over) only when it asks: then it is asked again at once
      // on a new connection.
      const bool lost = xcb_connection_has_error(connection_->get()) != 0;
      connection_.reset();
      if (lost && kept) return ask(question);
    } else {
      // The server sends some events to every client (MappingNotify):
      // dropped, so none piles up on a connection kept for long.
      while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_->get())) std::free(event);
    }
    return pid;
  }

 private:
  void open(const std::string& displayName, Deadline deadline) {
    connection_.reset();
    roots_.clear();
    activeAtom_ = XCB_ATOM_NONE;
    pidAtom_ = XCB_ATOM_NONE;
    auto connection = std::make_unique<XcbConnection>(displayName, deadline);
    if (!connection->isOpen() || !setupOf(*connection)) return;
    connection_ = std::move(connection);
  }

  // The root window of the server's screen `screen`, read from the set-up
  // once; nothing when the server has no such screen.
  std::optional<xcb_window_t> rootOf(int screen) {
    const auto at = static_cast<std::size_t>(screen);
    if (screen >= 0 && at < roots_.size() && roots_[at] != XCB_WINDOW_NONE) return roots_[at];
    const auto setup = setupOf(*connection_, screen);
    if (!setup) return std::nullopt;
    // A screen the set-up has: its number is below its count of screens (a byte).
    if (at >= roots_.size()) roots_.resize(at + 1, XCB_WINDOW_NONE);
    roots_[at] = setup->root;
    return setup->root;
  }

  // The first 32-bit item of a window property of the given type; nothing
  // when the property's name was never interned, or its reply does not
  // hold the item. The name's atom is kept in `atom`.
  std::optional<std::uint32_t> firstItem(xcb_window_t window, xcb_atom_t& atom, const char* name, xcb_atom_t type) {
    XcbConnection& c = *connection_;
    if (atom == XCB_ATOM_NONE) {
      const auto interned = c.reply<xcb_intern_atom_reply_t>(
          xcb_intern_atom(c.get(), 1, static_cast<std::uint16_t>(std::strlen(name)), name).sequence);
      if (!interned || interned->atom == XCB_ATOM_NONE) return std::nullopt;
      atom = interned->atom;
    }
    const auto property =
        c.reply<xcb_get_property_reply_t>(xcb_get_property(c.get(), 0, window, atom, type, 0, 1).sequence);
    if (!property) return std::nullopt;
    return firstPropertyItemFromReply(reinterpret_cast<const std::uint8_t*>(property.get()), replySize(*property),
                                      type);
  }

  std::optional<std::int64_t> askPid(int screen) {
    const auto root = rootOf(screen);
    if (!root) return std::nullopt;
    const auto active = firstItem(*root, activeAtom_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
    const auto pid = firstItem(*active, pidAtom_, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (!pid || *pid == 0 || *pid > 0x7fffffffu) return std::nullopt;
    return static_cast<std::int64_t>(*pid);
  }

  std::unique_ptr<XcbConnection> connection_;
  std::vector<xcb_window_t> roots_;  // by screen; XCB_WINDOW_NONE: not read yet
  xcb_atom_t activeAtom_ = XCB_ATOM_NONE;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// A kept thread: answers its server's questions in the order they came,
// until it is leaving and has none left.
void serveActiveWindowQuestions(ActiveWindowAskers& state, const std::shared_ptr<WindowAsker>& asker) {
  ActiveWindowConnection connection;
  std::unique_lock lock(state.mutex);
  for (;;) {
    asker->work.wait(lock, [&] { return !asker->questions.empty() || asker->leaving; });
    if (asker->questions.empty()) break;
    asker->current = std::move(asker->questions.front());
    asker->questions.pop_front();
    const WindowQuestion& question = *asker->current;
    lock.unlock();
    std::optional<std::int64_t> pid;
    try {
      pid = connection.ask(question);
    } catch (...) {
      // No memory for a connection or a name: no answer, and the thread
      // serves on.
    }
    lock.lock();
    asker->current->pid = pid;
    asker->current->answered = true;
    asker->current = nullptr;
    asker->held = false;
    // Servers asked while this one was on its question may have passed
    // the cap: one of them, maybe this one, leaves now.
    letGoPastTheCap(state);
    // Woken without the lock held, so that the caller need not wait for it.
    lock.unlock();
    asker->answered.notify_all();
    lock.lock();
  }
  std::erase(state.askers, asker);
}

// The display a question goes to: the one named, else $DISPLAY; none when
// neither names one, and then nothing is started (no thread, no
// connection) for a question that can have no answer.
std::optional<std::string> displayToAsk(const std::string& displayName) {
  if (!displayName.empty()) return displayName;
  const char* env = std::getenv("DISPLAY");
  if (env == nullptr || *env == '\0') return std::nullopt;
  return std::string(env);
}

// A screens or capture question, asked on a thread of its own (see
// serverCalls); nullopt at once while its server holds a question of the
// active window's, and one left unanswered holds back that server's
// active-window questions until it ends.
template <typename Ask>
auto askOnItsOwnThread(const std::string& displayName, Ask ask) -> std::invoke_result_t<Ask&, Deadline> {
  if (!displayToAsk(displayName)) return std::nullopt;
  const std::string server = serverOf(displayName);
  ActiveWindowAskers& state = gActiveWindowAskers.get();
  {
    std::lock_guard lock(state.mutex);
    if (serverHeld(state, server)) return std::nullopt;
  }
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto answer = serverCalls().ask(
      server, [ask, deadline, end = std::make_shared<CallEnd>(ended)] { return ask(deadline); },
      desktop_internal::kServerAnswerLimit);
  if (answer) return std::move(*answer);
  std::lock_guard lock(state.mutex);
  if (!ended->load()) state.unansweredCalls.emplace_back(server, std::move(ended));
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string& displayName) {
  std::optional<std::string> name = displayToAsk(displayName);
  if (!name) return std::nullopt;
  const Deadline deadline = deadlineAfter(desktop_internal::kServerAnswerLimit);
  ServerScreen asked = serverAndScreenOf(*name);
  auto question = std::make_shared<WindowQuestion>();
  question->displayName = std::move(*name);
  question->screen = asked.screen;
  question->deadline = deadline;

  ActiveWindowAskers& state = gActiveWindowAskers.get();
  std::unique_lock lock(state.mutex);
  // That server left an earlier question unanswered: this one would wait
  // the same way.
  if (serverHeld(state, asked.server)) return std::nullopt;
  std::shared_ptr<WindowAsker> asker;
  for (const auto& kept : state.askers) {
    if (kept->server == asked.server && !kept->leaving) asker = kept;
  }
  const bool started = asker == nullptr;
  if (started) {
    asker = std::make_shared<WindowAsker>();
    asker->server = std::move(asked.server);
    state.askers.reserve(state.askers.size() + 1);  // no throw once the thread runs
    try {
      std::thread(serveActiveWindowQuestions, std::ref(state), asker).detach();
    } catch (const std::system_error&) {
      return std::nullopt;  // no thread to ask with
    }
    state.askers.push_back(asker);
  }
  asker->lastAsked = ++state.asked;
  asker->questions.push_back(question);
  // One server more than the cap: the least recently asked idle one leaves.
  if (started) letGoPastTheCap(state);
  lock.unlock();
  asker->work.notify_one();
  lock.lock();
  if (asker->answered.wait_until(lock, deadline, [&] { return question->answered; })) return question->pid;
  // Not answered in time: a question not yet taken is not asked at all; the
  // one the thread is on holds back the server's questions until it ends.
  const auto queued = std::find(asker->questions.begin(), asker->questions.end(), question);
  if (queued != asker->questions.end()) asker->questions.erase(queued);
  if (asker->current) asker->held = true;
  return std::nullopt;
}

std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string& displayName) {
  return askOnItsOwnThread(displayName, [displayName](Deadline deadline) {
    return askMonitorAreas(displayName, deadline);
  });
}

std::optional<DisplayImage> x11CaptureMonitor(const std::string& displayName, std::uint32_t index) {
  return askOnItsOwnThread(displayName, [displayName, index](Deadline deadline) {
    return askCaptureMonitor(displayName, index, deadline);
  });
}

#else

std::optional<std::int64_t> activeWindowProcessIdentifier(const std::string&) { return std::nullopt; }
std::optional<std::vector<X11Area>> x11MonitorAreas(const std::string&) { return std::nullopt; }
std::optional<DisplayImage> x11CaptureMonitor(const std::string&, std::uint32_t) { return std::nullopt; }

#endif

}  // namespace vantrel::kit_internal
