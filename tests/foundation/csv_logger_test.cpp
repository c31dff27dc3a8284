#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "tests/foundation/files_test_support.h"
#include "tests/support/fixtures.h"
#include "vantrel/core/console.h"
#include "vantrel/core/internal/local_time_zone.h"
#include "vantrel/foundation/logs/csv_logger.h"
#include "vantrel/foundation/logs/internal/log_date.h"
#include "vantrel/foundation/logs/internal/log_file_writer.h"
#include "vantrel/platform/posix/unique_fd.h"

namespace vantrel::csv_logger_test {
namespace {

namespace fs = std::filesystem;
using testing::isLogDate;
using testing::readFile;
using testing::readLines;
using testing::ScopedEnv;
using testing::TemporaryDirectory;
using testing::writeFile;

URL fileUrl(const fs::path& p, bool isDirectory = false) { return URL::fileURLWithPath(p.string(), isDirectory); }

// How long a flush that must succeed may take, and a wait for lines to
// land: generous, since a loaded machine may keep the writer's thread from
// running for seconds; both end as soon as the lines are written.
constexpr std::chrono::milliseconds kFlushBound = std::chrono::minutes(2);

// One expected line: whether it starts with a date, then its exact bytes.
struct Expected {
  bool dated;
  std::string rest;
};

void expectLogContents(const std::string& contents, const std::vector<Expected>& lines) {
  std::size_t pos = 0;
  for (const Expected& line : lines) {
    SCOPED_TRACE(line.rest);
    if (line.dated) {
      ASSERT_LE(pos + 23, contents.size());
      EXPECT_TRUE(isLogDate(std::string_view(contents).substr(pos, 23))) << contents.substr(pos, 23);
      pos += 23;
    }
    ASSERT_EQ(contents.substr(pos, line.rest.size()), line.rest);
    pos += line.rest.size();
  }
  EXPECT_EQ(pos, contents.size()) << "unexpected tail: " << contents.substr(pos);
}

// Waits for a file to reach `lines` lines, for loggers no longer reachable.
bool waitForLines(const fs::path& path, std::size_t lines) {
  const auto deadline = std::chrono::steady_clock::now() + kFlushBound;
  while (readLines(path).size() < lines) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(CsvLoggerTest, LineFormats) {
  TemporaryDirectory tmp;
  auto logger = CsvLogger::create("formats", fileUrl(tmp.path(), true));
  logger->log({"a", "b", "c"});
  logger->log({});
  logger->logLine("t");
  logger->logLine("t", false);
  logger->logLine("");
  logger->logLine("", false);
  logger->log({"x,y", "line\nbreak", "ü"});
  ASSERT_TRUE(logger->flush(kFlushBound));
  expectLogContents(readFile(tmp.path() / "formats.log"), {
                                                             {true, ",a,b,c\n"},
                                                             {true, ",\n"},
                                                             {true, "t\n"},
                                                             {false, "t\n"},
                                                             {true, "\n"},
                                                             {false, "\n"},
                                                             {true, ",\"x,y\",\"line\nbreak\",ü\n"},
                                                         });
}

// A reader of RFC 4180 records (CRLF or LF between them), written here so
// the file is checked against the format rather than against the writer.
std::vector<std::vector<std::string>> readCsvRecords(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) {
          ADD_FAILURE() << "unclosed quote";
          return records;
        }
        if (text[i] != '"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      if (i < text.size() && text[i] != ',' && text[i] != '\n' && text.substr(i, 2) != "\r\n") {
        ADD_FAILURE() << "text after a closing quote at " << i;
        return records;
      }
      continue;
    }
    if (text[i] == ',') {
      record.push_back(std::exchange(field, {}));
      ++i;
    } else if (text[i] == '\n' || text.substr(i, 2) == "\r\n") {
      record.push_back(std::exchange(field, {}));
      records.push_back(std::exchange(record, {}));
      i += text[i] == '\n' ? 1 : 2;
    } else {
      field += text[i++];
    }
  }
  EXPECT_TRUE(field.empty() && record.empty()) << "last record without its line break";
  return records;
}

// A record as a failure message shows it: a long field cut to its ends,
// so that a record of megabytes makes a short message.
std::string shortText(const std::vector<std::string>& record) {
  std::string text = "{";
  for (const std::string& field : record) {
    text += field.size() <= 80 ? "\"" + field + "\""
                               : "\"" + field.substr(0, 40) + "\" ... \"" + field.substr(field.size() - 40) + "\" (" +
                                     std::to_string(field.size()) + " bytes)";
    text += " ";
  }
  return text + "}";
}

TEST(CsvLoggerTest, ValuesWithSeparatorsQuotesOrLineBreaksAreQuoted) {
  TemporaryDirectory tmp;
  auto logger = CsvLogger::createWithLogFileUrl("quoted", fileUrl(tmp.path() / "quoted.log"));
  const std::vector<std::string> values = {
      "note", "a, b", "line\nbreak", "say \"hi\"", "cr\ronly", "crlf\r\n", "\"", "", "ü plain 'x' \\ ;",
      ",",    "\"\"", " lead"};
  logger->log(values);
  logger->log({"plain", "fields"});
  ASSERT_TRUE(logger->flush(kFlushBound));
  const std::string contents = readFile(tmp.path() / "quoted.log");
  // Plain fields are written exactly as before; the others per RFC 4180.
  expectLogContents(contents, {{true, ",note,\"a, b\",\"line\nbreak\",\"say \"\"hi\"\"\",\"cr\ronly\",\"crlf\r\n\","
                                      "\"\"\"\",,ü plain 'x' \\ ;,\",\",\"\"\"\"\"\", lead\n"},
                               {true, ",plain,fields\n"}});
  const auto records = readCsvRecords(contents);
  ASSERT_EQ(records.size(), 2u);
  std::vector<std::string> expected = values;
  expected.insert(expected.begin(), records[0].at(0));  // the date
  EXPECT_EQ(records[0], expected);
  EXPECT_EQ(records[1], (std::vector<std::string>{records[1].at(0), "plain", "fields"}));
}

TEST(CsvLoggerTest, TornLastLineIsEndedBeforeTheNextRecord) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "torn.log";
  const std::string torn = "2017-03-05T14:07:09.042Z,k,torn";
  writeFile(file, torn);
  auto logger = CsvLogger::createWithLogFileUrl("torn", fileUrl(file));
  logger->log({"k", "after"});
  logger->logLine("next", false);
  ASSERT_TRUE(logger->flush(kFlushBound));
  const std::string contents = readFile(file);
  // The torn bytes stay; CAN and a line feed end them, once.
  ASSERT_EQ(contents.substr(0, torn.size() + 2), torn + "\x18\n");
  expectLogContents(contents.substr(torn.size() + 2), {{true, ",k,after\n"}, {false, "next\n"}});
  const auto records = readCsvRecords(contents);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].back().back(), '\x18');  // a reader can tell it never finished
  EXPECT_EQ(records[1], (std::vector<std::string>{records[1].at(0), "k", "after"}));
  EXPECT_TRUE(isLogDate(records[1].at(0)));

  // Another process that dies mid-line while the logger is open.
  {
    std::ofstream other(file, std::ios::app | std::ios::binary);
    other << "cut short";
  }
  logger->logLine("last", false);
  ASSERT_TRUE(logger->flush(kFlushBound));
  const std::string after = readFile(file);
  EXPECT_EQ(after.substr(contents.size()), "cut short\x18\nlast\n");
}

// A file left by a writer that stopped mid-record, in each state an RFC
// 4180 reader can be in, and the bytes the next write puts first so that
// its record stands on its own.
TEST(CsvLoggerTest, TornRecordsAreEndedWhateverStateTheyStoppedIn) {
  const std::string date = "2017-03-05 14:07:09.042";
  const std::string whole = date + ",k,\"a\nb\"\n";  // a whole record whose value holds a line feed
  constexpr std::size_t kWindow = foundation_internal::LogFileWriter::kTailWindow;
  // Over the window a writer reads: only the last dated line in it tells
  // where the last record starts.
  std::string big;
  while (big.size() <= kWindow) big += whole;
  // With no dated line in the window, the file is read from its start.
  std::string undated;
  while (undated.size() <= kWindow) undated += "plain line\n";
  // `start`, then a quoted value's lines up to `length` bytes in all, torn
  // there: from the window's start on, no line in it may start a record.
  const auto quotedTo = [](std::string start, std::size_t length) {
    const std::string lines = "a line of the value\n";
    while (start.size() + lines.size() <= length) start += lines;
    return start + lines.substr(0, length - start.size());
  };
  const std::string torn = date + ",k,\"";
  const struct {
    const char* name;
    std::string before;
    std::string end;  // written before the next record
    bool torn;        // the last record before the new one ends in CAN
  } cases[] = {
      {"empty file", "", "", false},
      {"whole records", whole + whole, "", false},
      {"whole record ending in a quoted line feed", date + ",k,\"a\n\"\n", "", false},
      {"inside an unquoted field", whole + date + ",k,tor", "\x18\n", true},
      {"right after a comma", date + ",k,", "\x18\n", true},
      {"inside a quoted value", whole + date + ",k,\"li", "\x18\"\n", true},
      {"right after a quoted line feed", date + ",\"line1\n", "\x18\"\n", true},
      {"a file that starts inside a quoted value", "\"x\n", "\x18\"\n", true},
      {"inside a doubled quote", date + ",k,\"say \"\"", "\x18\"\n", true},
      {"between the quotes of a doubled quote", date + ",k,\"say \"", ",\x18\n", true},
      {"after a closing quote", date + ",k,\"a,b\"", ",\x18\n", true},
      {"after CR LF inside a quoted value", date + ",k,\"crlf\r\n", "\x18\"\n", true},
      {"a torn line ended before", date + ",k,\"x\x18\"\n", "", false},
      {"long file, inside a quoted value", big + date + ",k,\"li\nne", "\x18\"\n", true},
      {"long file, right after a quoted line feed", big + date + ",k,\"line1\n", "\x18\"\n", true},
      {"long file, whole", big, "", false},
      {"long file of undated lines, inside a field", undated + "tor", "\x18\n", true},
      {"long file of undated lines, whole", undated, "", false},
      // The torn record's state is read from its start, however far back.
      {"torn a byte short of the window from its dated start", whole + quotedTo(torn, kWindow - 1), "\x18\"\n", true},
      {"torn at the window's length from its dated start", whole + quotedTo(torn, kWindow), "\x18\"\n", true},
      {"torn at twice the window, at a quoted line feed", whole + quotedTo(torn, 2 * kWindow - 1) + "\n",
       "\x18\"\n", true},
      {"torn in an undated quoted value longer than the window", whole + whole + quotedTo("\"", kWindow + kWindow / 2),
       "\x18\"\n", true},
      {"no dated line, a quote opened at the file's start", quotedTo("\"", kWindow + kWindow / 2), "\x18\"\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory tmp;
    const fs::path file = tmp.path() / "torn.log";
    writeFile(file, c.before);
    auto logger = CsvLogger::createWithLogFileUrl("torn", fileUrl(file));
    logger->log({"after", "x,\"y\"\nz"});
    ASSERT_TRUE(logger->flush(kFlushBound));
    const std::string contents = readFile(file);
    // The torn bytes stay as they are; the end follows them.
    ASSERT_TRUE(contents.starts_with(c.before));
    ASSERT_EQ(contents.substr(c.before.size(), c.end.size()), c.end);
    expectLogContents(contents.substr(c.before.size() + c.end.size()), {{true, ",after,\"x,\"\"y\"\"\nz\"\n"}});
    // The long files' leading whole records read as they are written; the
    // reader starts after them.
    const std::size_t wholeRecords = c.before.starts_with(big)       ? big.size()
                                     : c.before.starts_with(undated) ? undated.size()
                                                                     : 0;
    const auto records = readCsvRecords(std::string_view(contents).substr(wholeRecords));
    ASSERT_GE(records.size(), 1u);
    if (wholeRecords == 0 && c.before.starts_with(whole)) {
      EXPECT_TRUE(records.front() == (std::vector<std::string>{date, "k", "a\nb"})) << shortText(records.front());
    }
    EXPECT_TRUE(records.back() == (std::vector<std::string>{records.back().at(0), "after", "x,\"y\"\nz"}))
        << shortText(records.back());
    if (c.torn) {
      ASSERT_GE(records.size(), 2u);
      const std::string& last = records[records.size() - 2].back();
      EXPECT_TRUE(!last.empty() && last.back() == '\x18') << shortText({last});
    }
  }
}

// A line of `logLine` is written as given and may leave a quoted value
// open: the entry after it first ends that record, also in the same write,
// and nothing more is ended after the row that follows, in that write or
// the next. Another open holds the file's lock while the first entries are
// logged, so that one batch takes them all.
TEST(CsvLoggerTest, LineLeavingAQuoteOpenIsEndedBeforeTheNextEntryOfItsBatch) {
  struct Line {
    std::string text;
    bool dated;
    std::string end;  // written before the next entry
  };
  const struct {
    const char* name;
    std::vector<Line> lines;  // logged before the row
  } cases[] = {
      {"a quote opened after the date's comma", {{",\"open quote", true, "\x18\"\n"}}},
      {"a quote opened in a second field", {{"a,\"b", true, "\x18\"\n"}}},
      {"an undated line that opens a quote", {{"\"undated line", false, "\x18\"\n"}}},
      {"two lines that open quotes", {{"\"one", false, "\x18\"\n"}, {"two,\"", true, "\x18\"\n"}}},
      {"a quote closed within the line", {{"a,\"b\"", true, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory tmp;
    const fs::path file = tmp.path() / "open.log";
    auto logger = CsvLogger::createWithLogFileUrl("open", fileUrl(file));
    posix::UniqueFd holder(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(holder);
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    for (const Line& line : c.lines) logger->logLine(line.text, line.dated);
    logger->log({"after", "x"});
    logger->logLine("then", false);
    holder.reset();
    ASSERT_TRUE(logger->flush(kFlushBound));
    logger->log({"later"});
    ASSERT_TRUE(logger->flush(kFlushBound));
    const std::string contents = readFile(file);
    std::vector<Expected> expected;
    for (const Line& line : c.lines) expected.push_back({line.dated, line.text + "\n" + line.end});
    expected.push_back({true, ",after,x\n"});
    expected.push_back({false, "then\n"});
    expected.push_back({true, ",later\n"});
    expectLogContents(contents, expected);
    const auto records = readCsvRecords(contents);
    ASSERT_EQ(records.size(), c.lines.size() + 3);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const std::string& last = records[i].back();
      EXPECT_EQ(!last.empty() && last.back() == '\x18', !c.lines[i].end.empty()) << last;
    }
    const std::vector<std::string>& row = records[c.lines.size()];
    EXPECT_EQ(row, (std::vector<std::string>{row.at(0), "after", "x"}));
    EXPECT_TRUE(isLogDate(row.at(0)));
  }
}

// Another writer appends more than the window after the logger's last
// write, and stops inside a quoted value, with no dated line in what it
// wrote: the logger reads that from its own last end, which still holds,
// not from the last dated line before it, which here is inside its own
// last value and would leave it in the wrong state.
TEST(CsvLoggerTest, RecordTornPastTheWindowAfterTheLoggersLastWriteIsReadFromThatWrite) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "appended.log";
  auto logger = CsvLogger::createWithLogFileUrl("appended", fileUrl(file));
  const std::string misleading = "a\n2017-03-05 14:07:09.042,\"";
  logger->log({"first", misleading});
  ASSERT_TRUE(logger->flush(kFlushBound));
  const std::string before = readFile(file);
  std::string appended;
  std::size_t plainLines = 0;
  for (; appended.size() <= foundation_internal::LogFileWriter::kTailWindow; ++plainLines) appended += "plain line\n";
  appended += "\"torn";
  {
    std::ofstream other(file, std::ios::app | std::ios::binary);
    other << appended;
  }
  logger->log({"after", "x"});
  ASSERT_TRUE(logger->flush(kFlushBound));
  const std::string contents = readFile(file);
  const std::string end = "\x18\"\n";
  ASSERT_TRUE(contents.starts_with(before + appended));
  ASSERT_EQ(contents.substr(before.size() + appended.size(), end.size()), end);
  expectLogContents(contents.substr(before.size() + appended.size() + end.size()), {{true, ",after,x\n"}});
  const auto records = readCsvRecords(contents);
  ASSERT_EQ(records.size(), plainLines + 3);
  EXPECT_EQ(records.front(), (std::vector<std::string>{records.front().at(0), "first", misleading}));
  EXPECT_EQ(records[records.size() - 2], std::vector<std::string>{"torn\x18"});
  EXPECT_EQ(records.back(), (std::vector<std::string>{records.back().at(0), "after", "x"}));
}

// A record another writer leaves torn while the logger is open is ended by
// the logger's next write, whatever it stopped inside.
TEST(CsvLoggerTest, RecordTornByAnotherWriterWhileOpenIsEnded) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "shared.log";
  auto logger = CsvLogger::createWithLogFileUrl("shared", fileUrl(file));
  logger->log({"first", "a\nb"});
  ASSERT_TRUE(logger->flush(kFlushBound));
  const struct {
    std::string appended;
    std::string end;
  } steps[] = {
      {"2017-03-05 14:07:09.042,other,\"cut\n", "\x18\"\n"},
      {"2017-03-05 14:07:09.042,other,whole\n", ""},
      {"2017-03-05 14:07:09.042,other,\"closed\"", ",\x18\n"},
      {"", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.appended);
    const std::string before = readFile(file);
    {
      std::ofstream other(file, std::ios::app | std::ios::binary);
      other << step.appended;
    }
    logger->logLine("next", false);
    ASSERT_TRUE(logger->flush(kFlushBound));
    EXPECT_EQ(readFile(file).substr(before.size()), step.appended + step.end + "next\n");
  }
  EXPECT_EQ(readCsvRecords(readFile(file)).size(), 8u);
}

// The file is cut to nothing under the logger and another writer leaves a
// quoted value torn, longer than the file was: where the logger's last
// write ended is now inside that value, and the logger must read the tail
// again rather than trust it.
TEST(CsvLoggerTest, FileCutShortAndWrittenAgainByAnotherIsReadAgain) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "cut.log";
  auto logger = CsvLogger::createWithLogFileUrl("cut", fileUrl(file));
  logger->log({"r1"});
  ASSERT_TRUE(logger->flush(kFlushBound));
  const auto oldSize = fs::file_size(file);
  fs::resize_file(file, 0);
  const std::string torn = "2017-03-05 14:07:09.042,other,\"" + std::string(oldSize * 3, 'v');
  {
    std::ofstream other(file, std::ios::app | std::ios::binary);
    other << torn;
  }
  logger->log({"r3"});
  ASSERT_TRUE(logger->flush(kFlushBound));
  const std::string contents = readFile(file);
  ASSERT_EQ(contents.substr(0, torn.size() + 3), torn + "\x18\"\n");
  expectLogContents(contents.substr(torn.size() + 3), {{true, ",r3\n"}});
  const auto records = readCsvRecords(contents);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], (std::vector<std::string>{records[1].at(0), "r3"}));
}

// The same, refilled to the very size the logger left and ending in the
// bytes it wrote last: after short last writes, those bytes alone do not
// tell the file is still the logger's. The 32 bytes before its end do.
TEST(CsvLoggerTest, FileRefilledToTheSameSizeEndingInTheLoggersLastBytesIsReadAgain) {
  struct Line {
    std::string text;
    bool dated;
  };
  const struct {
    const char* name;
    std::vector<Line> last;  // written after the first record, each flushed on its own
  } cases[] = {
      {"an empty plain line", {{"", false}}},
      {"a short plain line", {{"x", false}}},
      {"three empty plain lines", {{"", false}, {"", false}, {"", false}}},
      {"a dated empty line", {{"", true}}},
      {"a short plain line after a dated one", {{"", true}, {"y", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory tmp;
    const fs::path file = tmp.path() / "refilled.log";
    auto logger = CsvLogger::createWithLogFileUrl("refilled", fileUrl(file));
    logger->log({std::string(60, 'a')});
    ASSERT_TRUE(logger->flush(kFlushBound));
    const auto firstSize = fs::file_size(file);
    for (const Line& line : c.last) {
      logger->logLine(line.text, line.dated);
      ASSERT_TRUE(logger->flush(kFlushBound));
    }
    const std::string before = readFile(file);
    const std::string lastBytes = before.substr(firstSize);
    ASSERT_LT(lastBytes.size(), 32u);
    // Another writer's record, torn inside a quoted value, just as long and
    // ending in those bytes: a line feed inside the value.
    const std::string open = "2017-03-05 14:07:09.042,other,\"";
    const std::string refill = open + std::string(before.size() - open.size() - lastBytes.size(), 'v') + lastBytes;
    ASSERT_EQ(refill.size(), before.size());
    fs::resize_file(file, 0);
    {
      std::ofstream other(file, std::ios::app | std::ios::binary);
      other << refill;
    }
    logger->log({"r3"});
    ASSERT_TRUE(logger->flush(kFlushBound));
    const std::string contents = readFile(file);
    ASSERT_EQ(contents.substr(0, refill.size() + 3), refill + "\x18\"\n");
    expectLogContents(contents.substr(refill.size() + 3), {{true, ",r3\n"}});
    const auto records = readCsvRecords(contents);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (std::vector<std::string>{records[1].at(0), "r3"}));
  }
}

// ---- A file cut while a writer looks back over a torn record ----

// When the look at the tail cuts the file (another process truncating it),
// and to what length. A look reads the window first, then back piece by
// piece to the torn record's start, then forward again.
enum class CutWhen { windowRead, backRead, forwardRead, everyRead };

struct CutPlan {
  ino_t file = 0;  // the file of the writer whose look cuts
  std::string path;
  CutWhen when = CutWhen::windowRead;
  std::int64_t length = 0;  // cut to; on every read, `kEveryReadStep` less each time
  std::int64_t lastOffset = -1;
  bool cut = false;
  int reads = 0;
};

constexpr std::int64_t kEveryReadStep = 4096;

// Written before the writer's thread takes the batch, read after the flush.
CutPlan gCutPlan;

void cutDuringLook(int fd, std::int64_t offset) {
  struct stat status {};
  CutPlan& plan = gCutPlan;
  if (::fstat(fd, &status) != 0 || status.st_ino != plan.file) return;
  const CutWhen now = ++plan.reads == 1 ? CutWhen::windowRead
                      : offset < plan.lastOffset ? CutWhen::backRead
                                                 : CutWhen::forwardRead;
  plan.lastOffset = offset;
  if (plan.when == CutWhen::everyRead) {
    plan.length -= kEveryReadStep;
  } else if (plan.cut || now != plan.when) {
    return;
  }
  plan.cut = true;
  EXPECT_EQ(::truncate(plan.path.c_str(), plan.length), 0);
}

// The file is cut during a writer's first look over a record torn inside
// a quoted value longer than the window, which it reads back to its dated
// start: a read that comes short, or a cut past what is left to read, must
// make the writer look again at the file as it is, so that its record
// starts after the end the cut file needs and a reader finds it.
TEST(CsvLoggerTest, FileCutDuringTheLookBackOverATornRecordIsLookedAtAgain) {
  constexpr std::size_t kWindow = foundation_internal::LogFileWriter::kTailWindow;
  const std::string whole = "2017-03-05 14:07:09.042,k,\"a\nb\"\n";
  std::string torn = "2017-03-05 14:07:09.042,k,\"";
  while (torn.size() < kWindow * 7 / 2) torn += "a line of the value\n";
  const auto inValue = static_cast<std::int64_t>(whole.size() + torn.size() / 2);
  const struct {
    const char* name;
    std::string before;
    CutWhen when;
    std::int64_t length;
    std::string end;  // written before the record after the cut
    std::size_t records;
  } cases[] = {
      {"inside the value, before the window is read", whole + torn, CutWhen::windowRead, inValue, "\x18\"\n", 3},
      {"inside the value, while reading back", whole + torn, CutWhen::backRead, inValue, "\x18\"\n", 3},
      // The file ends after a quote that closes the value; the cut, past
      // every piece still to read, leaves the value open.
      {"before the value's closing quote, while reading forward", whole + torn + "\"", CutWhen::forwardRead,
       static_cast<std::int64_t>(whole.size() + torn.size() - 1), "\x18\"\n", 3},
      {"a little more at every read", whole + torn, CutWhen::everyRead,
       static_cast<std::int64_t>(whole.size() + torn.size()), "\x18\"\n", 3},
      {"to nothing, while reading back", whole + torn, CutWhen::backRead, 0, "", 1},
      {"to a record's end, while reading back", whole + torn, CutWhen::backRead,
       static_cast<std::int64_t>(whole.size()), "", 2},
  };
  // Each case to its end, whatever an earlier one found.
  const auto check = [&](const auto& c) {
    TemporaryDirectory tmp;
    const fs::path file = tmp.path() / "cut.log";
    writeFile(file, c.before);
    auto logger = CsvLogger::createWithLogFileUrl("cut", fileUrl(file));
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    gCutPlan = CutPlan{status.st_ino, file.string(), c.when, c.length};
    foundation_internal::LogFileWriter::setLookReadHookForTesting(cutDuringLook);
    logger->log({"after", "x"});
    const bool flushed = logger->flush(kFlushBound);
    foundation_internal::LogFileWriter::setLookReadHookForTesting(nullptr);
    ASSERT_TRUE(flushed);
    ASSERT_TRUE(gCutPlan.cut);
    const auto length = static_cast<std::size_t>(gCutPlan.length);
    const std::string contents = readFile(file);
    ASSERT_TRUE(std::string_view(contents).starts_with(std::string_view(c.before).substr(0, length)));
    ASSERT_EQ(contents.substr(length, c.end.size()), c.end);
    expectLogContents(contents.substr(length + c.end.size()), {{true, ",after,x\n"}});
    const auto records = readCsvRecords(contents);
    ASSERT_EQ(records.size(), c.records);
    EXPECT_EQ(records.back(), (std::vector<std::string>{records.back().at(0), "after", "x"}));
    if (!c.end.empty()) {
      EXPECT_EQ(records[records.size() - 2].back().back(), '\x18');
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    check(c);
  }
}

// ---- Writers killed at random moments ----

constexpr const char* kCrashWriterVariable = "VANTREL_CSV_CRASH_WRITER";

// Record `index` of writer `writer`: awkward for a reader (quotes, commas,
// line breaks) and of varied length, up to some hundred kilobytes, so that
// a kill often lands inside a write. No digit follows a line feed, so no
// line of a value looks like the start of a record.
std::vector<std::string> crashRecord(int writer, int index) {
  std::mt19937 rng(static_cast<std::uint32_t>(writer) * 100003u + static_cast<std::uint32_t>(index));
  static constexpr std::string_view kPieces[] = {"a", "b c", ",", "\"", "\"\"", "\n", "\r\n", "ü", "x\ny", "\"\n"};
  std::string payload;
  for (std::uint32_t i = rng() % 40; i > 0; --i) payload += kPieces[rng() % std::size(kPieces)];
  if (rng() % 4 == 0 && !payload.empty()) {
    const std::string piece = payload;
    for (std::size_t length = 20000 + rng() % 130000; payload.size() < length;) payload += piece;
  }
  return {"r", std::to_string(writer), std::to_string(index), payload};
}

// The child: logs records and, after each flush that wrote them, reports
// through `reports` how many are in the file, until it is killed.
[[noreturn]] void runCrashWriter(const std::string& file, int writer, int reports) {
  auto logger = CsvLogger::createWithLogFileUrl("crash", fileUrl(file));
  // Bounded, should the parent be gone.
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int index = 0; std::chrono::steady_clock::now() < stop; ++index) {
    logger->log(crashRecord(writer, index));
    if (logger->flush()) {
      const std::int32_t inFile = index + 1;
      if (::write(reports, &inFile, sizeof inFile) != static_cast<ssize_t>(sizeof inFile)) break;
    }
  }
  std::_Exit(0);
}

// Whether this process runs one thread only, so that a forked child may
// start the library's threads afresh.
bool singleThreaded() {
  std::size_t threads = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++threads;
  return threads == 1;
}

// A writer child: forked while this process runs one thread, else (other
// tests ran before in this process and left threads) this test program
// started again, which runs only this test and takes its part from
// `kCrashWriterVariable`. Its reports arrive at `reports`.
pid_t startCrashWriter(const std::string& file, int writer, int fds[2]) {
  if (singleThreaded()) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      runCrashWriter(file, writer, fds[1]);
    }
    return child;
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string program = fs::read_symlink("/proc/self/exe").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {program.data(), filter.data(), nullptr};
  pid_t child = -1;
  ScopedEnv spec(kCrashWriterVariable, file + ":" + std::to_string(writer));
  if (::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Reads the child's reports into `inFile` (the last one); answers false when
// none came within `timeout`, or the pipe closed.
bool readReports(int fd, std::int32_t& inFile, int timeoutMs) {
  pollfd poll{fd, POLLIN, 0};
  if (::poll(&poll, 1, timeoutMs) != 1) return false;
  std::int32_t reports[64];
  const ssize_t n = ::read(fd, reports, sizeof reports);
  if (n <= 0) return false;
  inFile = reports[static_cast<std::size_t>(n) / sizeof(std::int32_t) - 1];
  return true;
}

TEST(CsvLoggerTest, FlushedRecordsSurviveWritersKilledAtRandomMoments) {
  if (const char* spec = std::getenv(kCrashWriterVariable)) {
    const std::string_view text = spec;
    const std::size_t colon = text.rfind(':');
    runCrashWriter(std::string(text.substr(0, colon)), std::stoi(std::string(text.substr(colon + 1))), 3);
  }
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "crash.log";
  // More than a writer reads of a file it meets: each new writer finds the
  // last record's start by its date.
  const std::string startRecord = "2017-03-05 14:07:09.042,s,\"a\nb\"\n";
  std::string start;
  while (start.size() <= foundation_internal::LogFileWriter::kTailWindow) start += startRecord;
  writeFile(file, start);

  std::mt19937 rng(20261211);
  std::map<int, std::int32_t> inFile;  // writer → records its reports put in the file
  // Five writers at least, however long a start takes (a writer is this
  // program started afresh when other cases left threads running), then
  // more while four seconds last.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int writers = 0;
  for (; writers < 50 && (writers < 5 || std::chrono::steady_clock::now() < deadline); ++writers) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = startCrashWriter(file.string(), writers, fds);
    ::close(fds[1]);
    ASSERT_GT(child, 0);
    std::int32_t reported = 0;
    const bool started = readReports(fds[0], reported, 30000);
    // Killed at a random moment after its first flush, and then as soon as
    // the file grows: often inside a write, which the kill cuts short.
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 20000);
    while (started) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readReports(fds[0], reported, static_cast<int>(left.count()))) break;
    }
    const auto grown = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (const auto size = fs::file_size(file); started && fs::file_size(file) == size;) {
      if (std::chrono::steady_clock::now() > grown) break;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    while (readReports(fds[0], reported, 1000)) {
    }
    ::close(fds[0]);
    ASSERT_TRUE(started) << "writer " << writers << " never flushed";
    inFile[writers] = reported;
  }
  EXPECT_GE(writers, 5);
  // A last writer ends what the last one tore.
  auto logger = CsvLogger::createWithLogFileUrl("crash", fileUrl(file));
  logger->logLine("end", false);
  ASSERT_TRUE(logger->flush(kFlushBound));

  // The leading records are whole as written; the reader starts after them.
  const std::string contents = readFile(file);
  ASSERT_EQ(contents.substr(0, start.size()), start);
  const auto records = readCsvRecords(std::string_view(contents).substr(start.size()));
  std::map<int, std::set<int>> intact;
  std::size_t torn = 0;
  for (const auto& record : records) {
    ASSERT_FALSE(record.empty());
    if (!record.back().empty() && record.back().back() == '\x18') {
      ++torn;
    } else if (record.size() == 5 && record[1] == "r") {
      EXPECT_TRUE(isLogDate(record[0])) << record[0];
      const int writer = std::stoi(record[2]);
      const int index = std::stoi(record[3]);
      EXPECT_EQ(std::vector<std::string>(record.begin() + 1, record.end()), crashRecord(writer, index));
      intact[writer].insert(index);
    } else {
      EXPECT_EQ(record, std::vector<std::string>{"end"});
    }
  }
  std::size_t flushed = 0;
  for (const auto& [writer, count] : inFile) {
    for (int index = 0; index < count; ++index) {
      EXPECT_TRUE(intact[writer].contains(index)) << "writer " << writer << " lost flushed record " << index;
    }
    flushed += static_cast<std::size_t>(count);
  }
  EXPECT_GT(flushed, 0u);
  std::cout << writers << " writers killed, " << flushed << " flushed records read back, " << torn
            << " torn records ended\n";
}

TEST(CsvLoggerTest, DateFormatIsFixedAndUsesTheLocalTimeZone) {
  // 2017-03-05 14:07:09.042 UTC.
  std::tm utc{};
  utc.tm_year = 117;
  utc.tm_mon = 2;
  utc.tm_mday = 5;
  utc.tm_hour = 14;
  utc.tm_min = 7;
  utc.tm_sec = 9;
  const auto moment = std::chrono::system_clock::from_time_t(::timegm(&utc)) + std::chrono::milliseconds(42);
  struct Case {
    std::string tz;
    std::chrono::system_clock::time_point date;
    std::string expected;
  };
  const Case cases[] = {
      {"UTC0", moment, "2017-03-05 14:07:09.042"},
      {"XST-5:30", moment, "2017-03-05 19:37:09.042"},
      {"YST+10", moment, "2017-03-05 04:07:09.042"},
      {"UTC0", std::chrono::system_clock::time_point(std::chrono::milliseconds(-1)), "1969-12-31 23:59:59.999"},
      {"UTC0", std::chrono::system_clock::time_point(), "1970-01-01 00:00:00.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    ScopedEnv tz("TZ", c.tz);
    ::tzset();
    core_internal::lookAtLocalZoneNow();
    std::string out;
    foundation_internal::appendLogDate(out, c.date);
    EXPECT_EQ(out, c.expected);
  }
  ::tzset();
  core_internal::lookAtLocalZoneNow();
}

// The longest timeouts mean "wait as long as it takes", not an overflow
// into the past.
TEST(CsvLoggerTest, FlushWithTheLongestTimeoutWaits) {
  TemporaryDirectory tmp;
  auto logger = CsvLogger::create("forever", fileUrl(tmp.path(), true));
  logger->logLine("kept", false);
  EXPECT_TRUE(logger->flush(std::chrono::milliseconds::max()));
  CsvLogger::flushAll(std::chrono::milliseconds::max());
  EXPECT_EQ(readLines(tmp.path() / "forever.log"), std::vector<std::string>{"kept"});
}

TEST(CsvLoggerTest, DateIsTheMomentOfTheCall) {
  TemporaryDirectory tmp;
  auto logger = CsvLogger::create("dates", fileUrl(tmp.path(), true));
  logger->logLine("first");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  logger->logLine("second");
  ASSERT_TRUE(logger->flush(kFlushBound));
  auto lines = readLines(tmp.path() / "dates.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[0].substr(0, 23), lines[1].substr(0, 23));
}

TEST(CsvLoggerTest, AppendsToExistingContent) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "existing.log";
  writeFile(file, "old line\n");
  auto logger = CsvLogger::createWithLogFileUrl("ignored", fileUrl(file));
  logger->logLine("new", false);
  ASSERT_TRUE(logger->flush(kFlushBound));
  EXPECT_EQ(readFile(file), "old line\nnew\n");
}

TEST(CsvLoggerTest, FileLocations) {
  TemporaryDirectory tmp;
  ScopedEnv home("HOME", tmp.path().string());
  ScopedEnv data("XDG_DATA_HOME", (tmp.path() / "data").string());
  auto inLibrary = CsvLogger::create("x");
  inLibrary->logLine("in library", false);
  auto inBase = CsvLogger::create("y", fileUrl(tmp.path() / "made" / "here", true));
  inBase->logLine("in base", false);
  ASSERT_TRUE(inLibrary->flush(kFlushBound));
  ASSERT_TRUE(inBase->flush(kFlushBound));
  EXPECT_EQ(readFile(tmp.path() / "data" / "Private Documents" / "logs" / "x.log"), "in library\n");
  EXPECT_EQ(readFile(tmp.path() / "made" / "here" / "y.log"), "in base\n");
}

TEST(CsvLoggerTest, OpeningFailures) {
  TemporaryDirectory tmp;
  EXPECT_THROW_DESCRIPTION((void)CsvLogger::createWithLogFileUrl("n", fileUrl(tmp.path() / "no" / "such.log")),
                           CsvLogger::Errur, "cannotCreateFile");
  try {
    (void)CsvLogger::createWithLogFileUrl("n", fileUrl(tmp.path()));  // a folder
    ADD_FAILURE();
  } catch (const CsvLogger::Errur& e) {
    EXPECT_EQ(e.kind, CsvLogger::Errur::Case::cannotOpenHandle);
    EXPECT_EQ(e, CsvLogger::Errur(CsvLogger::Errur::Case::cannotOpenHandle));
  }
  // The folder cannot be made: printed, then cannotCreateFile.
  writeFile(tmp.path() / "file", "");
  ConsoleCapture capture;
  EXPECT_THROW_DESCRIPTION((void)CsvLogger::create("n", fileUrl(tmp.path() / "file" / "sub", true)), CsvLogger::Errur,
                           "cannotCreateFile");
  EXPECT_EQ(capture.standardOutput(),
            "📛 IMPORTANT!! 📛 = Couldn't create dir " + (tmp.path() / "file" / "sub").string() + ": Not a directory\n");
}

TEST(CsvLoggerTest, TwoLoggersOnOneFileNeverOverwriteEachOther) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "shared.log";
  auto first = CsvLogger::createWithLogFileUrl("a", fileUrl(file));
  auto second = CsvLogger::createWithLogFileUrl("b", fileUrl(file));
  for (int i = 0; i < 200; ++i) {
    first->logLine("first " + std::to_string(i), false);
    second->logLine("second " + std::to_string(i), false);
  }
  ASSERT_TRUE(first->flush(kFlushBound));
  ASSERT_TRUE(second->flush(kFlushBound));
  const auto lines = readLines(file);
  ASSERT_EQ(lines.size(), 400u);
  int nextFirst = 0;
  int nextSecond = 0;
  for (const std::string& line : lines) {
    if (line == "first " + std::to_string(nextFirst)) ++nextFirst;
    else if (line == "second " + std::to_string(nextSecond)) ++nextSecond;
    else ADD_FAILURE() << "unexpected line " << line;
  }
  EXPECT_EQ(nextFirst, 200);
  EXPECT_EQ(nextSecond, 200);
}

TEST(CsvLoggerTest, ReleasedLoggerStillWritesItsQueuedLines) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "released.log";
  {
    auto logger = CsvLogger::createWithLogFileUrl("r", fileUrl(file));
    for (int i = 0; i < 100; ++i) logger->logLine(std::to_string(i), false);
  }
  ASSERT_TRUE(waitForLines(file, 100));
  const auto lines = readLines(file);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], std::to_string(i));
}

// The child logs and exits at once; the exit hook must write every line.
void logAndExit(const fs::path& file, int count, bool releaseFirst) {
  auto logger = CsvLogger::createWithLogFileUrl("child", fileUrl(file));
  for (int i = 0; i < count; ++i) logger->log({std::to_string(i), "payload"});
  if (releaseFirst) logger.reset();
  std::exit(0);
}

TEST(CsvLoggerTest, LinesQueuedAtExitAreWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::string name;
    int count;
    bool releaseFirst;
  };
  const Case cases[] = {{"few lines", 5, false}, {"a long burst", 50000, false}, {"logger released", 2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child re-runs this test from the start, so the folder is named
    // after the parent process rather than made at random.
    const fs::path dir = testing::deathTestFolder("csv-exit");
    const fs::path file = dir / (std::to_string(c.count) + ".log");
    EXPECT_EXIT(logAndExit(file, c.count, c.releaseFirst), ::testing::ExitedWithCode(0), "");
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      ASSERT_EQ(line.substr(23), "," + std::to_string(i) + ",payload") << "line " << i;
    }
  }
  fs::remove_all(testing::deathTestFolder("csv-exit"));
}

}  // namespace
}  // namespace vantrel::csv_logger_test
