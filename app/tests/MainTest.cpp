// The main window in the test's own process: start-up, the board, the status commands, the timers that
// follow other copies, the department tree, the alert list, enabling rules, closing.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "KLNStringUtils.h"
#include "StTrIcon.h"
#include "SysUtils.h"
#include "WinUtils.h"

#include <shlobj.h>

#include <cstdio>

namespace {

// Shorthand for the login the board registers under. Each test uses it to read its own user record
// and to find its own row on the board.
std::string Login() { return GetLogInName(); }

// Reads the file in binary, 4096 bytes at a time, until fread returns 0. Binary mode keeps every
// byte, so the damaged-file test can compare its 3000 'x' exactly. A file that cannot be opened
// gives an empty string, not an error, so the caller's comparison is what fails.
std::string ReadWholeFile(const std::string& FileName) {
  std::string s;
  if (FILE* f = fopen(FileName.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    fclose(f);
  }
  return s;
}

// Creates or truncates the file and writes the text byte for byte. When the file cannot be opened,
// it writes nothing and reports nothing. That happens, for example, where a folder stands at the
// path, so callers that need the file check for it themselves.
void WriteWholeFile(const std::string& FileName, const std::string& Text) {
  if (FILE* f = fopen(FileName.c_str(), "wb")) {
    fwrite(Text.data(), 1, Text.size(), f);
    fclose(f);
  }
}

// Each test gets its own settings sandbox, a fresh "db" folder for the shared files and a recorder
// of the message boxes shown and the answers they get. Form stays null until Start or
// MakeMainWindow makes the window. The members are destroyed after TearDown, in reverse order, so
// the window is already freed when the folder and the sandbox go.
class MainWindow : public ::testing::Test {
protected:
  TSettingsSandbox Sandbox;
  TTestFolder Folder{"db"};
  TBoxAnswers Boxes;
  TfrmMain* Form = nullptr;

  // The alert file is per login and lives outside the test folder. A file left by another run
  // would be loaded at start, so it is removed first. IsAdministrator is a global the start may
  // set, and several tests assert on it, so it begins each test false.
  void SetUp() override {
    DeleteFileA(AlertFile().c_str());
    IsAdministrator = false;
  }
  // Frees a window the test left open. Clears the alert file again and puts back the dialog hooks
  // and the SystemParametersInfo pointer, so that a fake installed by one test never reaches the
  // next.
  void TearDown() override {
    if (Form) FreeMainWindow(Form);
    DeleteFileA(AlertFile().c_str());
    MainDialogs = TMainDialogs();
    WinUtilsSystemParametersInfo = SystemParametersInfoA;
  }
  // The alert list's file: the Windows folder, then the login, then ".yOZ". It does not depend on
  // the test folder, so the test must delete it itself.
  static std::string AlertFile() { return AddBackslash(GetWindowsDir()) + GetLogInName() + ".yOZ"; }

  // Starts the board on a database that holds, besides the current user, the given others.
  void Start(std::function<void(TyOZCBRec&)> Change = nullptr, int Board = 1, int Messages = 1,
             bool Visible = false) {
    // Board and Messages are the two timer periods in seconds: TimersFollowTheSettings passes 3
    // and 7 and expects 3000 and 7000 ms. Change edits the settings record before it is written.
    // The ASSERTs here leave only this helper, not the test that called it.
    WriteTestSettings(Folder.Path(), Board, Messages, Change);
    Form = MakeMainWindow(Visible);
    ASSERT_NE(Form, nullptr);
    ASSERT_FALSE(Form->ShuttingDown);
  }

  // Rows are matched by the login-name column, not by the caption. Returns -1 when the login has
  // no row, for example because a filter or the hidden offline users left it out.
  int RowOf(const std::string& LogInName) {
    for (int i = 0; i < Form->Board()->RowCount(); ++i)
      if (Form->Board()->Row(i).SubItem(bsLogInName) == LogInName) return i;
    return -1;
  }
  // A missing row gives "<missing>". An EXPECT_EQ then fails with a readable value instead of
  // reading row -1.
  std::string StatusOnBoard(const std::string& LogInName) {
    int i = RowOf(LogInName);
    return i < 0 ? "<missing>" : Form->Board()->Row(i).SubItem(bsStatus);
  }
  // Board rows and the list view's items share their indices, so the row found by login is the
  // item to select.
  void SelectRow(const std::string& LogInName) {
    int i = RowOf(LogInName);
    ASSERT_GE(i, 0);
    Form->lvMain->Items()->Item(i)->SetSelected(true);
  }
  // A command run from a menu or key: what it raises is shown by the window's exception box.
  void RunAsTheUserDoes(TAction* Action) {
    // Calling Execute alone would let the exception reach the test. Handing it to
    // AppEventsException gives it to the form's own handler, whose box the recorder catches. Only
    // Exception is caught; anything else still escapes.
    try {
      Action->Execute();
    } catch (Exception& e) {
      Form->AppEventsException(Form, &e);
    }
  }
  // The board timer's tick after another copy's write.
  void BoardTick() { Form->tmrUpdateListViewTimer(Form->tmrUpdateListView); }
};

// --- start-up --------------------------------------------------------------------------------------

TEST_F(MainWindow, FirstActivationRegistersTheUserAsAvailableAndFillsTheBoard) {
  // The defaults give 1-second periods, a hidden window and an empty database folder, so the
  // current user is the only row. Image 1 is Available's, as in the status-command table below.
  Start();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");
  ASSERT_EQ(Form->Board()->RowCount(), 1);
  TListRow row = Form->Board()->Row(0);
  EXPECT_EQ(row.Caption, Login());
  EXPECT_EQ(row.SubItem(bsStatus), "Available");
  EXPECT_EQ(row.SubItem(bsUpdated).rfind("Today ", 0), 0u) << row.SubItem(bsUpdated);
  EXPECT_EQ(row.ImageIndex, 1);
  // The first user of a new database administers it.
  EXPECT_TRUE(IsAdministrator);
  // The tree is filled last and has its root.
  ASSERT_NE(Form->tvMain->Items()->GetFirstNode(), nullptr);
  EXPECT_EQ(Form->tvMain->Items()->GetFirstNode()->Text(), "Departments");
  // The "PC Name" column is never shown.
  EXPECT_EQ(Form->lvMain->Column(BoardPCNameColumn)->Width(), 0);
  EXPECT_EQ(Form->StTrayIcon->ImageIndex(), 1);
  // The message after << is built only when the expectation fails, and that happens only when
  // Shown has an entry, so Shown[0] exists whenever it is read.
  EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text;
}

TEST_F(MainWindow, ResizingFitsTheColumnsAndKeepsThePCNameHidden) {
  // Started visible, and the resize is followed by a pump. The PC Name column is widened to 60 and
  // the first column cut to 5. After the form grows by 40 pixels, the first must be back to 0 and
  // the second wider than 120 for the long login.
  Start(nullptr, 1, 1, true);
  AddUser(Folder.Path(), "BARTHOLOMEW_THE_LONG_NAMED", "Available");
  Form->RefillBoard();
  Form->lvMain->Column(BoardPCNameColumn)->SetWidth(60);
  Form->lvMain->Column(0)->SetWidth(5);
  Form->SetWidth(Form->Width() + 40);
  Application->ProcessMessages();
  EXPECT_EQ(Form->lvMain->Column(BoardPCNameColumn)->Width(), 0);
  EXPECT_GT(Form->lvMain->Column(0)->Width(), 120);  // the long name fits
}

TEST_F(MainWindow, TimersFollowTheSettings) {
  // 3 and 7 seconds become 3000 and 7000 ms. The screen-saver check runs every 5000 ms whatever
  // the settings say. It is enabled because DetectScreenSaver is set, and the status it switches
  // to is the default "Away from desk".
  Start([](TyOZCBRec& r) { r.DetectScreenSaver = true; }, 3, 7);
  EXPECT_TRUE(Form->tmrUpdateListView->Enabled());
  EXPECT_EQ(Form->tmrUpdateListView->Interval(), 3000u);
  EXPECT_TRUE(Form->tmrCheckForMessages->Enabled());
  EXPECT_EQ(Form->tmrCheckForMessages->Interval(), 7000u);
  EXPECT_TRUE(Form->tmrScreenSaver->Enabled());
  EXPECT_EQ(Form->tmrScreenSaver->Interval(), 5000u);
  EXPECT_EQ(Form->ScreenSaverStatus, "Away from desk");
}

TEST_F(MainWindow, ZeroPeriodsOrNoMessagesLeaveTheTimersOff) {
  // A period of 0 leaves each timer off. The window is freed before yOZ.cfg is rewritten so that
  // the next start reads the changed AllowMessages. After that start, a 5-second message period is
  // ignored while the board timer still runs.
  Start(nullptr, 0, 0);
  EXPECT_FALSE(Form->tmrUpdateListView->Enabled());
  EXPECT_FALSE(Form->tmrCheckForMessages->Enabled());
  EXPECT_FALSE(Form->tmrScreenSaver->Enabled());
  FreeMainWindow(Form);

  // Messages switched off in yOZ.cfg: the message timer stays off whatever its period.
  TyOZFile db(Folder.Path());
  TyOZConfigRec cfg = db.ReadConfig();
  cfg.AllowMessages = 0;
  db.WriteConfig(cfg);
  Start(nullptr, 1, 5);
  EXPECT_FALSE(Form->tmrCheckForMessages->Enabled());
  EXPECT_TRUE(Form->tmrUpdateListView->Enabled());
}

TEST_F(MainWindow, PeriodsBeyondTheSettingsDialogRunTheTimersAtItsLongest) {
  // 3000000 s would overflow in milliseconds; -1 is the DWORD 4294967295. Neither stops the start.
  struct {
    int Board, Messages;
  } cases[] = {{3000000, 1}, {3000000, -1}, {1, 5000000}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Board);
    Boxes.Shown.clear();
    Start(nullptr, c.Board, c.Messages);
    for (auto& b : Boxes.Shown) EXPECT_EQ(b.Text.find("The following error occurred"), std::string::npos) << b.Text;
    EXPECT_TRUE(Form->tmrUpdateListView->Enabled());
    EXPECT_TRUE(Form->tmrCheckForMessages->Enabled());
    EXPECT_EQ(Form->tmrUpdateListView->Interval(), c.Board == 1 ? 1000u : 360000u);
    EXPECT_EQ(Form->tmrCheckForMessages->Interval(), c.Messages == 1 ? 1000u : 360000u);
    ASSERT_NE(Form->tvMain->Items()->GetFirstNode(), nullptr);  // the start ran to its end
    FreeMainWindow(Form);
  }
}

TEST_F(MainWindow, HolidayWordingFollowsTheVacationSetting) {
  // With vacations off, the action's wording and the status it stores are both "On holiday". With
  // vacations on, the caption reads "On Vacation" but the stored status is "On vacation". The
  // capital letter differs, and the test checks both forms.
  Start([](TyOZCBRec& r) { r.UseVacation = false; });
  EXPECT_EQ(Form->actOnHoliday->Caption(), "On holiday");
  EXPECT_EQ(Form->actOnHoliday->Hint(), "I'm on holiday");
  Form->actOnHoliday->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "On holiday");
  FreeMainWindow(Form);
  Start([](TyOZCBRec& r) { r.UseVacation = true; });
  EXPECT_EQ(Form->actOnHoliday->Caption(), "On Vacation");
  EXPECT_EQ(Form->actOnHoliday->Hint(), "I'm on vacation");
  // The menus and the bars' button show the new wording.
  for (const char* name : {"popOnHoliday", "trayOnHoliday"}) {
    auto* item = dynamic_cast<TMenuItem*>(Form->FindComponent(name));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->Caption(), "On Vacation") << name;
  }
  auto* button = dynamic_cast<TdxBarButton*>(Form->FindComponent("btnOnHoliday"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Caption(), "On Vacation");
  EXPECT_EQ(button->Hint(), "I'm on vacation");
  Form->actOnHoliday->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "On vacation");
}

TEST_F(MainWindow, AppearanceComesFromTheSettings) {
  // DisplayDepartments off means the splitter sits at 0 with no width. The window takes the stored
  // 600 by 400. MainLeft and MainTop are written but not checked.
  Start([](TyOZCBRec& r) {
    r.MainFontColour = 0x0000FF;
    r.MainFontSize = 12;
    r.ShowGrid = true;
    r.DisplayDepartments = false;
    r.MainLeft = 20;
    r.MainTop = 30;
    r.MainWidth = 600;
    r.MainHeight = 400;
  });
  EXPECT_EQ(Form->lvMain->Font()->Color(), 0x0000FF);
  EXPECT_EQ(Form->lvMain->Font()->Size(), 12);
  EXPECT_TRUE(Form->lvMain->GridLines());
  EXPECT_EQ(Form->stMain->Position(), 0);
  EXPECT_EQ(Form->stMain->SplitterWidth(), 0);
  EXPECT_EQ(Form->Width(), 600);
  EXPECT_EQ(Form->Height(), 400);
}

TEST_F(MainWindow, AHiddenTreeLeavesNoStripBesideTheBoard) {
  // Shown and painted so the panes have their final layout before their sizes are read. With the
  // tree hidden, the board starts at 0 and takes the whole client width.
  Start([](TyOZCBRec& r) { r.DisplayDepartments = false; }, 1, 1, true);
  PumpUntilPainted(Form->Handle());
  TPTPane* tree = Form->stMain->Panes(0);
  TPTPane* board = Form->stMain->Panes(1);
  ASSERT_TRUE(tree && board);
  EXPECT_EQ(tree->MinSize(), 0);
  EXPECT_EQ(tree->Width(), 0);
  EXPECT_EQ(board->Left(), 0);
  EXPECT_EQ(board->Width(), Form->stMain->ClientWidth());
  FreeMainWindow(Form);

  // Shown, the tree takes the stored width and a 3-pixel bar parts it from the board.
  Start([](TyOZCBRec& r) {
    r.DisplayDepartments = true;
    r.SplitterPos = 120;
  }, 1, 1, true);
  PumpUntilPainted(Form->Handle());
  // 120 pixels for the tree plus the 3-pixel bar put the board's left edge at 123.
  EXPECT_EQ(Form->stMain->Panes(0)->Width(), 120);
  EXPECT_EQ(Form->stMain->Panes(1)->Left(), 123);
}

TEST_F(MainWindow, FirstRunCanPutTheBoardIntoTheStartUpFolder) {
  // This is the real Startup folder of the account running the tests; the TRUE flag creates it
  // when missing. The link is deleted first so that FileExists proves this start made it, and
  // deleted again after so the account does not start the board at logon.
  char startup[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, startup, CSIDL_STARTUP, TRUE));
  const std::string link = std::string(startup) + "\\yOZ.lnk";
  DeleteFileA(link.c_str());
  Boxes.Answers = {mrYes};
  Start([](TyOZCBRec& r) { r.FirstTimeRun = true; });
  EXPECT_TRUE(Boxes.Contains("yOZ will now start automatically on startup"));
  EXPECT_TRUE(FileExists(link));
  DeleteFileA(link.c_str());
}

TEST_F(MainWindow, FirstRunOffersTheStartUpShortcutOnce) {
  // No is the answer to the question, so no link is made. FirstTimeRun is cleared in the stored
  // settings, so the next start does not ask again.
  Boxes.Answers = {mrNo};
  Start([](TyOZCBRec& r) { r.FirstTimeRun = true; });
  EXPECT_TRUE(Boxes.Contains("Thankyou for using yOZ.\r\rWould you like yOZ to start automatically on startup?"));
  TyOZCBRec rec;
  TyOZCB().LoadSettings(rec);
  EXPECT_FALSE(rec.FirstTimeRun);
}

// A user without a Startup folder (a login new to the machine, or one that removed it) gets one; a
// link that cannot be written is said so, never announced as made.
TEST_F(MainWindow, TheStartUpShortcutMakesItsFolderAndIsAnnouncedOnlyWhenWritten) {
  char path[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTUP, TRUE));
  const std::string startup = path, link = startup + "\\yOZ.lnk";
  DeleteFileA(link.c_str());
  // RemoveDirectoryA only removes an empty folder. The test therefore needs a Startup folder that
  // holds nothing but the link, and it stops here otherwise.
  ASSERT_TRUE(RemoveDirectoryA(startup.c_str()));
  Boxes.Answers = {mrYes};
  Start([](TyOZCBRec& r) { r.FirstTimeRun = true; });
  EXPECT_TRUE(Boxes.Contains("yOZ will now start automatically on startup"));
  EXPECT_TRUE(FileExists(link));
  FreeMainWindow(Form);
  DeleteFileA(link.c_str());

  // A file where the folder belongs: nothing can be written there.
  ASSERT_TRUE(RemoveDirectoryA(startup.c_str()));
  // A file stands where the Startup folder belongs. Right after the start, the file is deleted and
  // the folder made again. This happens before any ASSERT could end the test, so the account is
  // never left without its Startup folder.
  WriteWholeFile(startup, "not a folder");
  Boxes.Shown.clear();
  Boxes.Answers = {mrYes};
  Start([](TyOZCBRec& r) { r.FirstTimeRun = true; });
  DeleteFileA(startup.c_str());
  CreateDirectoryA(startup.c_str(), nullptr);
  EXPECT_FALSE(Boxes.Contains("yOZ will now start automatically on startup"));
  ASSERT_TRUE(Boxes.Contains("Unable to create the yOZ start-up shortcut"));
  // The error box must be of error type, not a plain notice.
  for (auto& b : Boxes.Shown)
    if (b.Text == "Unable to create the yOZ start-up shortcut") {
      EXPECT_EQ(b.Type, mtError);
    }
}

// --- damaged shared files at start ---------------------------------------------------------------

TEST_F(MainWindow, ADamagedUserFileIsShownAndEndsTheBoard) {
  // A valid ISAM user file is made, BOB is added, and then the data part is overwritten with 3000
  // 'x'. Exactly one box with the exact text, a board shutting down with its timer off, and the
  // damaged bytes left as they were: the start must not rewrite the shared file.
  TIsamFile users("");
  ASSERT_TRUE(users.CreateFile(Folder.Path() + "yOZDB31", 10, UserFileFormat));
  AddUser(Folder.Path(), "BOB", "Available");
  WriteWholeFile(Folder.Path() + "yOZDB31.isd", std::string(3000, 'x'));
  WriteTestSettings(Folder.Path());
  Form = MakeMainWindow();
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown[0].Text, "The following error occurred within yOZ - Unable to open dataset - File is not isam format");
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_TRUE(Form->ShuttingDown);
  EXPECT_FALSE(Form->tmrUpdateListView->Enabled());
  EXPECT_EQ(ReadWholeFile(Folder.Path() + "yOZDB31.isd"), std::string(3000, 'x'));
}

TEST_F(MainWindow, AForeignDepartmentFileIsShownAndTheBoardStillComesUp) {
  // A department file in the user-file format: the departments cannot be read and a box says so.
  // The board still gets its tree root, its caption, its own row and its running timer.
  TIsamFile foreign("");
  ASSERT_TRUE(foreign.CreateFile(Folder.Path() + "yOZDeps", 10, UserFileFormat));
  Start();
  EXPECT_TRUE(Boxes.Contains("The following error occurred within yOZ - Unable to read the departments - Corrupted dataset"));
  ASSERT_NE(Form->tvMain->Items()->GetFirstNode(), nullptr);
  EXPECT_EQ(Form->tvMain->Items()->GetFirstNode()->Text(), "Departments");
  EXPECT_EQ(Form->Caption(), "yOZ - All Departments");
  EXPECT_EQ(Form->Board()->RowCount(), 1);
  EXPECT_TRUE(Form->tmrUpdateListView->Enabled());
}

// --- the second copy and the missing database ----------------------------------------------------

TEST_F(MainWindow, ASecondCopySaysSoAndTouchesNothing) {
  // A mutex of that name taken before the start makes the board act as a second copy. The handle
  // is closed right after, so the next test starts as the first copy.
  HANDLE first = CreateMutexA(nullptr, FALSE, "KLN - yOZ");
  WriteTestSettings(Folder.Path());
  Form = MakeMainWindow();
  CloseHandle(first);
  EXPECT_TRUE(Boxes.Contains("yOZ is already running!"));
  EXPECT_TRUE(Form->ShuttingDown);
  // It never registered, so the shared user file was not even made.
  EXPECT_FALSE(FileExists(Folder.Path() + "yOZDB31.ism"));
}

TEST_F(MainWindow, ASecondCopyLeavesTheRunningCopysAlertListAlone) {
  {
    // The block ends before the start, so the alert object with BOB is saved and destroyed first.
    TyOZAlert watched;
    watched.AddAlert("BOB", "Bob", "Available");
    watched.SaveToFile(AlertFile());
  }
  HANDLE first = CreateMutexA(nullptr, FALSE, "KLN - yOZ");
  WriteTestSettings(Folder.Path());
  Form = MakeMainWindow();
  CloseHandle(first);
  ASSERT_TRUE(Form->ShuttingDown);
  FreeMainWindow(Form);
  // The second copy ends without loading or saving the list, so BOB is still in the file it found.
  TyOZAlert kept;
  kept.LoadFromFile(AlertFile());
  EXPECT_TRUE(kept.Contains("BOB"));
}

TEST_F(MainWindow, AMissingDatabaseFolderAsksAndEnds) {
  // The folder named in the settings does not exist. With Yes, two boxes come up and the stored
  // path is emptied, so the next start asks for a location. With No, the second box announces the
  // shut-down and the path stays as it was.
  const std::string gone = Folder.Path() + "gone\\";
  Boxes.Answers = {mrYes};
  WriteTestSettings(gone);
  Form = MakeMainWindow();
  ASSERT_GE(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[0].Text, "yOZ was unable to locate the database location." + gone +
                                     "\r\rWould you like to choose a new database location?");
  EXPECT_EQ(Boxes.Shown[0].Type, mtConfirmation);
  EXPECT_EQ(Boxes.Shown[1].Text, "Please re-start yOZ and choose the new database location.");
  EXPECT_TRUE(Form->ShuttingDown);
  TyOZCBRec rec;
  TyOZCB().LoadSettings(rec);
  EXPECT_EQ(rec.yOZDBasePath, "");
  FreeMainWindow(Form);

  Boxes.Shown.clear();
  Boxes.Answers = {mrNo};
  WriteTestSettings(gone);
  Form = MakeMainWindow();
  ASSERT_GE(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[1].Text, "yOZ requires a database to be able to run, and will now shut down.");
  TyOZCB().LoadSettings(rec);
  EXPECT_EQ(rec.yOZDBasePath, gone);  // kept: the user declined to choose another
}

TEST_F(MainWindow, AFolderWhoseConfigurationCannotBeOpenedEndsTheProgramCleanly) {
  // yOZ.cfg is a folder: the database object cannot be made.
  ASSERT_TRUE(CreateDirectoryA((Folder.Path() + "yOZ.cfg").c_str(), nullptr));
  WriteTestSettings(Folder.Path());
  Form = MakeMainWindow();
  RemoveDirectoryA((Folder.Path() + "yOZ.cfg").c_str());
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown[0].Text.rfind("The following error occurred within yOZ - ", 0), 0u) << Boxes.Shown[0].Text;
  EXPECT_TRUE(Form->ShuttingDown);
  EXPECT_EQ(yOZFile, nullptr);
  // The timers and closing leave the missing stores alone.
  Form->tmrUpdateListViewTimer(Form);
  Form->tmrCheckForMessagesTimer(Form);
  // canClose starts false, so a true value afterwards shows that the close query itself allowed
  // the close, even with no stores.
  bool canClose = false;
  Form->FormCloseQuery(Form, canClose);
  EXPECT_TRUE(canClose);
}

// --- status commands -----------------------------------------------------------------------------

TEST_F(MainWindow, StatusCommandsChangeTheOwnStatus) {
  Start();
  // Each case names an action by member pointer, with the status and tray image it must give.
  // Available comes last so the loop ends on the starting status. The images are lunch 0, away 2,
  // DND 3, gone 4, meeting 5, sick 10 and available 1.
  struct {
    TAction* TfrmMain::*Action;
    const char* Status;
    int Image;
  } cases[] = {{&TfrmMain::actAtLunch, "At lunch", 0},        {&TfrmMain::actAwayFromDesk, "Away from desk", 2},
               {&TfrmMain::actDND, "DND", 3},                 {&TfrmMain::actGoneHome, "Gone home", 4},
               {&TfrmMain::actInMeeting, "In meeting", 5},    {&TfrmMain::actSick, "Off sick", 10},
               {&TfrmMain::actAvailable, "Available", 1}};
  for (auto& c : cases) {
    (Form->*c.Action)->Execute();
    EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), c.Status);
    EXPECT_EQ(StatusOnBoard(Login()), c.Status);
    EXPECT_EQ(Form->StTrayIcon->ImageIndex(), c.Image) << c.Status;
  }
}

TEST_F(MainWindow, AnAdministratorWithARowSelectedChangesThatUserOnly) {
  // The first user of a new database is its administrator, so a selected row other than his own is
  // the target. His tray keeps image 1 because his own status stays Available.
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  Form->RefillBoard();
  ASSERT_TRUE(IsAdministrator);
  SelectRow("BOB");
  Form->actAtLunch->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), "BOB").Status(), "At lunch");
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");
  EXPECT_EQ(StatusOnBoard("BOB"), "At lunch");
  EXPECT_EQ(Form->StTrayIcon->ImageIndex(), 1);

  // His own row: the tray and his status in memory follow at once, not at the board's next tick.
  SelectRow(Login());
  Form->actDND->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "DND");
  EXPECT_EQ(Form->StTrayIcon->ImageIndex(), 3);
  EXPECT_EQ(yOZCurrentUser->Status, "DND");

  // No row selected: his own.
  Form->lvMain->ClearSelection();
  Form->actGoneHome->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Gone home");
  EXPECT_EQ(ReadUser(Folder.Path(), "BOB").Status(), "At lunch");
}

// The board refilled after another copy's write keeps the row the administrator chose: her next
// status command still goes to that user, not to herself.
TEST_F(MainWindow, ARefillKeepsTheSelectedRowForTheNextStatusCommand) {
  // A refill after ANN's change from another copy must keep BOB selected. The In meeting command
  // then still goes to BOB and not to the current user.
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  AddUser(Folder.Path(), "ANN", "Available");
  Form->RefillBoard();
  SelectRow("BOB");
  WriteStatus(Folder.Path(), "ANN", "DND");
  Form->RefillBoard();
  ASSERT_EQ(StatusOnBoard("ANN"), "DND");
  ASSERT_NE(Form->lvMain->Selected(), nullptr);
  EXPECT_EQ(Form->Board()->Row(Form->Board()->SelectedIndex()).SubItem(bsLogInName), "BOB");
  Form->actInMeeting->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), "BOB").Status(), "In meeting");
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");
  // Gone from the board (a filter, a deletion), the row is selected no more.
  WriteStatus(Folder.Path(), "BOB", "Offline");
  // BOB is now Offline, so hiding offline users drops his row. The flag is set back right after
  // the refill, so later refills show offline users again.
  ShowOfflineUsers = false;
  Form->RefillBoard();
  ShowOfflineUsers = true;
  EXPECT_EQ(Form->lvMain->Selected(), nullptr);
}

// A status that cannot be stored leaves the tray as it was.
TEST_F(MainWindow, AStatusThatCannotBeWrittenLeavesTheTrayAndSaysWhy) {
  Start();
  ASSERT_EQ(Form->StTrayIcon->ImageIndex(), 1);
  {
    // Another writer holds the user file's write lock longer than the store waits for it.
    const std::string data = Folder.Path() + UserFileName + ".isd";
    // Opened with read and write sharing so the store can still open the file. The lock only
    // blocks its writes.
    HANDLE h = CreateFileA(data.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // An exclusive lock on one byte at this offset. FAIL_IMMEDIATELY keeps the test from waiting
    // if someone else holds it. UnlockFileEx must name the same offset and length, which is why
    // the same OVERLAPPED is reused.
    OVERLAPPED reserved{};
    reserved.Offset = 0x40000001;
    ASSERT_TRUE(LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &reserved));
    RunAsTheUserDoes(Form->actAtLunch);
    UnlockFileEx(h, 0, 1, 0, &reserved);
    CloseHandle(h);
  }
  // The write failed, so the stored status, the tray image and the last box's wording all show
  // that nothing changed.
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");
  EXPECT_EQ(Form->StTrayIcon->ImageIndex(), 1);
  ASSERT_FALSE(Boxes.Shown.empty());
  const std::string text = Boxes.Shown.back().Text;
  EXPECT_EQ(text.rfind("The following error occurred within yOZ - Unable to replace record - ", 0), 0u) << text;
  // A file busy elsewhere is no folder that cannot be written: no such words.
  EXPECT_EQ(text.find("cannot be written"), std::string::npos) << text;
}

// A login an administrator removed while the board ran: the next status command says so plainly,
// and closing adds no box.
TEST_F(MainWindow, ARemovedLoginIsToldPlainlyOnceAndClosingIsQuiet) {
  // Status and comment changes at shut-down are switched on, so closing would normally write the
  // record. Here it must not bring the deleted login back.
  Start([](TyOZCBRec& r) {
    r.ChangeStatusOnSD = true;
    r.ClearCommentOnSD = true;
  });
  AddUser(Folder.Path(), "BOB", "Available", "", 1);
  TStringList list;
  // FillUserNames keeps a record number in each name's object pointer. The current user's record
  // is deleted by that number, as another copy's administrator would delete it.
  yOZFile->FillUserNames(&list);
  for (int i = 0; i < list.Count(); ++i)
    if (list.Strings(i) == Login()) yOZFile->DeleteUser(int(reinterpret_cast<intptr_t>(list.Objects(i))));
  // The read of the own record gives an empty status, the sign that the record is gone.
  ASSERT_EQ(ReadUser(Folder.Path(), Login()).Status(), "");
  Form->lvMain->ClearSelection();
  RunAsTheUserDoes(Form->actAtLunch);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Your login " + Login() +
                                     " has been removed from the yOZ board by an administrator.\r\rStart yOZ "
                                     "again to register it.");
  // One box from the status command, and the close must add none and recreate no record.
  bool canClose = false;
  Form->FormCloseQuery(Form, canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "");
}

TEST_F(MainWindow, AUserWhoIsNotAnAdministratorChangesOnlyHimself) {
  // Someone else made the database and administers it.
  {
    // Making the user file before the start means the current user is not its first user, so he is
    // registered without administrator rights. Both objects close at the end of the block, before
    // the start.
    TyOZFile db(Folder.Path());
    TIsamFile f("");
    ASSERT_TRUE(f.CreateFile(Folder.Path() + UserFileName, 10, UserFileFormat));
  }
  AddUser(Folder.Path(), "BOB", "Available", "", 1);
  Start();
  ASSERT_FALSE(IsAdministrator);
  SelectRow("BOB");
  // With BOB selected, a user who is not an administrator still changes only his own status.
  Form->actDND->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "DND");
  EXPECT_EQ(ReadUser(Folder.Path(), "BOB").Status(), "Available");
}

TEST_F(MainWindow, OutOfOfficeOpensTheCommentDialogAfterTheStatusIsWritten) {
  // The hook reads the stored status at the moment the comment dialog is asked for, which proves
  // the write came first. With AutoComment off, the count kept from the first start stays at 1.
  Start([](TyOZCBRec& r) { r.AutoComment = true; });
  std::string statusWhenAsked;
  int asked = 0;
  MainDialogs.Comments = [&](const std::string&) {
    ++asked;
    statusWhenAsked = ReadUser(Folder.Path(), Login()).Status();
  };
  Form->actOutOfOffice->Execute();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(statusWhenAsked, "Out of office");
  FreeMainWindow(Form);
  Start([](TyOZCBRec& r) { r.AutoComment = false; });
  Form->actOutOfOffice->Execute();
  EXPECT_EQ(asked, 1);
}

TEST_F(MainWindow, CustomStatusTakesThePickedTextAndAlwaysRestartsTheBoardTimer) {
  Start();
  bool timerDuringDialog = true;
  // The hook records whether the board timer runs while the picker is open. It must be off during
  // the pick and on again after a cancel.
  MainDialogs.SelectStatus = [&](std::string& s) {
    timerDuringDialog = Form->tmrUpdateListView->Enabled();
    return false;
  };
  Form->actCustomStatus->Execute();
  EXPECT_FALSE(timerDuringDialog);
  EXPECT_TRUE(Form->tmrUpdateListView->Enabled());
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");

  MainDialogs.SelectStatus = [&](std::string& s) {
    // The spaces around the text are trimmed before it is stored. Image 9 is the custom status's
    // image, as in the action table.
    s = "  Working from home ";
    return true;
  };
  Form->actCustomStatus->Execute();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Working from home");
  EXPECT_EQ(Form->Board()->Row(RowOf(Login())).ImageIndex, 9);

  // A failing write still leaves the board timer running.
  MainDialogs.SelectStatus = [&](std::string& s) -> bool { throw Exception("picker failed"); };
  // The failing pick is reached through the handler directly, with Form as the sender, so the
  // exception comes to EXPECT_THROW. The timer must be running again afterwards.
  EXPECT_THROW(Form->actCustomStatusExecute(Form), Exception);
  EXPECT_TRUE(Form->tmrUpdateListView->Enabled());
}

// --- board timer ---------------------------------------------------------------------------------

TEST_F(MainWindow, TheBoardTimerShowsAnotherCopysChange) {
  // The board only changes on a tick. BOB appears after the first tick and shows his new status
  // after the second, with an Updated time that begins "Today ".
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  BoardTick();
  EXPECT_EQ(StatusOnBoard("BOB"), "Available");
  WriteStatus(Folder.Path(), "BOB", "In meeting");
  BoardTick();
  EXPECT_EQ(StatusOnBoard("BOB"), "In meeting");
  EXPECT_EQ(Form->Board()->Row(RowOf("BOB")).SubItem(bsUpdated).rfind("Today ", 0), 0u);
}

// Two writes inside one 2-second step of the runtime's FileAge are still two changes.
TEST_F(MainWindow, WritesCloseTogetherAreEachNoticed) {
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  BoardTick();
  const std::string data = Folder.Path() + "yOZDB31.isd";
  // Each write is given its time: the first just after an even second, the second 100 ms later (the
  // clock's own times would put them in one step only as long as the machine is quick).
  auto stampAt = [&](WORD Ms) {
    SYSTEMTIME st{2026, 1, 4, 1, 10, 0, 0, Ms};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime. The null creation and access times leave
    // those two as they are, so only the last-write time changes.
    HANDLE h = CreateFileA(data.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
  };
  WriteStatus(Folder.Path(), "BOB", "At lunch");
  stampAt(100);
  // coarse1 is FileAge's value and fine1 the finer time. Stamps at 100 ms and 200 ms past the same
  // even second give the same FileAge but fine times 100 ms apart, so the board only notices the
  // second write by the finer time.
  const int32_t coarse1 = FileAge(data);
  const double fine1 = FileModTime(data);
  BoardTick();
  EXPECT_EQ(StatusOnBoard("BOB"), "At lunch");
  WriteStatus(Folder.Path(), "BOB", "Gone home");
  stampAt(200);
  ASSERT_EQ(FileAge(data), coarse1) << "the two writes should fall in one FileAge step";
  EXPECT_NE(FileModTime(data), fine1);
  BoardTick();
  EXPECT_EQ(StatusOnBoard("BOB"), "Gone home");
}

TEST_F(MainWindow, FileModTimeOfMissingFilesAndFolders) {
  // Both a missing file and a folder give -1, and a new empty file gives a positive time.
  EXPECT_EQ(FileModTime(Folder.Path() + "none.isd"), -1);
  EXPECT_EQ(FileModTime(Folder.Path()), -1);
  HANDLE h = CreateFileA((Folder.Path() + "x.isd").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_GT(FileModTime(Folder.Path() + "x.isd"), 0);
}

TEST_F(MainWindow, AnUnchangedFileTriggersNothingAndARestoredOlderOneDoes) {
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  BoardTick();
  // The board is changed behind the timer's back; an unchanged file must not refill it.
  Form->lvMain->Items()->Clear();
  BoardTick();
  EXPECT_EQ(Form->Board()->RowCount(), 0);
  // An older modification time (a restored file) counts as a change too.
  const std::string data = Folder.Path() + "yOZDB31.isd";
  HANDLE h = CreateFileA(data.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A fixed old write time. The refill to 2 rows shows that any change of time counts as a change,
  // not only a newer one.
  FILETIME old{0x12345678, 0x01D00000};
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);
  BoardTick();
  EXPECT_EQ(Form->Board()->RowCount(), 2);
}

TEST_F(MainWindow, AFailedRefreshSaysSoInTheStatusBarAndIsNotRepeated) {
  Start();
  // The tick sets the baseline. The redirected DBPath then stands for the shared folder being
  // unreachable.
  BoardTick();  // the baseline of a new database is "missing"; now it is the file's time
  // The shared folder drops off the network.
  const std::string real = yOZFile->DBPath;
  yOZFile->DBPath = Folder.Path() + "unplugged\\";
  // There is only one panel, and the text it shows is the sign that an attempt was made.
  ASSERT_EQ(Form->StatusBarMain->Panels()->Count(), 1);
  BoardTick();
  EXPECT_EQ(Form->StatusBarMain->Panels()->Items(0)->Text(), "Attempting to update yOZ...");
  EXPECT_EQ(Form->UserFileAge, -1);
  // The text is overwritten so the next tick can be seen either to leave it or to write it again.
  // While UserFileAge stays -1, the same missing file is not tried twice.
  Form->StatusBarMain->Panels()->Items(0)->SetText("untouched");
  BoardTick();  // still missing: no second attempt
  EXPECT_EQ(Form->StatusBarMain->Panels()->Items(0)->Text(), "untouched");
  // Once the folder is back, the text is cleared and the file's time is recorded again.
  yOZFile->DBPath = real;
  BoardTick();
  EXPECT_EQ(Form->StatusBarMain->Panels()->Items(0)->Text(), "");
  EXPECT_NE(Form->UserFileAge, -1);
}

TEST_F(MainWindow, AnAdministratorLosingHisRightsIsNoticedByTheBoardTimer) {
  Start();
  ASSERT_TRUE(IsAdministrator);
  {
    TIsamFile f("");
    // The record is edited straight in the ISAM file, as another copy would do it. The own record
    // is found by login, loses its administrator flag, gets "At lunch", and is put back under the
    // key just read.
    ASSERT_TRUE(f.Open(Folder.Path() + UserFileName, 3));
    TUserRec rec;
    ASSERT_TRUE(f.GetEqual(rec.Data, 7, Login()));
    rec.SetAdministrator(0);
    rec.SetStatus("At lunch");
    ASSERT_TRUE(f.Replace(rec.Data, f.LastKey));
    f.Close();
  }
  // One tick must notice both changes. The tray shows image 0 for At lunch, and the Users action
  // is disabled once the actions are updated.
  BoardTick();
  EXPECT_FALSE(IsAdministrator);
  EXPECT_EQ(Form->StTrayIcon->ImageIndex(), 0);
  Form->ActionList->UpdateActions();
  EXPECT_FALSE(Form->actUsers->Enabled());
}

TEST_F(MainWindow, AlertsAnnounceWatchedUsersChanges) {
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  BoardTick();
  SelectRow("BOB");
  // The second add must not make a second entry, so the count is the same as after one add.
  Form->actAddToAlertList->Execute();
  Form->actAddToAlertList->Execute();  // twice: still one entry
  EXPECT_EQ(Form->AlertList->Alerts->Count(), 3);
  WriteStatus(Folder.Path(), "BOB", "Gone home");
  BoardTick();
  ASSERT_FALSE(Boxes.Shown.empty());
  // The alert box for BOB names his old and new status after a heading that begins "Status update
  // from yOZ at ".
  const std::string& text = Boxes.Shown.back().Text;
  EXPECT_EQ(text.rfind("Status update from yOZ at ", 0), 0u) << text;
  EXPECT_NE(text.find("\r\rBOB has changed status from \"Available\" to \"Gone home\""), std::string::npos) << text;

  // Clearing asks first; No keeps the list.
  Boxes.Answers = {mrNo};
  // With No the count stays at 3. With Yes the list is emptied, and the file on disk is emptied at
  // once.
  Form->actClearAlertList->Execute();
  EXPECT_TRUE(Boxes.Contains("Are you sure.  Clear your alert list?"));
  EXPECT_EQ(Form->AlertList->Alerts->Count(), 3);
  Boxes.Answers = {mrYes};
  Form->actClearAlertList->Execute();
  EXPECT_EQ(Form->AlertList->Alerts->Count(), 0);
  TyOZAlert written;
  written.LoadFromFile(AlertFile());
  EXPECT_EQ(written.Alerts->Count(), 0);
}

TEST_F(MainWindow, ViewingAlertsShowsTheWatchedUsersUnderTheirCurrentNames) {
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  // The entry is stored with an out-of-date name. The hook must receive the form's own list, with
  // the name already taken from the user file.
  Form->AlertList->AddAlert("BOB", "Robert (old name)", "Available");
  TyOZAlert* shown = nullptr;
  std::string name;
  MainDialogs.Alerts = [&](TyOZAlert* Alerts) {
    shown = Alerts;
    name = Alerts->GetName(Alerts->IndexOf("BOB"));
  };
  Form->actViewAlertList->Execute();
  EXPECT_EQ(shown, Form->AlertList);
  EXPECT_EQ(name, "BOB");  // the user file's name for that login
}

TEST_F(MainWindow, TheAlertListIsKeptBetweenRuns) {
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  Form->RefillBoard();
  SelectRow("BOB");
  // The add writes the file at once. The file is then read while the board still runs, which is
  // what keeps the list after the board is ended by force.
  Form->actAddToAlertList->Execute();
  {
    // Written at once: a board ended by force later keeps it.
    TyOZAlert written;
    written.LoadFromFile(AlertFile());
    EXPECT_TRUE(written.Contains("BOB"));
  }
  FreeMainWindow(Form);
  // After the window is freed the file is still there, and the next start loads BOB from it.
  EXPECT_TRUE(FileExists(AlertFile()));
  Start();
  EXPECT_TRUE(Form->AlertList->Contains("BOB"));
}

// --- shut-down marker and closing ----------------------------------------------------------------

TEST_F(MainWindow, TheShutDownMarkerClosesWithTheClosingWork) {
  // With both shut-down options on, closing would set "Offline" and clear the comment. The stored
  // comment is set first so that the clearing can be seen.
  Start([](TyOZCBRec& r) {
    r.ClearCommentOnSD = true;
    r.ChangeStatusOnSD = true;
    r.ShutDownStatus = "Offline";
    r.DisplayDepartments = true;
  });
  yOZCurrentUser->Comments = "back at three";
  yOZFile->UpdateUser(yOZCurrentUser);
  Form->stMain->SetPosition(140);
  // An empty yOZDB31.smd in the database folder is the marker. The next tick must run the closing
  // work: the status and comment are written, and the splitter position of 140 and the window's
  // width are saved to the settings.
  HANDLE h = CreateFileA((Folder.Path() + "yOZDB31.smd").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  BoardTick();
  TUserRec rec = ReadUser(Folder.Path(), Login());
  EXPECT_EQ(rec.Status(), "Offline");
  EXPECT_EQ(rec.Comments(), "");
  TyOZCBRec s;
  TyOZCB().LoadSettings(s);
  EXPECT_EQ(s.SplitterPos, 140);
  EXPECT_EQ(s.MainWidth, Form->Width());
  DeleteFileA((Folder.Path() + "yOZDB31.smd").c_str());
}

TEST_F(MainWindow, ClosingWithoutTheTreeKeepsTheSplitterPosition) {
  // The tree is hidden and its pane has no width, yet the stored 77 must survive an exit. With
  // ChangeStatusOnSD off, the status stays Available.
  Start([](TyOZCBRec& r) {
    r.DisplayDepartments = false;
    r.SplitterPos = 77;
    r.ChangeStatusOnSD = false;
  });
  Form->actFileExit->Execute();
  TyOZCBRec s;
  TyOZCB().LoadSettings(s);
  EXPECT_EQ(s.SplitterPos, 77);
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");
}

TEST_F(MainWindow, ClosingEndsEvenWhenTheFolderCannotBeWritten) {
  // The width changes from 500 to 640 while the database folder is unreachable. The close is still
  // allowed and an error box comes up. The settings are not in the database folder, so 640 is
  // still saved.
  Start([](TyOZCBRec& r) { r.MainWidth = 500; });
  Form->SetWidth(640);
  std::string real = yOZFile->DBPath;
  yOZFile->DBPath = Folder.Path() + "unplugged\\";
  bool canClose = false;
  Form->FormCloseQuery(Form, canClose);
  yOZFile->DBPath = real;
  EXPECT_TRUE(canClose);
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown.back().Text.rfind("The following error occurred within yOZ - ", 0), 0u);
  TyOZCBRec s;
  TyOZCB().LoadSettings(s);
  EXPECT_EQ(s.MainWidth, 640);
}

// --- screen saver --------------------------------------------------------------------------------

bool SaverRunning = false;
// Stands in for SystemParametersInfo through WinUtilsSystemParametersInfo. It answers only the
// screen-saver-running query, with SaverRunning, and returns FALSE for any other action. TearDown
// puts back the real function.
BOOL WINAPI FakeSystemParametersInfo(UINT Action, UINT, PVOID Param, UINT) {
  if (Action != SPI_GETSCREENSAVERRUNNING) return FALSE;
  *static_cast<BOOL*>(Param) = SaverRunning;
  return TRUE;
}

TEST_F(MainWindow, TheScreenSaverSwitchesOnlyAvailableAndOnlyBackWhatItSwitched) {
  Start([](TyOZCBRec& r) {
    r.DetectScreenSaver = true;
    r.ScreenSaverStatus = "Away from desk";
  });
  WinUtilsSystemParametersInfo = FakeSystemParametersInfo;
  auto tick = [&] { Form->tmrScreenSaverTimer(Form->tmrScreenSaver); };
  // Saver on: Available becomes Away from desk. A second tick while it runs keeps the switched
  // flag. Saver off: Available comes back and the flag is cleared.
  SaverRunning = true;
  tick();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Away from desk");
  tick();
  EXPECT_TRUE(Form->ScreenSaverSwitched);
  SaverRunning = false;
  tick();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "Available");
  EXPECT_FALSE(Form->ScreenSaverSwitched);

  // Another status at the saver's start is left alone, and nothing is switched back afterwards.
  Form->actInMeeting->Execute();
  SaverRunning = true;
  tick();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "In meeting");
  SaverRunning = false;
  tick();
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "In meeting");
}

// --- department tree -----------------------------------------------------------------------------

TEST_F(MainWindow, TheDepartmentTreeFiltersAndCaptionsTheWindow) {
  Start();
  // Two departments, with BOB in Sales and Empty left without users. The tree is filled through
  // its wrapper, and the nodes are found by text among the root's children.
  yOZDepartment->CreateDepartmentFile();
  yOZDepartment->AddDepartment("Sales");
  yOZDepartment->AddDepartment("Empty");
  AddUser(Folder.Path(), "BOB", "Available", "Sales");
  TTreeViewDepartments tree(Form->tvMain);
  yOZDepartment->FillDepartmentTree(&tree);
  TTreeNode* root = Form->tvMain->Items()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  TTreeNode* sales = nullptr;
  TTreeNode* empty = nullptr;
  for (TTreeNode* n = root->GetFirstChild(); n; n = n->GetNextSibling()) {
    if (n->Text() == "Sales") sales = n;
    if (n->Text() == "Empty") empty = n;
  }
  ASSERT_TRUE(sales && empty);
  Form->tvMain->SetSelected(sales);
  // Selecting a node only posts its change, so the pump lets the filter and caption follow. Sales
  // shows 1 row and Empty 0. The root shows 2 rows, the current user and BOB.
  Application->ProcessMessages();
  EXPECT_EQ(Form->Caption(), "yOZ - Filtered on Sales");
  EXPECT_TRUE(yOZDepartment->FilterActive);
  ASSERT_EQ(Form->Board()->RowCount(), 1);
  EXPECT_EQ(Form->Board()->Row(0).SubItem(bsLogInName), "BOB");
  // Later refills keep the filter: a status command, the board timer.
  Form->actAtLunch->Execute();
  EXPECT_EQ(Form->Board()->RowCount(), 1);

  Form->tvMain->SetSelected(empty);
  Application->ProcessMessages();
  EXPECT_EQ(Form->Caption(), "yOZ - Filtered on Empty");
  EXPECT_EQ(Form->Board()->RowCount(), 0);

  Form->tvMain->SetSelected(root);
  Application->ProcessMessages();
  EXPECT_EQ(Form->Caption(), "yOZ - All Departments");
  EXPECT_FALSE(yOZDepartment->FilterActive);
  EXPECT_EQ(Form->Board()->RowCount(), 2);
}

// --- refresh, exceptions -------------------------------------------------------------------------

TEST_F(MainWindow, RefreshOfAnUnreachableFolderSaysWhere) {
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  Form->actRefresh->Execute();
  EXPECT_EQ(Form->Board()->RowCount(), 2);
  std::string real = yOZFile->DBPath;
  // The Q: drive path stands for a folder that cannot be reached. The handler is called directly
  // so its exception comes here, and its message must quote the path.
  yOZFile->DBPath = "Q:\\nowhere\\";
  try {
    Form->actRefreshExecute(Form);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Unable to perform refresh.  The yOZ database location \"Q:\\nowhere\\\" can not be found.  "
                         "Please check your network.");
  }
  yOZFile->DBPath = real;
}

TEST_F(MainWindow, UncaughtExceptionsAreShownAndTheProgramGoesOn) {
  Start();
  Exception e("disk full");
  // The handler is given an exception directly. Its box adds the fixed prefix to the message and
  // is a notice, not an error.
  Form->AppEventsException(Form, &e);
  ASSERT_FALSE(Boxes.Shown.empty());
  EXPECT_EQ(Boxes.Shown.back().Text, "The following error occurred within yOZ - disk full");
  EXPECT_EQ(Boxes.Shown.back().Type, mtInformation);
}

// --- new messages --------------------------------------------------------------------------------

TEST_F(MainWindow, ANewMessageIsAnnouncedWithTheAnimatedTrayIcon) {
  Start();
  EXPECT_FALSE(Form->StTrayIcon->Animate());
  AddUser(Folder.Path(), "BOB", "Available");
  // After the message is written, one run of the message timer must show the box, animate the tray
  // and switch it to the new-mail images.
  yOZMessage->SendMessage(Login(), "BOB", "Lunch?", "At noon");
  Form->tmrCheckForMessagesTimer(Form->tmrCheckForMessages);
  EXPECT_TRUE(Boxes.Contains("You have a new yOZ message"));
  EXPECT_TRUE(Form->StTrayIcon->Animate());
  EXPECT_EQ(Form->StTrayIcon->Images(), Form->ImageListNewMail);
  // The timer goes on looking: a later message is announced as well.
  EXPECT_TRUE(Form->tmrCheckForMessages->Enabled());
  // A second look at an unchanged file says nothing more.
  size_t shown = Boxes.Shown.size();
  // A second run on the unchanged file must not show another box.
  Form->tmrCheckForMessagesTimer(Form->tmrCheckForMessages);
  EXPECT_EQ(Boxes.Shown.size(), shown);
}

TEST_F(MainWindow, WaitingMessagesAreAnnouncedAtStart) {
  {
    // The database, the registered user, BOB and a waiting message are all made before the start.
    // The block closes them first so the board opens the files itself.
    TyOZFile db(Folder.Path());
    db.RegisterCurrentUser();
    AddUser(Folder.Path(), "BOB", "Available");
    TYOZMessage m(&db);
    m.SendMessage(Login(), "BOB", "Hello", "there");
  }
  Start();
  EXPECT_TRUE(Form->StTrayIcon->Animate());
}

// --- actions, menus, enabling --------------------------------------------------------------------

TEST_F(MainWindow, ActionsCarryTheirCaptionsShortcutsHintsImagesAndCategories) {
  // Each row gives an action's name, caption, shortcut, hint, image index and category.
  // actOnHoliday is the 25th action and is left out here because its wording depends on the
  // settings.
  Start();
  struct {
    const char* Name;
    const char* Caption;
    int ShortCut;
    const char* Hint;
    int Image;
    const char* Category;
  } table[] = {
      {"actFileExit", "E&xit", 16472, "Exit", 8, "Statuses"},
      {"actAtLunch", "At Lunch", 16460, "I've gone to lunch", 0, "Statuses"},
      {"actAvailable", "Available", 16449, "I'm available", 1, "Statuses"},
      {"actAwayFromDesk", "Away From Desk", 16471, "I'm away from my desk", 2, "Statuses"},
      {"actDND", "Do Not Disturb!", 16452, "Do Not Disturb!", 3, "Statuses"},
      {"actGoneHome", "Gone Home", 16455, "I've gone home!", 4, "Statuses"},
      {"actInMeeting", "In Meeting", 16461, "I'm in a meeting", 5, "Statuses"},
      {"actOutOfOffice", "Out Of Office", 16463, "I'm out", 7, "Statuses"},
      {"actSick", "Sick", 16459, "I'm off sick", 10, "Statuses"},
      {"actCustomStatus", "Custom Status...", 16451, "Choose other status...", 9, "Statuses"},
      {"actSettings", "Settings...", 16467, "Display your settings", 14, ""},
      {"actHelpAbout", "About", 0, "About", -1, ""},
      {"actHelpOnyOZ", "Help", 112, "", 24, ""},
      {"actComments", "Comment...", 16468, "Add a comment...", 12, ""},
      {"actUsers", "Users...", 0, "Administer Users", 15, "Administrators"},
      {"actDepartments", "Departments...", 0, "Administer Departments", 16, "Administrators"},
      {"actStatuses", "Statuses...", 0, "Administer Statuses", 17, "Administrators"},
      {"actSendMessage", "Send Message...", 0, "", 18, ""},
      {"actVeiwInBox", "View My &InBox", 0, "View my InBox", 21, ""},
      {"actFilterDepartment", "Filter on Department", 0, "Filter on Department", 22, ""},
      {"actRefresh", "Refresh", 116, "Refresh", 23, ""},
      {"actAddToAlertList", "Alert on status change", 0, "Add user to my Alert list", 26, ""},
      {"actClearAlertList", "Clear alert list...", 0, "Remove all users from your alert list", -1, ""},
      {"actViewAlertList", "View alerts", 0, "View alert list", -1, ""},
  };
  // The shortcuts are numbers in the VCL form, where Ctrl adds 0x4000 (16384) to the key code.
  // 16460 is 16384 plus 'L' (76), Ctrl+L; 16472 is Ctrl+X. 112 is F1 and 116 is F5.
  EXPECT_EQ(Form->ActionList->ActionCount(), 25);
  for (auto& t : table) {
    auto* a = dynamic_cast<TAction*>(Form->FindComponent(t.Name));
    ASSERT_NE(a, nullptr) << t.Name;
    EXPECT_EQ(a->Caption(), t.Caption) << t.Name;
    EXPECT_EQ(a->ShortCut(), t.ShortCut) << t.Name;
    EXPECT_EQ(a->Hint(), t.Hint) << t.Name;
    EXPECT_EQ(a->ImageIndex(), t.Image) << t.Name;
    EXPECT_EQ(a->Category(), t.Category) << t.Name;
  }
  // Every image the actions and the board use is in the lists and shows something; the animation has
  // frames that differ.
  EXPECT_GE(Form->imgSmallPics->Count(), 27);
  EXPECT_GE(Form->ImageListNewMail->Count(), 2);
  // Each image is drawn on a white bitmap of the list's size and read back pixel by pixel. More
  // than 30 non-white pixels counts as showing something. The two new-mail frames must differ, and
  // so must Available's and DND's images.
  auto picture = [](TImageList* List, int Index) {
    TBitmap b;
    b.SetWidth(List->Width());
    b.SetHeight(List->Height());
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(RECT{0, 0, List->Width(), List->Height()});
    List->Draw(b.Canvas(), 0, 0, Index);
    std::vector<TColor> px;
    for (int y = 0; y < List->Height(); ++y)
      for (int x = 0; x < List->Width(); ++x) px.push_back(b.Canvas()->Pixels(x, y));
    return px;
  };
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 21, 22, 23, 24, 26}) {
    auto px = picture(Form->imgSmallPics, i);
    int inked = 0;
    for (TColor c : px) inked += c != clWhite;
    EXPECT_GT(inked, 30) << "image " << i;
  }
  EXPECT_NE(picture(Form->ImageListNewMail, 0), picture(Form->ImageListNewMail, 1));
  EXPECT_NE(picture(Form->imgSmallPics, 1), picture(Form->imgSmallPics, 3));
}

// A separator gives nullptr, so the expected lists put nullptr wherever a line stands.
std::vector<TBasicAction*> ActionsOf(TMenuItem* Parent) {
  std::vector<TBasicAction*> out;
  for (int i = 0; i < Parent->Count(); ++i) out.push_back(Parent->Items(i)->IsLine() ? nullptr : Parent->Items(i)->Action());
  return out;
}

TEST_F(MainWindow, MenusShowTheActionsInTheirOrder) {
  Start();
  TfrmMain& f = *Form;
  // Both popups begin with the ten status actions. The tray adds a separator, Comment, a separator
  // and Exit, which puts Exit at index 13, and that item must be named ExityOZ2.
  std::vector<TBasicAction*> statuses = {f.actAtLunch,   f.actAvailable,   f.actAwayFromDesk, f.actDND,
                                         f.actGoneHome,  f.actInMeeting,   f.actOnHoliday,    f.actOutOfOffice,
                                         f.actSick,      f.actCustomStatus};
  std::vector<TBasicAction*> popup = statuses;
  popup.insert(popup.end(), {nullptr, f.actSendMessage, nullptr, f.actAddToAlertList});
  EXPECT_EQ(ActionsOf(f.popmnuMain->Items()), popup);
  std::vector<TBasicAction*> tray = statuses;
  tray.insert(tray.end(), {nullptr, f.actComments, nullptr, f.actFileExit});
  EXPECT_EQ(ActionsOf(f.popMnuTrayIcon->Items()), tray);
  EXPECT_EQ(f.popMnuTrayIcon->Items()->Items(13)->Name(), "ExityOZ2");
  EXPECT_EQ(f.StTrayIcon->PopupMenu(), f.popMnuTrayIcon);
  EXPECT_EQ(f.lvMain->PopupMenu(), f.popmnuMain);

  // The command bars: four bars docked on top in their rows and places, each link an action's button.
  TdxBarManager* m = f.dxBarManagerMain;
  EXPECT_EQ(m->Images(), f.imgSmallPics);
  EXPECT_EQ(m->Font()->Name(), "Tahoma");
  EXPECT_TRUE(m->UseSystemFont());
  EXPECT_FALSE(m->StoreInRegistry() || m->StoreInIniFile());
  std::vector<std::string> categories;
  for (int i = 0; i < m->Categories()->Count(); ++i) categories.push_back(m->Categories()->Strings(i));
  EXPECT_EQ(categories, (std::vector<std::string>{"Default", "File", "Status", "View", "Tools", "Filter", "Help",
                                                  "Menus", "Administrators", "Misc"}));
  struct TBarPlace {
    const char* Name;
    const char* Caption;
    int Row, Left;
  };
  // Misc (left 246) and Administrators (left 371) share row 1 with the Statuses toolbar. Their
  // order in the bar list is not their order on screen.
  const TBarPlace places[] = {{"Main Menu", "Main Menu", 0, 0}, {"Toolbar", "Statuses", 1, 0},
                              {"Administrators", "Administrators", 1, 371}, {"Misc", "Misc", 1, 246}};
  ASSERT_EQ(m->Bars()->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    TdxBar* b = m->Bars()->Items(i);
    SCOPED_TRACE(places[i].Name);
    EXPECT_EQ(b->Name(), places[i].Name);
    EXPECT_EQ(b->Caption(), places[i].Caption);
    EXPECT_EQ(b->Row(), places[i].Row);
    EXPECT_EQ(b->DockedLeft(), places[i].Left);
    EXPECT_EQ(b->DockingStyle(), dsTop);
    EXPECT_TRUE(b->Visible());
    EXPECT_FALSE(b->AllowQuickCustomizing());
  }
  EXPECT_EQ(m->MainMenuBar(), m->Bars()->Items(0));
  auto actionsOf = [](TdxBarItemLinks* Links) {
    std::vector<TBasicAction*> out;
    for (int i = 0; i < Links->Count(); ++i) out.push_back(Links->Items(i)->Item()->Action());
    return out;
  };
  // The main menu's Nth link cast to a submenu. The cast gives null when the link is not a
  // submenu, and the ASSERT below stops the test before that null is used.
  auto sub = [&](int i) { return dynamic_cast<TdxBarSubItem*>(m->MainMenuBar()->ItemLinks()->Items(i)->Item()); };
  const char* names[] = {"&File", "&Status", "&View", "&Tools", "Fi&lter", "&Help"};
  ASSERT_EQ(m->MainMenuBar()->ItemLinks()->Count(), 6);
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(sub(i), nullptr);
    EXPECT_EQ(sub(i)->Caption(), names[i]);
  }
  EXPECT_EQ(actionsOf(sub(0)->ItemLinks()), std::vector<TBasicAction*>{f.actFileExit});
  EXPECT_EQ(actionsOf(sub(1)->ItemLinks()), statuses);
  EXPECT_EQ(actionsOf(sub(2)->ItemLinks()), (std::vector<TBasicAction*>{f.actVeiwInBox, f.actViewAlertList}));
  EXPECT_EQ(sub(2)->ItemLinks()->Items(0)->Caption(), "My &InBox");
  EXPECT_EQ(actionsOf(sub(3)->ItemLinks()), (std::vector<TBasicAction*>{f.actSettings, f.actComments, f.actClearAlertList}));
  EXPECT_EQ(sub(3)->ItemLinks()->Items(2)->Item()->Hint(), "Clear alert list");
  EXPECT_EQ(actionsOf(sub(4)->ItemLinks()), std::vector<TBasicAction*>{f.actFilterDepartment});
  EXPECT_EQ(actionsOf(sub(5)->ItemLinks()), (std::vector<TBasicAction*>{f.actHelpAbout, f.actHelpOnyOZ}));
  EXPECT_EQ(sub(5)->ItemLinks()->Items(1)->Item()->Hint(), "Help");
  EXPECT_EQ(sub(5)->ItemLinks()->Items(1)->Item()->ShortCut(), 112);
  // The toolbars; the status buttons and the filter button serve a menu too, the Misc bar's others are its own.
  TdxBar* toolbar = m->BarByName("Toolbar");
  EXPECT_EQ(actionsOf(toolbar->ItemLinks()), statuses);
  // The toolbar's links are the same item objects as the Status menu's. Only the custom status, at
  // index 9, begins a group.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(toolbar->ItemLinks()->Items(i)->BeginGroup(), i == 9) << i;
    EXPECT_EQ(toolbar->ItemLinks()->Items(i)->Item(), sub(1)->ItemLinks()->Items(i)->Item()) << i;
  }
  TdxBar* misc = m->BarByName("Misc");
  EXPECT_EQ(actionsOf(misc->ItemLinks()),
            (std::vector<TBasicAction*>{f.actFilterDepartment, f.actRefresh, f.actComments, f.actSettings, f.actVeiwInBox}));
  // The filter button is the Filter menu's own item. Misc's Comment button is a separate item from
  // the one in the Tools menu.
  EXPECT_EQ(misc->ItemLinks()->Items(0)->Item(), sub(4)->ItemLinks()->Items(0)->Item());
  EXPECT_NE(misc->ItemLinks()->Items(2)->Item(), sub(3)->ItemLinks()->Items(1)->Item());
  EXPECT_EQ(misc->ItemLinks()->Items(4)->Caption(), "View My &InBox");
  EXPECT_EQ(actionsOf(m->BarByName("Administrators")->ItemLinks()),
            (std::vector<TBasicAction*>{f.actUsers, f.actDepartments, f.actStatuses}));
  EXPECT_EQ(misc->ItemLinks()->Items(1)->Item()->ImageIndex(), 23);
}

TEST_F(MainWindow, EnablingRules) {
  // With no row selected, Send Message and the alert command are off, while the inbox, the
  // administrator commands and Refresh are on.
  Start();
  AddUser(Folder.Path(), "BOB", "Available");
  Form->RefillBoard();
  Form->ActionList->UpdateActions();
  EXPECT_TRUE(Form->actVeiwInBox->Enabled());
  EXPECT_FALSE(Form->actSendMessage->Enabled());
  EXPECT_FALSE(Form->actAddToAlertList->Enabled());
  EXPECT_TRUE(Form->actUsers->Enabled());
  EXPECT_TRUE(Form->actStatuses->Enabled());
  EXPECT_TRUE(Form->actDepartments->Enabled());
  EXPECT_TRUE(Form->actRefresh->Enabled());

  // Selecting BOB enables Send Message and the alert command.
  SelectRow("BOB");
  Form->ActionList->UpdateActions();
  EXPECT_TRUE(Form->actSendMessage->Enabled());
  EXPECT_TRUE(Form->actAddToAlertList->Enabled());

  // With messages off and no administrator rights, the inbox, Send Message and the three
  // administrator commands are all disabled.
  yOZFile->AllowMessages = false;
  IsAdministrator = false;
  Form->ActionList->UpdateActions();
  EXPECT_FALSE(Form->actVeiwInBox->Enabled());
  EXPECT_FALSE(Form->actSendMessage->Enabled());
  EXPECT_FALSE(Form->actUsers->Enabled());
  EXPECT_FALSE(Form->actStatuses->Enabled());
  EXPECT_FALSE(Form->actDepartments->Enabled());
  // The bars' buttons and the menu items follow their actions.
  for (const char* name : {"btnUsers", "btnDepartments", "btnStatuses"}) {
    auto* button = dynamic_cast<TdxBarButton*>(Form->FindComponent(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->Enabled()) << name;
  }
  auto* item = dynamic_cast<TMenuItem*>(Form->FindComponent("popSendMessage"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->Enabled());
  for (const char* name : {"btnViewInBox", "btnMiscViewInBox"}) {
    auto* inbox = dynamic_cast<TdxBarButton*>(Form->FindComponent(name));
    ASSERT_NE(inbox, nullptr) << name;
    EXPECT_FALSE(inbox->Enabled()) << name;
  }
  // A disabled button ignores clicks.
  IsAdministrator = false;
  // With its action disabled, a click on the bar button must not call the Users hook.
  int users = 0;
  MainDialogs.Users = [&] { ++users; };
  dynamic_cast<TdxBarButton*>(Form->FindComponent("btnUsers"))->DoClick();
  EXPECT_EQ(users, 0);
}

// On a first start the database wizard runs before the stores exist, and the idle updates run
// meanwhile: the View menu's row still reads "My &InBox" afterwards, as on every later start.
TEST_F(MainWindow, TheViewMenuRowKeepsItsCaptionOverAFirstStart) {
  Start();
  auto* inbox = dynamic_cast<TdxBarButton*>(Form->FindComponent("btnViewInBox"));
  ASSERT_NE(inbox, nullptr);
  // yOZFile is set to null for the update, as if the stores were not yet made, and then put back.
  // There is no ASSERT in between that could return with it still null.
  TyOZFile* database = yOZFile;
  yOZFile = nullptr;
  Form->ActionList->UpdateActions();
  yOZFile = database;
  Form->ActionList->UpdateActions();
  // After the update with the stores back, the View menu's inbox row is enabled again and keeps
  // its own caption, not the action's "View My &InBox".
  EXPECT_TRUE(inbox->Enabled());
  EXPECT_EQ(inbox->Caption(), "My &InBox");
}

TEST_F(MainWindow, ShortcutKeysRunTheirStatusCommands) {
  // Started visible and brought to the front, with the focus on the board. The test waits until it
  // holds before sending Ctrl+L, which is At lunch's shortcut in the action table.
  Start(nullptr, 1, 1, true);
  HWND wnd = Form->lvMain->Handle();
  SetForegroundWindow(Form->Handle());
  SetFocus(wnd);
  ASSERT_TRUE(PumpUntilFocused(wnd));
  // A first key takes the thread's key state over from the window that was in front before.
  PressKeys(VK_SHIFT);
  PressKeys('L', {VK_CONTROL});
  EXPECT_EQ(ReadUser(Folder.Path(), Login()).Status(), "At lunch");
}

}  // namespace
