// The kit's screens, capture and active-window questions to a server whose
// answers are broken: a reply or a set-up whose counts say more than it
// holds, a reply that stops half way (skipped in a build without X11). The
// servers are fake ones of the test's own (no Xvfb needed).
#include <gtest/gtest.h>

#if VANTREL_TESTS_WITH_X11
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_x_server.h"
#include "vantrel/core/geometry.h"
#include "vantrel/platform/kit/screen.h"
#include "vantrel/platform/kit/proc_running_applications.h"
#include "vantrel/platform/kit/screen_provider.h"

namespace vantrel::x11_broken_replies_test {
namespace {

using Clock = std::chrono::steady_clock;
using testing::FakeXServer;

// The longest a question waits for a server (kServerAnswerLimit), and what
// a busy machine may add to it.
constexpr auto kAnswerLimit = std::chrono::milliseconds(5000);
constexpr auto kSlack = std::chrono::milliseconds(3000);

std::uint32_t ownPid() { return static_cast<std::uint32_t>(::getpid()); }

// The frontmost application's process on `display`, or 0 for none.
std::int64_t frontmostPid(const std::string& display) {
  const auto frontmost = ProcRunningApplications::create(display)->frontmostApplication();
  return frontmost ? frontmost->processIdentifier() : 0;
}

// A property reply whose item count says more than its data holds is no
// property, whichever of the two properties lies; an honest one is read.
TEST(X11BrokenReplies, APropertyWhoseCountSaysMoreThanItsDataIsNone) {
  struct Case {
    const char* what;
    std::function<void(const FakeXServer::Request&, FakeXServer::Answer&)> change;
    std::int64_t pid;
  };
  const auto pidReply = [](std::uint8_t format, std::uint32_t count, std::vector<std::uint8_t> data) {
    return [=](const FakeXServer::Request& request, FakeXServer::Answer& answer) {
      if (request.opcode == FakeXServer::kGetProperty && request.card32(4) == FakeXServer::kWindow) {
        answer.bytes = FakeXServer::propertyReply(request, format, FakeXServer::kAtomCardinal, count, data);
      }
    };
  };
  const Case cases[] = {
      {"an honest pid", pidReply(32, 1, FakeXServer::card32Bytes(ownPid())), ownPid()},
      {"one item said, no data", pidReply(32, 1, {}), 0},
      {"two items said, one sent", pidReply(32, 2, FakeXServer::card32Bytes(ownPid())), 0},
      {"items of 16 bits", pidReply(16, 2, FakeXServer::card32Bytes(ownPid())), 0},
      {"the active window said, no data",
       [](const FakeXServer::Request& request, FakeXServer::Answer& answer) {
         if (request.opcode == FakeXServer::kGetProperty && request.card32(4) == FakeXServer::kRoot) {
           answer.bytes = FakeXServer::propertyReply(request, 32, FakeXServer::kAtomWindow, 1, {});
         }
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto server = FakeXServer::start(c.change);
    ASSERT_NE(server, nullptr) << "no free display number";
    // What lies past a reply's end changes from call to call: asked a few
    // times.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frontmostPid(server->displayName()), c.pid);
  }
}

// A set-up answer whose counts say more than it holds gives no screens and
// no capture; an honest one gives the screen and its pixels.
TEST(X11BrokenReplies, ASetUpWhoseCountsSayMoreThanItHoldsGivesNoScreens) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
    std::string screen;  // appended to the display's name
    bool answers;
  };
  const Case cases[] = {
      {"honest", [](std::vector<std::uint8_t>&) {}, "", true},
      // Two screens said, one sent; the second asked for.
      {"two screens said", [](std::vector<std::uint8_t>& setup) { setup[28] = 2; }, ".1", false},
      // Three visuals said, one sent, and an image of a visual it does not
      // list (the reader would look past the first).
      {"three visuals said", [](std::vector<std::uint8_t>& setup) { setup[setup.size() - 24 - 6] = 3; }, "", false},
      // More formats said than the answer holds.
      {"200 formats said", [](std::vector<std::uint8_t>& setup) { setup[29] = 200; }, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> setup = FakeXServer::defaultSetup();
    c.change(setup);
    const auto server = FakeXServer::start(
        [](const FakeXServer::Request& request, FakeXServer::Answer& answer) {
          if (request.opcode == FakeXServer::kGetImage) FakeXServer::put32(answer.bytes, 8, 0x99);
        },
        setup);
    ASSERT_NE(server, nullptr) << "no free display number";
    const auto provider = X11ScreenProvider::create(server->displayName() + c.screen);
    const auto screens = provider->screens();
    const auto image = provider->createDisplayImage(0);
    if (c.answers) {
      ASSERT_EQ(screens.size(), 1u);
      EXPECT_EQ(screens[0]->frame(), Rect(0, 0, FakeXServer::kWidth, FakeXServer::kHeight));
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width, FakeXServer::kWidth);
      EXPECT_EQ(image->height, FakeXServer::kHeight);
    } else {
      EXPECT_TRUE(screens.empty());
      EXPECT_FALSE(image.has_value());
    }
  }
}

// A server that stops half way through a reply (its header has come, the
// rest never does) costs its own display's questions only: each answers
// none within its bound, while another server's questions answer right
// meanwhile; once the server lets go, its display answers again.
TEST(X11BrokenReplies, AServerStoppedHalfWayThroughAReplyCostsOnlyItsOwnDisplay) {
  struct Case {
    const char* what;
    std::uint8_t cutOpcode;
    std::function<bool(const std::string&)> answersNone;
  };
  const Case cases[] = {
      {"a capture", FakeXServer::kGetImage,
       [](const std::string& display) {
         return !X11ScreenProvider::create(display)->createDisplayImage(0).has_value();
       }},
      {"the active window", FakeXServer::kGetProperty,
       [](const std::string& display) { return frontmostPid(display) == 0; }},
      {"the screens", FakeXServer::kQueryExtension,
       [](const std::string& display) { return X11ScreenProvider::create(display)->screens().empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint8_t cut = c.cutOpcode;
    // The reply says at least 16 bytes more than its first 32 (a reply
    // shorter than that is made to), and stops 8 bytes past them.
    // Only the first such reply is cut.
    const auto stalled = FakeXServer::start([cut, done = false](const FakeXServer::Request& request,
                                                                FakeXServer::Answer& answer) mutable {
      if (request.opcode != cut || done) return;
      done = true;
      if (answer.bytes.size() < 48) {
        FakeXServer::put32(answer.bytes, 4, 4);
        answer.bytes.resize(48);
      }
      answer.bytes.resize(40);
      answer.stallAfter = true;
    });
    const auto healthy = FakeXServer::start();
    ASSERT_NE(stalled, nullptr) << "no free display number";
    ASSERT_NE(healthy, nullptr) << "no free display number";
    stalled->setActivePid(ownPid());
    healthy->setActivePid(ownPid());

    auto start = Clock::now();
    EXPECT_TRUE(c.answersNone(stalled->displayName()));
    EXPECT_LT(Clock::now() - start, kAnswerLimit + kSlack);
    EXPECT_EQ(stalled->stalled(), 1);

    // The other server answers, every question.
    start = Clock::now();
    const auto provider = X11ScreenProvider::create(healthy->displayName());
    const auto screens = provider->screens();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->frame(), Rect(0, 0, FakeXServer::kWidth, FakeXServer::kHeight));
    const auto image = provider->createDisplayImage(0);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->rgba.size(), std::size_t{FakeXServer::kWidth} * FakeXServer::kHeight * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(image->rgba.begin(), image->rgba.begin() + 4)),
              (std::vector<std::uint8_t>{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(frontmostPid(healthy->displayName()), ownPid());
    EXPECT_LT(Clock::now() - start, 3 * (kAnswerLimit + kSlack));

    // The stalled one's questions answer none within their bound,
    // whichever the screen named.
    for (const std::string& name : {stalled->displayName(), stalled->displayName() + ".0"}) {
      start = Clock::now();
      EXPECT_TRUE(X11ScreenProvider::create(name)->screens().empty());
      EXPECT_EQ(frontmostPid(name), 0);
      EXPECT_LT(Clock::now() - start, 2 * (kAnswerLimit + kSlack));
    }

    // Once it lets the client go, its display answers again (the limit is
    // for a broken run).
    stalled->releaseStalled();
    const auto until = Clock::now() + std::chrono::seconds(120);
    bool answered = false;
    while (!answered && Clock::now() < until) {
      answered = frontmostPid(stalled->displayName()) == ownPid();
      if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(answered);
  }
}

}  // namespace
}  // namespace vantrel::x11_broken_replies_test
#endif
