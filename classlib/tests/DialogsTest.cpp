// Message dialogs answered by the test hook and by the scripted answers of an end-to-end run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "TestSupport.h"

namespace {

const auto* const Env = ::testing::AddGlobalTestEnvironment(new TFormsEnvironment);

struct Seen {
  std::string Msg;
  TMsgDlgType Type = mtCustom;
  TMsgDlgButtons Buttons;
  int Calls = 0;
};

class DialogsTest : public ::testing::Test {
protected:
  void TearDown() override {
    MessageDlgHook = nullptr;
    OpenDialogHook = nullptr;
    _putenv("YOZ_DIALOG_ANSWERS=");
    _putenv("YOZ_DIALOG_LOG=");
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  std::string LogPath() {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "yoz-dialogs-" + std::to_string(GetCurrentProcessId()) + ".log";
  }
};

TEST_F(DialogsTest, HookSeesTextTypeAndButtonsAndGivesTheAnswer) {
  Seen seen;
  MessageDlgHook = [&](const std::string& m, TMsgDlgType t, TMsgDlgButtons b) {
    seen.Msg = m;
    seen.Type = t;
    seen.Buttons = b;
    ++seen.Calls;
    return int(mrNo);
  };
  int r = MessageDlg("Are you sure.  Clear your alert list?", mtConfirmation, mbYesNo, 0);
  EXPECT_EQ(r, mrNo);
  EXPECT_EQ(seen.Calls, 1);
  EXPECT_EQ(seen.Msg, "Are you sure.  Clear your alert list?");
  EXPECT_EQ(seen.Type, mtConfirmation);
  EXPECT_TRUE(seen.Buttons == mbYesNo);

  ShowMessage("Hello\r\rthere");
  EXPECT_EQ(seen.Calls, 2);
  EXPECT_EQ(seen.Type, mtInformation);
  EXPECT_TRUE(seen.Buttons == TMsgDlgButtons{mbOK});
  EXPECT_EQ(seen.Msg, "Hello\r\rthere");  // byte for byte, two CRs
}

TEST_F(DialogsTest, CaptionsOfTheTypes) {
  EXPECT_EQ(MsgDlgCaption(mtInformation), "Information");
  EXPECT_EQ(MsgDlgCaption(mtConfirmation), "Confirm");
  EXPECT_EQ(MsgDlgCaption(mtWarning), "Warning");
  EXPECT_EQ(MsgDlgCaption(mtError), "Error");
}

TEST_F(DialogsTest, ScriptedAnswersAreTakenInOrderThenTheFirstButton) {
  _putenv("YOZ_DIALOG_ANSWERS=No, yes ,OK");
  EXPECT_EQ(MessageDlg("one", mtConfirmation, mbYesNo), mrNo);
  EXPECT_EQ(MessageDlg("two", mtInformation, mbYesNo), mrYes);
  EXPECT_EQ(MessageDlg("three", mtError, {mbOK}), mrOk);
  // The list is used up: the first button answers, and no box blocks the run.
  EXPECT_EQ(MessageDlg("four", mtConfirmation, mbYesNo), mrYes);
  EXPECT_EQ(MessageDlg("five", mtWarning, {mbOK}), mrOk);
  // A new list starts again from its first answer.
  _putenv("YOZ_DIALOG_ANSWERS=No");
  EXPECT_EQ(MessageDlg("six", mtConfirmation, mbYesNo), mrNo);
}

TEST_F(DialogsTest, LogRecordsTypeButtonsAnswerAndEscapedText) {
  std::string log = LogPath();
  DeleteFileA(log.c_str());
  _putenv(("YOZ_DIALOG_LOG=" + log).c_str());
  _putenv("YOZ_DIALOG_ANSWERS=Yes");
  MessageDlg("Thankyou for using yOZ.\r\rWould you like yOZ to start automatically on startup?", mtInformation,
             mbYesNo);
  MessageDlgHook = [](const std::string&, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); };
  MessageDlg("Line1\nLine2", mtError, {mbOK});
  std::string text = ReadFile(log);
  EXPECT_EQ(text,
            "Information|Yes,No|Yes|Thankyou for using yOZ.\\r\\rWould you like yOZ to start automatically on "
            "startup?\n"
            "Error|OK|OK|Line1\\nLine2\n");
  DeleteFileA(log.c_str());
}

TEST_F(DialogsTest, OpenDialogThroughHookAndScript) {
  TOpenDialog dlg(nullptr);
  dlg.SetDefaultExt(".wav");
  dlg.SetFilter("*.wav|*.wav");
  dlg.SetInitialDir("c:\\");
  dlg.SetTitle("Choose .WAV file");
  std::string title;
  OpenDialogHook = [&](TOpenDialog* d) {
    title = d->Title();
    d->SetFileName("c:\\sounds\\ding.wav");
    return true;
  };
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(title, "Choose .WAV file");
  EXPECT_EQ(dlg.FileName(), "c:\\sounds\\ding.wav");

  OpenDialogHook = nullptr;
  _putenv("YOZ_DIALOG_ANSWERS=c:\\x.wav,Cancel");
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.FileName(), "c:\\x.wav");
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.FileName(), "c:\\x.wav");  // a cancelled dialog keeps the old name
  EXPECT_FALSE(dlg.Execute());             // nothing left: cancelled, never blocking
}

}  // namespace

namespace {

// The text without the line breaks the box's lines were given.
std::string Unbroken(std::string Text) {
  Text.erase(std::remove(Text.begin(), Text.end(), '\n'), Text.end());
  return Text;
}

// Watches for the box from another thread, reads it (and lets the test look at it) and presses a
// button with the pointer, as a user would: again while the box is still up, 30 s at most.
struct BoxAnswerer {
  std::string Caption;
  int Button = IDOK;
  std::function<void(HWND)> Look;
  bool Seen = false;
  std::string SeenText;
  HANDLE Thread = nullptr;
  static void ClickAt(POINT P) {
    SetCursorPos(P.x, P.y);
    INPUT in[2]{MouseInputAt(P, MOUSEEVENTF_LEFTDOWN), MouseInputAt(P, MOUSEEVENTF_LEFTUP)};
    SendInput(2, in, sizeof(INPUT));
  }
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<BoxAnswerer*>(p);
    const DWORD start = GetTickCount();
    auto inTime = [start] { return GetTickCount() - start < 30000; };
    HWND box = nullptr;
    while (inTime() && !((box = FindProcessWindow("#32770", self->Caption.c_str())) && IsWindowVisible(box))) Sleep(20);
    if (!box) return 0;
    self->Seen = true;
    // The message text is the box's static control with id 0xFFFF.
    char buf[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf);
    self->SeenText = buf;
    if (self->Look) self->Look(box);
    // Pressed only where the user sees it and can answer it: a box a second box blocks is disabled, and
    // the second box, made over the same form, lies over its button.
    while (inTime() && IsWindow(box)) {
      RECT r;
      POINT p{};
      const bool inView = IsWindowEnabled(box) && GetWindowRect(GetDlgItem(box, self->Button), &r) &&
                          (p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, true) &&
                          GetAncestor(WindowFromPoint(p), GA_ROOT) == box;
      if (!inView) {
        Sleep(20);
        continue;
      }
      ClickAt(p);
      for (DWORD pressed = GetTickCount(); IsWindow(box) && GetTickCount() - pressed < 2000;) Sleep(20);
    }
    return 0;
  }
  void Start() { Thread = CreateThread(nullptr, 0, &Run, this, 0, nullptr); }
  void Join() {
    WaitForSingleObject(Thread, 40000);
    CloseHandle(Thread);
  }
};

TEST_F(DialogsTest, TheRealBoxShowsTheTextAndAnswersWithTheButtonPressed) {
  BoxAnswerer a;
  a.Caption = "Confirm";
  a.Button = IDNO;
  a.Start();
  int r = MessageDlg("Are you sure you want to delete the selected message?", mtConfirmation, mbYesNo);
  a.Join();
  EXPECT_TRUE(a.Seen);
  EXPECT_EQ(Unbroken(a.SeenText), "Are you sure you want to delete the selected message?");
  EXPECT_EQ(r, mrNo);

  BoxAnswerer b;
  b.Caption = "Error";
  b.Button = IDOK;
  b.Start();
  EXPECT_EQ(MessageDlg("Unable to determine font size", mtError, {mbOK}), mrOk);
  b.Join();
  EXPECT_TRUE(b.Seen);
}

}  // namespace

namespace {

// A message shown in the real box: the lines of its text control, how wide the widest is drawn and
// how wide the control is (a wider line is broken again by the box, wherever the system breaks it).
struct TShownText {
  std::string Text;
  std::vector<std::string> Lines;
  int Widest = 0, Room = 0;
};

TShownText ShowInBox(const std::string& Message) {
  TShownText shown;
  BoxAnswerer m;
  m.Caption = "Error";
  m.Look = [&shown](HWND box) {
    HWND text = GetDlgItem(box, 0xFFFF);
    char buf[1024] = {};
    GetWindowTextA(text, buf, sizeof buf);
    RECT client;
    GetClientRect(text, &client);
    shown.Room = client.right;
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)));
    std::string line;
    for (const char* c = buf;; ++c) {
      if (*c && *c != '\r' && *c != '\n') {
        line += *c;
        continue;
      }
      SIZE s{};
      GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &s);
      shown.Widest = std::max(shown.Widest, int(s.cx));
      shown.Lines.push_back(line);
      line.clear();
      if (!*c) break;
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);
  };
  m.Start();
  EXPECT_EQ(MessageDlg(Message, mtError, {mbOK}), mrOk);
  m.Join();
  shown.Text = m.SeenText;
  return shown;
}

// A folder path far longer than a line shows whole, broken into lines that fit, after its backslashes.
TEST_F(DialogsTest, ABoxShowsAPathLongerThanALineWhole) {
  std::string path = "Y:\\";
  while (path.size() < 300) path += "a-folder-with-a-long-name-" + std::to_string(path.size()) + "\\";
  const std::string message = "Unable to use the folder " + path + " as the database location.";
  TShownText shown = ShowInBox(message);
  ASSERT_FALSE(shown.Text.empty());
  EXPECT_LE(shown.Widest, shown.Room) << shown.Text;
  EXPECT_EQ(Unbroken(shown.Text), message);
  EXPECT_NE(shown.Text.find("\\\na-folder"), std::string::npos) << shown.Text;
}

// A short path inside a sentence is kept whole on one line (the box would break a wider line before
// its backslash).
TEST_F(DialogsTest, ABoxKeepsAPathThatFitsALineUnbroken) {
  const std::string message = "Unable to write to the yOZ database location \"Y:\\ro\\\"\r\rPlease check that you "
                              "have network permissions and rights to the database folder";
  TShownText shown = ShowInBox(message);
  EXPECT_LE(shown.Widest, shown.Room) << shown.Text;
  EXPECT_EQ(Unbroken(shown.Text), message);
  EXPECT_TRUE(std::any_of(shown.Lines.begin(), shown.Lines.end(),
                          [](const std::string& l) { return l.find("\"Y:\\ro\\\"") != std::string::npos; }))
      << shown.Text;
}

}  // namespace

namespace {

// Each box as the system makes it, with its owner at that moment. The box made AnswerAtOnce-th is
// answered before it shows, as a box whose answer is already queued is: before the program has made it
// belong to the box it blocks.
struct TBoxesMade {
  static inline std::vector<HWND> Boxes, Owners;
  static inline size_t AnswerAtOnce = size_t(-1);
  static inline HHOOK Hook = nullptr;
  static LRESULT CALLBACK Made(int Code, WPARAM W, LPARAM L) {
    char cls[16] = {};
    if (Code == HCBT_CREATEWND && GetClassNameA(HWND(W), cls, sizeof cls) && strcmp(cls, "#32770") == 0 &&
        !(reinterpret_cast<CBT_CREATEWNDA*>(L)->lpcs->style & WS_CHILD)) {
      if (Owners.size() == AnswerAtOnce) PostMessageA(HWND(W), WM_COMMAND, IDOK, 0);
      Boxes.push_back(HWND(W));
      Owners.push_back(reinterpret_cast<CBT_CREATEWNDA*>(L)->lpcs->hwndParent);
    }
    return CallNextHookEx(Hook, Code, W, L);
  }
};

// The task-bar button hands the keyboard on to the window that can be answered: the board's last
// active window before a floating window over it, and at the end of a chain of blocked windows a box
// that was never active.
void TaskBarButtonAnswersTheBox(TForm* board) {
  for (bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "a chain of blocked windows" : "a floating window over the box");
    SetForegroundWindow(board->WindowHandle());
    ASSERT_TRUE(PumpUntil([&] { return Screen->ActiveForm() == board && GetActiveWindow() == board->WindowHandle(); }));
    auto popup = [](const char* Caption, HWND Owner, DWORD ExStyle, int Left) {
      return CreateWindowExA(ExStyle, "STATIC", Caption, WS_POPUP | WS_CAPTION, Left, 300, 200, 100, Owner, nullptr,
                             nullptr, nullptr);
    };
    HWND floating = popup("floating", board->WindowHandle(), WS_EX_TOPMOST, 60);
    HWND dialog = popup("dialog", board->WindowHandle(), 0, 120);
    HWND box = popup("box", chain ? dialog : board->WindowHandle(), 0, 180);
    TScopeExit gone([&] {
      for (HWND w : {box, dialog, floating}) DestroyWindow(w);
      EnableWindow(board->WindowHandle(), TRUE);
    });
    EnableWindow(board->WindowHandle(), FALSE);
    if (chain) {
      ShowWindow(dialog, SW_SHOW);
      EnableWindow(dialog, FALSE);
      ShowWindow(box, SW_SHOWNA);
    } else {
      ShowWindow(floating, SW_SHOWNA);
      ShowWindow(box, SW_SHOW);
    }
    ::SetFocus(Application->Handle());
    EXPECT_EQ(GetActiveWindow(), box);
  }
}

// A box a timer raises (an announcement, another machine's change) may come while the user works in
// another program: it stands above the other programs' windows, belongs to the form the user sees and
// is answered with the pointer. A box the user's own command raises stays as it was.
TEST_F(DialogsTest, ABoxATimerRaisesStandsAboveOtherProgramsAndBelongsToTheFormShowing) {
  Owned<TForm> board(new TForm(nullptr));
  board->SetBounds(40, 40, 300, 200);
  board->Show();
  // The user works in another program.
  SetForegroundWindow(GetDesktopWindow());
  ASSERT_TRUE(PumpUntil([] { return GetForegroundWindow() == nullptr || GetForegroundWindow() == GetDesktopWindow(); }));
  struct Look {
    HWND Box = nullptr;
    bool Topmost = false;
    HWND Owner = nullptr;
  };
  auto looker = [](Look& l, bool WaitForTopmost) {
    return [&l, WaitForTopmost](HWND box) {
      auto topmost = [box] { return (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
      for (DWORD start = GetTickCount(); WaitForTopmost && !topmost() && GetTickCount() - start < 10000;) Sleep(10);
      l.Box = box;
      l.Topmost = topmost();
      l.Owner = GetWindow(box, GW_OWNER);
    };
  };

  // A second timer raises its box while the first box is open and above other programs (an alert on
  // top of an announcement): it is seen above other programs too, blocks the first box and is answered
  // first; the board stays blocked until the first box is answered too.
  Look fromTimer, fromSecondTimer;
  std::atomic<bool> firstLooked = false, secondLooked = false;
  BoxAnswerer a, b;
  a.Caption = "Information";
  a.Look = [&firstLooked, &secondLooked, lookFirst = looker(fromTimer, true)](HWND box) {
    lookFirst(box);
    firstLooked = true;
    for (DWORD start = GetTickCount(); !secondLooked && GetTickCount() - start < 30000;) Sleep(10);
  };
  b.Caption = "Warning";
  // The task-bar button once both boxes show: the application window, activated, hands the keyboard
  // on to the box that can be answered, above the box it blocks.
  struct Button {
    std::atomic<bool> Pressed = false;
    HWND Active = nullptr;
    bool AnswerableOnTop = false;
    bool BlockedTopmost = true;
    bool BlockedEnabled = true;
    void Tick(TObject* Sender) {
      const auto& boxes = TBoxesMade::Boxes;
      if (boxes.size() < 2 || !IsWindowVisible(boxes[1]) || GetWindow(boxes[1], GW_OWNER) != boxes[0]) return;
      static_cast<TTimer*>(Sender)->SetEnabled(false);
      // Read here, on the thread that blocks and unblocks it, while both boxes are certainly open.
      BlockedTopmost = (GetWindowLongA(boxes[0], GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      BlockedEnabled = IsWindowEnabled(boxes[0]) != FALSE;
      ::SetFocus(Application->Handle());
      Active = GetActiveWindow();
      for (HWND w = boxes[1]; w; w = GetWindow(w, GW_HWNDNEXT)) AnswerableOnTop |= w == boxes[0];
      Pressed = true;
    }
  } button;
  auto lookSecond = looker(fromSecondTimer, true);
  b.Look = [&button, &secondLooked, lookSecond](HWND box) {
    lookSecond(box);
    secondLooked = true;
    for (DWORD start = GetTickCount(); !button.Pressed && GetTickCount() - start < 30000;) Sleep(10);
  };
  a.Start();
  b.Start();
  TBoxesMade::Boxes.clear();
  TBoxesMade::Owners.clear();
  TBoxesMade::Hook = SetWindowsHookExA(WH_CBT, TBoxesMade::Made, nullptr, GetCurrentThreadId());
  TScopeExit unhook([] { UnhookWindowsHookEx(TBoxesMade::Hook); TBoxesMade::AnswerAtOnce = size_t(-1); });
  struct Raise {
    TTimer* Next = nullptr;
    const char* Text;
    TMsgDlgType Type;
    HWND Board;
    const std::atomic<bool>* After = nullptr;  // raised only once this holds
    std::atomic<int> Answer = mrNone;
    bool BoardEnabledAfter = false;
    bool FirstBoxTopmostAfter = false;
    void Tick(TObject* Sender) {
      if (After && !*After) return;
      static_cast<TTimer*>(Sender)->SetEnabled(false);
      if (Next) Next->SetEnabled(true);
      Answer = MessageDlg(Text, Type, {mbOK});
      BoardEnabledAfter = IsWindowEnabled(Board) != FALSE;
      const auto& boxes = TBoxesMade::Boxes;
      FirstBoxTopmostAfter = !boxes.empty() && IsWindow(boxes[0]) && (GetWindowLongA(boxes[0], GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
  };
  Raise second{nullptr, "Status update", mtWarning, board->WindowHandle(), &firstLooked};
  Raise first{nullptr, "You have a new message", mtInformation, board->WindowHandle()};
  auto* secondTimer = new TTimer(nullptr);
  auto* firstTimer = new TTimer(nullptr);
  TScopeExit freeTimers([=] {
    TObject::Free(firstTimer);
    TObject::Free(secondTimer);
  });
  auto* buttonTimer = new TTimer(nullptr);
  TScopeExit freeButtonTimer([=] { TObject::Free(buttonTimer); });
  buttonTimer->SetInterval(10);
  buttonTimer->SetOnTimer(Bind(&button, &Button::Tick));
  secondTimer->SetEnabled(false);
  secondTimer->SetInterval(10);
  secondTimer->SetOnTimer(Bind(&second, &Raise::Tick));
  first.Next = secondTimer;
  firstTimer->SetInterval(10);
  firstTimer->SetOnTimer(Bind(&first, &Raise::Tick));
  EXPECT_TRUE(PumpUntil([&] { return first.Answer != mrNone; }, 60000));
  a.Join();
  b.Join();
  EXPECT_EQ(first.Answer.load(), mrOk);
  EXPECT_EQ(second.Answer.load(), mrOk);
  EXPECT_EQ(a.SeenText, "You have a new message");
  EXPECT_TRUE(fromTimer.Topmost);
  EXPECT_EQ(fromTimer.Owner, board->WindowHandle());
  EXPECT_EQ(b.SeenText, "Status update");
  EXPECT_TRUE(fromSecondTimer.Topmost);
  EXPECT_EQ(fromSecondTimer.Owner, fromTimer.Box);
  EXPECT_FALSE(second.BoardEnabledAfter);
  EXPECT_TRUE(first.BoardEnabledAfter);
  EXPECT_FALSE(TUnaskedBoxScope::Active());
  // Both are made over the board: one made over the topmost first box would be topmost at once, and a
  // window manager gives a new window above the program in use the keyboard.
  ASSERT_EQ(TBoxesMade::Owners.size(), 2u);
  EXPECT_EQ(TBoxesMade::Owners[0], board->WindowHandle());
  EXPECT_EQ(TBoxesMade::Owners[1], board->WindowHandle());
  EXPECT_TRUE(button.Pressed);
  EXPECT_EQ(button.Active, TBoxesMade::Boxes[1]);
  EXPECT_TRUE(button.AnswerableOnTop);
  EXPECT_FALSE(button.BlockedEnabled);
  // The blocked box leaves the topmost layer while the second is open, and stays out of it after.
  EXPECT_FALSE(button.BlockedTopmost);
  EXPECT_FALSE(second.FirstBoxTopmostAfter);

  // The second box answered before it belongs to the first: ended, it enabled the board it was made
  // over, which the first box still blocks.
  TBoxesMade::Boxes.clear();
  TBoxesMade::Owners.clear();
  TBoxesMade::AnswerAtOnce = 1;
  first.Answer = second.Answer = mrNone;
  BoxAnswerer a2;
  a2.Caption = "Information";
  a2.Look = [&second](HWND) {
    for (DWORD start = GetTickCount(); second.Answer == mrNone && GetTickCount() - start < 30000;) Sleep(10);
  };
  a2.Start();
  firstTimer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return first.Answer != mrNone; }, 60000));
  a2.Join();
  EXPECT_EQ(TBoxesMade::Owners.size(), 2u);
  EXPECT_EQ(second.Answer.load(), mrOk);
  EXPECT_FALSE(second.BoardEnabledAfter);
  EXPECT_TRUE(first.BoardEnabledAfter);

  // Raised while the program is in front, the box stays out of the topmost layer (where a window
  // manager leaves it out of the board's raise) and takes the keyboard, as a box the user raises.
  ASSERT_TRUE(PumpUntil([&] {
    SetForegroundWindow(board->WindowHandle());
    return GetForegroundWindow() == board->WindowHandle();
  }));
  Look inFront;
  bool inFrontKeys = false;
  BoxAnswerer d;
  d.Caption = "Information";
  d.Look = [&](HWND box) {
    for (DWORD start = GetTickCount(); GetForegroundWindow() != box && GetTickCount() - start < 10000;) Sleep(10);
    inFrontKeys = GetForegroundWindow() == box;
    // Given the time a box raised in the background takes to go topmost (a tick), and some.
    for (DWORD start = GetTickCount(); !(GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) && GetTickCount() - start < 2000;) Sleep(10);
    looker(inFront, false)(box);
  };
  d.Start();
  first.Answer = mrNone;
  first.Next = nullptr;
  firstTimer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return first.Answer != mrNone; }, 60000));
  d.Join();
  EXPECT_TRUE(inFrontKeys);
  EXPECT_FALSE(inFront.Topmost);

  Look asked;
  BoxAnswerer c;
  c.Caption = "Confirm";
  c.Button = IDYES;
  c.Look = looker(asked, false);
  c.Start();
  EXPECT_EQ(MessageDlg("Clear your alert list?", mtConfirmation, mbYesNo), mrYes);
  c.Join();
  EXPECT_FALSE(asked.Topmost);

  TaskBarButtonAnswersTheBox(board.get());
}

}  // namespace
