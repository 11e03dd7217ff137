/*
 * Helpers for the kit tests that build borderless forms and solid 24-bit bitmaps, and capture a
 * control either by having it paint itself or by copying what the screen shows. They also count
 * matching pixels in a rectangle clipped to the bitmap, post key and typing messages, pump
 * messages until focus arrives or a combo's list is shown and painted, and move the real pointer.
 */
#include "KitsTestSupport.h"

#include <algorithm>

Owned<TForm> NewForm(int W, int H, TColor Color) {
  Owned<TForm> f(new TForm(nullptr));
  f->SetBorderStyle(bsNone);
  f->SetColor(Color);
  f->SetBounds(40, 40, W, H);
  return f;
}

// Every pixel starts as Fill, so a later capture that leaves part of the area untouched still
// reads a known colour there.
std::unique_ptr<TBitmap> NewBitmap(int W, int H, TColor Fill) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(W, H);
  TCanvas* c = b->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Fill);
  c->FillRect(RECT{0, 0, W, H});
  return b;
}

std::unique_ptr<TBitmap> PaintedControl(TWinControl* Control, TColor Fill) {
  auto b = NewBitmap(Control->Width(), Control->Height(), Fill);
  Control->PaintTo(b->Canvas()->Handle(), 0, 0);
  return b;
}

// The client rectangle starts at 0,0, so right and bottom are the width and height. The copy is
// taken from the screen, so the control must be shown and uncovered; any part the copy misses
// stays fuchsia.
std::unique_ptr<TBitmap> ScreenShot(TWinControl* Control) {
  RECT r;
  ::GetClientRect(Control->Handle(), &r);
  auto b = NewBitmap(r.right, r.bottom, clFuchsia);
  HDC dc = GetDC(Control->Handle());
  BitBlt(b->Canvas()->Handle(), 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(Control->Handle(), dc);
  return b;
}

// ColorToRGB turns a system colour into its RGB value; the mask drops the high byte, so results
// compare equal to plain RGB values.
COLORREF At(TBitmap* B, int X, int Y) { return ColorToRGB(B->Canvas()->Pixels(X, Y)) & 0xFFFFFF; }

namespace {
// The rectangle is clipped to the bitmap first. For example, R = {-5, -5, 10, 10} on an 8 x 8
// bitmap examines 64 pixels, and a rectangle wholly outside it counts 0.
template <class F>
int Count(TBitmap* B, RECT R, F Match) {
  R.left = std::max<LONG>(R.left, 0);
  R.top = std::max<LONG>(R.top, 0);
  R.right = std::min<LONG>(R.right, B->Width());
  R.bottom = std::min<LONG>(R.bottom, B->Height());
  HDC dc = B->Canvas()->Handle();
  int n = 0;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x)
      if (Match(GetPixel(dc, x, y) & 0xFFFFFF)) ++n;
  return n;
}
}  // namespace

int CountPixels(TBitmap* B, RECT R, COLORREF C) {
  return Count(B, R, [C](COLORREF p) { return p == C; });
}

int CountOther(TBitmap* B, RECT R, COLORREF C) {
  return Count(B, R, [C](COLORREF p) { return p != C; });
}

// Posted, not sent: nothing happens until the queue is pumped. The key-up's lParam carries repeat
// count 1 with the previous-state and transition bits set, as a real release does.
void PostKey(HWND Wnd, WORD Vk) {
  PostMessageA(Wnd, WM_KEYDOWN, Vk, 1);
  PostMessageA(Wnd, WM_KEYUP, Vk, LPARAM(0xC0000001));
}

void PostTyping(HWND Wnd, const std::string& Text) {
  for (char c : Text) {
    SHORT scan = VkKeyScanA(c);
    // The high byte of VkKeyScanA holds the Shift, Ctrl and Alt state the character needs, and -1
    // means no key makes it.
    if (scan == -1 || (scan & 0x0700)) {
      // A character that needs Shift (or has no key): its character message alone.
      PostMessageA(Wnd, WM_CHAR, WPARAM(uint8_t(c)), 1);
      continue;
    }
    // The message loop's TranslateMessage makes the character from the key.
    PostMessageA(Wnd, WM_KEYDOWN, WPARAM(scan & 0xFF), 1);
    PostMessageA(Wnd, WM_KEYUP, WPARAM(scan & 0xFF), LPARAM(0xC0000001));
  }
}

bool PumpUntilFocusIn(TWinControl* Control, int TimeoutMs) {
  bool in = PumpUntil(
      [&] {
        HWND f = GetFocus();
        return f && (f == Control->Handle() || IsChild(Control->Handle(), f));
      },
      TimeoutMs);
  // Messages queued by the focus change are handled before returning; the result is only whether
  // the focus arrived within TimeoutMs.
  PumpQueued();
  return in;
}

bool PumpUntilDroppedDown(HWND Combo, int TimeoutMs) {
  return PumpUntil(
      [&] {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        // The list must be visible with no paint pending, so a screen capture taken right after
        // this sees it fully drawn.
        return SendMessageA(Combo, CB_GETDROPPEDSTATE, 0, 0) && GetComboBoxInfo(Combo, &info) && info.hwndList &&
               IsWindowVisible(info.hwndList) && !GetUpdateRect(info.hwndList, nullptr, FALSE);
      },
      TimeoutMs);
}

void MovePointer(POINT Screen) {
  SetCursorPos(Screen.x, Screen.y);
  // SetCursorPos alone may send no mouse message; the injected input makes the window under the
  // point see the move.
  INPUT in = MouseInputAt(Screen, 0);
  SendInput(1, &in, sizeof in);
}
