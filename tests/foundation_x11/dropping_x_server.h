// An X display that drops each client right after the connection set-up:
// it relays the client's set-up to a real server and the answer back, then
// closes the client's socket, either at once (shut for reading before the
// answer goes, so the client's next write meets EPIPE, and SIGPIPE) or once the client has sent its first
// request (its next read meets the end: an I/O error). XOpenDisplay still
// talks to the server after the set-up, so both happen inside it.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb_server.h"

namespace vantrel::testing {

class DroppingXServer {
 public:
  enum class Drop { afterSetUp, afterFirstRequest };

  // Relays to `realDisplay` (":N" on this machine); nullptr when no display
  // number is free.
  static std::unique_ptr<DroppingXServer> start(const std::string& realDisplay, Drop drop) {
    const DisplaySocket display = listenOnFreeDisplay(160, 220, SOCK_CLOEXEC);
    if (display.fd < 0) return nullptr;
    return std::unique_ptr<DroppingXServer>(new DroppingXServer(display.fd, display.path(), display.name(),
                                                                "/tmp/.X11-unix/X" + realDisplay.substr(1), drop));
  }

  ~DroppingXServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
    ::unlink(path_.c_str());
  }
  DroppingXServer(const DroppingXServer&) = delete;
  DroppingXServer& operator=(const DroppingXServer&) = delete;

  [[nodiscard]] const std::string& displayName() const { return name_; }
  // Clients whose set-up was relayed, then dropped.
  [[nodiscard]] int dropped() const { return dropped_; }

 private:
  DroppingXServer(int listener, std::string path, std::string name, std::string realPath, Drop drop)
      : listener_(listener), path_(std::move(path)), name_(std::move(name)), realPath_(std::move(realPath)),
        drop_(drop) {
    thread_ = std::thread([this] { serve(); });
  }

  static bool readExactly(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd, out + done, size - done);
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }
  static bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    return true;
  }
  static std::uint16_t card16(const std::uint8_t* p, bool little) {
    return little ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }

  // The set-up request (12 bytes, then the padded authorisation name and
  // data) and the server's answer (8 bytes, then its stated length in
  // 4-byte units).
  bool relaySetUp(int client, int real) const {
    std::uint8_t head[12];
    if (!readExactly(client, head, sizeof head)) return false;
    const bool little = head[0] == 'l';
    const auto pad = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    std::vector<std::uint8_t> request(head, head + sizeof head);
    request.resize(sizeof head + pad(card16(head + 6, little)) + pad(card16(head + 8, little)));
    if (!readExactly(client, request.data() + sizeof head, request.size() - sizeof head)) return false;
    if (!writeAll(real, request.data(), request.size())) return false;
    std::uint8_t answerHead[8];
    if (!readExactly(real, answerHead, sizeof answerHead)) return false;
    std::vector<std::uint8_t> answer(answerHead, answerHead + sizeof answerHead);
    answer.resize(sizeof answerHead + std::size_t{card16(answerHead + 6, little)} * 4);
    if (!readExactly(real, answer.data() + sizeof answerHead, answer.size() - sizeof answerHead)) return false;
    // Shut for reading before the answer goes: the client's first write
    // after its set-up then surely meets EPIPE.
    if (drop_ == Drop::afterSetUp) ::shutdown(client, SHUT_RD);
    return writeAll(client, answer.data(), answer.size());
  }

  void serve() {
    while (!stop_) {
      pollfd ready{listener_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const int real = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, realPath_.c_str(), sizeof(address.sun_path) - 1);
      if (::connect(real, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && relaySetUp(client, real)) {
        if (drop_ == Drop::afterFirstRequest) {
          std::uint8_t request[4];
          (void)readExactly(client, request, sizeof request);
        }
        ++dropped_;
      }
      ::close(real);
      ::close(client);
    }
  }

  int listener_;
  std::string path_;
  std::string name_;
  std::string realPath_;
  Drop drop_;
  std::atomic<bool> stop_{false};
  std::atomic<int> dropped_{0};
  std::thread thread_;
};

}  // namespace vantrel::testing
