// Forms on real windows: a form read from its resource, the modal loop with its results, Enter and
// Esc, nested modal loops with timers, closing rules, hints, the screen and the application's loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppEvnts.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "TestSupport.h"

namespace {

// A windowed container.
class TTestPanel : public TCustomControl {
  YOZ_CLASS(TTestPanel, TCustomControl)
public:
  explicit TTestPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // Adds csAcceptsControls to the inherited style so that children can be placed inside the
    // panel. The first test depends on this when it finds the swatch's parent is the panel.
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
    SetBounds(0, 0, 100, 40);
  }
};

// A windowless square of one colour.
class TTestSwatch : public TGraphicControl {
  YOZ_CLASS(TTestSwatch, TGraphicControl)
public:
  explicit TTestSwatch(TComponent* AOwner) : TGraphicControl(AOwner) {}

protected:
  void Paint() override {
    // Lime is the colour the first test reads back as RGB(0, 255, 0) from the painted swatch.
    Canvas()->Brush()->SetColor(clLime);
    RECT r = ClientRect();
    Canvas()->FillRect(r);
  }
};

// The least a dialog button does: its modal result on click, Enter when Default, Esc when Cancel.
class TTestButton : public TCustomControl {
  YOZ_CLASS(TTestButton, TCustomControl)
public:
  explicit TTestButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
  }
  bool FDefault = false, FCancel = false;
  TModalResult FModalResult = mrNone;
  // Sets the parent form's modal result first, then runs the inherited click, which fires OnClick
  // handlers such as btnCancelClick. The guard is there because setting the result can close and
  // free the form, and this button with it. If that happens, the inherited click is skipped.
  void Click() override {
    TLiveGuard g(this);
    if (TCustomForm* f = GetParentForm()) f->SetModalResult(FModalResult);
    if (g) TCustomControl::Click();
  }
  // Consumes Enter when the button is Default and Esc when it is Cancel, setting Result to 1 to
  // mark the key as taken. Every CM_DIALOGKEY returns here without reaching the inherited
  // Dispatch. A key that does not match leaves Result as it was.
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_DIALOGKEY) {
      auto key = MessageAs<TWMKey>(Message).CharCode();
      if ((key == VK_RETURN && FDefault) || (key == VK_ESCAPE && FCancel)) {
        Click();
        Message.Result = 1;
      }
      return;
    }
    TCustomControl::Dispatch(Message);
  }
  // These property names are what the form's resource uses. Each property's getter and setter are
  // the same field, so reading and writing touch only the public member.
  static void Publish(TPublisher<TTestButton>& p) {
    p.Bool("Default", &TTestButton::FDefault, &TTestButton::FDefault);
    p.Bool("Cancel", &TTestButton::FCancel, &TTestButton::FCancel);
    // The modal result is stored and published as an integer. A resource value such as the cancel
    // button's ends up as mrCancel in the first test.
    p.Int("ModalResult", &TTestButton::FModalResult, &TTestButton::FModalResult);
  }

protected:
  void Paint() override {
    RECT r = ClientRect();
    // Draws the control as a system push button, then centres its single-line text over it on a
    // transparent background.
    DrawFrameControl(Canvas()->Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    SetBkMode(Canvas()->Handle(), TRANSPARENT);
    std::string t = GetText();
    DrawTextA(Canvas()->Handle(), t.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

// The form whose resource holds pnlTop, swGreen, btnOK and btnCancel. Its counters let the tests
// see how often OnCreate, OnShow and the cancel button's click ran.
class TfrmSample : public TForm {
  YOZ_CLASS(TfrmSample, TForm)
public:
  explicit TfrmSample(TComponent* AOwner) : TForm(AOwner) {}
  int Created = 0, Shown = 0, CancelClicks = 0;
  bool ThrowInCreate = false;
  void FormCreate(TObject* Sender) {
    ++Created;
    // Counts before throwing, so Created is 1 even when creation fails. The exception test uses
    // this.
    if (ThrowInCreate) throw Exception("create failed");
  }
  void FormShow(TObject* Sender) { ++Shown; }
  void btnCancelClick(TObject* Sender) { ++CancelClicks; }
  template <class T>
  T* Find(const char* Name) {
    // Returns null both when no component has that name and when the component is of another type.
    // Tests check the result before using it.
    return dynamic_cast<T*>(FindComponent(Name));
  }
  // Publishes the handlers by name so that the event names read from the resource can be bound to
  // these methods.
  static void Publish(TPublisher<TfrmSample>& p) {
    p.Method("FormCreate", &TfrmSample::FormCreate);
    p.Method("FormShow", &TfrmSample::FormShow);
    p.Method("btnCancelClick", &TfrmSample::btnCancelClick);
  }
};

class FormsEnvironment : public ::testing::Environment {
public:
  // Runs once before every test in the program. It registers each test control class, the sample
  // form and TTimer, so that a form resource naming them can be read.
  void SetUp() override {
    InitForms();
    Application->Initialize();
    RegisterClasses({TTestPanel::StaticClass(), TTestSwatch::StaticClass(), TTestButton::StaticClass(),
                     TfrmSample::StaticClass(), TTimer::StaticClass()});
  }
  // Runs once after all tests have finished.
  void TearDown() override { DoneForms(); }
};
// Registered while static objects are constructed, so the environment is in place before any test
// starts; gtest takes ownership of it.
const auto* const Env = ::testing::AddGlobalTestEnvironment(new FormsEnvironment);
// Modal loops end only by a timer's key or click: one that stays ends the program naming the test.
const bool Watched = (WatchEveryTest(60000), true);

// Runs Fn from the message loop after Ms (again and again when Repeat).
class TLater {
public:
  // The timer has no owner and is freed only by the destructor. It calls back into this object
  // through Bind(this, …), so a TLater must stay where it was built, alive, for as long as its
  // timer can fire.
  TLater(int Ms, std::function<void()> Fn, bool Repeat = false) : FFn(std::move(Fn)), FRepeat(Repeat) {
    FTimer = new TTimer(nullptr);
    FTimer->SetInterval(uint32_t(Ms));
    FTimer->SetOnTimer(Bind(this, &TLater::Tick));
  }
  ~TLater() { TObject::Free(FTimer); }
  int Ticks = 0;
  void Stop() { FTimer->SetEnabled(false); }

private:
  // A one-shot timer is disabled before Fn runs, not after. The nested-loop test opens a modal
  // loop inside Fn, and the timer would otherwise tick again inside that loop.
  void Tick(TObject*) {
    ++Ticks;
    if (!FRepeat) FTimer->SetEnabled(false);
    FFn();
  }
  TTimer* FTimer;
  std::function<void()> FFn;
  bool FRepeat;
};

// The messages are posted, so the click takes place later, once the running modal loop pumps them.
// The control must be windowed: the cast yields null for any other control. (5, 5) lies inside a
// 75 by 25 button.
void PostClick(TControl* c) {
  auto* w = dynamic_cast<TWinControl*>(c);
  PostMessageA(w->WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(w->WindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

void PostKey(WORD Key) {
  // The key goes to whichever window has the focus when it is posted, not when it is handled.
  HWND target = GetFocus();
  PostMessageA(target, WM_KEYDOWN, Key, 1);
  PostMessageA(target, WM_KEYUP, Key, 0xC0000001);
}

// Saves the screen's rectangle of a window as a BMP file.
bool SaveWindowShot(HWND Wnd, const std::string& Path) {
  RECT r;
  // The window rectangle includes the frame and caption, so the whole window is copied from the
  // screen, along with anything lying on top of it.
  GetWindowRect(Wnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A positive height gives a bottom-up bitmap. That is the row order a BMP file stores, so the
  // bits can be written out unchanged.
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // Makes sure the BitBlt has finished before the DIB section's bits are read directly.
  GdiFlush();
  // Each row is padded to a multiple of 4 bytes. For example, w = 250 gives 750 bytes, rounded up
  // to 752.
  int stride = ((w * 3 + 3) / 4) * 4;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  // A 24-bit bitmap has no colour table, so the pixels follow straight after the two headers.
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + DWORD(stride * h);
  bool ok = false;
  // If the file cannot be opened, the function returns false but still releases the GDI objects
  // below. When the file does open, the result rests only on fclose.
  if (FILE* f = std::fopen(Path.c_str(), "wb")) {
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(bits, size_t(stride * h), 1, f);
    ok = std::fclose(f) == 0;
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

struct ExceptionLog {
  std::vector<std::string> Messages;
  // Keeps each exception's message in the order raised, for tests that route Application or event
  // exceptions here.
  void Handler(TObject* Sender, Exception* E) { Messages.push_back(E->Message); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------

TEST(FormsResource, AFormIsBuiltFromItsResourceThenCreated) {
  // NewForm reads the resource and runs OnCreate, as Created == 1 shows. Owned frees the form when
  // the test ends.
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  EXPECT_EQ(f->Name(), "frmSample");
  EXPECT_EQ(f->Created, 1);
  EXPECT_EQ(f->Caption(), "Sample form");
  EXPECT_EQ(f->BorderStyle(), bsDialog);
  auto* pnl = f->Find<TTestPanel>("pnlTop");
  auto* sw = f->Find<TTestSwatch>("swGreen");
  auto* ok = f->Find<TTestButton>("btnOK");
  auto* cancel = f->Find<TTestButton>("btnCancel");
  ASSERT_TRUE(pnl && sw && ok && cancel);
  EXPECT_EQ(pnl->Parent(), f.get());
  EXPECT_EQ(sw->Parent(), pnl);
  EXPECT_EQ(ok->GetText(), "OK");
  EXPECT_TRUE(ok->FDefault);
  EXPECT_EQ(cancel->FModalResult, mrCancel);
  // The cancel button comes first in the tab order, and the tab test later relies on this.
  EXPECT_EQ(cancel->TabOrder(), 0);
  EXPECT_EQ(ok->TabOrder(), 1);
  EXPECT_EQ(pnl->Color(), clNavy);
  EXPECT_TRUE(f->ClientWidth() == 240 && f->ClientHeight() == 120) << f->ClientWidth() << "x" << f->ClientHeight();
  EXPECT_EQ(pnl->Width(), 240);  // aligned to the top across the client area
  EXPECT_FALSE(f->Visible());
  // Shown: centred, the real client area as read, the children drawn.
  f->Show();
  EXPECT_EQ(f->Shown, 1);
  RECT cr;
  // Polled until the real window's client size matches, because that size can settle only after
  // window messages are handled.
  PumpUntil([&] {
    GetClientRect(f->WindowHandle(), &cr);
    return cr.right == 240 && cr.bottom == 120;
  });
  EXPECT_EQ(cr.right, 240);
  EXPECT_EQ(cr.bottom, 120);
  // Centred on the screen to within 2 pixels, which allows for rounding when the widths are odd.
  EXPECT_NEAR(f->Left() + f->Width() / 2, Screen->Width() / 2, 2);
  {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is the size of the client area. PaintTo draws the form and its children into it
    // away from the screen, so other windows cannot spoil the pixel checks.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 240, 120);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    f->PaintTo(dc, 0, 0);
    EXPECT_EQ(GetPixel(dc, 8 + 12, 8 + 12) & 0xFFFFFF, RGB(0, 255, 0));  // the swatch in the panel
    EXPECT_EQ(GetPixel(dc, 100, 20) & 0xFFFFFF, RGB(0, 0, 128));         // the panel
    // ColorToRGB turns the system colour clBtnFace into the actual RGB value that was painted.
    EXPECT_EQ(GetPixel(dc, 100, 60) & 0xFFFFFF, ColorToRGB(clBtnFace));  // the form
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string shot = std::string(temp) + "FormsTestSample.bmp";
  EXPECT_TRUE(SaveWindowShot(f->WindowHandle(), shot));
  std::printf("screenshot: %s\n", shot.c_str());
  // The cancel button's handler was bound by name.
  SendMessageA(cancel->WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(cancel->WindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(f->CancelClicks, 1);
}

TEST(FormsResource, AnExceptionInOnCreateGoesToTheApplication) {
  ExceptionLog log;
  // Exceptions raised during construction are expected here rather than at the caller. The handler
  // is cleared before the assertions, so a failing check cannot leave it pointing at the local
  // log.
  Application->OnException = Bind(&log, &ExceptionLog::Handler);
  auto* f = new TfrmSample(nullptr);
  f->ThrowInCreate = true;
  // The constructor alone does not read the resource. AfterConstruction reads it and runs
  // OnCreate, which throws.
  f->AfterConstruction();
  Application->OnException = nullptr;
  ASSERT_EQ(log.Messages.size(), 1u);
  EXPECT_EQ(log.Messages[0], "create failed");
  // Components read before OnCreate threw are kept.
  EXPECT_NE(f->FindComponent("btnOK"), nullptr);
  TObject::Free(f);
}

TEST(FormsResource, AFormOnlyConstructedIsFinishedWhenShown) {
  Owned<TfrmSample> f(new TfrmSample(nullptr));
  // A form that has only been constructed has no children yet. Making it visible reads the
  // resource and runs OnCreate.
  EXPECT_EQ(f->FindComponent("btnOK"), nullptr);
  f->SetVisible(true);
  EXPECT_EQ(f->Created, 1);
  EXPECT_NE(f->FindComponent("btnOK"), nullptr);
  EXPECT_TRUE(f->HandleAllocated() && IsWindowVisible(f->WindowHandle()));
}

TEST(FormsResource, ABareFormReadsNothing) {
  // CreateNewForm makes a form without reading its resource, yet the form still counts as
  // constructed.
  Owned<TfrmSample> f(CreateNewForm<TfrmSample>(nullptr));
  EXPECT_EQ(f->ComponentCount(), 0);
  EXPECT_EQ(f->Created, 0);  // no resource bound OnCreate
  EXPECT_TRUE(f->Constructed());
}

// ---------------------------------------------------------------------------------------------------

TEST(FormsModal, ShowModalReturnsTheClickedButtonsResultAndDisablesOtherWindows) {
  // A second shown form, so the test can watch ShowModal disable it and then enable it again.
  Owned<TForm> other(new TForm(nullptr));
  other->SetBounds(10, 10, 100, 80);
  other->Show();
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  bool otherEnabledDuring = true;
  HWND ownerDuring = nullptr;
  // Runs inside ShowModal's loop. It notes whether the other window is enabled and who owns the
  // modal form, then posts a click on OK.
  TLater click(50, [&] {
    otherEnabledDuring = IsWindowEnabled(other->WindowHandle()) != FALSE;
    ownerDuring = GetWindow(f->WindowHandle(), GW_OWNER);
    PostClick(f->Find<TControl>("btnOK"));
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_FALSE(otherEnabledDuring);
  // It belongs to the window it blocks while it is modal, then to the application window again.
  EXPECT_EQ(ownerDuring, other->WindowHandle());
  EXPECT_EQ(GetWindow(f->WindowHandle(), GW_OWNER), Application->Handle());
  EXPECT_TRUE(IsWindowEnabled(other->WindowHandle()));
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(IsWindowVisible(f->WindowHandle()));
  EXPECT_FALSE(f->Modal());

  // Left by an exception (a close query that raises), it goes back to its own owner all the same.
  struct Refuse {
    void Query(TObject*, bool&) { throw EConvertError("cannot close"); }
  } refuse;
  f->OnCloseQuery = Bind(&refuse, &Refuse::Query);
  ownerDuring = nullptr;
  // Setting the result triggers the close query, which throws. The exception leaves ShowModal, and
  // the checks below show that the owner and the enabled windows were put back anyway.
  TLater raise(50, [&] {
    ownerDuring = GetWindow(f->WindowHandle(), GW_OWNER);
    f->SetModalResult(mrOk);
  });
  EXPECT_THROW(f->ShowModal(), EConvertError);
  f->OnCloseQuery = nullptr;
  EXPECT_EQ(ownerDuring, other->WindowHandle());
  EXPECT_EQ(GetWindow(f->WindowHandle(), GW_OWNER), Application->Handle());
  EXPECT_TRUE(IsWindowEnabled(other->WindowHandle()));
  EXPECT_FALSE(IsWindowVisible(f->WindowHandle()));

  // A minimised or hidden window it blocks is no owner: the form would be out of sight with it.
  for (int how : {SW_SHOWMINIMIZED, SW_HIDE}) {
    SCOPED_TRACE(how == SW_HIDE ? "hidden" : "minimised");
    other->Show();
    // Waits until the other form is the active one, since the modal form's owner is chosen from
    // it.
    ASSERT_TRUE(PumpUntil([&] { return Screen->ActiveForm() == other.get(); }));
    ShowWindow(other->WindowHandle(), how);
    ownerDuring = nullptr;
    TLater close(50, [&] {
      ownerDuring = GetWindow(f->WindowHandle(), GW_OWNER);
      f->SetModalResult(mrOk);
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(ownerDuring, Application->Handle());
    // Restores the window for the next pass and for the Show that follows the loop.
    ShowWindow(other->WindowHandle(), SW_RESTORE);
  }

  // A visible form cannot be made modal.
  other->Show();
  // A form that is already showing cannot also be shown modally.
  EXPECT_THROW(other->ShowModal(), EInvalidOperation);
}

TEST(FormsModal, TheApplicationsMessageBoxIsOwnedByTheActiveFormAndReturnsTheButton) {
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  // Stay-on-top keeps this form active, so it is the one expected to own the box.
  f->SetFormStyle(fsStayOnTop);
  f->Show();
  SetForegroundWindow(f->WindowHandle());
  ASSERT_TRUE(PumpUntil([&] { return Screen->ActiveForm() == f.get(); }));
  HWND box = nullptr, owner = nullptr;
  std::string text;
  // Repeats because the box exists only once MessageBox has started its own loop. After the box
  // has been found, later ticks return at once.
  TLater answer(50, [&] {
    if (box) return;
    // "#32770" is the class of the system's dialog windows. The box is found by that class and its
    // caption.
    box = FindProcessWindow("#32770", "Box caption");
    if (!box) return;
    owner = GetWindow(box, GW_OWNER);
    char buf[200] = {};
    GetDlgItemTextA(box, 0xFFFF, buf, sizeof buf);
    text = buf;
    // Answering No through WM_COMMAND closes the box, and MessageBox returns IDNO.
    PostMessageA(box, WM_COMMAND, IDNO, 0);
  }, true);
  EXPECT_EQ(Application->MessageBox("Reset the bar?", "Box caption", MB_YESNO | MB_ICONQUESTION), IDNO);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(owner, f->WindowHandle());
  EXPECT_EQ(text, "Reset the bar?");
  // Tests answer through the hook.
  std::string asked;
  // With a hook set, MessageBox returns the hook's answer and the hook receives the text. The
  // expectation on asked relies on this.
  Application->MessageBoxHook = [&](const std::string& Text, const std::string&, UINT) {
    asked = Text;
    return IDCANCEL;
  };
  EXPECT_EQ(Application->MessageBox("Again?", "Box caption", MB_OKCANCEL), IDCANCEL);
  Application->MessageBoxHook = nullptr;
  EXPECT_EQ(asked, "Again?");
}

TEST(FormsModal, EnterAndEscReachTheDefaultAndCancelButtons) {
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  // Enter goes to the focused control, and the form passes it on as a dialog key to the Default
  // button, OK.
  TLater enter(50, [] { PostKey(VK_RETURN); });
  EXPECT_EQ(f->ShowModal(), mrOk);
  // Esc reaches the Cancel button, whose click sets mrCancel and also runs btnCancelClick, as
  // CancelClicks == 1 shows.
  TLater esc(50, [] { PostKey(VK_ESCAPE); });
  EXPECT_EQ(f->ShowModal(), mrCancel);
  EXPECT_EQ(f->CancelClicks, 1);
  // Tab moves the focus along the tab order (cancel first, then OK) and wraps.
  TWinControl* first = nullptr;
  TWinControl* second = nullptr;
  TLater tab(50, [&] {
    first = f->ActiveControl();
    PostKey(VK_TAB);
  });
  // Runs 100 ms after the Tab is posted, giving the loop time to handle it before the active
  // control is read.
  TLater look(150, [&] {
    second = f->ActiveControl();
    f->SetModalResult(mrAbort);
  });
  EXPECT_EQ(f->ShowModal(), mrAbort);
  EXPECT_EQ(first, f->Find<TWinControl>("btnCancel"));
  EXPECT_EQ(second, f->Find<TWinControl>("btnOK"));
}

TEST(FormsModal, NestedModalLoopsKeepTimersTicking) {
  Owned<TfrmSample> outer(NewForm<TfrmSample>(nullptr));
  Owned<TForm> inner(new TForm(nullptr));
  inner->SetBounds(100, 100, 150, 100);
  // Ticks every 10 ms from whichever loop happens to be running, outer or inner.
  TLater ticker(10, [] {}, true);
  int ticksWhenInnerOpened = -1, ticksWhenInnerClosed = -1;
  bool outerEnabledInside = true;
  TModalResult innerResult = mrNone;
  // A one-shot timer that opens the inner modal loop from inside the outer one. It then closes the
  // outer loop once the inner loop has returned.
  TLater openInner(30, [&] {
    ticksWhenInnerOpened = ticker.Ticks;
    // Lives only inside this callback, which is long enough, since ShowModal does not return until
    // the timer has fired.
    TLater closeInner(200, [&] {
      outerEnabledInside = IsWindowEnabled(outer->WindowHandle()) != FALSE;
      inner->SetModalResult(mrYes);
    });
    innerResult = inner->ShowModal();
    ticksWhenInnerClosed = ticker.Ticks;
    outer->SetModalResult(mrNo);
  });
  EXPECT_EQ(outer->ShowModal(), mrNo);
  EXPECT_EQ(innerResult, mrYes);
  EXPECT_FALSE(outerEnabledInside);
  // The inner loop runs for about 200 ms, so a 10 ms ticker should have ticked well over 5 times.
  // A count this low would mean timers stop in a nested loop.
  EXPECT_GE(ticksWhenInnerClosed - ticksWhenInnerOpened, 5);
  EXPECT_EQ(Application->ModalLevel(), 0);
}

TEST(FormsModal, CloseQueryCanRefuseAndOnCloseDecides) {
  struct H {
    int Queries = 0;
    TCloseAction Action = caHide;
    // Refuses the first query and allows every later one. The mrOk at 30 ms is therefore rejected
    // and the loop keeps running until mrYes at 150 ms.
    void Query(TObject*, bool& Can) { Can = ++Queries > 1; }
    void Close(TObject*, TCloseAction& A) { A = Action; }
  } h;
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  f->OnCloseQuery = Bind(&h, &H::Query);
  TLater first(30, [&] { f->SetModalResult(mrOk); });
  TLater second(150, [&] { f->SetModalResult(mrYes); });
  EXPECT_EQ(f->ShowModal(), mrYes);
  EXPECT_EQ(h.Queries, 2);
  // Close on a shown form: caNone keeps it, caHide hides it, caFree frees it once the messages are done.
  f->OnClose = Bind(&h, &H::Close);
  f->Show();
  h.Action = caNone;
  f->Close();
  EXPECT_TRUE(f->Visible());
  h.Action = caHide;
  f->Close();
  EXPECT_FALSE(f->Visible());
  f->Show();
  h.Action = caFree;
  // The form is released from Owned because caFree makes it free itself, and Owned would otherwise
  // free it a second time.
  TCustomForm* raw = f.release();
  int before = Screen->FormCount();
  raw->Close();
  // With caFree the form is freed only once a posted message is handled, so it is still counted
  // right after Close.
  EXPECT_EQ(Screen->FormCount(), before);  // still there until the posted release
  PumpUntil([&] { return Screen->FormCount() == before - 1; });
  EXPECT_EQ(Screen->FormCount(), before - 1);
}

TEST(FormsModal, AFormFreedDuringItsOwnModalLoop) {
  // Freed from outside while its loop runs: ShowModal returns and touches nothing.
  auto* f = NewForm<TfrmSample>(nullptr);
  int before = Screen->FormCount();
  // Freed from a timer inside its own modal loop. After this, f is left dangling and the test
  // never touches it again.
  TLater kill(50, [&] { TObject::Free(f); });
  EXPECT_EQ(f->ShowModal(), mrNone);
  EXPECT_EQ(Screen->FormCount(), before - 1);
  EXPECT_EQ(Application->ModalLevel(), 0);
  // Closing with caFree: the result comes back, the form goes once the loop is left.
  struct H {
    void Close(TObject*, TCloseAction& A) { A = caFree; }
  } h;
  // The form has no Owned wrapper because OnClose's caFree frees it once ShowModal has returned.
  auto* g = NewForm<TfrmSample>(nullptr);
  g->OnClose = Bind(&h, &H::Close);
  TLater ok(50, [&] { g->SetModalResult(mrOk); });
  EXPECT_EQ(g->ShowModal(), mrOk);
  PumpUntil([&] { return Screen->FormCount() == before - 1; });
  EXPECT_EQ(Screen->FormCount(), before - 1);
}

TEST(FormsModal, PlacesStatesAndSizeLimits) {
  Owned<TForm> main(new TForm(nullptr));
  main->SetBounds(100, 100, 400, 300);
  main->Show();
  Owned<TForm> owned(new TForm(main.get()));
  owned.get()->SetBounds(0, 0, 200, 100);
  owned->SetPosition(poOwnerFormCenter);
  owned->Show();
  // Centred on its owner: 100 + (400 − 200) / 2 = 200 across, and 100 + (300 − 100) / 2 = 200
  // down.
  EXPECT_EQ(owned->Left(), 100 + (400 - 200) / 2);
  EXPECT_EQ(owned->Top(), 100 + (300 - 100) / 2);
  // The window reports its state back.
  owned->SetWindowState(wsMaximized);
  PumpUntil([&] { return owned->WindowState() == wsMaximized; });
  EXPECT_EQ(owned->WindowState(), wsMaximized);
  owned->SetWindowState(wsNormal);
  PumpUntil([&] { return owned->WindowState() == wsNormal; });
  EXPECT_EQ(owned->WindowState(), wsNormal);
  EXPECT_EQ(owned->Width(), 200);
  // The size limits reach the system's tracking sizes.
  owned->Constraints()->SetMinWidth(150);
  owned->Constraints()->SetMaxHeight(250);
  MINMAXINFO mmi{};
  // Sent directly, so the form's handler fills the tracking sizes from its constraints before
  // SendMessage returns.
  SendMessageA(owned->WindowHandle(), WM_GETMINMAXINFO, 0, LPARAM(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 150);
  EXPECT_EQ(mmi.ptMaxTrackSize.y, 250);
  owned->SetWidth(100);
  // The requested width of 100 is raised to the minimum width of 150.
  EXPECT_EQ(owned->Width(), 150);
  // A message the application's OnMessage handles is not dispatched.
  struct M {
    int Seen = 0;
    void OnMessage(MSG& Msg, bool& Handled) {
      if (Msg.message == WM_USER + 77) {
        ++Seen;
        Handled = true;
      }
    }
  } m;
  struct TCounting : TForm {
    explicit TCounting(TComponent* o) : TForm(o) {}
    int Got = 0;
    // Counts the message each time it reaches the form's Dispatch, and then passes it on as usual.
    void Dispatch(TMessage& Msg) override {
      if (Msg.Msg == WM_USER + 77) ++Got;
      TForm::Dispatch(Msg);
    }
  };
  Owned<TCounting> c(new TCounting(nullptr));
  // Creates the window now, so there is a handle to post to.
  c->HandleNeeded();
  Application->OnMessage = Bind(&m, &M::OnMessage);
  PostMessageA(c->WindowHandle(), WM_USER + 77, 0, 0);
  // The first message is marked handled by OnMessage and so never reaches Dispatch. The second is
  // posted after the handler has been cleared and is dispatched. Each count therefore ends at 1.
  PumpUntil([&] { return m.Seen > 0; });
  Application->OnMessage = nullptr;
  PostMessageA(c->WindowHandle(), WM_USER + 77, 0, 0);
  PumpUntil([&] { return c->Got > 0; });
  EXPECT_EQ(m.Seen, 1);
  EXPECT_EQ(c->Got, 1);
}

TEST(FormsModal, KeyPreviewLetsTheFormSeeKeysFirst) {
  struct H {
    std::vector<uint16_t> Keys;
    void Down(TObject*, uint16_t& Key, TShiftState) {
      Keys.push_back(Key);
      // Setting Key to 0 swallows the key, so the button's handler never sees it.
      if (Key == 'X') Key = 0;
    }
  } form, button;
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  auto* ok = f->Find<TTestButton>("btnOK");
  f->OnKeyDown = Bind(&form, &H::Down);
  ok->OnKeyDown = Bind(&button, &H::Down);
  f->Show();
  ok->SetFocus();
  PumpUntil([&] { return ok->Focused(); });
  // Without KeyPreview, only the button's handler receives the key.
  SendMessageA(ok->WindowHandle(), WM_KEYDOWN, 'A', 1);
  EXPECT_TRUE(form.Keys.empty());
  f->SetKeyPreview(true);
  SendMessageA(ok->WindowHandle(), WM_KEYDOWN, 'B', 1);
  SendMessageA(ok->WindowHandle(), WM_KEYDOWN, 'X', 1);
  ASSERT_EQ(form.Keys.size(), 2u);
  EXPECT_EQ(form.Keys[1], 'X');
  ASSERT_EQ(button.Keys.size(), 2u);  // 'A' and 'B'; 'X' was swallowed by the form
  EXPECT_EQ(button.Keys[1], 'B');
  // A shortcut of the form runs before the control sees the key.
  struct S {
    int Runs = 0;
    void Short(TWMKey& Msg, bool& Handled) {
      if (Msg.CharCode() == VK_F5) {
        ++Runs;
        Handled = true;
      }
    }
  } sc;
  f->SetKeyPreview(false);
  f->OnShortCut = Bind(&sc, &S::Short);
  // Both keys are posted, so they are handled in order from the queue. The wait ends once F6 has
  // reached the button. F5 is marked handled by the shortcut and never reaches the button.
  PostMessageA(ok->WindowHandle(), WM_KEYDOWN, VK_F5, 1);
  PostMessageA(ok->WindowHandle(), WM_KEYDOWN, VK_F6, 1);
  PumpUntil([&] { return button.Keys.size() >= 3; });
  EXPECT_EQ(sc.Runs, 1);
  ASSERT_EQ(button.Keys.size(), 3u);
  EXPECT_EQ(button.Keys[2], VK_F6);
}

TEST(FormsModal, SwitchingFormsGivesTheFocusBackWithoutLeavingTheControl) {
  struct H {
    int Enters = 0, Exits = 0;
    void Enter(TObject*) { ++Enters; }
    void Exit(TObject*) { ++Exits; }
  } h;
  Owned<TfrmSample> a(NewForm<TfrmSample>(nullptr));
  auto* ok = a->Find<TTestButton>("btnOK");
  ok->OnEnter = Bind(&h, &H::Enter);
  ok->OnExit = Bind(&h, &H::Exit);
  // Chosen before Show, so the button gets the focus, and one OnEnter, when the form first
  // appears.
  a->SetActiveControl(ok);
  a->Show();
  PumpUntil([&] { return ok->Focused(); });
  EXPECT_TRUE(ok->Focused());
  EXPECT_EQ(h.Enters, 1);
  Owned<TForm> b(new TForm(nullptr));
  b->SetBounds(400, 400, 100, 100);
  b->Show();
  PumpUntil([&] { return GetActiveWindow() == b->WindowHandle(); });
  EXPECT_EQ(Screen->ActiveForm(), b.get());
  a->Show();
  PumpUntil([&] { return ok->Focused(); });
  EXPECT_TRUE(ok->Focused());
  EXPECT_EQ(Screen->ActiveForm(), a.get());
  // When focus moves to another form and back, the control keeps its place as the form's active
  // control, and neither OnExit nor a second OnEnter fires.
  EXPECT_EQ(h.Exits, 0);
  EXPECT_EQ(h.Enters, 1);
}

// A border style changed at run time makes the window anew: a shown form stays shown (and the active
// one active), a hidden one stays hidden until Show, and Show shows a form whose window was hidden.
TEST(FormsModal, AFormsWindowMadeAnewKeepsItsVisibility) {
  Owned<TForm> f(new TForm(nullptr));
  f->SetBounds(120, 120, 300, 200);
  f->Show();
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == f->WindowHandle(); }));
  HWND before = f->WindowHandle();
  f->SetBorderStyle(bsToolWindow);
  // Changing the border style has produced a new window handle.
  ASSERT_NE(f->WindowHandle(), before);
  EXPECT_TRUE(IsWindowVisible(f->WindowHandle()));
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == f->WindowHandle(); }));
  f->Hide();
  f->SetBorderStyle(bsSingle);
  // A form hidden before the change stays hidden in its new window until Show is called.
  EXPECT_FALSE(IsWindowVisible(f->WindowHandle()));
  f->Show();
  EXPECT_TRUE(IsWindowVisible(f->WindowHandle()));
  // A window hidden behind the form's back is shown again by Show.
  ShowWindow(f->WindowHandle(), SW_HIDE);
  f->Show();
  EXPECT_TRUE(IsWindowVisible(f->WindowHandle()));
}

// ---------------------------------------------------------------------------------------------------

TEST(FormsScreen, ScreenKeepsFormsCursorsAndAreas) {
  int before = Screen->FormCount();
  Owned<TForm> f(new TForm(nullptr));
  EXPECT_EQ(Screen->FormCount(), before + 1);
  // A new form is appended at the end of the screen's list of forms.
  EXPECT_EQ(Screen->Forms(Screen->FormCount() - 1), f.get());
  // Each mask is 32 rows of 32 bits, which is 128 bytes.
  HCURSOR custom = CreateCursor(GetModuleHandleA(nullptr), 0, 0, 32, 32, std::vector<BYTE>(128, 0xFF).data(),
                                std::vector<BYTE>(128, 0).data());
  // Slot 5 has no built-in cursor, and a custom one set there is read back unchanged.
  Screen->SetCursors(5, custom);
  EXPECT_EQ(Screen->Cursors(5), custom);
  EXPECT_EQ(Screen->Cursors(crHourGlass), LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(Screen->Cursors(crDefault), LoadCursorA(nullptr, IDC_ARROW));
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  Screen->SetCursor(crDefault);
  RECT wa = Screen->WorkAreaRect();
  EXPECT_GT(wa.right - wa.left, 0);
  EXPECT_GT(Screen->HintFont()->Height() != 0 ? 1 : 0, 0);
  // Freeing the form removes it from the screen's list.
  f.reset();
  EXPECT_EQ(Screen->FormCount(), before);
}

TEST(FormsHints, AHintShowsAfterThePauseAndTellsTheApplication) {
  struct H {
    std::vector<std::string> Hints;
    void OnHint(TObject*) { Hints.push_back(Application->Hint()); }
  } h;
  Owned<TfrmSample> f(NewForm<TfrmSample>(nullptr));
  auto* events = new TApplicationEvents(f.get());
  events->OnHint = Bind(&h, &H::OnHint);
  // A 20 ms pause keeps the wait for the hint short.
  Application->SetHintPause(20);
  // On top, away from other test programs' windows on the shared display.
  f->SetFormStyle(fsStayOnTop);
  // poDesigned keeps the bounds given next, rather than centring the form on the screen.
  f->SetPosition(poDesigned);
  f->SetBounds(900, 720, f->Width(), f->Height());
  f->Show();
  // Waits for the first paint so the swatch is on the screen before the pointer is placed on it.
  PumpUntilPainted(f->Handle());
  auto* sw = f->Find<TControl>("swGreen");
  POINT p = sw->ClientToScreen(POINT{10, 10});
  // The pointer is held on the spot: another program on the shared display moving the pointer would
  // take it off the swatch and restart the pause.
  THoldPointer hold(p);
  bool shown = PumpUntil([&] {
    // The pointer is put back on the spot each time the condition is polled, in case it has moved
    // away.
    SetCursorPos(p.x, p.y);
    THintWindow* hw = Application->HintWindow();
    return hw && hw->HandleAllocated() && IsWindowVisible(hw->WindowHandle());
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(Application->HintWindow()->GetText(), "Green");
  EXPECT_EQ(Application->Hint(), "A green square");
  ASSERT_FALSE(h.Hints.empty());
  EXPECT_EQ(h.Hints.back(), "A green square");
  // Moving away hides it.
  POINT away = f->ClientToScreen(POINT{200, 100});
  hold.Move(away);
  PumpUntil([&] {
    SetCursorPos(away.x, away.y);
    return !IsWindowVisible(Application->HintWindow()->WindowHandle());
  });
  EXPECT_FALSE(IsWindowVisible(Application->HintWindow()->WindowHandle()));
  // Once the pointer leaves the swatch, the application's hint is emptied as well.
  EXPECT_EQ(Application->Hint(), "");
}

TEST(FormsHints, TheHintWindowHoldsItsTextAndStaysOutOfTheTaskBar) {
  const std::string text = "Right click for options...";
  auto* hw = new THintWindow(Application);
  // Frees the hint window on every way out of the test, including an early return from a failed
  // ASSERT.
  struct Free { THintWindow* W; ~Free() { TObject::Free(W); } } free{hw};
  // Measured apart from the window, with the font a hint draws with.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Screen->HintFont()->Handle());
  SIZE ext{};
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &ext);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Given the whole screen width to fit into, the hint rectangle is placed at the origin, and the
  // next line moves it.
  RECT r = hw->CalcHintRect(Screen->Width(), text);
  // Bottom right, away from other test programs' windows on the shared display.
  OffsetRect(&r, Screen->Width() - 300, Screen->Height() - 60);
  hw->ActivateHint(r, text);
  HWND w = hw->WindowHandle();
  ASSERT_TRUE(IsWindowVisible(w));
  RECT client;
  GetClientRect(w, &client);
  EXPECT_GE(client.right, ext.cx + 4);  // the text plus a margin on each side
  EXPECT_GE(client.bottom, ext.cy);
  LONG style = GetWindowLongA(w, GWL_STYLE), exStyle = GetWindowLongA(w, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & WS_CHILD);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
  EXPECT_NE(GetWindow(w, GW_OWNER), nullptr);  // an owned window never gets a task bar button
  EXPECT_NE(GetForegroundWindow(), w);
  // The text is drawn with the measured font: its ink reaches the right end of the measured width
  // (a wider font would wrap after "for" and leave the right part empty).
  UpdateWindow(w);
  HDC wdc = GetDC(w);
  // The bottom-right pixel of the client area is taken as the background colour.
  COLORREF back = GetPixel(wdc, client.right - 1, client.bottom - 1);
  int rightmost = -1;
  // Columns are scanned from the right until one holds a pixel that differs from the background.
  // That column becomes rightmost.
  for (int x = client.right - 1; x >= 0 && rightmost < 0; --x)
    for (int y = 0; y < client.bottom; ++y)
      if (GetPixel(wdc, x, y) != back) {
        rightmost = x;
        break;
      }
  ReleaseDC(w, wdc);
  // The ink must reach past three quarters of the measured text width yet stay inside the client
  // area.
  EXPECT_GT(rightmost, ext.cx * 3 / 4);
  EXPECT_LT(rightmost, client.right);
}

TEST(FormsEvents, ApplicationEventsForwardExceptions) {
  ExceptionLog log;
  auto* events = new TApplicationEvents(nullptr);
  // An event object with no owner, bound to the log; the timer's exception below is expected to
  // reach it.
  events->OnException = Bind(&log, &ExceptionLog::Handler);
  // A one-shot timer whose callback throws. The message loop run by PumpUntil passes the exception
  // on to the application.
  TLater boom(10, [] { throw EConvertError("timer error"); });
  PumpUntil([&] { return !log.Messages.empty(); });
  TObject::Free(events);
  ASSERT_EQ(log.Messages.size(), 1u);
  EXPECT_EQ(log.Messages[0], "timer error");
  // Once the event object is freed, the application's OnException is empty again.
  EXPECT_FALSE(Application->OnException);
}

// Last: the application's loop ends for good when its main form closes.
TEST(FormsZApplication, RunEndsWhenTheMainFormCloses) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  TfrmSample* main = nullptr;
  // The first form made through CreateForm becomes the main form. The second does not replace it.
  Application->CreateForm(main);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Application->MainForm(), main);
  EXPECT_EQ(main->Created, 1);
  TfrmSample* second = nullptr;
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm(), main);
  bool wasVisible = false;
  // Closes the main form from inside Run's loop, after first noting that Run had shown it.
  TLater close(50, [&] {
    wasVisible = main->Visible();
    main->Close();
  });
  // Returns only once the main form has closed, leaving the application terminated.
  Application->Run();
  EXPECT_TRUE(wasVisible);
  EXPECT_TRUE(Application->Terminated());
}
