// The routines the command bars share: item-class registry, live bar windows, text, arrows and glyphs,
// fonts, sounds, message flushing and mouse-leave tracking.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "dxBarBars.h"
#include "dxBarCommon.h"
#include "dxBarCustomizing.h"
#include "dxBarItemControls.h"
#include "dxBarManager.h"
#include "dxBarQuickCust.h"
#include "dxBarSubMenu.h"
#include "dxBarWindows.h"

// Holds the process-wide state that the command bars share, and the helpers that read it. That
// state is a registry pairing item classes with the makers of their controls, the list of live bar
// windows and the active one among them, the manager list (made on first use), and optional user32
// entry points. dxBarInitialize fills the registry and looks up the entry points. dxBarFinalize
// unregisters every item class and frees the checker brush and the manager list. The rest works on
// a device context without shared state: accelerator text, fitting, arrows, embossed text, and
// glyphs composed off-screen through a transparency mask. It also covers fonts, sounds, message
// flushing, and a timer-polled mouse-leave fallback used when TrackMouseEvent is absent.
const TEnumInfo dxBarDockingStyleNames{"TdxBarDockingStyle", {"dsNone", "dsLeft", "dsTop", "dsRight", "dsBottom"}};
const TEnumInfo dxBarManagerStyleNames{"TdxBarManagerStyle", {"bmsStandard", "bmsEnhanced"}};
const TEnumInfo dxBarMenuAnimationsNames{"TdxBarMenuAnimations", {"maNone", "maRandom", "maUnfold", "maSlide"}};
const TEnumInfo dxBarItemVisibleNames{"TdxBarItemVisible", {"ivNever", "ivInCustomizing", "ivAlways"}};
const TEnumInfo dxBarButtonStyleNames{"TdxBarButtonStyle", {"bsDefault", "bsChecked", "bsDropDown"}};
const TEnumInfo dxBarPaintStyleNames{"TdxBarPaintStyle",
                                     {"psStandard", "psCaption", "psCaptionInMenu", "psCaptionGlyph"}};
const TEnumInfo dxBarUserDefineNames{"TdxBarUserDefine", {"udCaption", "udGlyph", "udPaintStyle", "udWidth"}};

namespace {

// One registry row. Only rows with Listed set are counted by dxBarItemClass and
// dxBarListedItemClassCount; unlisted rows still supply their control maker.
struct TItemClassEntry {
  TClass ItemClass;
  TdxBarItemControlMaker ControlClass;
  bool Listed;
};

using TMonitorFromPoint = HMONITOR(WINAPI*)(POINT, DWORD);
using TGetMonitorInfo = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);
using TTrackMouseEvent = BOOL(WINAPI*)(LPTRACKMOUSEEVENT);

// Process-wide state, made by dxBarInitialize and dropped by dxBarFinalize.
struct TdxBarState {
  // Kept in registration order; dxBarItemClass numbers the listed rows in this order.
  std::vector<TItemClassEntry> ItemClasses;
  // Every bar window between AddBarControl and RemoveBarControl; IsBarControl compares against
  // these addresses.
  std::vector<TCustomdxBarControl*> BarControls;
  // Cleared by RemoveBarControl when that window leaves the list, so it never outlives its entry.
  TCustomdxBarControl* ActiveBarControl = nullptr;
  TdxBarManagerList* Managers = nullptr;
  HBRUSH CheckerBrush = nullptr;
  // Used only by the polling fallback, when TrackMouseEventFn is null; with TrackMouseEvent the
  // system keeps the tracked window.
  HWND TrackedWnd = nullptr;
  UINT_PTR LeaveTimer = 0;
  // Null when user32 does not export the function; every caller tests the pointer before calling.
  TMonitorFromPoint MonitorFromPointFn = nullptr;
  TGetMonitorInfo GetMonitorInfoFn = nullptr;
  TTrackMouseEvent TrackMouseEventFn = nullptr;
};

// A function-local static, built on the first call, so any helper may run before dxBarInitialize.
TdxBarState& State() {
  static TdxBarState s;
  return s;
}

// GetProcAddress yields null for an export user32 lacks, and that null is stored as the sign to
// use the fallbacks.
void LookUpUser32() {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  auto& s = State();
  s.MonitorFromPointFn = reinterpret_cast<TMonitorFromPoint>(GetProcAddress(user32, "MonitorFromPoint"));
  s.GetMonitorInfoFn = reinterpret_cast<TGetMonitorInfo>(GetProcAddress(user32, "GetMonitorInfoA"));
  s.TrackMouseEventFn = reinterpret_cast<TTrackMouseEvent>(GetProcAddress(user32, "TrackMouseEvent"));
}

}  // namespace

void dxBarRegisterStandardItems();

// LoadStringA returns the count of characters copied, or 0 when the resource is missing; 0 gives
// an empty string. Longer strings are cut to 1023 characters by the buffer.
std::string dxBarResStr(int Id) {
  char buf[1024];
  int n = LoadStringA(GetModuleHandleA(nullptr), UINT(Id), buf, sizeof buf);
  return std::string(buf, n > 0 ? size_t(n) : 0);
}

void dxBarInitialize() {
  auto& s = State();
  // Created only when absent, so a list that dxBarManagerList already made keeps its managers.
  if (!s.Managers) s.Managers = new TdxBarManagerList;
  LookUpUser32();
  RegisterClasses({TdxBarManager::StaticClass(), TdxBarPopupMenu::StaticClass()});
  dxBarRegisterStandardItems();
  dxBarRegisterQuickCustItems();
  dxBarRegisterDragCursors();
}

void dxBarFinalize() {
  auto& s = State();
  // Stops a polling timer that is still running, before the state it reads is torn down.
  dxBarEndMouseTracking(s.TrackedWnd);
  while (!s.ItemClasses.empty()) dxBarUnregisterItem(s.ItemClasses.back().ItemClass);
  UnRegisterClass(TdxBarManager::StaticClass());
  UnRegisterClass(TdxBarPopupMenu::StaticClass());
  if (s.CheckerBrush) DeleteObject(s.CheckerBrush);
  s.CheckerBrush = nullptr;
  // Frees the list through the class library's Free, then nulls the pointer so a later
  // dxBarManagerList builds a fresh one.
  TObject::Free(s.Managers);
  s.Managers = nullptr;
  s.BarControls.clear();
  s.ActiveBarControl = nullptr;
}

TdxBarManagerList* dxBarManagerList() {
  auto& s = State();
  if (!s.Managers) s.Managers = new TdxBarManagerList;
  return s.Managers;
}

// ---------------------------------------------------------------------------------------------------
// Item-class registry

TClass dxBarItemClass(int Index) {
  // Counts listed rows only: n++ runs only when Listed is true, because && stops first. With rows
  // A (listed), B (not), C (listed), index 1 returns C. A negative or too large index returns
  // nullptr.
  int n = 0;
  for (auto& e : State().ItemClasses)
    if (e.Listed && n++ == Index) return e.ItemClass;
  return nullptr;
}

int dxBarListedItemClassCount() {
  auto& v = State().ItemClasses;
  return int(std::count_if(v.begin(), v.end(), [](const TItemClassEntry& e) { return e.Listed; }));
}

void dxBarRegisterItem(TClass ItemClass, TdxBarItemControlMaker ControlClass, bool Listed) {
  auto& v = State().ItemClasses;
  // Registering again replaces the control class (the item controls register theirs at their start).
  for (auto& e : v)
    if (e.ItemClass == ItemClass) {
      // A second registration of the same class only updates its row, so RegisterClass runs once
      // per class.
      e.ControlClass = ControlClass;
      e.Listed = Listed;
      return;
    }
  v.push_back({ItemClass, ControlClass, Listed});
  RegisterClass(ItemClass);
}

void dxBarUnregisterItem(TClass ItemClass) {
  auto& v = State().ItemClasses;
  auto it = std::find_if(v.begin(), v.end(), [&](const TItemClassEntry& e) { return e.ItemClass == ItemClass; });
  // An unknown class is ignored.
  if (it == v.end()) return;
  v.erase(it);
  UnRegisterClass(ItemClass);
}

TdxBarItemControlMaker dxBarItemControlClass(TClass ItemClass) {
  // Unlisted classes are searched too; nullptr when the class was never registered.
  for (auto& e : State().ItemClasses)
    if (e.ItemClass == ItemClass) return e.ControlClass;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Bar windows

void AddBarControl(TCustomdxBarControl* AControl) { State().BarControls.push_back(AControl); }

void RemoveBarControl(TCustomdxBarControl* AControl) {
  auto& v = State().BarControls;
  // Erases every copy of the pointer, not only the first.
  v.erase(std::remove(v.begin(), v.end(), AControl), v.end());
  if (State().ActiveBarControl == AControl) State().ActiveBarControl = nullptr;
}

bool IsBarControl(const TObject* AObject) {
  // Only compares addresses and never dereferences AObject, so callers can test a window that a
  // click may just have freed.
  if (!AObject) return false;
  auto& v = State().BarControls;
  return std::find(v.begin(), v.end(), AObject) != v.end();
}

TCustomdxBarControl* ActiveBarControl() { return State().ActiveBarControl; }
void SetActiveBarControl(TCustomdxBarControl* AControl) { State().ActiveBarControl = AControl; }

void dxBarDesignerModified(TdxBarManager* ABarManager) {
  if (ABarManager) ABarManager->DesignerModified();
}

// Maps true to 2 and false to 0.
uint8_t dxBarFlagToState(bool Value) { return Value ? 2 : 0; }

TdxBarManager* GetBarManagerByForm(TCustomForm* AForm) {
  auto* list = dxBarManagerList();
  for (int i = 0; i < list->Count(); ++i)
    if (list->Items(i)->ParentForm() == AForm) return list->Items(i);
  return nullptr;
}

TCustomdxBarControl* GetRootBarControl(TCustomdxBarControl* AControl) {
  while (AControl && AControl->ParentBar() && !AControl->Destroying()) AControl = AControl->ParentBar();
  return AControl;
}

TdxBarControl* GetRootToolbar(TCustomdxBarControl* AControl) {
  // Null when the chain's root is not a toolbar, for example when it is a popup menu.
  return dynamic_cast<TdxBarControl*>(GetRootBarControl(AControl));
}

TCustomdxBarControl* GetItemControlRoot(TdxBarItemControl* AControl) {
  return AControl ? GetRootBarControl(AControl->Parent()) : nullptr;
}

TdxBarControl* GetItemControlRootToolbar(TdxBarItemControl* AControl) {
  return AControl ? GetRootToolbar(AControl->Parent()) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Text

std::string dxStripAccelChars(const std::string& S) {
  std::string r;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '&') {
      // "&&" is a literal ampersand: keep one.
      if (i + 1 < S.size() && S[i + 1] == '&') {
        r += '&';
        ++i;
      }
      continue;
    }
    r += S[i];
  }
  return r;
}

// Returns the 1-based position of the accelerator character in the raw string, so the caller
// indexes it as pos - 1. For "Save &As" the "&" is at index 5, giving 7, the position of 'A'. The
// last single "&" wins, "&&" pairs are skipped, and 0 means none.
int dxAccelCharPos(const std::string& S) {
  int pos = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != '&') continue;
    if (i + 1 < S.size() && S[i + 1] == '&') {
      ++i;
      continue;
    }
    if (i + 1 < S.size()) pos = int(i) + 2;
  }
  return pos;
}

std::string dxFitText(HDC DC, const std::string& S, const RECT& R) {
  int width = R.right - R.left;
  // Shortens from the end, one measurement per dropped character, until the text fits the width;
  // when nothing fits it returns an empty string. No ellipsis is added.
  for (size_t n = S.size();; --n) {
    SIZE sz{};
    GetTextExtentPoint32A(DC, S.data(), int(n), &sz);
    if (sz.cx <= width || n == 0) return S.substr(0, n);
  }
}

// For example, 700 becomes 600 and 5 becomes 20.
int dxClampWidth(int Value) { return std::clamp(Value, 20, 600); }

bool IsVerticalToolbar(TCustomdxBarControl* AControl) {
  auto* bc = dynamic_cast<TdxBarControl*>(AControl);
  // Only a toolbar window docked left or right counts; floating, top, bottom and non-toolbar
  // windows do not.
  return bc && (bc->DockingStyle() == dsLeft || bc->DockingStyle() == dsRight);
}

bool RotatesWhenVertical(TCustomdxBarControl* AControl) {
  auto* bc = dynamic_cast<TdxBarControl*>(AControl);
  // bc is non-null here because IsVerticalToolbar already checked the same cast.
  return IsVerticalToolbar(AControl) && bc->Bar() && bc->Bar()->RotateWhenVertical();
}

// ---------------------------------------------------------------------------------------------------
// Screen

void dxBarSetMonitorFunctionsForTest(bool Available) {
  // Turns the monitor path off or back on, so GetWorkArea's fallback can be exercised.
  if (Available) {
    LookUpUser32();
  } else {
    State().MonitorFromPointFn = nullptr;
    State().GetMonitorInfoFn = nullptr;
  }
}

RECT GetWorkArea(POINT P) {
  auto& s = State();
  RECT r{};
  // Both monitor functions are needed. Without them, or when the lookup fails, the fallback below
  // gives the primary monitor's work area.
  if (s.MonitorFromPointFn && s.GetMonitorInfoFn) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HMONITOR m = s.MonitorFromPointFn(P, MONITOR_DEFAULTTONEAREST);
    if (m && s.GetMonitorInfoFn(m, &mi)) return mi.rcWork;
  }
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

int dxBarFrameWidth() { return GetSystemMetrics(SM_CXFRAME); }
int dxBarFrameHeight() { return GetSystemMetrics(SM_CYFRAME); }
int dxBarBorderWidth() { return GetSystemMetrics(SM_CXBORDER); }
int dxBarSmallCaptionHeight() { return GetSystemMetrics(SM_CYSMCAPTION); }

namespace {
// Dispatches without TranslateMessage, so no character messages are made. A WM_QUIT taken from the
// queue is posted again, so the outer loop still ends.
void FlushMessages(UINT First, UINT Last) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, First, Last, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));
      return;
    }
    DispatchMessageA(&msg);
  }
}
}  // namespace

void FlushMouseMessages() { FlushMessages(WM_MOUSEFIRST, 0x20A); }
void FlushPaintMessages() { FlushMessages(WM_PAINT, WM_PAINT); }
bool dxFullWindowDrag() { return true; }

void DrawThickFocusFrame(HDC DC, RECT R, int Width) {
  // Each pass insets by one pixel. A Width of 2 draws the dotted frame on R and on R shrunk by 1
  // on every side.
  for (int i = 0; i < Width; ++i) {
    DrawFocusRect(DC, &R);
    InflateRect(&R, -1, -1);
  }
}

void dxBarPlaySound(int Index) {
  // Index 0 plays the popup sound and index 1 the command sound. SND_NODEFAULT keeps silence when
  // the alias has no sound, and SND_NOSTOP does not cut off a sound that is already playing.
  static const char* const Sounds[] = {"MenuPopup", "MenuCommand"};
  if (Index < 0 || Index > 1) return;
  PlaySoundA(Sounds[Index], nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT);
}

void dxBarMakeMenuFont(TFont* AFont, HFONT& AHandle, bool UseSystem) {
  // The old handle is freed first, so the caller's variable only ever holds the newest font.
  if (AHandle) DeleteObject(AHandle);
  AHandle = nullptr;
  LOGFONTA lf = AFont->LogFont();
  if (UseSystem) {
    LOGFONTA icon{};
    // Only when the icon-title font can be read; otherwise the font's own LOGFONT is used
    // unchanged.
    if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0)) {
      std::string face = AFont->Name();
      lf = icon;
      // A negative height is a character height in pixels; anything smaller than 11 pixels is
      // raised to 11. For example, -8 becomes -11 and -12 stays.
      if (lf.lfHeight > -11) lf.lfHeight = -11;
      // Keeps the font's face name on the system metrics; lstrcpynA cuts it to LF_FACESIZE with a
      // terminator.
      lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    }
  }
  AHandle = CreateFontIndirectA(&lf);
}

HFONT dxBarMakeVerticalFont(TFont* AFont) {
  LOGFONTA lf = AFont->LogFont();
  // Escapement is in tenths of a degree, so -900 turns the text 90 degrees clockwise and it runs
  // top to bottom. Only TrueType outlines are chosen, because those can be rotated.
  lf.lfEscapement = -900;
  lf.lfOrientation = -900;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  return CreateFontIndirectA(&lf);
}

// ---------------------------------------------------------------------------------------------------
// Mouse leave

namespace {
void CALLBACK LeaveTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // Runs as a Windows timer callback, where an exception must not pass back into the system, so
  // everything is caught here.
  try {
    POINT p;
    GetCursorPos(&p);
    HWND tracked = State().TrackedWnd;
    // Ends tracking as soon as the cursor is over any other window; dxBarEndMouseTracking stops
    // this timer.
    if (tracked && WindowFromPoint(p) != tracked) dxBarEndMouseTracking(tracked);
  } catch (...) {
    HandleCallbackException(nullptr);
  }
}
}  // namespace

void dxBarTrackMouseLeave(HWND Wnd) {
  auto& s = State();
  // With TrackMouseEvent the system posts WM_MOUSELEAVE itself, and TrackedWnd stays unused.
  if (s.TrackMouseEventFn) {
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, Wnd, 0};
    s.TrackMouseEventFn(&t);
    return;
  }
  // The fallback follows one window at a time, so the previous one gets its leave before the new
  // one is tracked.
  if (s.TrackedWnd && s.TrackedWnd != Wnd) dxBarEndMouseTracking(s.TrackedWnd);
  s.TrackedWnd = Wnd;
  // One thread timer, polling every 50 ms, serves whichever window is tracked now.
  if (!s.LeaveTimer) s.LeaveTimer = SetTimer(nullptr, 0, 50, LeaveTimerProc);
}

// Sends WM_MOUSELEAVE synchronously, and only when tracking was active for this very window;
// otherwise it returns silently. This makes a second call for the same window do nothing.
void dxBarEndMouseTracking(HWND Wnd) {
  auto& s = State();
  if (!Wnd) return;
  if (s.TrackMouseEventFn) {
    TRACKMOUSEEVENT q{sizeof q, TME_QUERY, Wnd, 0};
    // TME_QUERY fills q with the current tracking; it must be a leave request aimed at Wnd before
    // it is cancelled.
    if (!s.TrackMouseEventFn(&q) || !(q.dwFlags & TME_LEAVE) || q.hwndTrack != Wnd) return;
    TRACKMOUSEEVENT t{sizeof t, TME_CANCEL | TME_LEAVE, Wnd, 0};
    s.TrackMouseEventFn(&t);
  } else {
    if (s.TrackedWnd != Wnd) return;
    if (s.LeaveTimer) KillTimer(nullptr, s.LeaveTimer);
    s.LeaveTimer = 0;
    s.TrackedWnd = nullptr;
  }
  SendMessageA(Wnd, WM_MOUSELEAVE, 0, 0);
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void dxDrawScrollArrow(HDC DC, RECT R, TdxArrowDirection Direction, bool Enabled) {
  // Map turns the direction, in the order given on the next line, into an index into Kinds. For
  // example, direction 0 (left) maps to index 2, DFCS_SCROLLLEFT.
  static const UINT Kinds[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
  static const int Map[] = {2, 3, 0, 1};   // left, right, up, down
  UINT state = Kinds[Map[Direction]] | DFCS_FLAT;
  if (!Enabled) state |= DFCS_INACTIVE;
  // GetClipRgn returns 1 only when the context already had a clip region; that region is put back
  // afterwards, and otherwise the clip is removed.
  HRGN old = CreateRectRgn(0, 0, 0, 0);
  bool hadClip = GetClipRgn(DC, old) == 1;
  RECT clip = R;
  // Clipping to the inner part draws only the arrow and cuts off the frame control's own button
  // edges.
  InflateRect(&clip, -4, -3);
  IntersectClipRect(DC, clip.left, clip.top, clip.right, clip.bottom);
  DrawFrameControl(DC, &R, DFC_SCROLL, state);
  SelectClipRgn(DC, hadClip ? old : nullptr);
  DeleteObject(old);
}

namespace {
// A filled triangle pointing right: a pixels wide and 2a - 1 pixels tall, in the given system
// colour for both outline and fill.
void Triangle(HDC DC, int x, int y, int a, int SysColor) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(SysColor));
  HGDIOBJ oldPen = SelectObject(DC, pen);
  HGDIOBJ oldBrush = SelectObject(DC, GetSysColorBrush(SysColor));
  POINT pts[3] = {{x, y}, {x, y + 2 * a - 2}, {x + a - 1, y + a - 1}};
  Polygon(DC, pts, 3);
  SelectObject(DC, oldBrush);
  SelectObject(DC, oldPen);
  DeleteObject(pen);
}
}  // namespace

void dxDrawTriangleArrow(HDC DC, RECT R, int Size, bool Enabled, bool Selected) {
  int a = Size;
  // Centres the triangle box. With Size 4 in a rectangle 0..20 by 0..20, x = 8 and y = (20 - 7) /
  // 2 = 6.
  int x = (R.left + R.right - a) / 2;
  int y = (R.top + R.bottom - (2 * a - 1)) / 2;
  if (Enabled) {
    Triangle(DC, x, y, a, Selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    return;
  }
  // The disabled look is drawn in the shadow colour; the highlight lines follow.
  Triangle(DC, x, y, a, COLOR_BTNSHADOW);
  // The embossed look: light lines along the two lower edges.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ old = SelectObject(DC, pen);
  MoveToEx(DC, x + 1, y + 2 * a - 1, nullptr);
  LineTo(DC, x + a, y + a - 1);
  MoveToEx(DC, x, y + 2 * a - 1, nullptr);
  LineTo(DC, x + 1, y + 2 * a - 1);
  SelectObject(DC, old);
  DeleteObject(pen);
}

// Builds an 8 by 8 pattern of alternating face and highlight pixels, and rebuilds it on every call
// so it follows the current system colours. The state keeps the newest brush, which replaces the
// previous one and is freed by dxBarFinalize, so callers must not delete it.
HBRUSH dxCheckerBrush() {
  auto& s = State();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(dc, x, y, x % 2 == y % 2 ? face : hi);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (s.CheckerBrush) DeleteObject(s.CheckerBrush);
  s.CheckerBrush = CreatePatternBrush(bmp);
  DeleteObject(bmp);
  return s.CheckerBrush;
}

void dxDrawItemText(HDC DC, const std::string& S, RECT R, int Alignment, bool Enabled, bool Selected,
                    bool Vertical) {
  int oldMode = SetBkMode(DC, TRANSPARENT);
  COLORREF oldColor = GetTextColor(DC);
  static const UINT Align[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  // Alignment 0, 1 and 2 mean left, centre and right; any other value is clamped into that range.
  UINT align = Align[std::clamp(Alignment, 0, 2)];
  auto draw = [&](RECT r, int SysColor) {
    SetTextColor(DC, GetSysColor(SysColor));
    if (!Vertical) {
      DrawTextA(DC, S.c_str(), int(S.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | align);
      return;
    }
    // The rotated font runs top to bottom: the text starts at the right edge of the rectangle.
    std::string text = dxStripAccelChars(S);
    SIZE sz{};
    GetTextExtentPoint32A(DC, text.data(), int(text.size()), &sz);
    int len = r.bottom - r.top;
    // Placement along the rotated direction. Centred alignment with a length of 60 and text 40
    // long starts at offset 10; right alignment starts at 20.
    int offset = Alignment == 1 ? (len - sz.cx) / 2 : Alignment == 2 ? len - sz.cx : 0;
    // Centres the text's height across the width. With width 22 and text height 16, x = right - 3.
    int x = r.right - (r.right - r.left - sz.cy) / 2;
    RECT tr{x, r.top + offset, x + sz.cy, r.top + offset + sz.cx};
    // Prefix handling is off because the accelerator was already stripped; its underline is drawn
    // by hand below.
    DrawTextA(DC, text.c_str(), int(text.size()), &tr, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    int pos = dxAccelCharPos(S);
    if (pos > 0) {
      // The width of the text before the accelerator, measured without ampersands, gives where the
      // underline starts; the accelerator's own width gives its length.
      std::string before = dxStripAccelChars(S.substr(0, size_t(pos) - 1));
      SIZE a{}, c{};
      GetTextExtentPoint32A(DC, before.data(), int(before.size()), &a);
      GetTextExtentPoint32A(DC, &S[size_t(pos) - 1], 1, &c);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(SysColor));
      HGDIOBJ old = SelectObject(DC, pen);
      // The underline is a vertical line at the left edge of the rotated text, which is where the
      // glyphs' baseline side lies once rotated.
      MoveToEx(DC, x - sz.cy + 1, tr.top + a.cx, nullptr);
      LineTo(DC, x - sz.cy + 1, tr.top + a.cx + c.cx);
      SelectObject(DC, old);
      DeleteObject(pen);
    }
  };
  if (Enabled) {
    draw(R, Selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  } else if (Selected) {
    draw(R, COLOR_GRAYTEXT);
  } else {
    RECT r = R;
    // The disabled look on the face is the highlight copy one pixel down and right, drawn first,
    // with the shadow copy over it.
    OffsetRect(&r, 1, 1);
    draw(r, COLOR_BTNHIGHLIGHT);
    draw(R, COLOR_BTNSHADOW);
  }
  SetTextColor(DC, oldColor);
  SetBkMode(DC, oldMode);
}

namespace {
// The pixels of a bitmap as 32-bit top-down rows.
std::vector<uint32_t> ReadPixels(HDC DC, HBITMAP Bmp, int W, int H, BITMAPINFO& bi) {
  // A negative height asks for top-down rows, so px[y * W + x] is pixel (x, y).
  bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = W;
  bi.bmiHeader.biHeight = -H;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> px(size_t(W) * size_t(H));
  GetDIBits(DC, Bmp, 0, UINT(H), px.data(), &bi, DIB_RGB_COLORS);
  return px;
}

void GreyPixels(std::vector<uint32_t>& px, uint32_t Transparent) {
  for (auto& p : px) {
    // Pixels of the transparent colour are left alone, so the mask built from them still matches.
    if ((p & 0xFFFFFF) == Transparent) continue;
    // Each channel becomes the plain average of the three. For example, (90, 150, 30) becomes (90,
    // 90, 90).
    uint32_t v = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    p = (p & 0xFF000000) | (v << 16) | (v << 8) | v;
  }
}

// COLORREF stores red in the low byte, while 32-bit DIB pixels hold red in bits 16 to 23; this
// swaps them so comparisons with read pixels work.
uint32_t ToPixel(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }
}  // namespace

// Greys the glyph's own bitmap in place, leaving pixels of its transparent colour unchanged; null
// or empty glyphs are ignored.
void dxGreyGlyph(TBitmap* Glyph) {
  if (!Glyph || Glyph->Empty()) return;
  int w = Glyph->Width(), h = Glyph->Height();
  uint32_t transparent = ToPixel(ColorToRGB(Glyph->TransparentColor()));
  HBITMAP bmp = Glyph->Handle();
  HDC dc = GetDC(nullptr);
  BITMAPINFO bi;
  auto px = ReadPixels(dc, bmp, w, h, bi);
  GreyPixels(px, transparent);
  SetDIBits(dc, bmp, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
}

namespace {
// The glyph in colour and its monochrome mask, each in a bitmap of the glyph's size selected into a
// memory context of its own; freed with the object.
struct TGlyphBitmaps {
  // The initialisers run in declaration order, which the list follows: OldSrc needs Src and Colour
  // made first, and OldMask needs MaskDC and Mask.
  TGlyphBitmaps(HDC DC, int AW, int AH)
      : W(AW), H(AH), Src(CreateCompatibleDC(DC)), Colour(CreateCompatibleBitmap(DC, AW, AH)),
        OldSrc(SelectObject(Src, Colour)), MaskDC(CreateCompatibleDC(DC)), Mask(CreateBitmap(AW, AH, 1, 1, nullptr)),
        OldMask(SelectObject(MaskDC, Mask)) {}
  // Undoes the constructor in reverse: each bitmap is deselected before it is deleted, then its
  // context is deleted.
  ~TGlyphBitmaps() {
    SelectObject(MaskDC, OldMask);
    DeleteObject(Mask);
    DeleteDC(MaskDC);
    SelectObject(Src, OldSrc);
    DeleteObject(Colour);
    DeleteDC(Src);
  }
  TGlyphBitmaps(const TGlyphBitmaps&) = delete;
  TGlyphBitmaps& operator=(const TGlyphBitmaps&) = delete;
  // W and H are the glyph's own size, not the target rectangle's.
  int W, H;
  HDC Src;
  HBITMAP Colour;
  HGDIOBJ OldSrc;
  HDC MaskDC;
  HBITMAP Mask;
  HGDIOBJ OldMask;
};

// The glyph in colour: the bitmap as it is, or the image drawn on Color (white when disabled).
void PaintGlyphColour(HDC DC, TGlyphBitmaps& B, TBitmap* Glyph, TColor Color, bool Enabled, int ImageIndex,
                      TCustomImageList* Images) {
  // The bitmap is copied to the top-left corner at its own size, with no scaling.
  if (Glyph) {
    HDC b = CreateCompatibleDC(DC);
    HGDIOBJ ob = SelectObject(b, Glyph->Handle());
    BitBlt(B.Src, 0, 0, B.W, B.H, b, 0, 0, SRCCOPY);
    SelectObject(b, ob);
    DeleteDC(b);
    return;
  }
  // The fill is the background that the image list draws over. It also becomes the transparent
  // colour, because the caller then samples the bottom-left pixel.
  HBRUSH cb = CreateSolidBrush(ColorToRGB(Enabled ? Color : clWhite));
  RECT gr{0, 0, B.W, B.H};
  FillRect(B.Src, &gr, cb);
  DeleteObject(cb);
  if (Images) ImageList_Draw(Images->Handle(), ImageIndex, B.Src, 0, 0, ILD_NORMAL);
}

// The enabled look: the glyph (greyed when asked) stretched into G of Mem, its transparent pixels
// keeping the background.
void DrawEnabledGlyph(HDC DC, HDC Mem, TGlyphBitmaps& B, HBRUSH Brush, bool Grey, COLORREF Transparent, RECT G) {
  if (Grey) {
    // The colour bitmap is deselected while it is read and written, because GetDIBits needs it out
    // of any device context; it is put back afterwards.
    SelectObject(B.Src, B.OldSrc);
    BITMAPINFO bi;
    auto px = ReadPixels(DC, B.Colour, B.W, B.H, bi);
    GreyPixels(px, ToPixel(Transparent));
    SetDIBits(DC, B.Colour, 0, UINT(B.H), px.data(), &bi, DIB_RGB_COLORS);
    SelectObject(B.Src, B.Colour);
  }
  int dw = G.right - G.left, dh = G.bottom - G.top;
  // On a black button face the colours of an ungreyed glyph are inverted.
  DWORD rop = !Grey && GetSysColor(COLOR_BTNFACE) == 0 ? NOTSRCCOPY : SRCCOPY;
  StretchBlt(Mem, G.left, G.top, dw, dh, B.Src, 0, 0, B.W, B.H, rop);
  // Black text and white background colours govern how the monochrome mask is mapped onto the
  // colour canvas in the masked copy below.
  SetTextColor(Mem, RGB(0, 0, 0));
  SetBkColor(Mem, RGB(255, 255, 255));
  HGDIOBJ ob = SelectObject(Mem, Brush);
  StretchBlt(Mem, G.left, G.top, dw, dh, B.MaskDC, 0, 0, B.W, B.H, 0xE20746);
  SelectObject(Mem, ob);
}

// The disabled look: the glyph's shape embossed, in the highlight colour one pixel down and right under
// the shadow colour. An image list's image drawn on white makes the shape.
void DrawDisabledGlyph(HDC Mem, TGlyphBitmaps& B, bool FromImages, int ImageIndex, TCustomImageList* Images, RECT G) {
  // An image-list image has no mask of its own yet, so its shape comes from drawing it on white.
  if (FromImages) {
    RECT gr{0, 0, B.W, B.H};
    FillRect(B.MaskDC, &gr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (Images) ImageList_Draw(Images->Handle(), ImageIndex, B.MaskDC, 0, 0, ILD_NORMAL);
  }
  int dw = G.right - G.left, dh = G.bottom - G.top;
  // For the disabled passes the colours are reversed relative to the enabled path.
  SetTextColor(Mem, RGB(255, 255, 255));
  SetBkColor(Mem, RGB(0, 0, 0));
  HGDIOBJ ob = SelectObject(Mem, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  StretchBlt(Mem, G.left + 1, G.top + 1, dw, dh, B.MaskDC, 0, 0, B.W, B.H, 0xE20746);
  // The shadow pass sits at the glyph's own place, over the highlight pass one pixel lower and to
  // the right.
  SelectObject(Mem, GetSysColorBrush(COLOR_BTNSHADOW));
  StretchBlt(Mem, G.left, G.top, dw, dh, B.MaskDC, 0, 0, B.W, B.H, 0xE20746);
  SelectObject(Mem, ob);
}
}  // namespace

// Draws into R. G is the glyph's box in the same coordinates as R, possibly a different size from
// the glyph, in which case it is stretched. Brush fills the part of R the glyph leaves.
void dxDrawGlyph(HDC DC, HBRUSH Brush, RECT R, TColor Color, bool Grey, bool Enabled, int ImageIndex,
                 TCustomImageList* Images, TBitmap* Glyph, RECT G) {
  // A non-empty bitmap wins over the image list. With neither, or with an empty R, nothing is
  // drawn.
  bool useBitmap = Glyph && !Glyph->Empty();
  int gw = useBitmap ? Glyph->Width() : (Images ? Images->Width() : 0);
  int gh = useBitmap ? Glyph->Height() : (Images ? Images->Height() : 0);
  int rw = R.right - R.left, rh = R.bottom - R.top;
  if (gw <= 0 || gh <= 0 || rw <= 0 || rh <= 0) return;
  // Drawn off-screen on the background, then copied in one piece.
  HDC mem = CreateCompatibleDC(DC);
  HBITMAP canvas = CreateCompatibleBitmap(DC, rw, rh);
  HGDIOBJ oldCanvas = SelectObject(mem, canvas);
  // The target's palette is selected into the memory context, so colours come out the same once
  // copied.
  HPALETTE pal = static_cast<HPALETTE>(GetCurrentObject(DC, OBJ_PAL));
  HPALETTE oldPal = pal ? SelectPalette(mem, pal, TRUE) : nullptr;
  if (pal) RealizePalette(mem);
  RECT all{0, 0, rw, rh};
  FillRect(mem, &all, Brush);
  RECT g = G;
  // Moves the glyph box into the canvas's coordinates, whose origin is R's top-left corner.
  OffsetRect(&g, -R.left, -R.top);
  {
    TGlyphBitmaps b(DC, gw, gh);
    PaintGlyphColour(DC, b, useBitmap ? Glyph : nullptr, Color, Enabled, ImageIndex, Images);
    // A disabled bitmap glyph uses its declared transparent colour; otherwise the bottom-left
    // pixel of the painted colour bitmap is taken as the background.
    COLORREF transparent = useBitmap && !Enabled ? ColorToRGB(Glyph->TransparentColor()) : GetPixel(b.Src, 0, gh - 1);
    // The mask: the transparent pixels white.
    SetBkColor(b.Src, transparent);
    // Copying colour to monochrome turns pixels equal to the background colour white and all
    // others black, which gives the mask.
    BitBlt(b.MaskDC, 0, 0, gw, gh, b.Src, 0, 0, SRCCOPY);
    if (Enabled)
      DrawEnabledGlyph(DC, mem, b, Brush, Grey, transparent, g);
    else
      DrawDisabledGlyph(mem, b, !useBitmap, ImageIndex, Images, g);
  }
  // One copy to the target after the composition, so no partial state is shown on screen.
  BitBlt(DC, R.left, R.top, rw, rh, mem, 0, 0, SRCCOPY);
  if (oldPal) SelectPalette(mem, oldPal, TRUE);
  SelectObject(mem, oldCanvas);
  DeleteObject(canvas);
  DeleteDC(mem);
}
