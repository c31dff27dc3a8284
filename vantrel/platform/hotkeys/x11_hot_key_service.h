// File: vantrel/platform/hotkeys/x11_hot_key_service.h
//
// `hotkeys::X11HotKeyService`: system-wide hot keys on an X display. Each
// registered combination is grabbed on the root window, also with Caps Lock
// and Num Lock held (so a lit lock key does not block the shortcut), and a
// press of it reaches the installed handlers with the registered id.
//
//   if (auto service = hotkeys::X11HotKeyService::open(":0")) { ... }
//
// Key codes map to the key at the same place on a PC keyboard (the X key
// code is the evdev code + 8, as X servers with evdev rules number them);
// a key code without such a key answers `invalidKey`. Masks: control is
// Control, option Mod1 (Alt), shift Shift, command Mod4 (Super). A
// combination another client has grabbed answers `refused`; one this
// service already holds answers `alreadyRegistered`.
//
// Threads: the service owns one connection and one event thread, the only
// thread that talks to the display; registrations are carried out on it
// while the caller waits, and handlers are called on it (one that throws is
// reported on standard error, and the other handlers and later presses
// still get theirs). A handler that forks returns in the child too, on a
// copy of the event thread that is the child's only thread: there, once it
// returns, the child ends as a program whose `main` returns (`exit(0)`, its
// exit hooks run; the press's other handlers do not run there), so it never
// reads the parent's connection, and the parent's service goes on whole. A
// child meant to live on does its work (or `exec`) before returning.
// Handlers run with SIGPIPE blocked on that thread (so that a write to a
// server gone cannot end the process): a write there to a pipe nobody
// reads fails with EPIPE instead of raising it. If the display goes away (the server ends, or drops
// its clients as it starts over) the thread ends, which is reported on
// standard error ("The hot-key service lost its connection to the X display
// \":0\": its hot keys no longer work"), and every later call answers
// `unavailable` (the grabs went with the connection, and the service does
// not connect again), as it does in a child forked since (the thread is the
// parent's). From then on the service holds no descriptor: its connection
// and its thread's wake pipe close as the thread ends. Destroying the service releases its grabs and closes the
// connection.
//
// An X server that stops answering holds the event thread, never a caller:
// opening, each registration and the destruction wait at most 5 s for it.
// A registration that has not answered by then answers `unavailable` and
// does not take effect (a grab made meanwhile is given back); an
// unregistration that answers `unavailable` that way may still release the
// key, and unregistering the same reference again once the server answers
// does (the hot-key manager does so before its next registration). Opening also waits for the process's other connections: libX11
// holds a process-wide lock while it connects, so while a connection of
// this process to a server that does not answer is being made (the
// clipboard, the kit's screens and active window, the key-grab probe,
// another service), opening a service on any display, one that answers
// included, gives nullptr after 5 s. In a child forked while another
// thread was connecting to an X server (libX11's lock may be held there),
// opening gives nullptr at once, and standard error says why, once.
// Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vantrel/platform/hotkeys/hot_key_service.h"

#include "vantrel/api.h"
namespace vantrel VANTREL_API { namespace hotkeys {

class X11HotKeyService final : public HotKeyService {
 public:
  // Connects to `displayName` (":99"; "" for $DISPLAY); nullptr when no
  // display can be opened there.
  [[nodiscard]] static std::shared_ptr<X11HotKeyService> open(const std::string& displayName);

  ~X11HotKeyService() override;
  X11HotKeyService(const X11HotKeyService&) = delete;  // owns a connection and a thread
  X11HotKeyService& operator=(const X11HotKeyService&) = delete;

  HotKeyStatus installEventHandler(EventTypeSpec type, EventHandler handler, EventHandlerRef& outRef) override;
  HotKeyStatus removeEventHandler(EventHandlerRef ref) override;
  HotKeyStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                   EventHotKeyRef& outRef) override;
  HotKeyStatus unregisterEventHotKey(EventHotKeyRef ref) override;

  // False once the connection to the display is lost.
  [[nodiscard]] bool isConnected() const;

  struct Impl;

 private:
  struct Passkey {};

 public:
  X11HotKeyService(Passkey, std::shared_ptr<Impl> impl);

 private:
  std::shared_ptr<Impl> impl_;  // shared with the event thread, which closes the display
};

}}  // namespace vantrel::hotkeys
