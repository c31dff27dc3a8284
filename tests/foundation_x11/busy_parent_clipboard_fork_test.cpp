// A parent whose threads copy to and read the desktop's clipboard, and log
// with local dates, forks many times at random moments. Children that call
// `exit` at once end at once; children that copy a text of their own and
// paste it with another client (xclip) each end with their copy on the
// clipboard, or with one line saying the clipboard is unavailable in them;
// never with a silent loss, and never hanging.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation_x11/clipboard_take.h"
#include "tests/foundation_x11/xclip_runner.h"
#include "tests/support/busy_forks.h"
#include "tests/support/fixtures.h"
#include "tests/support/spawn_self.h"
#include "tests/support/xvfb_server.h"
#include "vantrel/foundation/logs/csv_logger.h"
#include "vantrel/platform/desktop/system_pasteboard.h"
#include "vantrel/platform/foundation/files/url.h"

namespace vantrel::busy_parent_clipboard_fork_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kProgramVariable = "VANTREL_BUSY_CLIPBOARD_PROGRAM";
constexpr int kForks = 20;  // half end at once, half copy

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

PasteboardItem stringItem(const std::string& text) {
  PasteboardItem item;
  item.setString(text, PasteboardType::string());
  return item;
}

// The forking program ("<display>|<folder>" in `kProgramVariable`).
TEST(BusyParentClipboardFork, ForkingProgram) {
  const char* spec = std::getenv(kProgramVariable);
  if (spec == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  const std::string text = spec;
  const std::string display = text.substr(0, text.find('|'));
  const fs::path folder = text.substr(text.find('|') + 1);
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("TZ", "Europe/Paris", 1);
  auto& general = dynamic_cast<SystemPasteboard&>(Pasteboard::general());
  general.clearContents();
  ASSERT_TRUE(testing::writeTakesClipboard(general, {stringItem("parent 0")}));
  const auto csv = CsvLogger::createWithLogFileUrl("busy", URL::fileURLWithPath((folder / "csv.log").string()));
  ASSERT_TRUE(csv);

  std::atomic<bool> stop{false};
  std::atomic<int> records{0};
  // The parent copies until a working child is forked (the fork may come in
  // the middle of a copy), and then leaves the clipboard to the child until
  // it ends: a later copy of the parent's would rightly replace the child's.
  std::mutex copying;
  std::atomic<bool> leaveToChild{false};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 1; !stop; ++i) {
      {
        std::lock_guard lock(copying);
        if (!leaveToChild) {
          general.clearContents();
          general.writeItems({stringItem("parent " + std::to_string(i))});
        }
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
  });
  threads.emplace_back([&] {
    while (!stop) {
      (void)general.stringForType(PasteboardType::string());
      std::this_thread::sleep_for(milliseconds(1));
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      csv->log({"p" + std::to_string(records++)});
      if (i % 20 == 19) std::this_thread::sleep_for(milliseconds(1));
    }
  });
  std::this_thread::sleep_for(milliseconds(50));
  std::vector<std::array<int, 2>> go(kForks);
  for (auto& fds : go) ASSERT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0);

  const testing::ForkFigures figures = forks.run(
      kForks,
      [&](int index, bool) {
        // Once the parent's copy under way at the fork is done (a copy waits
        // for the server up to 5 s; the bound is for a parent that hangs).
        pollfd ready{go[static_cast<std::size_t>(index)][0], POLLIN, 0};
        if (::poll(&ready, 1, 60'000) != 1) return 4;
        const std::string own = "child " + std::to_string(index);
        const fs::path said = folder / ("said-" + std::to_string(index));
        const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (err < 0) return 3;
        ::dup2(err, STDERR_FILENO);
        ::close(err);
        csv->log({"c" + std::to_string(index)});
        general.clearContents();
        const auto copied = std::chrono::steady_clock::now();
        general.writeItems({stringItem(own)});
        // A child without a clipboard says so as it first tries to connect.
        if (fileText(said).empty() ? testing::ownsAfterWrite(general, copied) : general.ownsDesktopClipboard()) {
          const testing::XclipResult pasted = testing::runXclip(display, {"-selection", "clipboard", "-o"});
          return pasted.exitStatus == 0 && pasted.output == own ? 0 : 1;
        }
        // No clipboard in this child: it must have said so, in one line.
        const std::string words = fileText(said);
        if (words.find("unavailable") == std::string::npos || words.find('\n') != words.size() - 1) return 2;
        std::ofstream(folder / ("unavailable-" + std::to_string(index))) << words;
        return 0;
      },
      // A bound for a child that hangs: the working ones copy (a copy may
      // take its whole 5 s on a loaded machine) and start xclip.
      seconds(60),
      [&](int index, bool work) {
        if (!work) return;
        leaveToChild = true;
        { std::lock_guard lock(copying); }  // the copy under way is done
        (void)!::write(go[static_cast<std::size_t>(index)][1], "g", 1);
      },
      [&](int, bool) { leaveToChild = false; });

  stop = true;
  for (auto& thread : threads) thread.join();
  for (auto& fds : go) {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  int unavailable = 0;
  for (int i = 0; i < kForks; ++i) unavailable += fs::exists(folder / ("unavailable-" + std::to_string(i)));
  std::cout << figures.describe() << " (" << unavailable << " without a clipboard, said so)" << std::endl;
  for (int i = 0; i < kForks; ++i) {
    const std::string words = fileText(folder / ("said-" + std::to_string(i)));
    if (!words.empty()) std::cout << "child " << i << " said: " << words;
  }
  EXPECT_TRUE(figures.failures.empty()) << ::testing::PrintToString(figures.failures);

  ASSERT_TRUE(csv->flush(seconds(120)));
  std::map<std::string, int> counts;
  std::istringstream in(fileText(folder / "csv.log"));
  for (std::string line; std::getline(in, line);) ++counts[line.substr(line.find(',') + 1)];
  int wrong = 0;
  for (int i = 0; i < records; ++i) wrong += counts["p" + std::to_string(i)] != 1;
  for (int i = 0; i < static_cast<int>(figures.workedWell.size()); ++i) {
    if (figures.workedWell[static_cast<std::size_t>(i)]) wrong += counts["c" + std::to_string(i)] != 1;
  }
  EXPECT_EQ(wrong, 0) << "records missing or doubled";

  // The parent's clipboard still works.
  general.clearContents();
  EXPECT_TRUE(testing::writeTakesClipboard(general, {stringItem("parent at the end")}));
  const testing::XclipResult pasted = testing::runXclip(display, {"-selection", "clipboard", "-o"});
  EXPECT_EQ(pasted.output, "parent at the end");
  general.clearContents();
}

TEST(BusyParentClipboardFork, ChildrenOfAParentThatCopiesEndWithTheirCopyOrSaySoAtOnce) {
  if (std::getenv(kProgramVariable) != nullptr) GTEST_SKIP() << "not inside the forking program";
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator keeps its locks across a fork: a child
  // forked while a parent thread allocates may wait in malloc for good.
  GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe";
#endif
  if (testing::findXclip().empty()) GTEST_SKIP() << "xclip is not installed; X11 clipboard test skipped";
  VANTREL_REQUIRE_XVFB(server);
  testing::TemporaryDirectory temp;
  const fs::path output = temp.path() / "program.out";
  const pid_t program = testing::spawnThisProgram(
      "BusyParentClipboardFork.ForkingProgram",
      std::string(kProgramVariable) + "=" + server->displayName() + "|" + temp.path().string(), output.string());
  ASSERT_GT(program, 0);
  // Its children are waited for at most 60 s each, and it stops after three
  // failures: this bound is for a program that hangs.
  const int status = testing::waitForChild(program, seconds(240));
  const std::string said = fileText(output);
  EXPECT_EQ(status, 0) << "(-1: killed, or still running after 240 s)\n" << said;
  const auto figures = said.find(" forks: ");
  if (figures != std::string::npos) {
    const auto begin = said.rfind('\n', figures) + 1;
    std::cout << said.substr(begin, said.find('\n', figures) - begin) << std::endl;
  }
}

}  // namespace
}  // namespace vantrel::busy_parent_clipboard_fork_test
