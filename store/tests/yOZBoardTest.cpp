/*
 * Tests of TyOZFile's board, user-list and config operations on a fresh database folder. The
 * fixture records message boxes, shows offline users, opens the folder and registers the current
 * user, whose record is key 1. AddUser then appends records straight to the user file with
 * TIsamFile, as another copy would. The tests fill TBoardRows and string lists and check columns,
 * images, filters and keys. They also read and write yOZ.cfg, a file of 33-byte records, including
 * while another handle holds it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <memory>
#include <utility>

#include "IsamFile.h"
#include "StoreTestSupport.h"
#include "SysUtils.h"
#include "WinUtils.h"
#include "yOZAlert.h"
#include "yOZFile.h"

namespace {

class BoardTest : public ::testing::Test {
protected:
  void SetUp() override {
    RecordMessageBoxes();
    // ShowOfflineUsers is global; it is set here and reset in TearDown, so a test that clears it
    // does not change the next one.
    ShowOfflineUsers = true;
    File = std::make_unique<TyOZFile>(Db.Path());
    File->RegisterCurrentUser();
  }
  void TearDown() override { ShowOfflineUsers = true; }

  // Adds a user record the way another copy would have written it.
  void AddUser(const std::string& Name, const std::string& Login, const std::string& Status, const std::string& Updated,
               const std::string& Department = "", int16_t Admin = 0) {
    TIsamFile f("");
    ASSERT_TRUE(f.Open(Db.Path() + "yOZDB31", 3));
    TUserRec rec;
    rec.SetAdministrator(Admin);
    rec.SetName(Name);
    rec.SetLogInName(Login);
    rec.SetStatus(Status);
    rec.SetUpdated(Updated);
    rec.SetDepartment(Department);
    // Extension and comments are derived from login and name, so JSMITH gets "xJSM" and Jo Smith
    // gets "c Jo Smith", letting tests check those columns without passing them.
    rec.SetExtension("x" + Login.substr(0, 3));
    rec.SetComments("c " + Name);
    ASSERT_TRUE(f.Add(rec.Data, ""));
    f.Close();
  }

  std::vector<std::string> Captions(const TBoardRows& b) {
    std::vector<std::string> out;
    for (auto& r : b.Rows) out.push_back(r.Caption);
    return out;
  }

  TTempFolder Db{"board"};
  std::unique_ptr<TyOZFile> File;
};

class TCountingBoard : public TBoardRows {
public:
  std::vector<int> Sized;
  // Records each column the fill asks to size, in order.
  void AutoSizeColumn(int Column) override { Sized.push_back(Column); }
};

std::string Stamp(double DaysAgo, int Hour, int Minute) {
  // Today's date minus DaysAgo plus the time, as text: Stamp(1, 17, 30) is yesterday at 17:30.
  return DateTimeToStr(Date() - DaysAgo + EncodeTime(Hour, Minute, 0, 0));
}

}  // namespace

TEST_F(BoardTest, RowsHoldEveryColumnInKeyOrder) {
  AddUser("Jo Smith", "JSMITH", "In meeting", Stamp(0, 9, 5), "Sales");
  AddUser("Al Brown", "ABROWN", "Training", "", "Accounts");
  TCountingBoard board;
  // The stale row must be gone after the fill. The current user's row comes first, then the two
  // added users in key order.
  board.Rows.push_back(TListRow{"stale"});
  File->FillMainList(&board);
  ASSERT_EQ(board.Rows.size(), 3u);
  EXPECT_EQ(board.UpdateDepth, 0);
  // Column 5 is never sized, and the fill's updates leave UpdateDepth back at 0.
  EXPECT_EQ(board.Sized, (std::vector<int>{0, 1, 2, 3, 4, 6}));
  const TListRow& jo = board.Rows[1];
  EXPECT_EQ(jo.Caption, "Jo Smith");
  EXPECT_EQ(jo.SubItems, (std::vector<std::string>{"In meeting", "Today 09:05", "xJSM", "Sales", "JSMITH", "c Jo Smith"}));
  // Image 5 is "In meeting" and 9 is "Training", as in StatusImages; Al Brown's blank update time
  // stays blank.
  EXPECT_EQ(jo.ImageIndex, 5);
  EXPECT_EQ(board.Rows[2].ImageIndex, 9);
  EXPECT_EQ(board.Rows[2].SubItems[1], "");
  // Registration names the user by login, so the first row's caption is the login.
  EXPECT_EQ(board.Rows[0].Caption, GetLogInName());
}

TEST_F(BoardTest, OfflineUsersHiddenOnlyWhenAskedAndOnlyExactly) {
  AddUser("Off Line", "OFF", "Offline", "");
  AddUser("Low Case", "LOW", "offline", "");
  TBoardRows board;
  File->FillMainList(&board);
  EXPECT_EQ(board.Rows.size(), 3u);
  ShowOfflineUsers = false;
  // Only the exact text "Offline" is hidden; "offline" stays, as does the current user's row.
  File->FillMainList(&board);
  EXPECT_EQ(Captions(board), (std::vector<std::string>{GetLogInName(), "Low Case"}));
}

TEST_F(BoardTest, DepartmentFilterIsExact) {
  AddUser("A", "A", "Available", "", "Sales");
  AddUser("B", "B", "Offline", "", "Sales");
  AddUser("C", "C", "Available", "", "sales");
  AddUser("D", "D", "Available", "", "Sales UK");
  TBoardRows board;
  // "sales" and "Sales UK" do not match; with offline users hidden, B drops out as well.
  File->FillMainListForDepartment(&board, "Sales");
  EXPECT_EQ(Captions(board), (std::vector<std::string>{"A", "B"}));
  ShowOfflineUsers = false;
  File->FillMainListForDepartment(&board, "Sales");
  EXPECT_EQ(Captions(board), std::vector<std::string>{"A"});
}

TEST_F(BoardTest, UpdateTimeShowsTodayYesterdayOrTheStoredText) {
  EXPECT_EQ(File->FormatUpdateTime(Stamp(0, 9, 5)), "Today 09:05");
  EXPECT_EQ(File->FormatUpdateTime(Stamp(1, 17, 30)), "Yesterday 17:30");
  std::string older = Stamp(2, 8, 0);
  EXPECT_EQ(File->FormatUpdateTime(older), older);
  EXPECT_EQ(File->FormatUpdateTime(""), "");
  EXPECT_EQ(File->FormatUpdateTime(" \t "), "");
  // DateTimeToStr leaves out the time at midnight, and that date alone still reads as today at
  // 00:00.
  EXPECT_EQ(File->FormatUpdateTime(DateTimeToStr(Date())), "Today 00:00");  // midnight: date alone
}

TEST_F(BoardTest, UnreadableUpdateTimeDoesNotEndTheFill) {
  // A stored time that is not a valid date is shown as it stands, and the rows after it are still
  // filled.
  AddUser("Damaged", "DMG", "Available", "31.13.2099 99:99");
  AddUser("Later", "LATER", "Available", Stamp(0, 10, 0));
  EXPECT_EQ(File->FormatUpdateTime("not a date"), "not a date");
  TBoardRows board;
  ASSERT_NO_THROW(File->FillMainList(&board));
  ASSERT_EQ(board.Rows.size(), 3u);
  EXPECT_EQ(board.Rows[1].SubItems[1], "31.13.2099 99:99");
  EXPECT_EQ(board.Rows[2].SubItems[1], "Today 10:00");
}

TEST_F(BoardTest, StatusImages) {
  const std::pair<const char*, int> table[] = {
      {"At lunch", 0},   {"Available", 1},   {"Away from desk", 2}, {"DND", 3},      {"Gone home", 4},
      {"In meeting", 5}, {"On holiday", 6},  {"On vacation", 6},    {"Out of office", 7}, {"Off sick", 10},
      {"Offline", 11},   {"on holiday", 9},  {"Training", 9},       {"", 9}};
  // Matching is exact: lower-case "on holiday", "Training" and the empty status all give image 9,
  // while both spellings of holiday share 6.
  for (auto& [status, image] : table) EXPECT_EQ(File->StatusImageIndex(status), image) << status;
}

TEST_F(BoardTest, OneAdministratorOnlyCountsAdministrators) {
  EXPECT_TRUE(File->OneAdministratorOnly());
  AddUser("Second", "SECOND", "Available", "", "", 1);
  EXPECT_FALSE(File->OneAdministratorOnly());
  // Keys 1 and 2 are the current user and Second. With both gone no administrator is left, which
  // still counts as not more than one.
  File->DeleteUser(1);
  File->DeleteUser(2);
  EXPECT_TRUE(File->OneAdministratorOnly());  // none at all
}

TEST_F(BoardTest, UserNamesCarryTheirKeys) {
  AddUser("Jo Smith", "JSMITH", "Available", "");
  AddUser("Al Brown", "ABROWN", "Available", "");
  // With key 2 deleted, Al Brown keeps key 3, and FillUserNames stores that key as the object; the
  // stale entry is cleared first.
  File->DeleteUser(2);
  TStringList names;
  names.Add("stale");
  File->FillUserNames(&names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(1), "Al Brown");
  EXPECT_EQ(reinterpret_cast<intptr_t>(names.Objects(1)), 3);
  std::string name, status, comments, ext, dept, login;
  int16_t admin = -1;
  File->ShowUser(3, name, status, comments, ext, dept, login, admin);
  EXPECT_EQ(name, "Al Brown");
  EXPECT_EQ(comments, "c Al Brown");
  EXPECT_EQ(ext, "xABR");
  EXPECT_EQ(admin, 0);
  try {
    // Showing the deleted key 2 raises, and the user file is left closed afterwards.
    File->ShowUser(2, name, status, comments, ext, dept, login, admin);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Unable to perform look up on dataset - Object not found");
  }
  EXPECT_FALSE(File->UserFile->Opened);
}

TEST_F(BoardTest, AlertNamesFollowTheUserFile) {
  AddUser("Jo Smith-Jones", "JSMITH", "Available", "");
  TyOZAlert alerts;
  alerts.AddAlert("jsmith", "Jo Smith", "Available");
  alerts.AddAlert("GHOST", "Ghost", "Offline");
  // The lower-case alert login still finds JSMITH and takes the file's name; GHOST has no record
  // and keeps its name, found at its login line index 3.
  File->UpdateAlertNames(&alerts);
  EXPECT_EQ(alerts.GetName(0), "Jo Smith-Jones");
  EXPECT_EQ(alerts.GetName(3), "Ghost");
}

TEST_F(BoardTest, MissingUserFileIsReported) {
  File->DeleteUser(1);
  // With both files of the user dataset removed, the fill raises. The kept row shows the board is
  // not cleared beforehand, and UpdateDepth shows no update is left open.
  DeleteFileA(Db.File("yOZDB31.ism").c_str());
  DeleteFileA(Db.File("yOZDB31.isd").c_str());
  TBoardRows board;
  board.Rows.push_back(TListRow{"kept"});
  try {
    File->FillMainList(&board);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message.rfind("Unable to open dataset - ", 0), 0u) << e.Message;
  }
  EXPECT_EQ(board.Rows.size(), 1u);
  EXPECT_EQ(board.UpdateDepth, 0);
}

// "yOZ.cfg"
TEST_F(BoardTest, NewDatabaseGetsAnEmptyConfigWithDefaults) {
  // A new database creates yOZ.cfg empty, and reading it gives the defaults: LogType 0 with
  // messages allowed.
  EXPECT_TRUE(FileExists(Db.File("yOZ.cfg")));
  EXPECT_EQ(ReadWholeFile(Db.File("yOZ.cfg")), "");
  TyOZConfigRec rec = File->ReadConfig();
  EXPECT_EQ(rec.LogType, 0);
  EXPECT_EQ(rec.AllowMessages, 1);
  EXPECT_EQ(File->LogType, 0);
  EXPECT_TRUE(File->AllowMessages);
}

TEST_F(BoardTest, ConfigKeepsTheReservedBytes) {
  // One record is 33 bytes: byte 0 is LogType, bytes 1 to 31 are reserved and byte 32 is
  // AllowMessages. The reserved bytes get distinct values so the write can be checked to carry
  // them over.
  std::string stored(33, '\0');
  stored[0] = 1;
  for (int i = 1; i < 32; ++i) stored[i] = static_cast<char>(0xA0 + i);
  stored[32] = 1;
  WriteWholeFile(Db.File("yOZ.cfg"), stored);
  TyOZConfigRec rec = File->ReadConfig();
  EXPECT_EQ(File->LogType, 1);
  rec.LogType = 2;
  rec.AllowMessages = 0;
  File->WriteConfig(rec);
  EXPECT_EQ(File->LogType, 2);
  EXPECT_FALSE(File->AllowMessages);
  std::string written = ReadWholeFile(Db.File("yOZ.cfg"));
  ASSERT_EQ(written.size(), 33u);
  EXPECT_EQ(written[0], 2);
  EXPECT_EQ(written.substr(1, 31), stored.substr(1, 31));
  EXPECT_EQ(written[32], 0);
  // A second TyOZFile on the folder already has the written settings, read when it is made.
  TyOZFile other(Db.Path());
  EXPECT_EQ(other.LogType, 2);
  EXPECT_FALSE(other.AllowMessages);
}

TEST_F(BoardTest, ConfigLastWholeRecordWinsAndWritingLeavesExactlyOne) {
  // Two records back to back: the first has LogType 1 with messages allowed, the second LogType 2
  // with messages off.
  std::string two(66, '\0');
  two[0] = 1;
  two[32] = 1;
  two[33] = 2;
  two[65] = 0;
  WriteWholeFile(Db.File("yOZ.cfg"), two);
  File->ReadConfig();
  EXPECT_EQ(File->LogType, 2);
  EXPECT_FALSE(File->AllowMessages);
  // A write cut short leaves a tail: the last whole record is read, or the defaults when none is.
  struct {
    size_t Length;
    uint8_t LogType;
    bool AllowMessages;
  } cut[] = {{40, 1, true}, {65, 1, true}, {5, 0, true}, {32, 0, true}, {67, 2, false}};
  // Traced: lengths 40 and 65 hold only the first whole record; 5 and 32 hold none, giving the
  // defaults; 67 holds both records plus one byte of tail, so the second wins.
  for (auto& c : cut) {
    SCOPED_TRACE(c.Length);
    WriteWholeFile(Db.File("yOZ.cfg"), (two + "\x02\x02").substr(0, c.Length));
    File->ReadConfig();
    EXPECT_EQ(File->LogType, c.LogType);
    EXPECT_EQ(File->AllowMessages, c.AllowMessages);
  }
  // Writing leaves one record, whatever the file held before.
  TyOZConfigRec rec = File->ReadConfig();
  rec.LogType = 1;
  File->WriteConfig(rec);
  std::string written = ReadWholeFile(Db.File("yOZ.cfg"));
  // Whatever length the file had before, the write leaves exactly one 33-byte record.
  ASSERT_EQ(written.size(), 33u);
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(File->ReadConfig().LogType, 1);
}

// Another copy holds "yOZ.cfg" only for its one read or write: a copy that meets it busy for a moment
// waits for it instead of failing (four copies starting at once lost their start to this).
TEST_F(BoardTest, ConfigBusyForAMomentIsWaitedFor) {
  // The file is opened with no sharing, so the store's first attempt fails. The first pause closes
  // the handle and the next attempt succeeds; std::exchange marks the handle closed, so it is
  // closed below only when no pause ran.
  for (int op = 0; op < 2; ++op) {
    SCOPED_TRACE(op == 0 ? "read" : "write");
    HANDLE h = CreateFileA(Db.File("yOZ.cfg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    TLetGoOnFirstPause otherCopy([&] { CloseHandle(std::exchange(h, INVALID_HANDLE_VALUE)); });
    if (op == 0)
      EXPECT_NO_THROW(File->ReadConfig());
    else
      EXPECT_NO_THROW(File->WriteConfig(TyOZConfigRec{}));
    EXPECT_EQ(otherCopy.Pauses(), 1) << "met busy once, then free";
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

TEST_F(BoardTest, ConfigHeldByAnotherCopyFailsAfterItsAttempts) {
  HANDLE h = CreateFileA(Db.File("yOZ.cfg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  auto raised = [](auto op) {
    try {
      op();
    } catch (const Exception& e) {
      return e.Message;
    }
    return std::string("no exception");
  };
  // The handle stays open throughout, so every attempt fails and both read and write raise the
  // same message.
  EXPECT_EQ(raised([&] { File->ReadConfig(); }), "Unable to open yOZ.CFG file");
  EXPECT_EQ(raised([&] { File->WriteConfig(TyOZConfigRec{}); }), "Unable to open yOZ.CFG file");
  CloseHandle(h);
  TyOZFile noFolder(Db.Path());
  // A folder of only blanks is refused with its own message before any attempt to open the file.
  noFolder.DBPath = "  ";
  EXPECT_EQ(raised([&] { noFolder.ReadConfig(); }), "Unkown yOZ database location");
  EXPECT_EQ(raised([&] { noFolder.WriteConfig(TyOZConfigRec{}); }), "Unkown yOZ database location");
}
