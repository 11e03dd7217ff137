// Edit and combo item controls: the in-place EDIT window shown while the user types, the closed look of
// the box, and the combo's drop-down list with its keys and clicks; also the combo items' side of the
// drop-down (placing, measuring and drawing the list).
#include <windowsx.h>

#include <algorithm>
#include <cctype>

#include "dxBarCommon.h"
#include "dxBarItemControls.h"
#include "dxBarItems.h"
#include "dxBarManager.h"
#include "dxBarSubMenu.h"
#include "dxBarWindows.h"

namespace {

// Name of the window property that stores the owning control's pointer on the in-place EDIT
// window. InPlaceProc reads it to route each message, and both DestroyEditorWindow and WMDestroy
// remove it.
const char* const ControlProp = "dxBarWinControl";

// True only when the parent is a sub-menu control. A menu adds a caption cell and a width, raises
// the minimum height, and changes how losing focus is handled.
bool InMenu(TCustomdxBarControl* P) { return dynamic_cast<TdxBarSubMenuControl*>(P) != nullptr; }

// GetKeyState sets the sign bit while the key is down, so the SHORT result is negative then.
bool KeyHeld(int VKey) { return GetKeyState(VKey) < 0; }

// Key messages carry no modifier flags, so the shift state is read from the live key states each
// time it is needed.
TShiftState ShiftNow() {
  TShiftState s;
  if (KeyHeld(VK_SHIFT)) s.Include(ssShift);
  if (KeyHeld(VK_CONTROL)) s.Include(ssCtrl);
  if (KeyHeld(VK_MENU)) s.Include(ssAlt);
  return s;
}

// Each char goes through unsigned char before toupper, because negative chars are not valid input
// to it. The result feeds the case-insensitive prefix match in the combo's EditorChanged.
std::string Upper(std::string S) {
  for (auto& c : S) c = char(std::toupper(static_cast<unsigned char>(c)));
  return S;
}

// Takes the rect by value so callers can pass a temporary or an unmodified copy.
void FrameRectWith(HDC DC, RECT R, HBRUSH Brush) { FrameRect(DC, &R, Brush); }

// Watches a control across calls that may free it: Dead turns True when it goes.
struct TDeathWatch {
  // Reference to the control's FDeadFlag pointer. The control's destructor writes through whatever
  // it points at.
  bool*& Slot;
  bool Dead = false;
  // The flag of the watch that was active before this one, or null when this is the outermost
  // watch.
  bool* Prev;
  // Points the control's flag at this watch, so a destructor that runs during the watched calls
  // sets Dead on this watch.
  explicit TDeathWatch(bool*& ASlot) : Slot(ASlot), Prev(ASlot) { Slot = &Dead; }
  // When the control died, the death is passed to the outer watch and Slot is left alone, since it
  // lies inside the freed object. Otherwise the outer watch is restored. Example: CloseUp's watch
  // nested in WMKey's watch sees the control go, so WMKey's watch also turns Dead.
  ~TDeathWatch() {
    if (Dead) {
      if (Prev) *Prev = true;
    } else {
      Slot = Prev;
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Window control base

// The flag lets the bar window keep the focus that the in-place window takes through it (a floating bar is
// activated on the way) instead of handing it straight back to the owner form.
TdxBarWinControl::TdxBarWinControl(TdxBarItemLink* ALink) : TdxBarItemControl(ALink) { FHasWindow = true; }

TdxBarWinControl::~TdxBarWinControl() {
  // Tells the innermost running watch, and through it every outer one, that this object is gone.
  if (FDeadFlag) *FDeadFlag = true;
  FDeadFlag = nullptr;
  FFocused = false;
  DestroyEditorWindow();
}

// Null when the item is not a window item; every caller checks for that.
TdxBarWindowItem* TdxBarWinControl::WindowItem() const { return dynamic_cast<TdxBarWindowItem*>(Item()); }

bool TdxBarWinControl::FiresClickEvent() { return RotatesWhenVertical(FParent); }

// Focus comes first, so the editor is already open when the base click runs.
void TdxBarWinControl::ControlClick() {
  SetFocused(true);
  TdxBarItemControl::ControlClick();
}

void TdxBarWinControl::CloseUp() {
  // The base CloseUp may free this control, so the editor is closed only if it survived.
  TDeathWatch watch(FDeadFlag);
  TdxBarItemControl::CloseUp();
  if (!watch.Dead) SetFocused(false);
}

bool TdxBarWinControl::EditorText(std::string& Text) {
  // Returns false, leaving Text untouched, unless the editor is open. DrawValue then keeps drawing
  // the stored text.
  if (!FFocused || !FHandle) return false;
  Text = GetText();
  return true;
}

// The base class makes no window. SetFocused gives up when FHandle is still null after this call.
void TdxBarWinControl::CreateEditorWindow() {}

void TdxBarWinControl::DestroyEditorWindow() {
  // The old window procedure and the property are removed before DestroyWindow, so WM_DESTROY goes
  // to the EDIT class procedure and not to WMDestroy. FHandle is cleared first, so re-entrant code
  // sees no window.
  if (!FHandle) return;
  HWND h = FHandle;
  ShowWindow(h, SW_HIDE);
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FPrevProc));
  RemovePropA(h, ControlProp);
  FHandle = nullptr;
  FPrevProc = nullptr;
  ::DestroyWindow(h);
}

// The whole text, however long: a limit of 255 would cut what the user typed.
std::string TdxBarWinControl::GetText() {
  // Asks for n characters plus the terminator. WM_GETTEXT returns the count copied without the
  // terminator, and the resize trims to it. Example: n = 5 gives a 6-byte buffer, got = 5 and a
  // string of 5. An empty box skips the message and returns "".
  if (!FHandle) return std::string();
  int n = GetWindowTextLengthA(FHandle);
  std::string s(size_t(n) + 1, '\0');
  int got = n > 0 ? int(SendMessageA(FHandle, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))) : 0;
  s.resize(size_t(std::max(got, 0)));
  return s;
}

void TdxBarWinControl::LoadEditorText(const std::string& Text) {
  // FLoading makes WMCommand ignore the EN_CHANGE raised by SetText, so loading text is not a user
  // edit. The old value is restored, so nested loads keep the outer state.
  bool old = FLoading;
  FLoading = true;
  SetText(Text);
  FLoading = old;
}

void TdxBarWinControl::SetText(const std::string& Value) {
  if (!FHandle) return;
  SetWindowTextA(FHandle, Value.c_str());
  // A visible EDIT window paints itself. When it is hidden, Paint draws the box, so the item is
  // repainted.
  if (!EditorVisible()) Repaint();
}

void TdxBarWinControl::SetFocused(bool Value) {
  // Opening creates the window, saves where focus was, runs DropDown, lays out the box, then
  // shows, loads and focuses the EDIT. Closing reads the text, hides the window, returns focus and
  // may save the text.
  if (FFocused == Value) return;
  if (Value) {
    if (!FHandle) CreateEditorWindow();
    if (!FHandle) return;
    TCustomForm* form = FParent && FParent->BarManager() ? FParent->BarManager()->ParentForm() : nullptr;
    HWND f = GetFocus();
    // Focus goes back later to the window that had it when that window was visible, else to the
    // manager's form, else nowhere.
    FPrevFocus = f && IsWindowVisible(f) ? f : (form && form->HandleAllocated() ? form->Handle() : nullptr);
    // Set before DropDown, so a re-entrant SetFocused(true) during the drop-down returns at the
    // first check.
    FFocused = true;
    TDeathWatch watch(FDeadFlag);
    DropDown();
    if (watch.Dead || !FHandle) return;
    // The box's inner part is found by painting the closed box once.
    if (HDC dc = CreateCompatibleDC(nullptr)) {
      // FFocused is cleared only for this paint into a memory DC, so the box takes its closed
      // layout. Paint stores FEditorRect on the way.
      bool old = FFocused;
      FFocused = false;
      FParent->PaintItemTo(dc, this, InMenu(FParent) ? 1 : 0);
      FFocused = old;
      DeleteDC(dc);
    }
    RECT r = FEditorRect;
    // A combo that hides its editor gets a zero-width EDIT. It still takes focus and keys, while
    // the combo draws its value.
    if (auto* combo = dynamic_cast<TCustomdxBarCombo*>(Item()); combo && !combo->ShowEditor()) r.right = r.left;
    if (TFont* font = FParent->GetEffectiveFont()) SendMessageA(FHandle, WM_SETFONT, WPARAM(font->Handle()), 0);
    // SWP_NOACTIVATE shows the window without activating it; focus is given explicitly below.
    SetWindowPos(FHandle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Loaded through LoadEditorText, so showing the stored text raises no change event.
    if (TdxBarWindowItem* item = WindowItem()) LoadEditorText(item->StoredText());
    ::SetFocus(FHandle);
    return;
  }
  // Cleared before focus moves, so the WM_KILLFOCUS raised by SetFocus below sees an editor
  // already closing.
  FFocused = false;
  if (!FHandle) return;
  TDeathWatch watch(FDeadFlag);
  // The text is read before hiding, because hiding can run item events that free this control.
  std::string text = GetText();
  ShowWindow(FHandle, SW_HIDE);
  if (watch.Dead) return;
  TCustomForm* form = FParent && FParent->BarManager() ? FParent->BarManager()->ParentForm() : nullptr;
  // Falls back to the form when the saved window is destroyed or hidden.
  HWND back = FPrevFocus && IsWindow(FPrevFocus) && IsWindowVisible(FPrevFocus)
                  ? FPrevFocus
                  : (form && form->HandleAllocated() ? form->Handle() : nullptr);
  FPrevFocus = nullptr;
  // Focus is handed back only when the editor still holds it; if the user moved it elsewhere, it
  // stays there.
  if (back && GetFocus() == FHandle) ::SetFocus(back);
  if (watch.Dead) return;
  TdxBarManager* m = FParent ? FParent->BarManager() : nullptr;
  // Escape without Ctrl or Alt counts as a cancel, and the typed text is dropped.
  bool escape = KeyHeld(VK_ESCAPE) && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU);
  // Here text is saved on every close only with AlwaysSaveText. Otherwise Enter and Tab save it
  // through CommitText.
  if (m && m->AlwaysSaveText() && !escape)
    if (TdxBarWindowItem* item = WindowItem()) item->SetText(text);
  if (!watch.Dead) Repaint();
}

void TdxBarWinControl::RemoveChars() {
  // Drains pending WM_CHAR messages for the editor, so a character made from Tab, Enter or Escape
  // never reaches the EDIT.
  MSG msg;
  while (FHandle && PeekMessageA(&msg, FHandle, WM_CHAR, WM_CHAR, PM_REMOVE)) {
  }
}

void TdxBarWinControl::DefaultWndProc(TMessage& Message) {
  // Passes the message to the EDIT class procedure saved when the window was subclassed. Without a
  // window or procedure, Result keeps its value.
  if (FPrevProc && FHandle)
    Message.Result = CallWindowProcA(FPrevProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

bool TdxBarWinControl::ItemKey(TMessage& Message) {
  // The item's KeyPress, KeyDown or KeyUp may change the key or zero it, and the new value is
  // written back into the message. The return is false when the key was zeroed, and true when
  // there is no window item. Example: KeyPress sets c to 0, so WMKey answers 0 and the EDIT never
  // sees the key.
  TdxBarWindowItem* item = WindowItem();
  if (!item) return true;
  if (Message.Msg == WM_CHAR) {
    char c = char(Message.WParam);
    item->KeyPress(c);
    Message.WParam = WPARAM(static_cast<unsigned char>(c));
    return c != 0;
  }
  uint16_t key = uint16_t(Message.WParam);
  if (Message.Msg == WM_KEYDOWN)
    item->KeyDown(key, ShiftNow());
  else
    item->KeyUp(key, ShiftNow());
  Message.WParam = key;
  return key != 0;
}

LRESULT CALLBACK TdxBarWinControl::InPlaceProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // One static procedure serves every in-place window and finds its control through the property.
  // After the property is removed, messages get default handling.
  auto* c = static_cast<TdxBarWinControl*>(GetPropA(Wnd, ControlProp));
  if (!c) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  TMessage m{Msg, WParam, LParam, 0};
  // The control may go while it handles the message: only the answer is read afterwards (and it is
  // no sender of what the item's events raise).
  try {
    // Exceptions are caught here because they must not unwind through the Windows callback.
    c->WndProc(m);
  } catch (...) {
    HandleCallbackException(nullptr);
  }
  return m.Result;
}

void TdxBarWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS:     WMSetFocus(Message); return;
    case WM_KILLFOCUS:    WMKillFocus(Message); return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:         WMKey(Message); return;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:     WMSysKey(Message); return;
    case WM_RBUTTONDOWN:  WMRButtonDown(Message); return;
    case WM_COMMAND:      WMCommand(Message); return;
    case WM_DESTROY:      WMDestroy(Message); return;
  }
  // Mouse messages from WM_MOUSEFIRST to 0x20A that land on the item but outside the box are
  // dropped, leaving Result 0.
  if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= 0x20A && MouseBesideEditor(Message)) return;
  DefaultWndProc(Message);
}

void TdxBarWinControl::WMSetFocus(TMessage& Message) {
  // The item's OnEnter-style event runs first. Default handling follows only if the control
  // survived it.
  TDeathWatch watch(FDeadFlag);
  if (TdxBarWindowItem* item = WindowItem()) item->DoEnter();
  if (!watch.Dead) DefaultWndProc(Message);
}

void TdxBarWinControl::WMKillFocus(TMessage& Message) {
  TDeathWatch watch(FDeadFlag);
  TCustomdxBarControl* parent = FParent;
  TdxBarWindowItem* item = WindowItem();
  HWND to = reinterpret_cast<HWND>(Message.WParam);
  bool outside = true;
  // Focus counts as outside the bar unless it goes to the bar window, to a direct child of it, or
  // to a grandchild through a child that is not a bar control.
  if (parent && parent->HandleAllocated() && to) {
    HWND p = GetParent(to);
    outside = to != parent->Handle() && p != parent->Handle() &&
              !(p && !dynamic_cast<TdxBarControl*>(FindControl(p)) && GetParent(p) == parent->Handle());
  }
  // Focus taken while still open, or lost to outside a toolbar, also deactivates the bar chain.
  // Inside a menu or the bar, only the exit event runs.
  if (FFocused || (!InMenu(parent) && outside)) {
    DefaultWndProc(Message);
    // Once the editor is already closed, leftover characters are dropped so they do not arrive
    // after it is gone.
    if (!FFocused) RemoveChars();
    if (parent && IsBarControl(parent)) parent->DeactivateChain();
    if (watch.Dead) return;
    if (item) item->DoExit();
    return;
  }
  if (item) item->DoExit();
  if (!watch.Dead) DefaultWndProc(Message);
}

// Keys go to the item first; Tab, Enter and Escape then leave the editor for the bar window.
void TdxBarWinControl::WMKey(TMessage& Message) {
  // A key zeroed by the item is swallowed with Result 0.
  TDeathWatch watch(FDeadFlag);
  TCustomdxBarControl* parent = FParent;
  if (!ItemKey(Message)) {
    Message.Result = 0;
    return;
  }
  if (watch.Dead) return;
  if (Message.Msg == WM_KEYDOWN && parent) {
    switch (Message.WParam) {
      case VK_TAB:
        // Tab goes to the bar window as its own key-down, and the EDIT never sees it.
        RemoveChars();
        SendMessageA(parent->Handle(), WM_KEYDOWN, Message.WParam, Message.LParam);
        return;
      case VK_RETURN:
      case VK_ESCAPE: {
        bool escape = Message.WParam == VK_ESCAPE;
        RemoveChars();
        // Enter and Escape first clear the bar's selection. Escape then reselects this item, while
        // Enter deactivates the whole chain.
        parent->SelectItem(nullptr);
        // The call above may free this control or leave a parent that is no longer a bar control.
        if (watch.Dead || !IsBarControl(parent)) return;
        if (escape)
          parent->SetSelectedItem(this);
        else
          parent->DeactivateChain();
        return;
      }
    }
  }
  DefaultWndProc(Message);
}

// Alt and its combinations leave the editor for the menus, as they do anywhere else on the form.
void TdxBarWinControl::WMSysKey(TMessage& Message) {
  TDeathWatch watch(FDeadFlag);
  TCustomdxBarControl* parent = FParent;
  bool altDown = Message.Msg == WM_SYSKEYDOWN && Message.WParam == VK_MENU;
  TdxBarManager* manager = parent ? parent->BarManager() : nullptr;
  // A lone Alt press keeps the chain active so dxBarMenuKey can handle it. Any other system key
  // deactivates the chain first.
  if (!altDown && parent && IsBarControl(parent)) parent->DeactivateChain();
  if (watch.Dead) return;
  // A key handled by the menu logic gets no default handling.
  if (dxBarMenuKey(manager, Message.WParam, Message.Msg == WM_SYSKEYUP)) return;
  if (!watch.Dead) DefaultWndProc(Message);
}

// The bar window's own context menu: the press goes on to it.
void TdxBarWinControl::WMRButtonDown(TMessage& Message) {
  if (!FParent || !FParent->HandleAllocated()) return;
  // The point is mapped from editor coordinates to bar coordinates. The EDIT gets no default
  // handling, so its own context menu never opens.
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  MapWindowPoints(FHandle, FParent->Handle(), &p, 1);
  SendMessageA(FParent->Handle(), WM_RBUTTONDOWN, Message.WParam, MAKELPARAM(p.x, p.y));
}

void TdxBarWinControl::WMCommand(TMessage& Message) {
  // Only EN_CHANGE naming this control's own window counts as a user edit.
  if (HIWORD(Message.WParam) == EN_CHANGE && reinterpret_cast<HWND>(Message.LParam) == FHandle) {
    if (!FLoading) EditorChanged();
    return;
  }
  DefaultWndProc(Message);
}

void TdxBarWinControl::WMDestroy(TMessage& Message) {
  // Covers the window being destroyed by others: the editor is closed, default handling runs, then
  // the subclassing is undone. The handle and procedure are saved first because the calls above
  // may change the fields.
  TDeathWatch watch(FDeadFlag);
  if (FFocused) SetFocused(false);
  if (watch.Dead) return;
  HWND h = FHandle;
  WNDPROC prev = FPrevProc;
  DefaultWndProc(Message);
  if (watch.Dead) return;
  if (h) {
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
    RemovePropA(h, ControlProp);
  }
  // Cleared so later calls see no window and CreateEditorWindow can make a new one.
  FPrevProc = nullptr;
  FHandle = nullptr;
}

// A mouse message of the in-place window on the item's part outside the box is not the editor's.
bool TdxBarWinControl::MouseBesideEditor(const TMessage& Message) {
  if (!FParent || !FParent->HandleAllocated()) return false;
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  // WM_MOUSEWHEEL carries screen coordinates while the others carry client ones, so it is
  // converted first.
  if (Message.Msg == WM_MOUSEWHEEL) ScreenToClient(FHandle, &p);
  MapWindowPoints(FHandle, FParent->Handle(), &p, 1);
  RECT item = FParent->GetItemRect(this);
  return PtInRect(&item, p) && !PtInRect(&FEditorRect, p);
}

// ---------------------------------------------------------------------------------------------------
// Edit control

TdxBarEdit* TdxBarEditControl::Edit() const { return dynamic_cast<TdxBarEdit*>(Item()); }

void TdxBarEditControl::CreateEditorWindow() {
  // The EDIT needs the bar window as its parent. It is made hidden and zero-sized, and SetFocused
  // later sizes and shows it.
  if (FHandle || !FParent || !FParent->HandleAllocated()) return;
  TdxBarEdit* edit = Edit();
  std::string text = edit ? edit->StoredText() : std::string();
  FHandle = CreateWindowExA(0, "EDIT", text.c_str(), WS_CHILD | ES_AUTOHSCROLL, 0, 0, 0, 0, FParent->Handle(), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (!FHandle) return;
  // The limit comes from MaxLength. Zero, also used without an edit item, asks the EDIT for its
  // largest limit.
  SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(TextLimit()), 0);
  // The property is set before subclassing, so the first routed message already finds the control.
  SetPropA(FHandle, ControlProp, this);
  FPrevProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TdxBarWinControl::InPlaceProc)));
}

int TdxBarEditControl::TextLimit() { return Edit() ? Edit()->MaxLength() : 0; }

void TdxBarEditControl::ControlClick() {
  TdxBarWinControl::ControlClick();
  // After a click opens the editor, the whole text is selected so typing replaces it.
  if (FFocused && FHandle) SendMessageA(FHandle, EM_SETSEL, 0, -1);
}

// An edit box never shows as selected while the bar is being customized.
bool TdxBarEditControl::IsSelected() { return !(FParent && FParent->IsCustomizing()) && TdxBarWinControl::IsSelected(); }

namespace {
int CaptionWidth(TCustomdxBarControl* P, const std::string& S) {
  // Measured on the screen DC in the bar's font, with accelerator marks stripped. Example: "&Find"
  // is measured as "Find".
  HDC dc = GetDC(nullptr);
  TFont* f = P->GetEffectiveFont();
  HGDIOBJ old = SelectObject(dc, f ? f->Handle() : GetStockObject(DEFAULT_GUI_FONT));
  SIZE sz{};
  std::string t = dxStripAccelChars(S);
  GetTextExtentPoint32A(dc, t.c_str(), int(t.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return sz.cx;
}
}  // namespace

int TdxBarEditControl::GetHeight() {
  int h = FParent->EffectiveTextSize();
  // In a menu the box is at least as tall as the menu's own text size.
  return InMenu(FParent) ? std::max(h, FParent->TextSize()) : h;
}

int TdxBarEditControl::GetWidth() {
  // Width is 100 without a link. In a menu, 6 covers the caption cell's 2 pixels of padding and
  // its 4-pixel gap. Example: link width 100 and caption 40 give 146, leaving 100 for the box.
  int w = FLink ? FLink->Width() : 100;
  if (InMenu(FParent)) w += CaptionWidth(FParent, GetCaption()) + 6;
  return w;
}

void TdxBarEditControl::WidthChanged() {
  // Skipped while the bar is being destroyed, so no rebuild runs on a dying bar.
  if (FParent && !FParent->Destroying()) FParent->RebuildBar();
}

void TdxBarEditControl::Repaint() {
  if (FParent && !FParent->Destroying()) FParent->RepaintItem(this);
}

RECT TdxBarEditControl::PaintCaption(HDC DC, RECT R) {
  // On a toolbar the whole rect is the box. In a menu the caption cell is highlighted when
  // selected, and the rest after the gap is returned.
  if (!InMenu(FParent)) return R;
  bool selected = IsSelected();
  RECT cap{R.left, R.top, R.left + 2 + CaptionWidth(FParent, GetCaption()), R.bottom};
  FillRect(DC, &cap, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : FParent->BkBrush());
  dxDrawItemText(DC, GetCaption(), cap, 2, GetEnabled(), selected, false);
  RECT gap{cap.right, R.top, cap.right + 4, R.bottom};
  FillRect(DC, &gap, FParent->BkBrush());
  return RECT{gap.right, R.top, R.right, R.bottom};
}

RECT TdxBarEditControl::PaintFrame(HDC DC, RECT Box, bool Selected, bool Enabled) {
  // Two 1-pixel rings: the outer is sunken when selected, else background; the inner is
  // background, or highlight when disabled. Example: Box (0,0,100,20) returns (2,2,98,18).
  if (Selected)
    DrawEdge(DC, &Box, BDR_SUNKENOUTER, BF_RECT);
  else
    FrameRectWith(DC, Box, FParent->BkBrush());
  InflateRect(&Box, -1, -1);
  FrameRectWith(DC, Box, Enabled ? FParent->BkBrush() : GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  InflateRect(&Box, -1, -1);
  return Box;
}

void TdxBarEditControl::Paint(HDC DC, RECT R, int State) {
  // Nothing is drawn for a zero-width rect.
  if (R.left == R.right) return;
  bool enabled = GetEnabled();
  RECT inner = PaintFrame(DC, PaintCaption(DC, R), IsSelected(), enabled);
  // The editor rect is kept only when enabled, so a disabled box keeps the last one.
  if (enabled) FEditorRect = inner;
  // While the editor is open, the EDIT window covers the inner area.
  if (enabled && FFocused) return;
  FillRect(DC, &inner, enabled ? GetSysColorBrush(COLOR_WINDOW) : FParent->BkBrush());
  if (!enabled) return;
  std::string text = WindowItem() ? WindowItem()->StoredText() : std::string();
  RECT t = inner;
  t.left += 1;
  SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(DC, GetSysColor(COLOR_WINDOW));
  SetBkMode(DC, OPAQUE);
  std::string fit = dxFitText(DC, text, t);
  DrawTextA(DC, fit.c_str(), int(fit.size()), &t, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

void TdxBarEditControl::SetFocused(bool Value) {
  TdxBarWinControl::SetFocused(Value);
  if (Value && FFocused && FHandle) {
    auto* combo = dynamic_cast<TCustomdxBarCombo*>(Item());
    // Read-only is applied on each opening, because the item's ReadOnly or ShowEditor may change
    // between openings. A combo without an editor is read-only, so keys do not change its text.
    bool readOnly = (Edit() && Edit()->ReadOnly()) || (combo && !combo->ShowEditor());
    SendMessageA(FHandle, EM_SETREADONLY, readOnly, 0);
  }
}

void TdxBarEditControl::SetText(const std::string& Value) {
  TdxBarWinControl::SetText(Value);
  // The whole text is selected after loading, so the first keystroke replaces it.
  if (FHandle) SendMessageA(FHandle, EM_SETSEL, 0, -1);
}

bool TdxBarEditControl::CommitText(bool MarkUsed) {
  // Enter marks the link used and Tab does not. The typed text is then stored in the item. The
  // result is true only if the control survived and the editor is still visible.
  TDeathWatch watch(FDeadFlag);
  if (MarkUsed && FLink) FLink->MarkUsed(true);
  if (watch.Dead) return false;
  if (TdxBarWindowItem* item = WindowItem()) item->SetText(GetText());
  return !watch.Dead && EditorVisible();
}

void TdxBarEditControl::WndProc(TMessage& Message) {
  // Enter and Tab commit before anything else handles them. If the commit closes the editor or
  // frees the control, the key stops here.
  if (Message.Msg == WM_KEYDOWN && (Message.WParam == VK_RETURN || Message.WParam == VK_TAB)) {
    TDeathWatch watch(FDeadFlag);
    if (!CommitText(Message.WParam == VK_RETURN)) {
      Message.Result = 0;
      return;
    }
    if (watch.Dead) return;
  }
  TdxBarWinControl::WndProc(Message);
}

void TdxBarEditControl::EditorChanged() {
  // Runs on each user edit; text loaded by LoadEditorText never gets here.
  if (TdxBarWindowItem* item = WindowItem()) item->CurChange();
}

// ---------------------------------------------------------------------------------------------------
// Combo controls

TCustomdxBarComboControl::~TCustomdxBarComboControl() {
  // If this control owns the open list, the list is closed and the combo forgets it before the
  // control goes.
  if (TCustomdxBarCombo* c = Combo(); c && c->DroppedControl() == this) {
    c->CloseUp();
    c->SetDroppedControl(nullptr);
  }
}

TCustomdxBarCombo* TCustomdxBarComboControl::Combo() const { return dynamic_cast<TCustomdxBarCombo*>(Item()); }

void TCustomdxBarComboControl::SetDroppedDown(bool Value) {
  TCustomdxBarCombo* combo = Combo();
  // A read-only combo never drops down, and setting the current state again does nothing.
  if (!combo || combo->ReadOnly() || FDroppedDownState == Value) return;
  FDroppedDownState = Value;
  Repaint();
  if (Value) {
    RECT r = FParent->GetItemRect(this);
    // Both corners are mapped to the screen, since the list is a top-level window.
    if (FParent->HandleAllocated()) MapWindowPoints(FParent->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    // In menus and vertical toolbars the list opens beside the item at its top; elsewhere it opens
    // below it at its left. Example: item (100,50)-(200,70) on a toolbar gives DropDown(100, 70).
    bool beside = InMenu(FParent) || IsVerticalToolbar(FParent);
    combo->DropItemRect = r;
    combo->DropBeside = beside;
    combo->SetDroppedControl(this);
    combo->DropDown(beside ? r.right : r.left, beside ? r.top : r.bottom);
  } else {
    combo->CloseUp();
    // Ownership is cleared only if no other control took the list meanwhile.
    if (combo->DroppedControl() == this) combo->SetDroppedControl(nullptr);
  }
}

void TCustomdxBarComboControl::CloseUp() {
  // The list closes first; the editor is closed only if the control survived.
  TDeathWatch watch(FDeadFlag);
  SetDroppedDown(false);
  if (!watch.Dead) TdxBarEditControl::CloseUp();
}

void TCustomdxBarComboControl::SetFocused(bool Value) {
  if (Value) {
    // The window is created here so its margins can be zeroed before the base class sizes and
    // shows it.
    if (!FHandle) CreateEditorWindow();
    if (FHandle) SendMessageA(FHandle, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  }
  TdxBarEditControl::SetFocused(Value);
}

void TCustomdxBarComboControl::Paint(HDC DC, RECT R, int State) {
  if (R.left == R.right) return;
  bool s = IsSelected(), e = GetEnabled();
  RECT inner = PaintFrame(DC, PaintCaption(DC, R), s, e);
  RECT button = inner;
  // The button is the rightmost ComboArrowWidth of the inner rect, never past its left edge. The
  // value area ends one pixel before the button, leaving room for the separator. Example: inner
  // 2..98 and arrow 11 give button 87..98 and value 2..86.
  button.left = std::max(inner.left, LONG(inner.right - FParent->ComboArrowWidth()));
  RECT value = inner;
  value.right = button.left - 1;
  FButtonRect = button;
  // Only the value area becomes the editor rect, so the EDIT window never covers the button.
  if (e) FEditorRect = value;
  TCustomdxBarCombo* combo = Combo();
  // Value area: the in-place window covers it while it is open.
  if (!(e && FFocused && combo && combo->ShowEditor())) {
    SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
    if (!e) {
      FillRect(DC, &value, FParent->BkBrush());
    } else if (combo) {
      int saved = SaveDC(DC);
      // Clipping keeps item drawing off the button. SaveDC and RestoreDC undo the clip afterwards.
      IntersectClipRect(DC, value.left, value.top, value.right, value.bottom);
      TCanvas canvas;
      canvas.SetHandle(DC);
      canvas.Font()->Assign(FParent->GetEffectiveFont());
      canvas.Font()->SetColor(clWindowText);
      canvas.Brush()->SetColor(clWindow);
      // The canvas is lent to the combo, so DrawValue and DrawItem draw into this DC rather than
      // onto the list's canvas.
      combo->SetDrawCanvas(&canvas);
      combo->DrawValue(value, FLink);
      combo->SetDrawCanvas(nullptr);
      canvas.SetHandle(nullptr);
      RestoreDC(DC, saved);
    }
  }
  // Arrow button.
  HBRUSH line = e ? GetSysColorBrush(COLOR_BTNHIGHLIGHT) : FParent->BkBrush();
  // A selected, enabled button is raised, or sunken while dropped, and the separator then uses the
  // background.
  if (s && e) {
    DrawEdge(DC, &button, FDroppedDownState ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    line = FParent->BkBrush();
  } else {
    FrameRectWith(DC, button, line);
  }
  RECT column{button.left - 1, button.top, button.left, button.bottom};
  FillRect(DC, &column, line);
  RECT in = button;
  InflateRect(&in, -1, -1);
  FillRect(DC, &in, FParent->BkBrush());
  // The arrow moves one pixel right and down to look pressed while the list is dropped.
  if (FDroppedDownState) OffsetRect(&in, 1, 1);
  int w = (in.right - in.left) / 2;
  // Half the inside width, made odd so the tip sits on a center pixel. Example: inside 88..97
  // gives w = 5, x = 90, and points (90,y), (94,y), (92,y+2).
  if (w % 2 == 0) w += 1;
  int x = (in.left + in.right - w) / 2, y = (in.top + in.bottom - w / 2) / 2;
  auto triangle = [&](int X, int Y, int Color) {
    POINT pts[] = {{X, Y}, {X + w - 1, Y}, {X + w / 2, Y + w / 2}};
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(Color));
    HGDIOBJ op = SelectObject(DC, pen), ob = SelectObject(DC, GetSysColorBrush(Color));
    Polygon(DC, pts, 3);
    SelectObject(DC, op);
    SelectObject(DC, ob);
    DeleteObject(pen);
  };
  // A disabled arrow is embossed: highlight one pixel down-right, under shadow.
  if (e) {
    triangle(x, y, COLOR_BTNTEXT);
  } else {
    triangle(x + 1, y + 1, COLOR_BTNHIGHLIGHT);
    triangle(x, y, COLOR_BTNSHADOW);
  }
}

void TCustomdxBarComboControl::WndProc(TMessage& Message) {
  TCustomdxBarCombo* combo = Combo();
  // Read once, before any handler can change the key state.
  TShiftState shift = ShiftNow();
  TDeathWatch watch(FDeadFlag);
  switch (Message.Msg) {
    case WM_KEYDOWN:
      // F4 toggles the list and is swallowed.
      if (Message.WParam == VK_F4) {
        SetDroppedDown(!FDroppedDownState);
        Message.Result = 0;
        return;
      }
      // While open, keys the combo accepts go to the list window instead of the EDIT.
      if (FDroppedDownState && combo && combo->GetDropDownWindow() &&
          combo->CheckKeyForDropDownWindow(uint16_t(Message.WParam), shift)) {
        TWinControl* w = combo->GetDropDownWindow();
        if (w->HandleAllocated()) Message.Result = SendMessageA(w->Handle(), WM_KEYDOWN, Message.WParam, Message.LParam);
        return;
      }
      break;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt+Up and Alt+Down toggle on key-down. The matching key-up is also swallowed.
      if ((Message.WParam == VK_UP || Message.WParam == VK_DOWN) && shift.Contains(ssAlt)) {
        if (Message.Msg == WM_SYSKEYDOWN) SetDroppedDown(!FDroppedDownState);
        Message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (EditorVisible()) {
        if (Message.Msg == WM_LBUTTONDOWN) FOpenAtButtonDown = FDroppedDownState;
        // A closed list opens on the press. A list open at the press closes only on the release.
        // Example: a press on the closed button opens it and the release is ignored; a press with
        // it open does nothing, then the release closes it and resets the flag.
        if ((Message.Msg == WM_LBUTTONDOWN && !FOpenAtButtonDown) || (Message.Msg == WM_LBUTTONUP && FOpenAtButtonDown)) {
          RECT r = FButtonRect;
          // Without an editor, the whole value area also acts as the button.
          if (combo && !combo->ShowEditor()) r.left = FEditorRect.left;
          // Button rect mapped from bar coordinates into the EDIT's client coordinates, to match
          // the message point.
          MapWindowPoints(FParent->Handle(), FHandle, reinterpret_cast<POINT*>(&r), 2);
          POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
          if (PtInRect(&r, p)) {
            SetDroppedDown(!FDroppedDownState);
            if (watch.Dead) return;
            if (Message.Msg == WM_LBUTTONUP) FOpenAtButtonDown = false;
          }
        }
      }
      break;
  }
  // Unless returned above, every message continues to the edit control's handling.
  if (!watch.Dead) TdxBarEditControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------------
// Combo control with a list

TdxBarCombo* TdxBarComboControl::ComboItem() const { return dynamic_cast<TdxBarCombo*>(Item()); }

void TdxBarComboControl::SetCurItemIndex(int32_t Value) {
  // Any value is stored. Only an in-range index shows that item's string; others show the stored
  // text. Loading raises no change event.
  FCurItemIndex = Value;
  TdxBarCombo* combo = ComboItem();
  if (!combo) return;
  LoadEditorText(Value >= 0 && Value < combo->Items()->Count() ? combo->Items()->Strings(Value) : combo->StoredText());
  if (!combo->ShowEditor()) Repaint();
}

void TdxBarComboControl::SetFocused(bool Value) {
  if (Value && ComboItem()) {
    if (!FHandle) CreateEditorWindow();
    // The current index starts from the item's ItemIndex. It is re-applied after opening,
    // replacing the stored text the base class loaded.
    FCurItemIndex = ComboItem()->ItemIndex();
  }
  TCustomdxBarComboControl::SetFocused(Value);
  if (Value && FFocused) SetCurItemIndex(FCurItemIndex);
}

void TdxBarComboControl::WndProc(TMessage& Message) {
  TdxBarCombo* combo = ComboItem();
  if (combo && Message.Msg == WM_KEYDOWN) {
    TShiftState shift = ShiftNow();
    bool noShift = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    int last = combo->Items()->Count() - 1;
    // With the list closed, plain Up and Down step through the items, clamped at both ends.
    // Example: index -1 with Down becomes 0; Up at 0 stays 0.
    if (!FDroppedDownState && noShift && (Message.WParam == VK_UP || Message.WParam == VK_DOWN)) {
      if (Message.WParam == VK_UP && FCurItemIndex > 0) SetCurItemIndex(FCurItemIndex - 1);
      if (Message.WParam == VK_DOWN && FCurItemIndex < last) SetCurItemIndex(FCurItemIndex + 1);
      if (FHandle) SendMessageA(FHandle, EM_SETSEL, 0, -1);
      Message.Result = 0;
      return;
    }
    if (Message.WParam == VK_RETURN || Message.WParam == VK_TAB) {
      TDeathWatch watch(FDeadFlag);
      // The index is committed only when the text still equals that item's string exactly; then
      // the normal Enter or Tab commit follows.
      if (FCurItemIndex >= 0 && FCurItemIndex <= last && combo->Items()->Strings(FCurItemIndex) == GetText()) {
        combo->SetItemIndex(FCurItemIndex);
        if (watch.Dead) return;
        if (!EditorVisible()) {
          Message.Result = 0;
          return;
        }
      }
    }
  }
  TCustomdxBarComboControl::WndProc(Message);
}

// The list follows what is typed: the item sharing the longest start with the text.
void TdxBarComboControl::EditorChanged() {
  // The editor's change event runs before the list is matched to the new text.
  TDeathWatch watch(FDeadFlag);
  TCustomdxBarComboControl::EditorChanged();
  TdxBarCombo* combo = ComboItem();
  if (watch.Dead || !combo) return;
  std::string text = GetText();
  TStrings* items = combo->Items();
  // The search is skipped while the current item still equals the text. Ties keep the earlier
  // item, and no shared start gives -1. Example: "Apple" and "Apricot" with text "apr" give 1;
  // with "apx" both share 2 characters, so 0.
  if (!(FCurItemIndex >= 0 && FCurItemIndex < items->Count() && items->Strings(FCurItemIndex) == text)) {
    std::string up = Upper(text);
    int best = -1;
    size_t bestLen = 0;
    for (int i = 0; i < items->Count(); ++i) {
      std::string s = Upper(items->Strings(i));
      size_t n = 0;
      while (n < s.size() && n < up.size() && s[n] == up[n]) ++n;
      if (n > bestLen) {
        bestLen = n;
        best = i;
      }
    }
    FCurItemIndex = best;
  }
  // Only the control that owns the open list updates it. An item equal to the text under SameText
  // is selected; otherwise the list's index is set to -1 and the closest item is scrolled to the
  // top.
  if (FDroppedDownState && combo->DroppedControl() == this) {
    TdxBarDropDownListBox* list = combo->ListBox();
    int equal = -1;
    for (int i = 0; i < items->Count() && equal < 0; ++i)
      if (SameText(items->Strings(i), text)) equal = i;
    list->SetItemIndex(equal);
    if (equal < 0 && FCurItemIndex >= 0) list->SetTopIndex(FCurItemIndex);
  }
}

// ---------------------------------------------------------------------------------------------------
// Combo items: the drop-down

POINT dxBarPlaceDropDown(RECT Item, SIZE Size, bool Beside, RECT WorkArea) {
  // Beside: flips left only when the right is too short and the left has more room; otherwise it
  // is pulled up to fit. Below: shifted left to fit; flips above only when the bottom is too short
  // and above has more room. Example: area 0..1080, item 1000..1020 and height 200 give y = 800.
  POINT p;
  if (Beside) {
    p = POINT{Item.right, Item.top};
    if (p.x + Size.cx > WorkArea.right && Item.left - WorkArea.left > WorkArea.right - Item.right)
      p.x = Item.left - Size.cx;
    if (p.y + Size.cy > WorkArea.bottom) p.y = WorkArea.bottom - Size.cy;
  } else {
    p = POINT{Item.left, Item.bottom};
    if (p.x + Size.cx > WorkArea.right) p.x = WorkArea.right - Size.cx;
    if (p.y + Size.cy > WorkArea.bottom && Item.top - WorkArea.top > WorkArea.bottom - Item.bottom)
      p.y = Item.top - Size.cy;
  }
  // Kept on the work area's own left and top: a monitor left of or above the primary has negative ones.
  p.x = std::max(p.x, WorkArea.left);
  // The left and top clamps come last, so they win over the right and bottom fits when the list is
  // larger than the area.
  p.y = std::max(p.y, WorkArea.top);
  return p;
}

void TCustomdxBarCombo::DoDropDown() {
  // Raised before the window shows, so handlers can prepare its contents.
  if (OnDropDown) OnDropDown(this);
}

void TCustomdxBarCombo::DropDown(int X, int Y) {
  TWinControl* w = GetDropDownWindow();
  if (!w) return;
  RECT item = DropItemRect;
  // Without a stored item rect, placement works from the point X,Y alone.
  if (IsRectEmpty(&item)) item = RECT{X, Y, X, Y};
  SIZE size{w->Width(), w->Height()};
  // Size and place are taken before OnDropDown, so the window shows at the size it had then.
  POINT at = dxBarPlaceDropDown(item, size, DropBeside, GetWorkArea(POINT{X, Y}));
  TdxLiveGuard alive(this);
  DoDropDown();
  // The handler may free the combo; then nothing more is touched.
  if (!alive) return;
  w->HandleNeeded();
  // The first call places, sizes and raises the window without showing it. The second shows it and
  // applies frame changes.
  SetWindowPos(w->Handle(), HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
  SetWindowPos(w->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void TCustomdxBarCombo::CloseUp() {
  TWinControl* w = GetDropDownWindow();
  // The window is hidden when it has a handle; OnCloseUp runs either way.
  if (w && w->HandleAllocated()) ShowWindow(w->Handle(), SW_HIDE);
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomdxBarCombo::DrawValue(RECT R, TdxBarItemLink* ALink) {
  TCanvas* canvas = GetDrawCanvas();
  if (!canvas) return;
  HDC dc = canvas->Handle();
  FillRect(dc, &R, GetSysColorBrush(COLOR_WINDOW));
  R.left += 1;
  R.right -= 2;
  // The stored text is shown, or the live editor text while the editor is open. It is inset 1
  // pixel on the left and 2 on the right.
  std::string text = FText;
  if (ALink && ALink->Control()) ALink->Control()->EditorText(text);
  HGDIOBJ old = SelectObject(dc, canvas->Font()->Handle());
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  std::string fit = dxFitText(dc, text, R);
  DrawTextA(dc, fit.c_str(), int(fit.size()), &R, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
}

TdxBarDropDownListBox* TdxBarCustomCombo::ListBox() {
  // Created on first use and reused afterwards.
  if (!FListBox) FListBox = new TdxBarDropDownListBox(this);
  return FListBox;
}

TWinControl* TdxBarCustomCombo::GetDropDownWindow() { return ListBox(); }

TCanvas* TdxBarCustomCombo::GetDrawCanvas() {
  // The canvas lent during a control's Paint wins. Otherwise the list's canvas is used.
  if (FDrawCanvas) return FDrawCanvas;
  return ListBox()->Canvas();
}

bool TdxBarCustomCombo::CheckKeyForDropDownWindow(uint16_t Key, TShiftState Shift) {
  // Only plain Up, Down, Page Up and Page Down go to the open list; all other keys stay in the
  // EDIT.
  bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  return plain && (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT);
}

void TdxBarCustomCombo::DrawValue(RECT R, TdxBarItemLink* ALink) {
  // While a control is focused, its current index is drawn instead of the item's.
  int index = FItemIndex;
  if (ALink)
    if (auto* c = dynamic_cast<TdxBarComboControl*>(ALink->Control()); c && c->Focused()) index = c->CurItemIndex();
  DrawItem(index, R, TOwnerDrawState{});
}

void TdxBarCustomCombo::DrawItem(int Index, RECT R, TOwnerDrawState State) {
  // A set OnDrawItem replaces all of the default drawing.
  if (OnDrawItem) {
    OnDrawItem(this, Index, R, State);
    return;
  }
  TCanvas* canvas = GetDrawCanvas();
  if (!canvas) return;
  HDC dc = canvas->Handle();
  bool selected = State.Contains(odSelected);
  FillRect(dc, &R, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // Index -1 draws the stored text; any other out-of-range index draws nothing.
  std::string text = Index >= 0 && Index < FItems->Count() ? FItems->Strings(Index) : (Index == -1 ? FText : "");
  HGDIOBJ old = SelectObject(dc, canvas->Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT t = R;
  t.left += 1;
  DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, old);
  // The list's own drawing adds the focus rectangle.
}

// Text sizes on the lent draw canvas, or, outside drawing, in the list's font on the screen.
static SIZE MeasureText(TdxBarCustomCombo* C, const std::string& S) {
  SIZE sz{0, 0};
  TCanvas* canvas = C->GetDrawCanvas();
  // A lent canvas with a handle measures directly. Otherwise the screen DC in the list's font is
  // used.
  if (canvas && canvas->HandleAllocated()) return canvas->TextExtent(S);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, C->ListBox()->Font()->Handle());
  GetTextExtentPoint32A(dc, S.c_str(), int(S.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return sz;
}

int TdxBarCustomCombo::MeasureItem(int Index) {
  // A TdxBarCombo's ItemHeight is used when at least 1. Otherwise the height of "Qq" covers
  // ascender and descender, and OnMeasureItem may still change it.
  int h = 0;
  if (auto* c = dynamic_cast<TdxBarCombo*>(this)) h = c->ItemHeight();
  if (h < 1) h = MeasureText(this, "Qq").cy;
  if (OnMeasureItem) OnMeasureItem(this, Index, h);
  return h;
}

int TdxBarCustomCombo::MeasureItemWidth(int Index) {
  // Text width plus 2; an invalid index gives 2.
  return Index >= 0 && Index < FItems->Count() ? MeasureText(this, FItems->Strings(Index)).cx + 2 : 2;
}

int TdxBarCustomCombo::GetDropDownWidth(RECT ItemRect) {
  // A fixed width of 1 or more wins. Otherwise the item width less border and scroll bar is
  // widened to the widest item. Example: item 120 without scrolling gives 116; a widest item of
  // 140 returns 144.
  if (FDropDownWidth >= 1) return FDropDownWidth;
  bool scrolls = FItems->Count() > FDropDownCount;
  int w = ItemRect.right - ItemRect.left - 4 - (scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  for (int i = 0; i < FItems->Count(); ++i) w = std::max(w, MeasureItemWidth(i));
  return w + 4 + (scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

void TdxBarCustomCombo::DropDown(int X, int Y) {
  TdxBarDropDownListBox* list = ListBox();
  TCustomForm* form = FBarManager ? FBarManager->ParentForm() : nullptr;
  // The list is parented to the manager's form while it is open.
  if (form && list->Parent() != form) list->SetParent(form);
  list->HandleNeeded();
  list->Items()->Assign(FItems);
  int h = 4;
  // Height is 4 plus the first FDropDownCount items. Example: 10 items, count 8, 16 each gives
  // 132.
  for (int i = 0; i < std::min(FItems->Count(), int(FDropDownCount)); ++i) h += MeasureItem(i);
  int w = GetDropDownWidth(DropItemRect);
  list->SetBounds(list->Left(), list->Top(), w, h);
  int index = FItemIndex;
  if (auto* c = dynamic_cast<TdxBarComboControl*>(FDroppedControl); c && c->Focused()) index = c->CurItemIndex();
  list->SetItemIndex(index);
  TCustomdxBarCombo::DropDown(X, Y);
  // When opened by a held mouse button, the list captures the mouse with ComboTracking set, so the
  // press continues into it.
  if (KeyHeld(VK_LBUTTON) && list->HandleAllocated()) {
    list->ComboTracking = true;
    SetCapture(list->Handle());
  }
}

void TdxBarCustomCombo::CloseUp() {
  // Tracking and capture end before the list hides; afterwards it is detached from the form.
  if (FListBox) FListBox->ComboTracking = false;
  if (FListBox && FListBox->HandleAllocated() && GetCapture() == FListBox->Handle()) ReleaseCapture();
  TCustomdxBarCombo::CloseUp();
  if (FListBox) FListBox->SetParent(nullptr);
}
