// A fake X display for tests of what a client makes of a server's answers:
// a socket that speaks just enough of the protocol for the kit's questions
// (the connection set-up, InternAtom, GetProperty, QueryExtension,
// GetInputFocus, GetImage), in the client's byte order when it is this
// machine's (else it drops the client). The test may change any answer:
// the set-up's bytes, a reply's bytes (one that lies about its length or
// its counts), or a reply cut after some of its bytes, after which the
// server sends that client nothing more, but keeps it connected, until
// `releaseStalled` or the server's end. The server itself never blocks: it
// serves every client from one thread that polls them all.
//
// By default: one screen of 64 x 48 pixels (root 0x100, depth 24 at 32 bits
// a pixel, a TrueColor visual 0x21 of masks 0xff0000, 0xff00 and 0xff), no
// extension, the root's "_NET_ACTIVE_WINDOW" the window 0x400 (`kWindow`)
// and that window's "_NET_WM_PID" `activePid` (0: none), and every pixel of
// the root 0x336699.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <errno.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb_server.h"

namespace vantrel::testing {

class FakeXServer {
 public:
  static constexpr std::uint32_t kRoot = 0x100;
  static constexpr std::uint32_t kWindow = 0x400;
  static constexpr std::uint32_t kVisual = 0x21;
  static constexpr std::uint16_t kWidth = 64;
  static constexpr std::uint16_t kHeight = 48;
  // X's opcodes the kit's questions use.
  static constexpr std::uint8_t kInternAtom = 16;
  static constexpr std::uint8_t kGetProperty = 20;
  static constexpr std::uint8_t kGetInputFocus = 43;
  static constexpr std::uint8_t kGetImage = 73;
  static constexpr std::uint8_t kQueryExtension = 98;
  // The atoms the server hands out.
  static constexpr std::uint32_t kActiveWindowAtom = 300;
  static constexpr std::uint32_t kPidAtom = 301;
  static constexpr std::uint32_t kAtomWindow = 33;
  static constexpr std::uint32_t kAtomCardinal = 6;

  // A request as it came (its bytes, the length field included).
  struct Request {
    std::uint8_t opcode = 0;
    std::uint16_t sequence = 0;
    std::vector<std::uint8_t> bytes;
    [[nodiscard]] std::uint32_t card32(std::size_t at) const { return at + 4 <= bytes.size() ? read32(&bytes[at]) : 0; }
  };
  // What the server sends for a request: its bytes, and whether they are
  // all it sends that client (a reply cut half way: nothing more comes).
  struct Answer {
    std::vector<std::uint8_t> bytes;
    bool stallAfter = false;
  };
  // Changes the answer to a request (given the default one), if it likes.
  using Responder = std::function<void(const Request&, Answer&)>;

  // On a free display number (":N" from 220 on); nullptr when none is free.
  static std::unique_ptr<FakeXServer> start(Responder responder = nullptr,
                                            std::vector<std::uint8_t> setup = defaultSetup()) {
    const DisplaySocket display = listenOnFreeDisplay(220, 300, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (display.fd < 0) return nullptr;
    return std::unique_ptr<FakeXServer>(
        new FakeXServer(display.fd, display.path(), display.name(), std::move(responder), std::move(setup)));
  }

  ~FakeXServer() {
    stop_ = true;
    thread_.join();
    for (const Client& client : clients_) ::close(client.fd);
    ::close(listener_);
    ::unlink(path_.c_str());
  }
  FakeXServer(const FakeXServer&) = delete;
  FakeXServer& operator=(const FakeXServer&) = delete;

  [[nodiscard]] const std::string& displayName() const { return name_; }
  // The process whose window is active (0: the window has no pid).
  void setActivePid(std::uint32_t pid) { activePid_ = pid; }
  // Clients left with a cut reply so far.
  [[nodiscard]] int stalled() const { return stalled_; }
  // Closes the connections of the clients left with a cut reply.
  void releaseStalled() { release_ = true; }

  // The set-up's answer (little-endian, as this machine's clients ask):
  // one screen, one pixmap format, one depth with one visual.
  static std::vector<std::uint8_t> defaultSetup() {
    std::vector<std::uint8_t> s(8 + 32);
    s[0] = 1;      // success
    put16(s, 2, 11);  // protocol 11.0
    put32(s, 12, 0x00200000);  // resource ids' base and mask
    put32(s, 16, 0x001fffff);
    put16(s, 24, 4);  // the vendor's length
    put16(s, 26, 0xffff);  // the longest request
    s[28] = 1;  // screens
    s[29] = 1;  // pixmap formats
    s[30] = 0;  // LSB first
    s[31] = 0;
    s[32] = 32;  // scanline unit and pad
    s[33] = 32;
    s[34] = 8;  // key codes
    s[35] = 255;
    for (char c : std::string("fake")) s.push_back(static_cast<std::uint8_t>(c));
    // Format: depth 24, 32 bits a pixel, pad 32.
    s.insert(s.end(), {24, 32, 32, 0, 0, 0, 0, 0});
    // The screen.
    const std::size_t screen = s.size();
    s.resize(screen + 40);
    put32(s, screen, kRoot);
    put32(s, screen + 4, 0x20);  // colour map
    put32(s, screen + 8, 0xffffff);
    put16(s, screen + 20, kWidth);
    put16(s, screen + 22, kHeight);
    put16(s, screen + 24, 20);
    put16(s, screen + 26, 15);
    put16(s, screen + 28, 1);
    put16(s, screen + 30, 1);
    put32(s, screen + 32, kVisual);
    s[screen + 38] = 24;  // root depth
    s[screen + 39] = 1;   // depths
    // Depth 24 with one visual.
    s.insert(s.end(), {24, 0, 1, 0, 0, 0, 0, 0});
    const std::size_t visual = s.size();
    s.resize(visual + 24);
    put32(s, visual, kVisual);
    s[visual + 4] = 4;  // TrueColor
    s[visual + 5] = 8;
    put16(s, visual + 6, 256);
    put32(s, visual + 8, 0xff0000);
    put32(s, visual + 12, 0xff00);
    put32(s, visual + 16, 0xff);
    put16(s, 6, static_cast<std::uint16_t>((s.size() - 8) / 4));
    return s;
  }

  // A reply's first 32 bytes for `request`: its data byte and its length in
  // 4-byte words (the bytes after the first 32).
  static std::vector<std::uint8_t> replyHead(const Request& request, std::uint8_t data, std::uint32_t length) {
    std::vector<std::uint8_t> reply(32);
    reply[0] = 1;
    reply[1] = data;
    put16(reply, 2, request.sequence);
    put32(reply, 4, length);
    return reply;
  }
  // A GetProperty reply: `format`, `type`, the item count it states, and
  // the data it holds.
  static std::vector<std::uint8_t> propertyReply(const Request& request, std::uint8_t format, std::uint32_t type,
                                                 std::uint32_t count, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> reply = replyHead(request, format, static_cast<std::uint32_t>((data.size() + 3) / 4));
    put32(reply, 8, type);
    put32(reply, 16, count);
    reply.insert(reply.end(), data.begin(), data.end());
    reply.resize(32 + (data.size() + 3) / 4 * 4);
    return reply;
  }
  static std::vector<std::uint8_t> card32Bytes(std::uint32_t value) {
    std::vector<std::uint8_t> bytes(4);
    put32(bytes, 0, value);
    return bytes;
  }

  static void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    std::memcpy(&bytes[at], &value, sizeof value);
  }
  static void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(&bytes[at], &value, sizeof value);
  }
  static std::uint32_t read32(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  }

 private:
  static_assert(std::endian::native == std::endian::little, "the fake server speaks little-endian");

  struct Client {
    int fd = -1;
    bool setUp = false;
    bool stalled = false;
    std::uint16_t sequence = 0;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
  };

  FakeXServer(int listener, std::string path, std::string name, Responder responder, std::vector<std::uint8_t> setup)
      : listener_(listener), path_(std::move(path)), name_(std::move(name)), responder_(std::move(responder)),
        setup_(std::move(setup)) {
    thread_ = std::thread([this] { serve(); });
  }

  Answer defaultAnswer(const Request& request) const {
    switch (request.opcode) {
      case kInternAtom: {
        // The name's length at 4, the name from 8.
        std::string name;
        if (request.bytes.size() >= 8) {
          const std::size_t length =
              std::min<std::size_t>(request.bytes[4] | (request.bytes[5] << 8), request.bytes.size() - 8);
          name.assign(request.bytes.begin() + 8, request.bytes.begin() + 8 + static_cast<std::ptrdiff_t>(length));
        }
        std::vector<std::uint8_t> reply = replyHead(request, 0, 0);
        put32(reply, 8, name == "_NET_ACTIVE_WINDOW" ? kActiveWindowAtom : name == "_NET_WM_PID" ? kPidAtom : 0);
        return {reply};
      }
      case kGetProperty: {
        const std::uint32_t window = request.card32(4);
        const std::uint32_t property = request.card32(8);
        if (window == kRoot && property == kActiveWindowAtom) {
          return {propertyReply(request, 32, kAtomWindow, 1, card32Bytes(kWindow))};
        }
        if (window == kWindow && property == kPidAtom && activePid_ != 0) {
          return {propertyReply(request, 32, kAtomCardinal, 1, card32Bytes(activePid_))};
        }
        return {propertyReply(request, 0, 0, 0, {})};  // no such property
      }
      case kGetInputFocus: {
        std::vector<std::uint8_t> reply = replyHead(request, 1, 0);
        put32(reply, 8, kRoot);
        return {reply};
      }
      case kQueryExtension:
        return {replyHead(request, 0, 0)};  // not present
      case kGetImage: {
        const std::size_t width = request.bytes.size() >= 16 ? request.bytes[12] | (request.bytes[13] << 8) : 0;
        const std::size_t height = request.bytes.size() >= 16 ? request.bytes[14] | (request.bytes[15] << 8) : 0;
        std::vector<std::uint8_t> reply = replyHead(request, 24, static_cast<std::uint32_t>(width * height));
        put32(reply, 8, kVisual);
        for (std::size_t i = 0; i < width * height; ++i) {
          reply.insert(reply.end(), {0x99, 0x66, 0x33, 0});
        }
        return {reply};
      }
      default: {
        // BadRequest.
        std::vector<std::uint8_t> error(32);
        error[1] = 1;
        put16(error, 2, request.sequence);
        error[10] = request.opcode;
        return {error};
      }
    }
  }

  // Takes what the client sent apart: the set-up, then whole requests.
  bool serveInput(Client& client) {
    if (!client.setUp) {
      if (client.in.size() < 12) return true;
      if (client.in[0] != 'l') return false;
      const std::size_t nameLength = client.in[6] | (client.in[7] << 8);
      const std::size_t dataLength = client.in[8] | (client.in[9] << 8);
      const std::size_t size = 12 + (nameLength + 3) / 4 * 4 + (dataLength + 3) / 4 * 4;
      if (client.in.size() < size) return true;
      client.in.erase(client.in.begin(), client.in.begin() + static_cast<std::ptrdiff_t>(size));
      client.out.insert(client.out.end(), setup_.begin(), setup_.end());
      client.setUp = true;
    }
    while (!client.stalled && client.in.size() >= 4) {
      const std::size_t size = std::size_t{static_cast<std::uint16_t>(client.in[2] | (client.in[3] << 8))} * 4;
      if (size < 4) return false;  // no big requests here
      if (client.in.size() < size) break;
      Request request;
      request.opcode = client.in[0];
      request.sequence = ++client.sequence;
      request.bytes.assign(client.in.begin(), client.in.begin() + static_cast<std::ptrdiff_t>(size));
      client.in.erase(client.in.begin(), client.in.begin() + static_cast<std::ptrdiff_t>(size));
      Answer answer = defaultAnswer(request);
      if (responder_) responder_(request, answer);
      client.out.insert(client.out.end(), answer.bytes.begin(), answer.bytes.end());
      if (answer.stallAfter) {
        client.stalled = true;
        ++stalled_;
      }
    }
    return true;
  }

  void serve() {
    while (!stop_) {
      if (release_.exchange(false)) {
        std::erase_if(clients_, [](const Client& c) {
          if (c.stalled) ::close(c.fd);
          return c.stalled;
        });
      }
      std::vector<pollfd> ready{{listener_, POLLIN, 0}};
      for (const Client& client : clients_) {
        ready.push_back({client.fd, static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});
      }
      if (::poll(ready.data(), ready.size(), 20) <= 0) continue;
      if ((ready[0].revents & POLLIN) != 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
          Client client;
          client.fd = fd;
          clients_.push_back(std::move(client));
        }
      }
      std::vector<int> gone;
      for (std::size_t i = 1; i < ready.size(); ++i) {
        Client& client = clients_[i - 1];
        bool keep = true;
        if ((ready[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
          std::uint8_t buffer[4096];
          const ssize_t got = ::read(client.fd, buffer, sizeof buffer);
          if (got > 0) {
            client.in.insert(client.in.end(), buffer, buffer + got);
            keep = serveInput(client);
          } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            keep = false;
          }
        }
        if (keep && !client.out.empty()) {
          const ssize_t put = ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
          if (put > 0) {
            client.out.erase(client.out.begin(), client.out.begin() + put);
          } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            keep = false;
          }
        }
        if (!keep) gone.push_back(client.fd);
      }
      for (const int fd : gone) {
        ::close(fd);
        std::erase_if(clients_, [fd](const Client& c) { return c.fd == fd; });
      }
    }
  }

  int listener_;
  std::string path_;
  std::string name_;
  Responder responder_;
  std::vector<std::uint8_t> setup_;
  std::atomic<std::uint32_t> activePid_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> release_{false};
  std::atomic<int> stalled_{0};
  std::vector<Client> clients_;  // the serving thread's
  std::thread thread_;
};

}  // namespace vantrel::testing
