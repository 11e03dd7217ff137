/*
 * Tests of TyOZAlert, the list of watched users, which keeps each user as three consecutive lines
 * of Alerts: login, name and last seen status. CheckAlerts matches board rows to entries by login
 * and compares their status. For each change it adds a line to AlertText and stores the new
 * status. Lookups, renaming, listing, saving and loading all work on the same lines, and the last
 * test also covers writing files whole through WriteFileWhole and SaveAlertFile.
 */
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "SysUtils.h"
#include "yOZAlert.h"

namespace {

// Sub-items follow the board's column order, status first and login fifth, the two columns these
// tests vary; the rest are filler.
TListRow BoardRow(const std::string& Name, const std::string& Status, const std::string& LogInName) {
  TListRow r;
  r.Caption = Name;
  r.SubItems = {Status, "Today 09:00", "", "", LogInName, ""};
  return r;
}

}  // namespace

// Only Jo Smith's status differs from the stored one; Al Brown is unchanged and Cy Doe is not
// watched. After the first check Jo's stored status is the new one, so the second check reports
// nothing.
TEST(AlertList, StatusChangeOfAWatchedUserIsReportedOnce) {
  TyOZAlert alerts;
  alerts.AddAlert("JSMITH", "Jo Smith", "In meeting");
  alerts.AddAlert("ABROWN", "Al Brown", "Available");
  TBoardRows board;
  board.Rows = {BoardRow("Jo Smith", "Available", "JSMITH"), BoardRow("Al Brown", "Available", "ABROWN"),
                BoardRow("Cy Doe", "Gone home", "CDOE")};
  alerts.CheckAlerts(&board);
  EXPECT_EQ(alerts.AlertText, "Jo Smith has changed status from \"In meeting\" to \"Available\"\r");
  EXPECT_EQ(alerts.Alerts->Strings(2), "Available");
  alerts.CheckAlerts(&board);
  EXPECT_EQ(alerts.AlertText, "");
}

// Stored "available" against board "Available" is not a change, and the stored text keeps its
// case; a watched user missing from the board keeps his status.
TEST(AlertList, CaseOnlyChangesAndUsersOffTheBoardAreNotReported) {
  TyOZAlert alerts;
  alerts.AddAlert("JSMITH", "Jo Smith", "available");
  alerts.AddAlert("GONE", "Gone Person", "At lunch");
  TBoardRows board;
  board.Rows = {BoardRow("Jo Smith", "Available", "JSMITH")};
  alerts.CheckAlerts(&board);
  EXPECT_EQ(alerts.AlertText, "");
  EXPECT_EQ(alerts.Alerts->Strings(2), "available");
  EXPECT_EQ(alerts.Alerts->Strings(5), "At lunch");
  // The login on the board must match exactly.
  board.Rows = {BoardRow("Jo Smith", "DND", "jsmith")};
  // The board login differs from JSMITH only in case, so the row matches nobody and DND goes
  // unreported.
  alerts.CheckAlerts(&board);
  EXPECT_EQ(alerts.AlertText, "");
}

// A login of only a blank and a tab counts as empty, and the refused entry leaves no lines behind.
TEST(AlertList, EmptyLogInNameIsRefused) {
  TyOZAlert alerts;
  try {
    alerts.AddAlert(" \t", "Nobody", "Available");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "LogInName must have a value");
  }
  EXPECT_EQ(alerts.Alerts->Count(), 0);
}

TEST(AlertList, LookUpsIgnoreCaseAndNamesCanBeChanged) {
  TyOZAlert alerts;
  alerts.AddAlert("JSMITH", "Jo Smith", "Available");
  alerts.AddAlert("ABROWN", "Al Brown", "DND");
  // IndexOf returns a line index, 0 for Jo's login line, and GetName takes the index of a login
  // line, 3 for Al's.
  EXPECT_EQ(alerts.IndexOf("jsmith"), 0);
  EXPECT_TRUE(alerts.Contains("abrown"));
  EXPECT_FALSE(alerts.Contains("CDOE"));
  EXPECT_EQ(alerts.IndexOf("dnd"), 5);  // any line may match
  EXPECT_EQ(alerts.GetName(3), "Al Brown");
  alerts.SetName("abrown", "Alan Brown");
  EXPECT_EQ(alerts.GetName(3), "Alan Brown");
  try {
    alerts.SetName("CDOE", "x");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Unable to find the user CDOE");
  }
  // FillList gives one entry per user, with the index of that user's login line as its object: 3
  // for Al Brown.
  TStringList names;
  alerts.FillList(&names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(1), "Alan Brown");
  EXPECT_EQ(reinterpret_cast<intptr_t>(names.Objects(1)), 3);
}

TEST(AlertList, SavedAndLoadedAsLines) {
  TTempFolder dir("alert");
  TyOZAlert alerts;
  alerts.AddAlert("JSMITH", "Jo Smith", "Available");
  alerts.SaveToFile(dir.File("JSMITH.yOZ"));
  // Each user is written as three CR LF lines: login, name and status.
  EXPECT_EQ(ReadWholeFile(dir.File("JSMITH.yOZ")), "JSMITH\r\nJo Smith\r\nAvailable\r\n");
  WriteWholeFile(dir.File("other.yOZ"), "A\r\nB\r\nC\r\nD\r\n");
  TyOZAlert loaded;
  loaded.LoadFromFile(dir.File("other.yOZ"));
  TStringList names;
  loaded.FillList(&names);
  // Four lines make one triple, A/B/C; the lone D is dropped, so the board row whose login is D
  // matches nothing.
  EXPECT_EQ(names.Count(), 1);  // a trailing partial triple is ignored
  TBoardRows board;
  board.Rows = {BoardRow("B", "X", "D")};
  EXPECT_NO_THROW(loaded.CheckAlerts(&board));
  EXPECT_THROW(loaded.LoadFromFile(dir.File("missing.yOZ")), Exception);
}

// The names of the files in Folder, beside "." and "..".
static std::vector<std::string> FilesIn(const TTempFolder& Folder) {
  // FindFirstFileA on "*" lists every entry; a folder that cannot be searched yields no names.
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(Folder.File("*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string n = found.cFileName;
    if (n != "." && n != "..") names.push_back(n);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

TEST(AlertList, SavedWholeOrNotAtAll) {
  TTempFolder dir("alertwhole");
  const std::string file = dir.File("JSMITH.yOZ");
  const std::string old = "ABROWN\r\nAl Brown\r\nDND\r\nCDOE\r\nCy Doe\r\nAvailable\r\n";
  WriteWholeFile(file, old);
  TyOZAlert alerts;
  alerts.AddAlert("JSMITH", "Jo Smith", "Available");
  // The new text is shorter than the old six lines, so the checks below show that no old tail
  // remains and no temporary file is left beside the list.
  alerts.SaveToFile(file);  // shorter than the list it replaces
  EXPECT_EQ(ReadWholeFile(file), "JSMITH\r\nJo Smith\r\nAvailable\r\n");
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"JSMITH.yOZ"});

  // A write cut half way leaves the list that was there, and nothing beside it.
  WriteWholeFile(file, old);
  // When the writer throws after ten bytes, the exception passes out unchanged and the target
  // keeps its old bytes.
  EXPECT_EQ(Raised([&] {
              WriteFileWhole(file, [](TStream* S) {
                S->WriteBuffer("JSMITH\r\nJo", 10);
                throw EWriteError("Stream write error");
              });
            }),
            "Stream write error");
  EXPECT_EQ(ReadWholeFile(file), old);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"JSMITH.yOZ"});
  // The list's own save is whole too: when its new copy cannot be made (a folder stands in its
  // place), the list that was there stays as it was.
  const std::string part = file + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  // A folder takes the name of the temporary copy (file name, process id, ".tmp"), so SaveToFile
  // cannot create it. The message must start with the target's own name, which rfind at position 0
  // checks as a prefix.
  CreateDirectoryA(part.c_str(), nullptr);
  const std::string cut = Raised([&] { alerts.SaveToFile(file); });
  RemoveDirectoryA(part.c_str());
  EXPECT_EQ(cut.rfind("Cannot create file \"" + file + "\"", 0), 0u) << cut;
  EXPECT_EQ(ReadWholeFile(file), old);

  // Neither the Windows folder nor the user's own can take the file: the failure is raised, not passed
  // over, it names the list, and the list is kept for the next try.
  TTempFolder windows("alertwin"), own("alertown");
  // Case one blocks both alert files with folders; case two points both locations at folders that
  // do not exist. In each case the message names the user's own location, the list keeps JSMITH,
  // and the two blocking folders remain the only entries.
  struct {
    const char* Case;
    std::string Windows, Own;
  } cases[] = {{"a folder in the list's place", windows.Path(), own.Path()},
               {"folders that do not exist", windows.Path() + "gone\\", windows.Path() + "gone\\yOZ"}};
  CreateDirectoryA(AlertFileIn(windows.Path()).c_str(), nullptr);
  CreateDirectoryA(AlertFileIn(own.Path()).c_str(), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const std::string raised = Raised([&] { SaveAlertFile(&alerts, c.Windows, c.Own); });
    EXPECT_EQ(raised.rfind("Cannot create file \"" + AlertFileIn(c.Own) + "\"", 0), 0u) << raised;
    EXPECT_TRUE(alerts.Contains("JSMITH"));
    EXPECT_EQ(FilesIn(windows).size() + FilesIn(own).size(), 2u);
  }
  // The blocking folders are removed again at the end.
  RemoveDirectoryA(AlertFileIn(windows.Path()).c_str());
  RemoveDirectoryA(AlertFileIn(own.Path()).c_str());
}
