/*
 * Support code for the toolbar tests: it sets up and tears down the form and bar libraries, sends
 * real input through SendInput or posts and sends window messages, and waits by pumping messages
 * until a condition holds. It also reads pixels, saves screenshots and builds forms, bars,
 * buttons, menus and bar windows. A test usually builds a TBarsForm or TManagerForm, adds bars and
 * items, drives input at screen points taken from item rectangles, then waits with the Wait
 * helpers before checking. TCountingControls swaps the control makers in the library's registry
 * and puts them back in its destructor; SavedMakers is one shared array, so instances must not
 * overlap.
 */
#include "BarsTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "dxBarCustForm.h"

// Forms come up before the bar library, and TearDown shuts them down in the reverse order.
void TBarsEnvironment::SetUp() {
  InitForms();
  dxBarInitialize();
  RegisterActnListClasses();
  RegisterImgListClasses();
  RegisterClass(TForm::StaticClass());
}

void TBarsEnvironment::TearDown() {
  dxBarFinalize();
  DoneForms();
}

// Each pair is a key code and whether it is a release, e.g.
// {{VK_CONTROL,false},{'C',false},{'C',true},{VK_CONTROL,true}}. All of them go into one SendInput
// call, so they are queued together with no message processing in between.
void SendKeys(std::initializer_list<std::pair<WORD, bool>> Keys) {
  std::vector<INPUT> in;
  for (auto [k, up] : Keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  }
  SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

// Every event carries the point: a press without one lands wherever Wine last put the pointer, which
// may be a position from before SetCursorPos.
static INPUT MouseEvent(POINT Screen, DWORD Flags) { return MouseInputAt(Screen, Flags); }

void SendMouse(POINT Screen, DWORD Flags) {
  SetCursorPos(Screen.x, Screen.y);
  INPUT i = MouseEvent(Screen, Flags);
  SendInput(1, &i, sizeof(INPUT));
}

// Processing messages between the press and the release lets the press be handled before the
// release is queued.
void RightClickAt(POINT Screen) {
  SendMouse(Screen, MOUSEEVENTF_RIGHTDOWN);
  Application->ProcessMessages();
  SendMouse(Screen, MOUSEEVENTF_RIGHTUP);
  Application->ProcessMessages();
}

// Puts the pointer at P and waits until the system reports it there (the warp reaches Wine through
// the display).
static void WarpPointer(POINT P) {
  // Each pass where the pointer is not yet at P issues the move again; PumpUntil ends as soon as
  // GetCursorPos reports P.
  PumpUntil([&] {
    POINT cur{};
    GetCursorPos(&cur);
    if (cur.x == P.x && cur.y == P.y) return true;
    SetCursorPos(P.x, P.y);
    return false;
  });
}

void DragPointer(POINT From, POINT To) {
  TWatchdog dog(60000, "a real drag did not end");
  // The press is read where the pointer is: wait until the warp has arrived.
  WarpPointer(From);
  SendMouse(From);
  Application->ProcessMessages();
  // The press and the rest come from another thread: a loop that the press or the first moves start
  // holds this one until the release.
  std::atomic<bool> done{false};
  std::thread user([&] {
    INPUT down = MouseEvent(From, MOUSEEVENTF_LEFTDOWN);
    SendInput(1, &down, sizeof(INPUT));
    // Six moves, each k/6 of the way with integer division. From (10,10) to (70,40), k=1 gives
    // (20,15) and k=6 lands exactly on To.
    for (int k = 1; k <= 6; ++k) {
      Sleep(30);
      INPUT move = MouseEvent(POINT{From.x + (To.x - From.x) * k / 6, From.y + (To.y - From.y) * k / 6}, 0);
      SendInput(1, &move, sizeof(INPUT));
    }
    Sleep(30);
    INPUT up = MouseEvent(To, MOUSEEVENTF_LEFTUP);
    SendInput(1, &up, sizeof(INPUT));
    done = true;
  });
  // This thread keeps pumping while the other one sends, so any loop the press starts runs here
  // and reads the moves.
  PumpUntil([&] { return done.load(); });
  // The thread captures locals by reference, so it must be joined before they go out of scope.
  user.join();
  // Everything is queued once the thread is done: what the loop has not read yet is read now.
  Application->ProcessMessages();
}

// A move, a press and a release, all at Screen. When OneByOne is set, messages are processed after
// the move and after the press, but not after the release; that is left to the caller.
void Click(POINT Screen, bool OneByOne) {
  SetCursorPos(Screen.x, Screen.y);
  INPUT in[3]{MouseEvent(Screen, 0), MouseEvent(Screen, MOUSEEVENTF_LEFTDOWN), MouseEvent(Screen, MOUSEEVENTF_LEFTUP)};
  if (!OneByOne) {
    SendInput(3, in, sizeof(INPUT));
    return;
  }
  // SendInput has queued the event when it returns: processing the queue hands it to the window.
  for (INPUT& i : in) {
    SendInput(1, &i, sizeof(INPUT));
    if (&i != &in[2]) Application->ProcessMessages();
  }
}

// The form is held by Form; the manager is created with the form as its owner.
TManagerForm::TManagerForm() : Form(CreateNewForm<TForm>(nullptr)) {
  Form->SetBounds(50, 50, 400, 300);
  Manager = new TdxBarManager(Form.get());
  Manager->SetName("dxBarManager1");
}

// The counters are shared by every TCountingControl; TCountingControls clears Counts, and Live is
// the number constructed minus the number destroyed.
std::map<std::string, int> TCountingControl::Counts;
int TCountingControl::Live = 0;

TCountingControl::TCountingControl(TdxBarItemLink* ALink) : TdxBarItemControl(ALink) { ++Live; }
TCountingControl::~TCountingControl() { --Live; }

namespace {
const TClass CountedClasses[] = {TdxBarButton::StaticClass(), TdxBarEdit::StaticClass(), TdxBarCombo::StaticClass(),
                                 TdxBarSubItem::StaticClass(), TdxBarListItem::StaticClass(),
                                 TdxBarContainerItem::StaticClass()};
}

namespace {
// Index i holds the library's maker for CountedClasses[i], saved so the destructor can restore it.
TdxBarItemControlMaker SavedMakers[std::size(CountedClasses)];
}

TCountingControls::TCountingControls() {
  TCountingControl::Counts.clear();
  for (size_t i = 0; i < std::size(CountedClasses); ++i) {
    SavedMakers[i] = dxBarItemControlClass(CountedClasses[i]);
    dxBarRegisterItem(CountedClasses[i], &dxMakeItemControl<TCountingControl>, true);
  }
}

// The library's own controls come back for the tests that follow.
TCountingControls::~TCountingControls() {
  for (size_t i = 0; i < std::size(CountedClasses); ++i) dxBarRegisterItem(CountedClasses[i], SavedMakers[i], true);
}

RECT WindowRect(TWinControl* W) {
  RECT r;
  GetWindowRect(W->Handle(), &r);
  return r;
}

POINT Center(TdxBarItemLink* L) { return L->BarControl()->ClientToScreen(Middle(L->ItemRect)); }

// A link with no item gives a placeholder, so entry i always matches link i.
std::vector<std::string> Captions(TdxBarItemLinks* Links) {
  std::vector<std::string> v;
  for (int i = 0; i < Links->Count(); ++i) {
    TdxBarItemLink* l = Links->Items(i);
    v.push_back(l->Item() ? l->Caption() : "<no item>");
  }
  return v;
}

void ClickLink(TCustomdxBarControl* W, TdxBarItemLink* L) {
  Click(W->ClientToScreen(Middle(L->ItemRect)));
  // The click was queued before this timer: it fires once the click is handled. What the click left
  // for later comes after.
  WaitTimers(0);
  WaitDeferred();
}

// Only visible links are searched. The first one whose caption matches wins, and nullptr comes
// back when none does.
TdxBarItemLink* FindRow(TCustomdxBarControl* W, const std::string& Caption) {
  for (int i = 0; i < W->ItemLinks()->VisibleCount(); ++i)
    if (W->ItemLinks()->VisibleItems(i)->Caption() == Caption) return W->ItemLinks()->VisibleItems(i);
  return nullptr;
}

// The result is whether a matching row was found; the click happens only in that case.
bool ClickRow(TCustomdxBarControl* W, const std::string& Caption) {
  TdxBarItemLink* l = FindRow(W, Caption);
  if (l) ClickLink(W, l);
  return l;
}

// Converts the point into client coordinates of the application window. The message is posted, so
// it is handled at the next message processing.
void PostMove(POINT Screen, UINT Msg) {
  HWND app = Application->Handle();
  ScreenToClient(app, &Screen);
  PostMessageA(app, Msg, 0, MAKELPARAM(Screen.x, Screen.y));
}

void PostKey(WPARAM Key, bool Down) { PostMessageA(Application->Handle(), Down ? WM_KEYDOWN : WM_KEYUP, Key, 0); }

namespace {
// For WM_APP, LP is the address of a std::function, which is called when the message is
// dispatched.
LRESULT CALLBACK ProbeProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg != WM_APP) return DefWindowProcA(W, Msg, WP, LP);
  (*reinterpret_cast<std::function<void()>*>(LP))();
  return 0;
}

// The window is created once and is message-only (HWND_MESSAGE), so it is never shown.
HWND ProbeWindow() {
  static HWND w = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = ProbeProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "BarsTestProbe";
    RegisterClassA(&c);
    return CreateWindowA(c.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, c.hInstance, nullptr);
  }();
  return w;
}
}  // namespace

// Only F's address is posted, so F must stay alive until the probe message has been dispatched.
void PostProbe(std::function<void()>& F) { PostMessageA(ProbeWindow(), WM_APP, 0, reinterpret_cast<LPARAM>(&F)); }

// Steps runs after the warp and before the press. The press and move are sent straight to W in
// client coordinates, and the move is skipped when Down and At fall on the same client point.
void PressAndDrag(TWinControl* W, POINT Down, POINT At, const std::function<void(POINT)>& Steps) {
  // A drag measures from the cursor: wait until the warp has arrived.
  WarpPointer(At);
  Steps(At);
  TWatchdog dog(60000, "a drag's loop did not end");
  POINT d = W->ScreenToClient(Down), a = W->ScreenToClient(At);
  SendMessageA(W->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(d.x, d.y));
  if (d.x != a.x || d.y != a.y) SendMessageA(W->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  Application->ProcessMessages();
}

// The result is PumpUntil's: true once the handle exists and the window is either hidden or has
// nothing left to paint.
bool WaitPainted(TWinControl* W) {
  Application->ProcessMessages();
  // A hidden window is never painted: nothing in it waits.
  return PumpUntil([&] {
    return W->HandleAllocated() && (!IsWindowVisible(W->Handle()) || NothingToPaint(W->Handle()));
  });
}

bool WaitShown(TWinControl* W) {
  Application->ProcessMessages();
  return PumpUntil([&] { return W->HandleAllocated() && IsWindowVisible(W->Handle()) && NothingToPaint(W->Handle()); });
}

bool WaitForeground(TWinControl* W) {
  HWND top = GetAncestor(W->Handle(), GA_ROOT);
  SetForegroundWindow(top);
  return PumpUntil([&] { return GetForegroundWindow() == top; });
}

// Each failed pass brings the root window forward and asks for the focus again.
bool WaitFocus(TWinControl* W) {
  return PumpUntil([&] {
    if (GetFocus() == W->Handle()) return true;
    SetForegroundWindow(GetAncestor(W->Handle(), GA_ROOT));
    W->SetFocus();
    return false;
  });
}

// Only the low 24 bits are kept, so the result compares with an RGB value.
COLORREF PixelAt(TWinControl* W, POINT Client) {
  HDC dc = GetDC(W->Handle());
  COLORREF c = GetPixel(dc, Client.x, Client.y) & 0xFFFFFF;
  ReleaseDC(W->Handle(), dc);
  return c;
}

// Counts pixels equal to C inside Client. An empty or inverted rect gives 0. For {10,10,30,20}, 20
// by 10 pixels are copied once into the probe and compared.
int PixelsOf(TWinControl* W, RECT Client, COLORREF C) {
  int w = Client.right - Client.left, h = Client.bottom - Client.top;
  if (w <= 0 || h <= 0) return 0;
  TProbe probe(w, h);
  HDC dc = GetDC(W->Handle());
  BitBlt(probe.DC, 0, 0, w, h, dc, Client.left, Client.top, SRCCOPY);
  ReleaseDC(W->Handle(), dc);
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += probe.At(x, y) == (C & 0xFFFFFF);
  return n;
}

void HeldClick(THoldPointer& Hold, POINT Screen) {
  Hold.Move(Screen);
  Application->ProcessMessages();
  Click(Screen, true);
  Application->ProcessMessages();
}

// Does nothing unless YOZ_SHOTS is set. A null W captures the whole primary screen. A window is
// widened to at least 200 pixels (one 120 wide is taken as 200), and ExtraBelow extends the
// capture under it.
void Shot(const std::string& Name, TWinControl* W, int ExtraBelow) {
  const char* dir = getenv("YOZ_SHOTS");
  if (!dir) return;
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (W) {
    if (!W->HandleAllocated()) return;
    RedrawWindow(W->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    r = WindowRect(W);
    r.bottom += ExtraBelow;
    r.right = std::max<LONG>(r.right, r.left + 200);
    WaitPainted(W);
  } else
    Application->ProcessMessages();
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetWidth(r.right - r.left);
  bmp->SetHeight(r.bottom - r.top);
  HDC screen = GetDC(nullptr);
  BitBlt(bmp->Canvas()->Handle(), 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  bmp->SaveToFile(std::string(dir) + "\\" + Name + ".bmp");
}

// With Show false, the form gets its bounds but stays hidden.
TBarsForm::TBarsForm(bool Show, RECT Bounds) {
  Form->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
  if (!Show) return;
  Form->Show();
  WaitShown(Form.get());
}

// Buttons are captioned Name plus their index ("T0", "T1"), and Groups lists the indices that
// begin a group, so {2} starts a group at the third button.
TdxBar* TBarsForm::AddBar(const std::string& Name, int Buttons, TdxBarDockingStyle Side, int Row, int Left,
                          const std::vector<int>& Groups) {
  TdxBar* b = Manager->Bars()->Add();
  b->SetCaption(Name);
  for (int i = 0; i < Buttons; ++i) {
    TdxBarItemLink* l = AddButton(b->ItemLinks(), Name + std::to_string(i));
    if (std::find(Groups.begin(), Groups.end(), i) != Groups.end()) l->SetBeginGroup(true);
  }
  b->SetDockingStyle(Side);
  b->SetRow(Row);
  b->SetDockedLeft(Left);
  b->SetVisible(true);
  return b;
}

TdxBarItemLink* TBarsForm::AddButton(TdxBarItemLinks* Links, const std::string& Caption) {
  auto* btn = new TdxBarButton(Form.get());
  btn->SetCaption(Caption);
  TdxBarItemLink* l = Links->Add();
  l->SetItem(btn);
  return l;
}

// Each button is named "B" plus its index and is owned by Owner; with Clicks set, every button's
// OnClick goes to the same probe.
std::vector<TdxBarButton*> AddButtons(TComponent* Owner, TdxBarItemLinks* Links, int N,
                                      const std::function<std::string(int)>& Caption, TClickProbe* Clicks) {
  std::vector<TdxBarButton*> v;
  for (int i = 0; i < N; ++i) {
    auto* b = new TdxBarButton(Owner);
    b->SetName("B" + std::to_string(i));
    b->SetCaption(Caption(i));
    if (Clicks) b->OnClick = Bind(Clicks, &TClickProbe::Click);
    Links->Add()->SetItem(b);
    v.push_back(b);
  }
  return v;
}

// The opener size is set before the menu is placed at P with the size it was created with.
TdxBarSubMenuControl* OpenMenu(TdxBarSubItem* Sub, POINT P, int OpenerW, int OpenerH) {
  auto* m = static_cast<TdxBarSubMenuControl*>(Sub->ItemLinks()->CreateBarControl());
  m->OpenerWidth = OpenerW;
  m->OpenerHeight = OpenerH;
  m->SetBounds(P.x, P.y, m->Width(), m->Height());
  m->Show();
  // An opening animation is the test's to watch; a menu shown at once is waited for until painted.
  if (m->Animating())
    Application->ProcessMessages();
  else
    WaitShown(m);
  return m;
}

// Item rects are laid left to right from First with Gap pixels between them. With First.x 2,
// widths 150 and 100 and Gap 4, they span 2–152 and 156–256.
TCustomdxBarControl* ShowBarWindow(TdxBar* Bar, TWinControl* Parent, RECT Bounds, POINT First, int Gap) {
  TCustomdxBarControl* w = Bar->ItemLinks()->CreateBarControl();
  w->SetParent(Parent);
  w->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
  w->SetVisible(true);
  w->HandleNeeded();
  w->CalcDrawingConsts();
  int x = First.x;
  for (int i = 0; i < Bar->ItemLinks()->Count(); ++i) {
    TdxBarItemLink* l = Bar->ItemLinks()->Items(i);
    l->ItemRect = RECT{x, First.y, x + l->Control()->GetWidth(), First.y + l->Control()->GetHeight()};
    x = l->ItemRect.right + Gap;
  }
  return w;
}

// Returns the library's global customizing form, which may be null. With Hide set, it is hidden
// once it has been shown.
TdxBarCustomizingForm* OpenCustomizing(TdxBarManager* M, bool Hide) {
  M->SetCustomizing(true);
  if (dxBarCustomizingForm) WaitShown(dxBarCustomizingForm);
  if (Hide && dxBarCustomizingForm) ShowWindow(dxBarCustomizingForm->Handle(), SW_HIDE);
  Application->ProcessMessages();
  return dxBarCustomizingForm;
}
