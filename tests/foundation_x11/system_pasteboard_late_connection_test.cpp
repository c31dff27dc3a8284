// Copies made while the X server stalls, before the program's first use of
// the clipboard: the connection the writes waited for opens only once the
// server answers, after each call has returned within its bound. The newest
// copy must be offered then, while the program runs, and nothing older.
#include "vantrel/platform/desktop/system_pasteboard.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/files_test_support.h"
#include "tests/foundation_x11/clipboard_take.h"
#include "tests/foundation_x11/xclip_runner.h"
#include "tests/support/xvfb_server.h"

// Last: the X headers define None, Bool, Status...
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace vantrel::system_pasteboard_late_connection_test {
namespace {

using testing::ScopedEnv;
using testing::eventually;
using Clock = std::chrono::steady_clock;
using Changes = std::vector<std::string>;

// How long a call may take past its bound: a thread of a loaded machine
// can wait that long for a processor once its wait is over.
constexpr std::chrono::milliseconds kSchedulingSlack{1000};

// Every change of the clipboard's owner, as the X server tells a client
// that asks for them (XFixes), so that a copy offered only for a moment is
// seen too: "taken" when a window took the selection, "given up" when it
// went to nobody. Set up while the server answers, before it is stopped.
class ClipboardOwnerChanges {
 public:
  explicit ClipboardOwnerChanges(const std::string& displayName) : display_(XOpenDisplay(displayName.c_str())) {
    int errorBase = 0;
    if (display_ == nullptr || !XFixesQueryExtension(display_, &eventBase_, &errorBase)) return;
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), XInternAtom(display_, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    XSync(display_, False);
    ok_ = true;
  }
  ~ClipboardOwnerChanges() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ClipboardOwnerChanges(const ClipboardOwnerChanges&) = delete;
  ClipboardOwnerChanges& operator=(const ClipboardOwnerChanges&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }

  // The changes so far: the round trip brings every one the server made
  // before it. Only while the server answers.
  std::vector<std::string> seen() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != eventBase_ + XFixesSelectionNotify) continue;
      const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
      changes_.push_back(change.owner != None ? "taken" : "given up");
    }
    return changes_;
  }

 private:
  Display* display_;
  int eventBase_ = 0;
  bool ok_ = false;
  std::vector<std::string> changes_;
};

// A call of the program's: a clear, or a write of one text.
struct Call {
  enum class Kind { clear, write } kind;
  std::string text = {};
};

Call clear() { return {Call::Kind::clear}; }
Call write(std::string text) { return {Call::Kind::write, std::move(text)}; }

struct Case {
  const char* name;
  std::vector<Call> whileStopped;
  std::vector<Call> onceContinued;  // made at once after the server was let go on
  std::optional<std::string> offered;  // what other programs then paste; none: nothing
  // The owner changes made before the program's next copy takes the
  // clipboard; none when the order the server answers in decides them.
  std::optional<std::vector<std::string>> changes;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SystemPasteboardLateConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::findXclip().empty()) GTEST_SKIP() << "xclip is not installed; X11 clipboard test skipped";
    std::string whyNot;
    server = testing::XvfbServer::start(whyNot);
    if (!server) GTEST_SKIP() << whyNot << "; X11 clipboard test skipped";
    display = std::make_unique<ScopedEnv>("DISPLAY", server->displayName());
    owners = std::make_unique<ClipboardOwnerChanges>(server->displayName());
  }
  void TearDown() override {
    if (!server) return;
    server->resume();  // a check that failed while it was stopped
    owners.reset();
    // With no display named, clearing closes the general pasteboard's
    // connection, before the server stops.
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    Pasteboard::general().clearContents();
  }

  // Makes `call` on the general pasteboard; it must return within its bound.
  static void make(const Call& call) {
    Pasteboard& general = Pasteboard::general();
    const auto start = Clock::now();
    if (call.kind == Call::Kind::clear) {
      general.clearContents();
    } else {
      PasteboardItem item;
      item.setString(call.text, PasteboardType::string());
      general.writeItems({item});
    }
    EXPECT_LT(Clock::now() - start, testing::kPasteboardWriteLimit + kSchedulingSlack)
        << (call.kind == Call::Kind::clear ? "the clear" : "the write of \"" + call.text + "\"");
  }

  // What another program pastes now ("" when nothing is offered).
  std::string paste() const {
    return testing::runXclip(server->displayName(), {"-selection", "clipboard", "-o"}).output;
  }

  std::unique_ptr<testing::XvfbServer> server;
  std::unique_ptr<ScopedEnv> display;
  std::unique_ptr<ClipboardOwnerChanges> owners;
};

class SystemPasteboardLateConnectionTest : public SystemPasteboardLateConnection,
                                           public ::testing::WithParamInterface<Case> {};

TEST_P(SystemPasteboardLateConnectionTest, TheNewestCopyIsOfferedOnceTheConnectionOpens) {
  const Case& c = GetParam();
  ASSERT_TRUE(owners->ok()) << "no XFixes on the test display";
  auto& general = dynamic_cast<SystemPasteboard&>(Pasteboard::general());

  server->pause();
  for (const Call& call : c.whileStopped) make(call);
  server->resume();
  for (const Call& call : c.onceContinued) make(call);

  if (c.offered) {
    ASSERT_TRUE(eventually([&] { return paste() == *c.offered; }))
        << "\"" << *c.offered << "\" was never offered; pasted \"" << paste() << "\"";
    EXPECT_TRUE(general.ownsDesktopClipboard());
    EXPECT_EQ(general.stringForType(PasteboardType::string()), *c.offered);
  }
  // The program's next copy goes to the server after everything asked
  // before it: once it is offered, every change those made has been made.
  make(clear());
  make(write("next copy"));
  ASSERT_TRUE(eventually([&] { return paste() == "next copy"; }));
  if (c.changes) {
    std::vector<std::string> expected = *c.changes;
    expected.push_back("taken");  // the next copy's
    EXPECT_EQ(owners->seen(), expected);
  }
  EXPECT_EQ(paste(), "next copy");
}

INSTANTIATE_TEST_SUITE_P(
    Copies, SystemPasteboardLateConnectionTest,
    ::testing::Values(
        Case{"OneCopy", {clear(), write("first copy")}, {}, "first copy", Changes{"taken", "given up"}},
        // The first copy is never offered, not even for a moment.
        Case{"TwoCopies",
             {clear(), write("first copy"), clear(), write("second copy")},
             {},
             "second copy",
             Changes{"taken", "given up"}},
        Case{"ClearedAfterWriting", {clear(), write("first copy"), clear()}, {}, std::nullopt, Changes{}},
        // Whether the first copy was offered before the later one depends on
        // which came first, the late connection or the later copy.
        Case{"AWriteOnceTheServerAnswersSupersedes",
             {clear(), write("first copy")},
             {clear(), write("later copy")},
             "later copy",
             std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A copy offered late is served as any other: once another program has
// copied, it is what that program replaced, and the next write starts from
// empty rather than adding to it.
TEST_F(SystemPasteboardLateConnection, AnotherProgramsCopyReplacesACopyOfferedLate) {
  auto& general = dynamic_cast<SystemPasteboard&>(Pasteboard::general());
  server->pause();
  make(clear());
  make(write("first copy"));
  server->resume();
  ASSERT_TRUE(eventually([&] { return paste() == "first copy"; })) << "the copy was never offered";

  ASSERT_EQ(testing::runXclip(server->displayName(), {"-selection", "clipboard", "-i"}, "theirs").exitStatus, 0);
  ASSERT_TRUE(eventually([&] { return general.stringForType(PasteboardType::string()) == "theirs"; }));
  make(write("mine"));
  EXPECT_TRUE(eventually([&] { return paste() == "mine"; })) << "pasted \"" << paste() << "\"";
  const auto items = general.pasteboardItems();
  ASSERT_TRUE(items);
  EXPECT_EQ(items->size(), 1u);
  EXPECT_EQ(general.stringForType(PasteboardType::string()), "mine");
}

// A copy for another display, made while the first connection, to a
// stalled server, is still opening: the process's opens take turns (libX11
// holds a lock while it connects), so the copy's own connection opens late
// too, once the stalled server answers, and the copy is offered then, with
// what was copied before it (an HTML item, written while the other display
// was named). The stalled display, named no more, is offered nothing.
TEST_F(SystemPasteboardLateConnection, ACopyForAnotherDisplayIsOfferedOnceTheStalledOpenEnds) {
  std::string whyNot;
  const auto other = testing::XvfbServer::start(whyNot);
  if (!other) GTEST_SKIP() << whyNot << "; X11 clipboard test skipped";
  ASSERT_TRUE(owners->ok()) << "no XFixes on the test display";
  Pasteboard& general = Pasteboard::general();
  const std::string html = "<b>copied first</b>";
  server->pause();
  make(clear());
  const auto start = Clock::now();
  PasteboardItem first;
  first.setData(Data(html.begin(), html.end()), PasteboardType::html());
  general.writeItems({first});
  EXPECT_LT(Clock::now() - start, testing::kPasteboardWriteLimit + kSchedulingSlack);
  // No clear between: the write finds the display changed, and closing the
  // stalled connection must leave it the time its own connection needs.
  display.reset();  // the variable as it was, then the other display
  display = std::make_unique<ScopedEnv>("DISPLAY", other->displayName());
  make(write("for the other display"));
  server->resume();

  const auto pasteOther = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"-selection", "clipboard", "-o"});
    return testing::runXclip(other->displayName(), std::move(args)).output;
  };
  EXPECT_TRUE(eventually([&] { return pasteOther({}) == "for the other display"; }))
      << "pasted \"" << pasteOther({}) << "\"";
  EXPECT_EQ(pasteOther({"-t", "text/html"}), html);
  EXPECT_EQ(owners->seen(), Changes{});
  // The connection to the other display closes before that server stops.
  ScopedEnv noDisplay("DISPLAY", std::nullopt);
  general.clearContents();
}

}  // namespace
}  // namespace vantrel::system_pasteboard_late_connection_test
