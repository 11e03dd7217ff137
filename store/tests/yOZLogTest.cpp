/*
 * Checks the status-change logs written by WriteTextLog and WriteCsvLog, each test in a fresh
 * temporary folder. A new text log gets a six-line banner, then one time-stamped line per entry. A
 * new CSV log gets a header row, then fully quoted rows. Two tests hold the text log open with no
 * sharing to see what a writer does on a busy file: it raises after its retries, or it succeeds
 * once the file is let go between attempts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <utility>

#include "StoreTestSupport.h"
#include "SysUtils.h"
#include "yOZLog.h"

TEST(TextLog, NewFileGetsBannerOnceThenOneLinePerEntry) {
  TTempFolder dir("textlog");
  const std::string log = dir.File("yOZLog.txt");
  WriteTextLog(log, "first entry");
  WriteTextLog(log, "second entry");
  std::string text = ReadWholeFile(log);
  // Every line, the last included, ends with a carriage return and line feed.
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  auto lines = SplitLines(text);
  // Six banner lines and the two entries: the second write must not add a second banner.
  ASSERT_EQ(lines.size(), 8u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lines[i].size(), 60u) << "banner line " << i + 1;
  EXPECT_EQ(lines[0], std::string(60, '*'));
  EXPECT_EQ(lines[2].substr(0, 13), "*** website: ");
  EXPECT_EQ(lines[3].substr(0, 13), "*** email  : ");
  // The closing stars take columns 57 to 59 of a 60-character line, so they sit at the right edge.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(lines[i].substr(57), "***");
  EXPECT_EQ(lines[4], std::string(60, '*'));
  EXPECT_EQ(lines[5], std::string(60, ' '));
  // "<short date> <long time> <entry>", stamped when written.
  std::string today = DateToStr(Date());
  EXPECT_EQ(lines[6].substr(0, today.size() + 1), today + " ");
  // " first entry" is 12 characters, taken from the line's end so the stamp's length never
  // matters.
  EXPECT_EQ(lines[6].substr(lines[6].size() - 12), " first entry");
  EXPECT_EQ(lines[7].substr(lines[7].size() - 13), " second entry");
  // Everything before " second entry" (13 characters) is the stamp, which must parse back as a
  // date-time.
  std::string stamp = lines[7].substr(0, lines[7].size() - 13);
  EXPECT_NO_THROW(StrToDateTime(stamp)) << stamp;
}

TEST(CsvLog, HeaderOnceAndQuotedRows) {
  TTempFolder dir("csvlog");
  const std::string log = dir.File("yOZLog.csv");
  WriteCsvLog(log, "Jo Smith", "JSMITH", "Available", "At lunch");
  WriteCsvLog(log, "Jo Smith", "JSMITH", "At lunch", "Available");
  auto lines = SplitLines(ReadWholeFile(log));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\"Date/Time\",\"Name\",\"LogInName\",\"From Status\",\"To Status\"");
  std::string tail = ",\"Jo Smith\",\"JSMITH\",\"Available\",\"At lunch\"";
  ASSERT_GT(lines[1].size(), tail.size());
  EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
  EXPECT_EQ(lines[1][0], '"');
  std::string last = ",\"At lunch\",\"Available\"";
  EXPECT_EQ(lines[2].substr(lines[2].size() - last.size()), last);
}

TEST(CsvLog, DoubleQuoteInsideAValueIsDoubled) {
  TTempFolder dir("csvquote");
  const std::string log = dir.File("yOZLog.csv");
  WriteCsvLog(log, "Jo \"JJ\" Smith", "JSMITH", "Available", "Out \"west\"");
  auto lines = SplitLines(ReadWholeFile(log));
  ASSERT_EQ(lines.size(), 2u);
  std::string tail = ",\"Jo \"\"JJ\"\" Smith\",\"JSMITH\",\"Available\",\"Out \"\"west\"\"\"";
  EXPECT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail);
  EXPECT_EQ(CsvField("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(CsvField(""), "\"\"");
}

TEST(TextLog, FileHeldByAnotherCopyIsRetriedThenReported) {
  TTempFolder dir("logbusy");
  const std::string log = dir.File("yOZLog.txt");
  WriteTextLog(log, "one");
  HANDLE h = CreateFileA(log.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD start = GetTickCount();
  try {
    WriteTextLog(log, "two");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message.rfind("Unable to add to yOZ logfile -  ", 0), 0u) << e.Message;
    EXPECT_NE(e.Message.find(" - Error 32"), std::string::npos) << e.Message;  // sharing violation
  }
  DWORD elapsed = GetTickCount() - start;
  // Eight 100 ms gaps between nine attempts give the 800 ms floor; the ceiling proves the retries
  // stop.
  EXPECT_GE(elapsed, 800u);  // nine attempts, 100 ms apart
  EXPECT_LT(elapsed, 5000u);
  try {
    // The CSV writer, given the same held file, reports in its own words.
    WriteCsvLog(dir.File("yOZLog.txt"), "a", "b", "c", "d");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message.rfind("Unable to add to yOZ CSV file -  ", 0), 0u) << e.Message;
  }
  CloseHandle(h);
  // Six banner lines and "one": neither failed write left part of a line behind.
  EXPECT_EQ(SplitLines(ReadWholeFile(log)).size(), 7u);  // nothing half-written
}

TEST(TextLog, ReleasedFileIsWrittenOnALaterAttempt) {
  TTempFolder dir("logretry");
  const std::string log = dir.File("yOZLog.txt");
  WriteTextLog(log, "one");
  HANDLE h = CreateFileA(log.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  {
    // The handle is swapped for INVALID_HANDLE_VALUE as it closes, so the check after this block
    // does not close it a second time.
    TLetGoOnFirstPause otherCopy([&] { CloseHandle(std::exchange(h, INVALID_HANDLE_VALUE)); });
    EXPECT_NO_THROW(WriteTextLog(log, "two"));
    EXPECT_EQ(otherCopy.Pauses(), 1) << "met busy once, then free";
  }
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  auto lines = SplitLines(ReadWholeFile(log));
  // The banner, "one" and "two".
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7].substr(lines[7].size() - 4), " two");
}
