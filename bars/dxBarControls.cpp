// The bar windows' item handling (hit testing, selection, painting one control into any device context)
// and the button control: its size on toolbars and in menus, its looks and its click.
// Before windowsx.h, whose macros clash with the class library's headers.
#include "dxBarCustForm.h"
#include <windowsx.h>

#include <algorithm>

#include "Menus.h"
#include "dxBarBars.h"
#include "dxBarCommon.h"
#include "dxBarCustomizing.h"
#include "dxBarItemControls.h"
#include "dxBarItems.h"
#include "dxBarManager.h"
#include "dxBarQuickCust.h"
#include "dxBarSubMenu.h"
#include "dxBarWindows.h"

namespace {

// Two nested one-pixel frames inside R. Inverted outlines show on a highlighted sub-item row of a menu,
// whose colour a plain frame could match.
void DrawCustomizingFrame(HDC DC, RECT R, bool Inverted) {
  // Two passes, k = 0 and k = 1, give two nested outlines; a rectangle too small for the inner one
  // stops before it.
  for (int k = 0; k < 2; ++k) {
    RECT f{R.left + k, R.top + k, R.right - k, R.bottom - k};
    if (f.right <= f.left || f.bottom <= f.top) return;
    if (!Inverted) {
      FrameRect(DC, &f, GetSysColorBrush(COLOR_WINDOWTEXT));
      continue;
    }
    // R2_NOT inverts whatever lies under the line, so the outline shows on any colour; the old
    // mode and pen are restored afterwards.
    int rop = SetROP2(DC, R2_NOT);
    HGDIOBJ pen = SelectObject(DC, GetStockObject(BLACK_PEN));
    // RECT's right and bottom are exclusive, so the last drawn column and row sit one pixel inside
    // them.
    int r = f.right - 1, b = f.bottom - 1;
    // The fifth point repeats the first so that Polyline closes the outline.
    POINT p[5]{{f.left, f.top}, {r, f.top}, {r, b}, {f.left, b}, {f.left, f.top}};
    Polyline(DC, p, 5);
    SelectObject(DC, pen);
    SetROP2(DC, rop);
  }
}

SIZE TextExtent(HDC DC, const std::string& S) {
  SIZE sz{0, 0};
  GetTextExtentPoint32A(DC, S.c_str(), int(S.size()), &sz);
  return sz;
}

// Runs F with a device context holding the given font, for measuring.
template <class F>
auto WithFontDC(TFont* AFont, F f) {
  // One memory device context measures every text given here: a screen context for each would cost the
  // window system a round trip, and the bars measure every caption each time they lay out.
  static const HDC dc = CreateCompatibleDC(nullptr);
  // Without a font the stock GUI font is measured.
  TSelectObject font(dc, AFont ? AFont->Handle() : GetStockObject(DEFAULT_GUI_FONT));
  return f(dc);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Bar window base: hit testing and selection

void TCustomdxBarControl::CalcDrawingConsts() {
  // The row size is the height of "0" in the window's own font plus 6.
  FTextSize = WithFontDC(Font(), [](HDC dc) { return int(TextExtent(dc, "0").cy); }) + 6;
  TFont* eff = GetEffectiveFont();
  SIZE zero = WithFontDC(eff, [](HDC dc) { return TextExtent(dc, "0"); });
  FEffTextSize = zero.cy + 6;
  // For example, FTextSize 19 gives 19 / 4 * 3 + 1 = 13, in integer steps.
  FSubMenuTextSize = FTextSize / 4 * 3 + 1;
  // The combo arrow width comes from the width of "0" in the manager's font. A 7-pixel "0" gives
  // 13.
  FComboArrowWidth = 2 * zero.cx - 1;
}

// Only a manager in design mode lets its bars be customized.
bool TCustomdxBarControl::CanCustomize() {
  return FBarManager && FBarManager->ComponentState().Contains(csDesigning);
}

// The manager's font, when there is a manager, is used for every item; the window's own font only
// applies otherwise.
TFont* TCustomdxBarControl::GetEffectiveFont() { return FBarManager ? FBarManager->Font() : Font(); }

RECT TCustomdxBarControl::GetItemRect(TdxBarItemControl* AControl) {
  // A control without a link has the empty rectangle, which no point lies in.
  if (!AControl || !AControl->Link()) return RECT{0, 0, 0, 0};
  return AControl->Link()->ItemRect;
}

// Covers only part 1 of the item, and the caller owns the region and must delete it.
HRGN TCustomdxBarControl::GetItemRegion(TdxBarItemControl* AControl) {
  RECT r = GetItemPartRect(AControl, 1);
  return CreateRectRgnIndirect(&r);
}

// True also when AControl is this window itself, since the walk starts at AControl.
bool TCustomdxBarControl::IsAncestorOf(TCustomdxBarControl* AControl) {
  for (TCustomdxBarControl* c = AControl; c; c = c->ParentBar())
    if (c == this) return true;
  return false;
}

// Returns the first visible link, in link order, whose rectangle holds P and whose control exists.
TdxBarItemControl* TCustomdxBarControl::ItemAtPos(POINT P) {
  if (!FItemLinks) return nullptr;
  bool customizing = IsCustomizing();
  // During customizing a bar that cannot be customized answers no hits at all.
  if (customizing && !CanCustomize()) return nullptr;
  for (int i = 0; i < FItemLinks->VisibleCount(); ++i) {
    TdxBarItemLink* l = FItemLinks->VisibleItems(i);
    if (!l->Control() || !PtInRect(&l->ItemRect, P)) continue;
    // An item belonging to another manager cannot be hit while customizing, unless this manager is
    // inherited.
    if (customizing && l->Item() && l->Item()->BarManager() != FBarManager &&
        !(FBarManager && FBarManager->ComponentState().Contains(csAncestor)))
      return nullptr;
    return l->Control();
  }
  return nullptr;
}

void TCustomdxBarControl::RepaintItem(TdxBarItemControl*) { FBkBrush = GetSysColorBrush(COLOR_BTNFACE); }

void TCustomdxBarControl::RepaintSelection(TdxBarItemControl* APrev) {
  if (FLockControls) return;
  // A previous control whose item is being destroyed is not repainted.
  if (APrev && APrev->Item() && !APrev->Item()->ComponentState().Contains(csDestroying)) RepaintItem(APrev);
  if (FSelectedControl) RepaintItem(FSelectedControl);
}

void TCustomdxBarControl::CloseSelectedDropDown() {
  bool old = FClosingDropDown;
  FClosingDropDown = true;
  // The flag is raised only for the CloseUp call and is restored to its old value even when
  // CloseUp throws, so nested calls keep an outer true.
  TScopeExit done([this, old] { FClosingDropDown = old; });
  FSelectedControl->CloseUp();
}

// Selection by keyboard or code: the control is not counted as selected by the mouse, and a
// sub-item will not open on selection.
void TCustomdxBarControl::SelectItem(TdxBarItemControl* AControl) {
  if (FSelectedControl == AControl) return;
  if (FSelectedControl && FSelectedControl->DroppedDown()) CloseSelectedDropDown();
  // Closing the drop-down may have destroyed this window, so nothing more is done if it has left
  // the bar list.
  if (!IsBarControl(this)) return;
  if (auto* sc = dynamic_cast<TdxBarSubItemControl*>(AControl)) sc->OpenOnSelect = false;
  if (AControl) AControl->SetSelectedByMouse(false);
  SetSelectedItem(AControl);
}

// The open in-place editor of the selected window control (nullptr when none).
static TdxBarWinControl* OpenEditor(TdxBarItemControl* AControl) {
  // A window control counts as an open editor only while it has focus and a window handle.
  auto* w = dynamic_cast<TdxBarWinControl*>(AControl);
  return w && w->Focused() && w->Handle() ? w : nullptr;
}

// A press or release on a window control outside its editor part belongs to its open in-place window
// (a combo's arrow button); it gets it in its own coordinates.
static void ForwardToEditor(TCustomdxBarControl* ABar, TdxBarItemControl* AControl, TMessage& Message) {
  TdxBarWinControl* w = OpenEditor(AControl);
  if (!w) return;
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  RECT editor = w->EditorRect();
  // A press inside the editor part is left to the editor window itself; releases are always
  // forwarded.
  if (Message.Msg == WM_LBUTTONDOWN && PtInRect(&editor, p)) return;
  // The message's coordinates are in this bar's client area and are translated to the editor
  // window's.
  MapWindowPoints(ABar->Handle(), w->Handle(), &p, 1);
  SendMessageA(w->Handle(), Message.Msg, Message.WParam, MAKELPARAM(p.x, p.y));
}

// Selection by the mouse. The control is marked as selected by the mouse, and its drop-down opens
// once the selection has taken.
void TCustomdxBarControl::DropDownItem(TdxBarItemControl* AControl) {
  if (!HandleAllocated() || FSelectedControl == AControl) return;
  // Hovering elsewhere does not take the user's typing away.
  if (OpenEditor(FSelectedControl)) return;
  if (FSelectedControl && FSelectedControl->DroppedDown()) CloseSelectedDropDown();
  if (AControl) AControl->SetSelectedByMouse(true);
  SetSelectedItem(AControl);
  // Stops when the selection did not move to AControl; the drop-down below only opens for the
  // newly selected control.
  if (!FSelectedControl || FSelectedControl != AControl) return;
  // A dragged sub-item does not open its own menu, nor a menu that holds it.
  if (auto* sc = dynamic_cast<TdxBarSubItemControl*>(AControl); sc && FBarManager && FBarManager->IsDragging()) {
    TdxBarItem* dragged = FBarManager->DraggingItem();
    TCustomdxBarSubItem* s = sc->SubItem();
    // Blocks opening when the menu is the dragged item itself or holds it among its links.
    if (s && dragged && (s == dragged || s->ItemLinks()->ContainsItem(dragged))) return;
  }
  // Marks the sub-item to open because of this selection; SelectItem clears this mark for keyboard
  // selections.
  if (auto* sc = dynamic_cast<TdxBarSubItemControl*>(AControl)) sc->OpenOnSelect = true;
  AControl->DropDown();
}

// Moving the selection here also moves the manager's selected item and hint.
void TCustomdxBarControl::SetSelectedItem(TdxBarItemControl* AControl) {
  if (FSelectedControl == AControl) return;
  if (AControl) TdxBarQuickControl::StartClosingTimer(this);
  TdxBarItemControl* prev = FSelectedControl;
  FSelectedControl = AControl;
  TdxBarItemControl* framed = FBarManager ? FBarManager->SelectedItem() : nullptr;
  // A leave heard late (Wine polls for it) after another toolbar of the manager took the pointer leaves
  // that bar's selection and hint alone.
  bool another = !AControl && framed && framed->Parent() && framed->Parent() != this && !FActive &&
                 !framed->Parent()->Active() && !IsCustomizing();
  if (FBarManager && !another) FBarManager->SetSelectedItem(AControl);
  RepaintSelection(prev);
  // The customizing frame leaves the control that had it in another window (an open menu's opener).
  if (framed && framed != prev && framed != AControl && framed->Parent() != this && IsCustomizing() &&
      !FBarManager->IsDragging())
    framed->Repaint();
  // Remembers the cursor's screen position, so that IsMousePosUnchanged ignores a move message at
  // the same place.
  GetCursorPos(&FLastCursor);
  if (!AControl) SetCursor(crDefault);
  // The long hint shows for enabled controls, or for disabled ones when the manager asks for hints
  // on disabled items.
  bool showHint = AControl && (AControl->GetEnabled() || (FBarManager && FBarManager->ShowHintForDisabledItems()));
  SetHint(showHint && AControl->Item() ? GetLongHint(AControl->Item()->Hint()) : std::string());
  // Leaving a toolbar's items for its hot or open end mark keeps the mark's own hint.
  bool markHint = !AControl && dynamic_cast<TdxBarControl*>(this) && FMarkState != 0;
  // Asks the manager to refresh its hint, unless the mark keeps its own hint or the leave belongs
  // to another toolbar.
  if (FBarManager && !markHint && !another) FBarManager->UpdateHint(true, std::string());
}

// Paints one control into any device context, clipped to its item rectangle. SaveDC and RestoreDC
// put back the clip and the font, so the caller's context is unchanged.
void TCustomdxBarControl::PaintItemTo(HDC DC, TdxBarItemControl* AControl, int State) {
  if (!AControl) return;
  RECT r = GetItemRect(AControl);
  int saved = SaveDC(DC);
  IntersectClipRect(DC, r.left, r.top, r.right, r.bottom);
  HFONT font = GetEffectiveFont() ? GetEffectiveFont()->Handle() : nullptr;
  if (font) SelectObject(DC, font);
  AControl->Paint(DC, r, State);
  if (HasCustomizingFrame(AControl)) {
    // A sub-item row inside a menu gets the inverted frame, which shows on its highlighted colour.
    bool menuSubItem = dynamic_cast<TdxBarSubMenuControl*>(this) && dynamic_cast<TdxBarSubItemControl*>(AControl);
    DrawCustomizingFrame(DC, r, menuSubItem);
  }
  RestoreDC(DC, saved);
}

// Only the selected control of a customizing bar is framed: either the manager's selected item, or
// the link being dragged.
bool TCustomdxBarControl::HasCustomizingFrame(TdxBarItemControl* AControl) {
  if (!AControl || AControl != FSelectedControl || !FBarManager || !IsCustomizing()) return false;
  if (FBarManager->SelectedItem() == AControl) return true;
  return FBarManager->IsDragging() && AControl->Link() && AControl->Link() == FBarManager->DraggingItemLink();
}

bool TCustomdxBarControl::IsMousePosUnchanged(POINT P) {
  // While customizing every position counts as unchanged, so WMMouseMove stops before hovering can
  // move the selection.
  if (IsCustomizing()) return true;
  POINT s = HandleAllocated() ? ClientToScreen(P) : P;
  // Screen coordinates are compared. WMMouseLeave sets the stored point to (-1, -1), so the next
  // move always counts as a change.
  return s.x == FLastCursor.x && s.y == FLastCursor.y;
}

// Finds the control under P for a drop, and tells whether to insert before it and along which
// axis.
TdxBarItemControl* TCustomdxBarControl::GetDropInfo(POINT P, bool& Outside, bool& Vertical, bool& Before) {
  Outside = Before = false;
  // Menus and toolbars docked left or right stack their items vertically.
  Vertical = dynamic_cast<TdxBarSubMenuControl*>(this) != nullptr ||
             (dynamic_cast<TdxBarControl*>(this) && (FDockingStyle == dsLeft || FDockingStyle == dsRight));
  if (!FItemLinks) return nullptr;
  TdxBarItemControl* target = nullptr;
  for (int i = 0; i < FItemLinks->VisibleCount() && !target; ++i) {
    TdxBarItemControl* c = FItemLinks->VisibleItems(i)->Control();
    if (!c) continue;
    // A fresh region per link: deleted here, or every drag step would leak one.
    HRGN rgn = GetItemRegion(c);
    if (PtInRegion(rgn, P.x, P.y)) target = c;
    DeleteObject(rgn);
  }
  if (!target) return nullptr;
  // While customizing an item of another manager is no drop target.
  if (IsCustomizing() && target->Item() && target->Item()->BarManager() != FBarManager) return nullptr;
  RECT part = GetItemPartRect(target, 1);
  if (!PtInRect(&part, P)) {
    Outside = true;
    part = GetItemRect(target);
    if (P.y < part.top) Vertical = true;
  }
  // Before holds when P is nearer the leading edge. Top 10, bottom 30 and P.y = 15 give 5 < 15, so
  // the drop goes before the item.
  if (Vertical)
    Before = P.y - part.top < part.bottom - P.y;
  else
    Before = P.x - part.left < part.right - P.x;
  return target;
}

bool TCustomdxBarControl::ClientHolds(POINT P) {
  RECT r = ClientRect();
  return PtInRect(&r, P) != FALSE;
}

// ---------------------------------------------------------------------------------------------------
// Bar window base: messages, mouse and keys

void TCustomdxBarControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CTLCOLOREDIT:
      // In-place edits are drawn in the window colours, and the returned brush paints their
      // background.
      SetTextColor(reinterpret_cast<HDC>(Message.WParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(Message.WParam), GetSysColor(COLOR_WINDOW));
      Message.Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      return;
    case WM_NCACTIVATE:
      // A bar window always paints itself as active; its owner keeps the active caption.
      if (Message.WParam && !IsCustomizing() && HandleAllocated() && GetParent(Handle()))
        SendMessageA(GetParent(Handle()), WM_NCACTIVATE, 1, 0);
      // Forcing WParam to 1 makes the default handling paint this window's caption as active.
      Message.WParam = 1;
      break;
    case WM_SETFOCUS:
      // Only a selected control with a window of its own, an in-place editor, may keep the focus.
      if (!FSelectedControl || !FSelectedControl->HasWindow()) {
        GiveFocusAway();
        return;
      }
      break;
    case WM_MOUSEACTIVATE:
      // Clicking a bar window does not activate it, so the owner form stays active.
      Message.Result = MA_NOACTIVATE;
      return;
    default:
      // While a menu chain is open, mouse input to windows off its path is dropped.
      if ((Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK) ||
          (Message.Msg >= WM_NCMOUSEMOVE && Message.Msg <= WM_NCMBUTTONDBLCLK)) {
        TCustomdxBarControl* active = ActiveBarControl();
        // Input for a window that is neither the active bar nor an ancestor of it is discarded.
        if (active && active != this && !IsAncestorOf(active)) return;
      }
  }
  // WParam is the window that gains the focus; zero means no window of this thread got it, and
  // then the chain closes after the default handling.
  bool killFocus = Message.Msg == WM_KILLFOCUS && Message.WParam == 0;
  TCustomControl::WndProc(Message);
  if (killFocus && IsBarControl(this)) DeactivateChain();
}

// A bar window never keeps the focus: while customizing it goes to the dialog (the bar is made topmost
// meanwhile, so the dialog coming forward does not cover it), else to the owner form, or, when the form's
// window is hidden, to the window after it.
void TCustomdxBarControl::GiveFocusAway() {
  TCustomForm* dialog = IsCustomizing() ? dxBarCustomizingForm : nullptr;
  if (dialog && dialog->HandleAllocated() && HandleAllocated()) {
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, keep);
    ::SetFocus(dialog->Handle());
    SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    return;
  }
  TCustomForm* f = FBarManager ? FBarManager->ParentForm() : nullptr;
  if (!f || !f->HandleAllocated()) return;
  // A hidden form cannot take the focus, so the next window in z-order gets it.
  if (IsWindowVisible(f->Handle()))
    ::SetFocus(f->Handle());
  else
    ::SetFocus(GetWindow(f->Handle(), GW_HWNDNEXT));
}

void TCustomdxBarControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_USER + 1:
      // Items and links post this when the window must lay its controls out again.
      RebuildBar();
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_LBUTTONUP:
      WMLButtonUp(Message);
      return;
    case WM_MOUSEMOVE:
      WMMouseMove(Message);
      return;
    case WM_MOUSELEAVE:
      WMMouseLeave(Message);
      return;
    case WM_RBUTTONDOWN:
      WMRButtonDown(Message);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TCustomControl::Dispatch(Message);
      // Menu windows walk their rows themselves (scrolling, the expand row).
      if (IsBarControl(this) && !dynamic_cast<TdxBarSubMenuControl*>(this)) WMKeyDown(Message);
      return;
    case WM_CAPTURECHANGED:
      // Losing the capture cancels both a drag that has not yet started and a pressed toolbar
      // button.
      if (FDragPending && FBarManager) FBarManager->SetDragCandidate(nullptr);
      FDragPending = false;
      if (FPressedControl)
        if (auto* b = dynamic_cast<TdxBarButtonControl*>(FPressedControl)) b->MouseClick = false;
      FPressedControl = nullptr;
      break;
    case WM_DESTROY:
      // Sends the pending WM_MOUSELEAVE before the window goes, and stops the polling timer if it
      // follows this window.
      dxBarEndMouseTracking(Handle());
      FMarkState = 0;
      break;
    case WM_ERASEBKGND:
      // Only an empty bar is erased here. Returning 1 tells the system the background is done in
      // either case.
      if (!FItemLinks || FItemLinks->Count() == 0) {
        RECT r = ClientRect();
        FillRect(reinterpret_cast<HDC>(Message.WParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      }
      // With items present nothing is filled, and the items' own painting covers the client area.
      Message.Result = 1;
      return;
    case WM_NCHITTEST:
      TCustomControl::Dispatch(Message);
      // Over the frame or caption the pointer counts as having left the items.
      if (Message.Result != HTCLIENT) dxBarEndMouseTracking(Handle());
      return;
    case WM_COMMAND: {
      TCustomControl::Dispatch(Message);
      HWND sender = reinterpret_cast<HWND>(Message.LParam);
      // An in-place edit reacts to its own change where it lives.
      if (Message.Result == 0 && HIWORD(Message.WParam) == EN_CHANGE && sender && IsWindow(sender))
        Message.Result = SendMessageA(sender, WM_COMMAND, Message.WParam, Message.LParam);
      return;
    }
  }
  TCustomControl::Dispatch(Message);
}

void TCustomdxBarControl::WMLButtonDown(TMessage& Message) {
  // FSkipButton swallows this press together with the release that follows it.
  if (FSkipButton || !FItemLinks || FItemLinks->VisibleCount() == 0) return;
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  bool inClient = ClientHolds(p);
  TdxBarItemControl* c = inClient ? ItemAtPos(p) : nullptr;
  // While customizing a press selects, toggles the drop-down of an already selected control, and
  // arms a drag.
  if (IsCustomizing()) {
    // A press on empty client area while customizing changes nothing.
    if (inClient && !c) return;
    if (c && c == FSelectedControl) {
      if (c->DroppedDown())
        c->CloseUp();
      else
        c->DropDown();
      if (FBarManager) FBarManager->SetCustomizingSelection(c);
      c->Repaint();
    }
    DropDownItem(c);
    if (c && HandleAllocated()) {
      FDownPoint = p;
      if (FBarManager) FBarManager->SetDragCandidate(c->Link());
      FDragPending = true;
      // Capturing lets WMMouseMove see the pointer leave the drag box even outside this window.
      SetCapture(Handle());
    }
    return;
  }
  // Disabled or unselectable controls ignore the press.
  if (!c || !c->GetEnabled() || !c->Item() || !c->Item()->CanSelect()) return;
  // The link is kept because it outlives its control: link->Control() != c later shows that the
  // control was replaced or freed.
  TdxBarItemLink* link = c->Link();
  SelectItem(c);
  if (!IsBarControl(this) || link->Control() != c) return;
  auto* b = dynamic_cast<TdxBarButtonControl*>(c);
  // MouseClick tells the button that the press came from the mouse, so PressOnArrow and Pressed
  // test the cursor.
  if (b) b->MouseClick = true;
  // A sub-menu opened by the mouse selects none of its rows.
  auto* sc = dynamic_cast<TdxBarSubItemControl*>(c);
  if (sc) sc->OpenOnSelect = true;
  c->ControlClick();
  // The click may have closed this window and freed the control.
  if (!IsBarControl(this) || link->Control() != c) return;
  if (sc) sc->OpenOnSelect = false;
  if (HandleAllocated()) {
    ForwardToEditor(this, c, Message);
    if (!IsBarControl(this) || link->Control() != c) return;
  }
  // Only buttons on a docked or floating toolbar, not popups and not with their drop-down open,
  // keep the pressed look with capture until release.
  if (b && !IsPopup() && dynamic_cast<TdxBarControl*>(this) && !b->DropDownOpen && HandleAllocated()) {
    FPressedControl = b;
    FPressedUnderMouse = true;
    SetCapture(Handle());
    b->Repaint();
  } else if (b) {
    // Other buttons drop the mouse mark at once, because their click already happened.
    b->MouseClick = false;
  }
}

void TCustomdxBarControl::WMLButtonUp(TMessage& Message) {
  if (FSkipButton) {
    FSkipButton = false;
    return;
  }
  // A release before the pointer left the drag box only ends the armed drag, and the selection
  // stays.
  if (FDragPending) {
    FDragPending = false;
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    return;
  }
  TdxBarItemControl* pressed = FPressedControl;
  if (pressed) {
    FPressedControl = nullptr;
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  }
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  // Releases outside the client area, or on an inactive bar, do not click.
  if (ClientHolds(p) && FActive) {
    TdxBarItemControl* c = ItemAtPos(p);
    if (c && !IsCustomizing() && c->Item() && c->Item()->CanSelect()) {
      // Releasing on a disabled control that is not the selected one closes the chain.
      if (!c->GetEnabled() && c != FSelectedControl) {
        DeactivateChain();
      } else if (c->GetEnabled() && c == FSelectedControl) {
        if (auto* b = dynamic_cast<TdxBarButtonControl*>(c)) b->MouseClick = false;
        TdxBarItemLink* link = c->Link();
        ForwardToEditor(this, c, Message);
        // may free this window: nothing of it is touched below unless it lives
        if (IsBarControl(this) && link->Control() == c) c->ItemClick();
      }
    }
  }
  // After a pressed toolbar button is released the chain always closes, whether or not the release
  // clicked.
  if (pressed && IsBarControl(this)) {
    // The mark is cleared only when the pressed control is still one of the visible links, which
    // shows that the click did not free it.
    if (auto* b = dynamic_cast<TdxBarButtonControl*>(FItemLinks ? pressed : nullptr))
      for (int i = 0; i < FItemLinks->VisibleCount(); ++i)
        if (FItemLinks->VisibleItems(i)->Control() == b) b->MouseClick = false;
    if (HandleAllocated()) DeactivateChain();
  }
}

void TCustomdxBarControl::WMMouseMove(TMessage& Message) {
  if (FLockControls) return;
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  // A pressed button is repainted only when the pointer crosses its edge, to switch between
  // pressed and raised.
  if (FPressedControl) {
    bool under = ItemAtPos(p) == FPressedControl;
    if (under != FPressedUnderMouse) {
      FPressedUnderMouse = under;
      FPressedControl->Repaint();
    }
  }
  if (FDragPending) {
    int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
    // The drag box around the press point. With SM_CXDRAG 4 and a press at x = 50, x from 46 to 53
    // stays inside.
    RECT r{FDownPoint.x - dx, FDownPoint.y - dy, FDownPoint.x + dx, FDownPoint.y + dy};
    if (!PtInRect(&r, p)) {
      FDragPending = false;
      TdxBarManager* m = FBarManager;
      TdxBarItemLink* link = m ? m->DraggingItemLink() : nullptr;
      if (GetCapture() == Handle()) ReleaseCapture();
      // Leaving the box starts the manager's customizing drag of the pressed link, after its
      // drop-down is closed.
      if (link && link->Control() && m->IsCustomizing()) {
        link->Control()->CloseUp();
        // This window may close during the drag: nothing of it is touched afterwards.
        if (link->Control()) m->CustomizingDragDrop(link->Control(), nullptr);
        return;
      }
    }
  }
  if (!ClientHolds(p)) return;
  TCustomControl::Dispatch(Message);
  if (IsMousePosUnchanged(p)) return;
  FLastCursor = ClientToScreen(p);
  TdxBarItemControl* c = ItemAtPos(p);
  // Controls whose item cannot be selected are treated as empty space.
  if (c && (!c->Item() || !c->Item()->CanSelect())) c = nullptr;
  // Over an editor part the cursor is the text cursor, unless another editor is open while customizing.
  LPCSTR cursor = IDC_ARROW;
  if (auto* w = dynamic_cast<TdxBarWinControl*>(c)) {
    RECT editor = w->EditorRect();
    TdxBarWinControl* open = OpenEditor(FSelectedControl);
    if (PtInRect(&editor, p) && !(IsCustomizing() && open && open != w)) cursor = IDC_IBEAM;
  }
  // Only the window at the head of the chain, or any window when no chain is open, sets the
  // cursor.
  if (!ActiveBarControl() || ActiveBarControl() == this) ::SetCursor(LoadCursor(nullptr, cursor));
  // While customizing with an editor open, hovering changes no selection.
  if (IsCustomizing() && OpenEditor(FSelectedControl)) return;
  // Tracking is renewed on each move, because TrackMouseEvent ends after one leave.
  dxBarTrackMouseLeave(Handle());
  if (auto* b = dynamic_cast<TdxBarButtonControl*>(c); b && b == FSelectedControl) b->Repaint();
  // An active toolbar keeps its selection while the pointer is over no item.
  if (!c && FActive && dynamic_cast<TdxBarControl*>(this)) return;
  if (FPressedControl) return;
  // An open drop-down of a non-button control stays selected while the pointer is over empty
  // space.
  if (!c && FSelectedControl && FSelectedControl->DroppedDown() && !dynamic_cast<TdxBarButtonControl*>(FSelectedControl))
    return;
  DropDownItem(c);
}

void TCustomdxBarControl::WMMouseLeave(TMessage& Message) {
  // Mark state 1 is dropped back to 0 when the pointer leaves; other mark states stay.
  if (FMarkState == 1) SetMarkState(0);
  TCustomControl::Dispatch(Message);
  if (!IsBarControl(this)) return;
  auto* b = dynamic_cast<TdxBarButtonControl*>(FSelectedControl);
  // An active toolbar keeps its selection; the selected button is repainted because Pressed reads
  // the cursor position.
  if (FActive && dynamic_cast<TdxBarControl*>(this)) {
    if (b) b->Repaint();
    return;
  }
  // An open button drop-down, or any other open drop-down, keeps the selection.
  if (IsCustomizing() || (b && b->DropDownOpen)) return;
  if (FSelectedControl && FSelectedControl->DroppedDown() && !b) return;
  DropDownItem(nullptr);
  // (-1, -1) matches no screen position, so the next move counts as changed.
  FLastCursor = POINT{-1, -1};
}

// Only while customizing does a right press select the control and open the customizing popup for
// its link.
void TCustomdxBarControl::WMRButtonDown(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  if (!IsCustomizing() || !IsBarControl(this)) return;
  if (FSelectedControl && FSelectedControl->DroppedDown()) FSelectedControl->CloseUp();
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  TdxBarItemControl* c = ClientHolds(p) ? ItemAtPos(p) : nullptr;
  // The already selected control only becomes the manager's customizing selection again.
  if (c == FSelectedControl && c) {
    if (FBarManager) FBarManager->SetCustomizingSelection(c);
    c->Repaint();
  } else {
    SelectItem(c);
  }
  // The popup is shown only when the control survived the selection and still owns its link.
  if (c && IsBarControl(this) && HandleAllocated() && c->Link() && c->Link()->Control() == c)
    TdxBarCustomizingPopup::ShowFor(c->Link(), ClientToScreen(p));
}

void TCustomdxBarControl::WMKeyDown(TMessage& Message) {
  if (!ActiveBarControl() || !FItemLinks) return;
  uint16_t key = uint16_t(Message.WParam);
  bool menu = dynamic_cast<TdxBarSubMenuControl*>(this) != nullptr;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool tab = key == VK_TAB;
  // Menus leave the left and right keys alone; up and down are mapped onto the same moves as left
  // and right.
  if (menu && (key == VK_LEFT || key == VK_RIGHT)) return;
  if (menu && key == VK_UP) key = VK_LEFT;
  if (menu && key == VK_DOWN) key = VK_RIGHT;
  // Tab moves forward and Shift+Tab backward.
  if (tab) key = shift ? VK_LEFT : VK_RIGHT;
  TdxBarItemLink* cur = FSelectedControl ? FSelectedControl->Link() : nullptr;
  TdxBarItemLink* next = nullptr;
  switch (key) {
    // With nothing selected, both directions start at the first selectable link.
    case VK_RIGHT: next = cur ? FItemLinks->NextSelectable(cur) : FItemLinks->FirstSelectable(); break;
    case VK_LEFT: next = cur ? FItemLinks->PriorSelectable(cur) : FItemLinks->FirstSelectable(); break;
    case VK_HOME: next = FItemLinks->FirstSelectable(); break;
    case VK_END: next = FItemLinks->LastSelectable(); break;
    case VK_MENU:
      // WParam is zeroed after closing the chain, so handlers that read the message later see no
      // key.
      Message.WParam = 0;
      DeactivateChain();
      return;
    case VK_F10:
      if (FBarManager && FBarManager->UseF10ForMenu()) {
        Message.WParam = 0;
        DeactivateChain();
      }
      return;
    default:
      if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        TShiftState state;
        if (shift) state.Include(ssShift);
        // Searches for the key's accelerator starting after the current link, with the Shift
        // state.
        TdxBarItemLink* found = FItemLinks->FindByAccel(key, state, cur);
        if (!found || !found->Control() || !found->Item() || !found->Item()->Enabled()) return;
        // A second match means the key is ambiguous. With "&Save" and "&Send", S only selects the
        // next one, and the press goes to the Enter handling only when the match is unique.
        TdxBarItemLink* other = FItemLinks->FindByAccel(key, state, found);
        SelectItem(found->Control());
        if (IsBarControl(this) && (!other || other == found) && HandleAllocated())
          SendMessageA(Handle(), WM_KEYDOWN, VK_RETURN, 0);
      }
      return;
  }
  if (!next || !next->Control()) return;
  SelectItem(next->Control());
  // Tabbing onto a control with its own window clicks it, which opens its editor.
  if (tab && IsBarControl(this) && FSelectedControl == next->Control() && next->Control()->HasWindow())
    next->Control()->Click();
}

// Input that reaches an animating menu is held back until the animation thread ends; only messages
// that other threads send are handled meanwhile, so nothing overtakes input that came earlier.
void dxBarWaitForAnimation(HANDLE Thread) {
  for (;;) {
    // Waits until the thread handle is signalled, or until a message sent by another thread
    // arrives.
    DWORD r = MsgWaitForMultipleObjects(1, &Thread, FALSE, INFINITE, QS_SENDMESSAGE);
    // WAIT_OBJECT_0 + 1 means sent messages are waiting. The thread ending or a failed wait ends
    // the loop.
    if (r != WAIT_OBJECT_0 + 1) return;
    MSG msg;
    // PeekMessageA handles pending sent messages while it checks; PM_NOREMOVE leaves posted input
    // in the queue.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// ---------------------------------------------------------------------------------------------------
// Item control base: the click

void TdxBarItemControl::SetClicking(bool Value) {
  // ClickingChanged runs only on a real change.
  if (FClicking == Value) return;
  FClicking = Value;
  ClickingChanged();
}

// Does nothing for a disabled control. Otherwise the control's own reaction runs first, then the
// item's event.
void TdxBarItemControl::Click() {
  if (!GetEnabled()) return;
  ControlClick();
  ItemClick();
}

void TdxBarItemControl::ItemClick() {
  TdxBarItem* item = Item();
  // Copies of the item, link and parent are kept because the steps below may free this control.
  TdxBarItemLink* link = FLink;
  TCustomdxBarControl* parent = FParent;
  if (!item || !link) return;
  // The command sound plays only for buttons clicked inside a menu.
  if (dynamic_cast<TdxBarButtonControl*>(this) && dynamic_cast<TdxBarSubMenuControl*>(parent)) dxBarPlaySound(1);
  bool closes = ClosesSubMenuOnClick();
  if (closes) {
    // The link, and the link it was copied from, are both marked as used.
    link->MarkUsed(true);
    if (link->OriginalItemLink() && link->OriginalItemLink() != link) link->OriginalItemLink()->MarkUsed(true);
  }
  // The clicking look is held while the event runs, unless the click also closes a popup that
  // holds the control.
  bool setClicking = item->UnclickAfterDoing() && (!closes || !parent->IsPopup());
  if (setClicking) SetClicking(true);
  // Closing the chain may free the window and with it this control: from here on only the saved
  // pointers are used, and only after checking they still stand.
  if (closes) parent->DeactivateChain();
  // When the window or the control is gone, the event still fires; only a live control may veto it
  // with FiresClickEvent.
  bool fires = IsBarControl(parent) && link->Control() == this ? FiresClickEvent() : true;
  if (fires) {
    TdxLiveGuard alive(item);
    item->ClickItemLink = link;
    item->Click();
    // When the guard reports the item freed by its own handler, ClickItemLink is not touched.
    if (!alive) return;
    item->ClickItemLink = nullptr;
  }
  // The clicking look is cleared only when this control is still its link's control in a live
  // window.
  if (setClicking && IsBarControl(parent) && link->Control() == this) SetClicking(false);
}

bool TdxBarItemControl::IsSelected() {
  // A disabled control that was selected by the mouse does not count as selected, so it gets no
  // hot look; keyboard selection does count.
  return FParent && FParent->SelectedControl() == this && (GetEnabled() || !FSelectedByMouse);
}

std::string TdxBarItemControl::GetCaption() { return FLink ? FLink->Caption() : std::string(); }
bool TdxBarItemControl::GetEnabled() { return Item() && Item()->Enabled(); }
TBitmap* TdxBarItemControl::GetGlyph() { return FLink ? FLink->Glyph() : nullptr; }
int TdxBarItemControl::GetImageIndex() { return Item() ? Item()->ImageIndex() : -1; }
TCustomImageList* TdxBarItemControl::GetImages() {
  return FParent && FParent->BarManager() ? FParent->BarManager()->Images() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Button control

TdxBarButton* TdxBarButtonControl::Button() const { return dynamic_cast<TdxBarButton*>(Item()); }

// Rows of a menu window are sized and painted differently from toolbar buttons.
static bool InMenu(TCustomdxBarControl* P) { return dynamic_cast<TdxBarSubMenuControl*>(P) != nullptr; }

TdxBarPaintStyle TdxBarButtonControl::EffectivePaintStyle() {
  TdxBarPaintStyle ps = FLink->PaintStyle();
  // A standard toolbar button with no glyph and no valid image index falls back to its caption, so
  // it never shows as an empty square.
  if (!InMenu(FParent) && ps == psStandard) {
    TBitmap* g = GetGlyph();
    TCustomImageList* il = GetImages();
    int ii = GetImageIndex();
    bool hasImage = il && ii >= 0 && ii < il->Count();
    if ((!g || g->Empty()) && !hasImage) ps = psCaption;
  }
  return ps;
}

int TdxBarButtonControl::GetArrowWidth() {
  TdxBarManager* m = FParent->BarManager();
  // In a menu, for example, TextSize 19 gives 13; toolbars use the manager's width, 9 without a
  // manager.
  if (InMenu(FParent)) return FParent->TextSize() / 4 * 3 + 1;
  int w = m ? m->ButtonArrowWidth() : 9;
  // Large icons double the toolbar arrow, for example 9 becomes 18.
  return m && m->LargeIcons() ? 2 * w : w;
}

// The extent across the bar: a menu row's height, or a toolbar button's size across its bar.
int TdxBarButtonControl::GetThickness() {
  if (InMenu(FParent)) return FParent->TextSize();
  TdxBarManager* m = FParent->BarManager();
  int def = m ? m->ButtonSize2() : 22;
  TdxBarPaintStyle ps = EffectivePaintStyle();
  if (ps == psCaption || ps == psCaptionGlyph) {
    // A rotated caption lies along the bar, so the thickness becomes the manager's ButtonSize, 23
    // without a manager.
    if (RotatesWhenVertical(FParent)) def = m ? m->ButtonSize() : 23;
    return std::max(FParent->TextSize(), def);
  }
  return def;
}

int TdxBarButtonControl::GetLength() {
  TdxBarManager* m = FParent->BarManager();
  TFont* font = FParent->GetEffectiveFont();
  int captionWidth = WithFontDC(font, [&](HDC dc) { return int(TextExtent(dc, dxStripAccelChars(GetCaption())).cx); });
  if (InMenu(FParent)) {
    int rowH = FParent->TextSize();
    // The 2 * rowH covers the glyph square and the room at the row's end. A 60-pixel caption with
    // rowH 19 gives 104.
    int len = captionWidth + 2 * rowH + 6;
    TdxBarItem* item = Item();
    if (item && item->ShortCut()) {
      std::string sc = ShortCutToText(item->ShortCut());
      // A shortcut adds its width plus rowH - 6; "Ctrl+S" 40 pixels wide with rowH 19 adds 53.
      len += WithFontDC(font, [&](HDC dc) { return int(TextExtent(dc, sc).cx); }) + rowH - 6;
    }
    return len;
  }
  int defW = m ? m->ButtonSize() : 23;
  int defH = m ? m->ButtonSize2() : 22;
  switch (EffectivePaintStyle()) {
    case psCaption:
      // A caption-only button pads its text by the font's point size, 8 without a font.
      return captionWidth + (font ? font->Size() : 8);
    case psCaptionGlyph:
      // The glyph square sits before the caption, plus 4 pixels of gap.
      return captionWidth + (RotatesWhenVertical(FParent) ? defH : defW) + 4;
    default:
      return defW;
  }
}

// True when the button lies along a rotating vertical toolbar and shows a caption, so its length
// runs downward.
static bool CaptionShownRotated(TdxBarButtonControl* C, TdxBarPaintStyle Ps) {
  return RotatesWhenVertical(C->Parent()) && (Ps == psCaption || Ps == psCaptionGlyph);
}

int TdxBarButtonControl::GetHeight() {
  // A rotated caption makes the length the height; otherwise the thickness is.
  int h = CaptionShownRotated(this, EffectivePaintStyle()) ? GetLength() : GetThickness();
  return h;
}

int TdxBarButtonControl::GetWidth() {
  int w = CaptionShownRotated(this, EffectivePaintStyle()) ? GetThickness() : GetLength();
  // Toolbar drop-down buttons add their arrow part across the width, even when rotated.
  if (!InMenu(FParent) && Button() && Button()->ButtonStyle() == bsDropDown) w += GetArrowWidth();
  return w;
}

bool TdxBarButtonControl::IsSelected() {
  // A control in its clicking phase stays hot whatever the selection does.
  if (FClicking) return true;
  return TdxBarItemControl::IsSelected();
}

bool TdxBarButtonControl::ClosesSubMenuOnClick() {
  // On a toolbar a click always closes the chain; in a menu the button's own setting decides, and
  // a non-button item closes it.
  if (!InMenu(FParent)) return true;
  return !Button() || Button()->CloseSubMenuOnClick();
}

TdxBarButtonControl::~TdxBarButtonControl() {
  // A drop-down menu does not outlive the control it opened from.
  if (TdxBarSubMenuControl* w = DropDownWindow()) {
    // The drop-down window is detached from this control and from its parent bar before it is
    // closed, so it holds no pointer to the dying control.
    w->Opener = nullptr;
    w->SetParentBar(nullptr);
    if (!w->Closing()) w->CloseMenu();
  }
}

bool TdxBarButtonControl::IsDropDownStyle() { return Button() && Button()->ButtonStyle() == bsDropDown; }

// Only a mouse press on a drop-down style button in a window with a handle can hit the arrow.
bool TdxBarButtonControl::PressOnArrow() {
  if (!MouseClick || !IsDropDownStyle() || !FParent->HandleAllocated()) return false;
  // GetMessagePos gives the cursor's position when the current message was posted, not where the
  // cursor is now.
  DWORD pos = GetMessagePos();
  POINT p = FParent->ScreenToClient(POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)});
  RECT r = FParent->GetItemRect(this);
  // The arrow is the strip of GetArrowWidth pixels at the item's right end.
  r.left = r.right - GetArrowWidth();
  return PtInRect(&r, p) != FALSE;
}

TdxBarSubMenuControl* TdxBarButtonControl::DropDownWindow() {
  TdxBarButton* b = Button();
  if (!b || !b->DropDownMenu()) return nullptr;
  auto* w = dynamic_cast<TdxBarSubMenuControl*>(b->DropDownMenu()->ItemLinks()->BarControl());
  // The drop-down menu counts as this button's only while it is a live bar window opened from this
  // control.
  return w && IsBarControl(w) && w->Opener == this ? w : nullptr;
}

void TdxBarButtonControl::OpenDropDownMenu(bool ByMouse) {
  TdxBarButton* b = Button();
  // Opens once: an already open, disabled or drop-down-disabled button, or one without a menu,
  // does nothing.
  if (DropDownOpen || !b || !GetEnabled() || !b->DropDownEnabled() || !b->DropDownMenu()) return;
  DropDownOpen = true;
  TdxBarItemControl::DropDown();
  Repaint();
  RECT r = FParent->GetItemRect(this);
  // The item rectangle is passed as its two corner points to get screen coordinates.
  if (FParent->HandleAllocated()) MapWindowPoints(FParent->Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  // From a menu or a vertical toolbar the menu opens to the right, 3 pixels higher; otherwise it
  // opens below the button's left edge.
  bool beside = InMenu(FParent) || IsVerticalToolbar(FParent);
  b->DropDown(beside ? r.right : r.left, beside ? r.top - 3 : r.bottom, ByMouse);
}

void TdxBarButtonControl::DropDownClosed() {
  // The guard makes a repeated close notice do nothing.
  if (!DropDownOpen) return;
  DropDownOpen = false;
  FDroppedDown = false;
  if (auto* tb = dynamic_cast<TdxBarControl*>(FParent)) tb->SetMenuOpen(false);
  Repaint();
}

void TdxBarButtonControl::CloseUp() {
  // A menu that is already closing is not closed a second time.
  if (TdxBarSubMenuControl* w = DropDownWindow(); w && !w->Closing()) w->CloseMenu();
  DropDownClosed();
  TdxBarItemControl::CloseUp();
}

void TdxBarButtonControl::ControlClick() {
  // A press on the arrow opens the drop-down menu instead of clicking.
  if (PressOnArrow()) {
    OpenDropDownMenu(true);
    return;
  }
  // Only a toolbar button is repainted here, to show the press; menu rows repaint through the
  // selection.
  if (!InMenu(FParent)) Repaint();
}

void TdxBarButtonControl::ItemClick() {
  // While the drop-down is open the release does not click.
  if (DropDownOpen) return;
  if (TdxBarButton* b = Button())
    if (b->ButtonStyle() == bsChecked) {
      TdxLiveGuard alive(b);
      // A checked button toggles Down first; if that frees the button the click stops here.
      b->SetDown(!b->Down());
      if (!alive) return;
    }
  CloseUp();
  TdxBarItemControl::ItemClick();
}

void TdxBarButtonControl::GlyphChanged() {
  // A standard style's size depends on whether a glyph exists, through the caption fallback, so
  // the bar is laid out again; other styles only repaint.
  if (FLink->PaintStyle() == psStandard)
    FParent->RebuildBar();
  else
    Repaint();
}

void TdxBarButtonControl::ButtonStyleChanged() { FParent->RebuildBar(); }
void TdxBarButtonControl::PaintStyleChanged() { FParent->RebuildBar(); }

// Nothing is repainted while the parent window is being destroyed.
void TdxBarButtonControl::Repaint() {
  if (FParent && !FParent->Destroying()) FParent->RepaintItem(this);
}

bool TdxBarButtonControl::Pressed() {
  TdxBarButton* b = Button();
  // A clicking non-checked button looks pressed while its event runs.
  if (FClicking && b && b->ButtonStyle() != bsChecked) return true;
  // Otherwise it looks pressed only during its own mouse press, as the selected control of an
  // active bar with no drop-down open.
  if (!MouseClick || DropDownOpen || !FParent->Active() || FParent->SelectedControl() != this) return false;
  POINT p;
  GetCursorPos(&p);
  if (FParent->HandleAllocated()) p = FParent->ScreenToClient(p);
  RECT r = FParent->GetItemRect(this);
  // For a drop-down button only the main part counts; the arrow part stays raised.
  if (b && b->ButtonStyle() == bsDropDown) r.right -= GetArrowWidth();
  return PtInRect(&r, p) != FALSE;
}

// Kind 0 limits the area's width to the button size, and Kind 2 limits its height to the second
// button size. Kind 1 is a menu's glyph square; any other Kind keeps R as it is.
void TdxBarItemControl::DrawGlyphArea(HDC DC, RECT R, int Kind, bool APressed, bool ADown, bool AHot) {
  TdxBarManager* m = FParent->BarManager();
  RECT a = R;
  if (Kind == 0) a.right = std::min<LONG>(R.right, R.left + (m ? m->ButtonSize() : 23));
  if (Kind == 2) a.bottom = std::min<LONG>(R.bottom, R.top + (m ? m->ButtonSize2() : 22));
  TBitmap* glyph = GetGlyph();
  TCustomImageList* images = GetImages();
  int ii = GetImageIndex();
  bool hasImage = images && ii >= 0 && ii < images->Count();
  bool hasGlyph = (glyph && !glyph->Empty()) || hasImage;
  bool enabled = GetEnabled();
  HBRUSH fill = FParent->BkBrush();
  HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  // A hot menu row without a picture shows the highlight in its square too.
  if (Kind == 1 && AHot && !hasGlyph && !ADown) fill = highlight;
  // A down button that is not hot shows the checker background.
  HBRUSH back = enabled && ADown && !AHot ? dxCheckerBrush() : fill;
  RECT in = a;
  InflateRect(&in, -1, -1);
  if (!hasGlyph) {
    FillRect(DC, &in, back);
    if (ADown && Kind == 1) {
      // The check mark of a menu row, black on any face that is not itself black.
      COLORREF face = GetSysColor(COLOR_BTNFACE);
      HPEN pen = CreatePen(PS_SOLID, 1, face == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
      HGDIOBJ old = SelectObject(DC, pen);
      // The mark is three parallel strokes, each one pixel lower, from (cx - 3, cy - 1) through
      // (cx - 1, cy + 1) up to (cx + 4, cy - 4).
      int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
      for (int i = 0; i < 3; ++i) {
        MoveToEx(DC, cx - 3, cy - 1 + i, nullptr);
        LineTo(DC, cx - 1, cy + 1 + i);
        LineTo(DC, cx + 4, cy - 4 + i);
      }
      SelectObject(DC, old);
      DeleteObject(pen);
    }
  } else {
    int gw = glyph && !glyph->Empty() ? glyph->Width() : images->Width();
    int gh = glyph && !glyph->Empty() ? glyph->Height() : images->Height();
    // Large icons double the glyph on toolbars but not in menu squares.
    if (Kind != 1 && m && m->LargeIcons()) gw *= 2, gh *= 2;
    if (Kind == 1 && m && m->StretchGlyphs()) {
      // Stretched menu glyphs scale by the square's size over 19. A 16-pixel glyph in a 25-pixel
      // square becomes 21.
      gw = MulDiv(gw, a.right - a.left, 19);
      gh = MulDiv(gh, a.bottom - a.top, 19);
    }
    int x = (a.left + a.right - gw) / 2, y = (a.top + a.bottom - gh) / 2;
    // Down and pressed each shift the glyph one pixel down and right, so both together move it by
    // 2.
    if (ADown) ++x, ++y;
    if (APressed) ++x, ++y;
    RECT g{x, y, x + gw, y + gh};
    dxDrawGlyph(DC, back, in, m ? m->ImageListBkColor() : clNone, false, enabled, hasImage ? ii : -1,
                hasImage ? images : nullptr, glyph && !glyph->Empty() ? glyph : nullptr, g);
  }
  // An edge is drawn when down, or when hot, except for a hot menu square with no picture. It is
  // sunken when down or pressed and raised otherwise.
  if (ADown || (AHot && (hasGlyph || Kind != 1))) {
    RECT e = Kind == 1 ? a : R;
    DrawEdge(DC, &e, ADown || APressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    RECT e = Kind == 1 ? a : R;
    // Without an edge the area is framed in its fill colour, which paints over an edge left from
    // before.
    FrameRect(DC, &e, fill);
  }
}

void TdxBarButtonControl::Paint(HDC DC, RECT R, int State) {
  TdxBarButton* b = Button();
  bool enabled = GetEnabled();
  // A disabled button selected by the mouse is not hot.
  bool hot = IsSelected() && (enabled || !SelectedByMouse());
  bool pressed = Pressed();
  bool down = b && b->Down() && b->ButtonStyle() == bsChecked;
  // The pressed look replaces the checked look while the mouse holds the button.
  if (pressed) down = false;
  RECT main = R;
  int arrow = b && b->ButtonStyle() == bsDropDown ? GetArrowWidth() : 0;
  main.right -= arrow;
  // State 1 paints a menu row; otherwise a toolbar button, where State 2 means rotated text.
  if (State == 1) {
    // A menu row: glyph square, a one-pixel column, the text area.
    int rowH = R.bottom - R.top;
    TdxBarPaintStyle ps = FLink->PaintStyle();
    RECT g{R.left, R.top, R.left + rowH, R.bottom};
    // Caption-only styles leave the glyph square empty, filled plainly.
    bool withGlyph = ps != psCaption && ps != psCaptionInMenu;
    if (withGlyph)
      DrawGlyphArea(DC, g, 1, pressed, down, hot);
    else
      FillRect(DC, &g, hot && !down ? GetSysColorBrush(COLOR_HIGHLIGHT) : FParent->BkBrush());
    RECT col{g.right, R.top, g.right + 1, R.bottom};
    FillRect(DC, &col, hot && !down ? GetSysColorBrush(COLOR_HIGHLIGHT) : FParent->BkBrush());
    RECT text{col.right, R.top, main.right, R.bottom};
    // The text area is highlighted whenever the row is hot, even on a down row.
    FillRect(DC, &text, hot ? GetSysColorBrush(COLOR_HIGHLIGHT) : FParent->BkBrush());
    RECT t = text;
    t.left += 2;
    dxDrawItemText(DC, GetCaption(), t, DT_LEFT, enabled, hot, false);
    if (Item() && Item()->ShortCut()) {
      RECT s = text;
      // The shortcut ends rowH + 5 pixels before the text area's right edge.
      s.right -= rowH + 5;
      dxDrawItemText(DC, ShortCutToText(Item()->ShortCut()), s, DT_RIGHT, enabled, hot, false);
    }
  } else {
    TdxBarManager* m = FParent->BarManager();
    TdxBarPaintStyle ps = EffectivePaintStyle();
    if (ps == psCaption) {
      // No picture: the whole main part is the button face.
      FillRect(DC, &main, enabled && down && !hot ? dxCheckerBrush() : FParent->BkBrush());
      if (down || hot) DrawEdge(DC, &main, down || pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
      RECT face = main;
      // The glyph area paints only the glyph's square: the caption beside it needs the face first.
      if (ps == psCaptionGlyph) FillRect(DC, &main, enabled && down && !hot ? dxCheckerBrush() : FParent->BkBrush());
      // psStandard passes Kind -1, so the glyph area covers the whole main part; the other styles
      // pass State, limiting it to the glyph square.
      DrawGlyphArea(DC, face, ps == psStandard ? -1 : State, pressed, down, hot);
      // Without an edge the caption part is framed in the face colour, which paints over a
      // leftover edge.
      if (ps == psCaptionGlyph && !(down || hot)) FrameRect(DC, &main, FParent->BkBrush());
    }
    if (ps == psCaption || ps == psCaptionGlyph) {
      RECT t = main;
      int fontSize = FParent->GetEffectiveFont() ? FParent->GetEffectiveFont()->Size() : 8;
      bool rotated = State == 2;
      // A caption-only button indents by half the font size; beside a glyph the text starts after
      // the glyph square, whose size depends on the rotation.
      int off = ps == psCaption ? fontSize / 2 : (rotated ? (m ? m->ButtonSize2() : 22) : (m ? m->ButtonSize() : 23));
      if (rotated)
        t.top += off;
      else
        t.left += off;
      // Down and pressed each push the caption one pixel, as the glyph is pushed.
      int shift = (down ? 1 : 0) + (pressed ? 1 : 0);
      OffsetRect(&t, shift, shift);
      dxDrawItemText(DC, GetCaption(), t, DT_LEFT, enabled, false, rotated);
    }
  }
  if (arrow > 0) {
    RECT a{R.right - arrow, R.top, R.right, R.bottom};
    FillRect(DC, &a, FParent->BkBrush());
    if (hot) DrawEdge(DC, &a, DropDownOpen ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    bool arrowEnabled = enabled && b->DropDownEnabled();
    if (State == 1) {
      // In a menu the arrow is a right-pointing triangle of size TextSize / 4.
      dxDrawTriangleArrow(DC, a, FParent->TextSize() / 4, arrowEnabled, hot);
    } else {
      RECT w = a;
      // Widening by 2 on each side compensates the 4-pixel inset that dxDrawScrollArrow clips
      // away.
      InflateRect(&w, 2, 0);
      // An open drop-down pushes the arrow one pixel down and right, only for arrows wider than 9
      // pixels.
      if (DropDownOpen && arrow > 9) OffsetRect(&w, 1, 1);
      dxDrawScrollArrow(DC, w, adDown, arrowEnabled);
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// Sub-item control

bool TdxBarItemControl::HasGlyph() {
  // A picture exists when the link has a non-empty glyph, or when the manager's image list holds
  // the item's index.
  TBitmap* g = GetGlyph();
  TCustomImageList* il = GetImages();
  int ii = GetImageIndex();
  return (g && !g->Empty()) || (il && ii >= 0 && ii < il->Count());
}

namespace {
// One timer for every sub-item control: the opening (or closing) that waits for the cursor to rest.
UINT_PTR SubMenuTimer = 0;
// The control waiting for the timer; nullptr when no timer runs.
TdxBarSubItemControl* SubMenuPending = nullptr;
// Whether the pending action opens (true) or closes (false) the sub-menu.
bool SubMenuPendingOpen = false;

// Also forgets the pending control, so a destroyed control is never reached by the callback.
void StopSubMenuTimer() {
  if (SubMenuTimer) KillTimer(nullptr, SubMenuTimer);
  SubMenuTimer = 0;
  SubMenuPending = nullptr;
}

void CALLBACK SubMenuTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  try {
    TdxBarSubItemControl* c = SubMenuPending;
    bool open = SubMenuPendingOpen;
    // The timer is stopped before acting, so that Open or CloseUpNow may start a new one.
    StopSubMenuTimer();
    if (!c) return;
    if (open)
      c->Open();
    else
      c->CloseUpNow(true);
  } catch (...) {
    HandleCallbackException(nullptr);
  }
}

void StartSubMenuTimer(TdxBarSubItemControl* C, bool Open) {
  StopSubMenuTimer();
  SubMenuPending = C;
  SubMenuPendingOpen = Open;
  // A thread timer of 400 ms; starting one drops any other pending open or close.
  SubMenuTimer = SetTimer(nullptr, 0, 400, SubMenuTimerProc);
}

int FontPixelHeight(TFont* F) {
  // Without a font the height is taken as 13 pixels. Negative heights denote character heights in
  // pixels, so the absolute value is used.
  if (!F) return 13;
  return std::abs(F->Height());
}
}  // namespace

TdxBarSubItemControl* TdxBarSubItemControl::PendingControl() { return SubMenuPending; }

TdxBarSubItemControl::~TdxBarSubItemControl() {
  // A timer still pending for this control is stopped, so its callback never reaches the freed
  // control.
  if (SubMenuPending == this) StopSubMenuTimer();
  if (GetSubMenu()) CloseUpNow(true);
}

TCustomdxBarSubItem* TdxBarSubItemControl::SubItem() const { return dynamic_cast<TCustomdxBarSubItem*>(Item()); }

TdxBarSubMenuControl* TdxBarSubItemControl::GetSubMenu() {
  TCustomdxBarSubItem* s = SubItem();
  if (!s || !s->ItemLinks()) return nullptr;
  auto* w = dynamic_cast<TdxBarSubMenuControl*>(s->ItemLinks()->BarControl());
  // The sub-menu counts as this control's only while it is a live window with a handle and was
  // opened from this control.
  return w && IsBarControl(w) && w->HandleAllocated() && w->Opener == this ? w : nullptr;
}

int TdxBarSubItemControl::GetThickness() {
  if (InMenu(FParent)) return FParent->TextSize();
  TdxBarManager* m = FParent->BarManager();
  TCustomdxBarSubItem* s = SubItem();
  bool caption = !s || s->ShowCaption();
  // A glyph, or a hidden caption, gives a button-sized thickness, at least the row height when a
  // caption shows; a caption alone takes the row height.
  if (HasGlyph() || !caption) {
    int def = RotatesWhenVertical(FParent) ? (m ? m->ButtonSize() : 23) : (m ? m->ButtonSize2() : 22);
    return caption ? std::max(def, FParent->TextSize()) : def;
  }
  return FParent->TextSize();
}

int TdxBarSubItemControl::GetLength() {
  TFont* font = FParent->GetEffectiveFont();
  int captionWidth = WithFontDC(font, [&](HDC dc) { return int(TextExtent(dc, dxStripAccelChars(GetCaption())).cx); });
  int rowH = FParent->TextSize();
  // In a menu, a 50-pixel caption with rowH 19 gives 50 + 38 + 3 = 91.
  if (InMenu(FParent)) return captionWidth + 2 * rowH + 3;
  TdxBarManager* m = FParent->BarManager();
  TCustomdxBarSubItem* s = SubItem();
  bool caption = !s || s->ShowCaption();
  bool glyph = HasGlyph();
  int len = caption ? captionWidth : 0;
  // The glyph square adds the button size along the bar, plus a 4-pixel gap before a caption.
  if (glyph || !caption) {
    len += RotatesWhenVertical(FParent) ? (m ? m->ButtonSize2() : 22) : (m ? m->ButtonSize() : 23);
    if (caption) len += 4;
  }
  if (!glyph && caption) {
    int h = FontPixelHeight(font);
    // A caption without a glyph is padded by the font height rounded down to even. A 13-pixel font
    // adds 12, and Paint indents by half of that.
    len += h % 2 ? h - 1 : h;
  }
  auto* tb = GetRootToolbar(FParent);
  // For example, a 50-pixel caption only, a 13-pixel font and rowH 19 give 50 + 12 + 9 = 71 off
  // the main menu.
  if (!(tb && tb->Bar() && tb->Bar()->IsMainMenu())) len += rowH / 2;   // room for the arrow
  return len;
}

// A rotated bar swaps the two extents.
int TdxBarSubItemControl::GetHeight() { return RotatesWhenVertical(FParent) ? GetLength() : GetThickness(); }
int TdxBarSubItemControl::GetWidth() { return RotatesWhenVertical(FParent) ? GetThickness() : GetLength(); }

void TdxBarSubItemControl::GlyphChanged() { FParent->RebuildBar(); }

void TdxBarSubItemControl::Repaint() {
  if (FParent && !FParent->Destroying()) FParent->RepaintItem(this);
}

// A click toggles: an open sub-menu closes at once, otherwise it opens.
void TdxBarSubItemControl::ControlClick() {
  if (GetSubMenu()) {
    CloseUpNow(true);
    return;
  }
  // Opened by the keyboard when neither a selection nor the mouse caused it; the new menu then
  // selects its first row.
  FByKeyboard = !OpenOnSelect && !SelectedByMouse();
  Open();
  FByKeyboard = false;
}

void TdxBarSubItemControl::DropDown() {
  TdxBarManager* m = FParent->BarManager();
  TCustomdxBarSubItem* s = SubItem();
  if (!s) return;
  // The same sub-menu open from another control of the item closes first.
  if (auto* w = dynamic_cast<TdxBarSubMenuControl*>(s->ItemLinks()->BarControl()))
    if (IsBarControl(w) && w->Opener && w->Opener != this)
      if (auto* other = dynamic_cast<TdxBarSubItemControl*>(w->Opener)) other->CloseUpNow(true);
  // Disabled sub-items open only while the manager is designing.
  if (!GetEnabled() && !(m && m->Designing())) return;
  TdxBarItemControl::DropDown();
  // A popup toolbar (the quick customization) opens its sub-items on a resting pointer, as a menu does.
  if (!InMenu(FParent) && !FParent->IsPopup()) {
    auto* tb = dynamic_cast<TdxBarControl*>(FParent);
    if (FParent->IsCustomizing() || (tb && tb->MenuOpen())) Open();
    return;
  }
  // While customizing a menu row opens at once, without waiting.
  if (FParent->IsCustomizing()) {
    Open();
    return;
  }
  // In a menu the opening waits for the cursor to rest: a pending one of another row is dropped.
  if (SubMenuPending && SubMenuPending != this && SubMenuPendingOpen) {
    TdxBarSubItemControl* other = SubMenuPending;
    StopSubMenuTimer();
    other->CloseUpNow(true);
  }
  // Otherwise the menu opens only after the pointer has rested 400 ms on this row.
  StartSubMenuTimer(this, true);
}

void TdxBarSubItemControl::Open() {
  TCustomdxBarSubItem* s = SubItem();
  // Does nothing when the sub-menu is already open from here or the parent window is gone.
  if (!s || GetSubMenu() || !IsBarControl(FParent) || !FParent->HandleAllocated()) return;
  if (SubMenuPending == this) StopSubMenuTimer();
  TdxBarItemLink* link = FLink;
  TCustomdxBarControl* parent = FParent;
  {
    // DoPopup may free the sub-item or rebuild the bar, so the opening stops unless the item, the
    // window and this control all still stand.
    TdxLiveGuard alive(s);
    s->DoPopup();
    if (!alive || !IsBarControl(parent) || link->Control() != this) return;
  }
  // Lets a derived control make its links before the window is built from them.
  PrepareLinks();
  auto* w = dynamic_cast<TdxBarSubMenuControl*>(s->ItemLinks()->CreateBarControl());
  if (!w) return;
  RECT r = FParent->GetItemRect(this);
  POINT tl = FParent->ClientToScreen(POINT{r.left, r.top});
  POINT br = FParent->ClientToScreen(POINT{r.right, r.bottom});
  bool beside = InMenu(FParent) || IsVerticalToolbar(FParent);
  // The opener's extent is recorded across the opening direction: its width when beside, its
  // height when below.
  w->OpenerWidth = beside ? r.right - r.left : 0;
  w->OpenerHeight = beside ? 0 : r.bottom - r.top;
  // Placed right of the item at its top from a menu or a vertical toolbar, otherwise below its
  // left edge.
  w->SetBounds(beside ? br.x : tl.x, beside ? tl.y : br.y, w->Width(), w->Height());
  w->SetParentBar(FParent);
  w->Opener = this;
  // A parent menu records its open child, which CloseUpNow clears.
  if (auto* pm = dynamic_cast<TdxBarSubMenuControl*>(FParent)) pm->ChildSubMenu = w;
  FDroppedDown = true;
  if (!InMenu(FParent)) Repaint();
  OpenOnSelect = false;
  // Read before Show; ControlClick resets FByKeyboard only after Open returns.
  bool keyboard = FByKeyboard;
  w->Show();
  // The first selectable row is selected only when the window survived being shown.
  if (keyboard && IsBarControl(w) && w->ItemLinks())
    if (TdxBarItemLink* first = w->ItemLinks()->FirstSelectable())
      if (first->Control()) w->SelectItem(first->Control());
}

void TdxBarSubItemControl::CloseUpNow(bool Immediately) {
  // In a menu, and unless forced, the close waits on the timer, and only when no other open or
  // close is already pending.
  if (!Immediately && InMenu(FParent) && !FParent->Destroying()) {
    if (!SubMenuPending) StartSubMenuTimer(this, false);
    return;
  }
  if (SubMenuPending == this) StopSubMenuTimer();
  TdxBarSubMenuControl* w = GetSubMenu();
  TdxBarItemControl::CloseUp();
  if (!w) return;
  // The window is detached from this control and its parent menu before it goes, so neither keeps
  // a pointer to it.
  w->Opener = nullptr;
  if (auto* pm = dynamic_cast<TdxBarSubMenuControl*>(FParent); pm && pm->ChildSubMenu == w) pm->ChildSubMenu = nullptr;
  w->SetActive(false);
  // The handle goes now, while the object is freed later, once the current message has been
  // handled.
  w->DestroyHandle();
  // The close may come from inside one of the window's own messages.
  dxBarFreeAfterMessage(w, true);
  LinksClosed();
  if (!InMenu(FParent)) Repaint();
  // The item hears of the close last, after the links are closed and the toolbar button repainted.
  if (TCustomdxBarSubItem* s = SubItem()) s->DoCloseUp();
}

void TdxBarSubItemControl::Paint(HDC DC, RECT R, int State) {
  TdxBarManager* m = FParent->BarManager();
  bool enabled = GetEnabled();
  bool hot = IsSelected();
  bool open = FDroppedDown && GetSubMenu();
  int rowH = FParent->TextSize();
  TFont* font = FParent->GetEffectiveFont();
  if (State == 1) {
    RECT g{R.left, R.top, R.left + (R.bottom - R.top), R.bottom};
    // A hot row is highlighted across its glyph square and text alike.
    HBRUSH fill = hot ? GetSysColorBrush(COLOR_HIGHLIGHT) : FParent->BkBrush();
    if (HasGlyph())
      DrawGlyphArea(DC, g, 1, false, false, hot);
    else
      FillRect(DC, &g, fill);
    RECT text{g.right, R.top, R.right, R.bottom};
    FillRect(DC, &text, fill);
    RECT t = text;
    t.left += 2;
    dxDrawItemText(DC, GetCaption(), t, DT_LEFT, enabled, hot, false);
    // The arrow's size is a quarter of the row height, for example 4 for a 19-pixel row.
    int a = (R.bottom - R.top) / 4;
    // The arrow band is the row height minus the arrow size wide: 15 pixels for a 19-pixel row.
    RECT band{R.right - ((R.bottom - R.top) - a), R.top, R.right, R.bottom};
    dxDrawTriangleArrow(DC, band, a, enabled, hot);
    return;
  }
  bool rotated = State == 2;
  TCustomdxBarSubItem* s = SubItem();
  bool caption = !s || s->ShowCaption();
  bool glyph = HasGlyph();
  if (glyph || !caption) {
    // An open sub-menu shows its button as down rather than hot.
    DrawGlyphArea(DC, R, State, false, open, hot && !open);
  } else {
    FillRect(DC, &R, FParent->BkBrush());
    if (open || hot) DrawEdge(DC, &R, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  if (caption) {
    RECT t = R;
    // The caption is indented past the glyph square when there is a glyph, otherwise by half the
    // font height.
    int off = glyph ? (rotated ? (m ? m->ButtonSize2() : 22) : (m ? m->ButtonSize() : 23)) : FontPixelHeight(font) / 2;
    if (rotated)
      t.top += off;
    else
      t.left += off;
    if (open) OffsetRect(&t, 1, 1);
    dxDrawItemText(DC, GetCaption(), t, DT_LEFT, enabled, false, rotated);
  }
  auto* tb = GetRootToolbar(FParent);
  if (!(tb && tb->Bar() && tb->Bar()->IsMainMenu())) {
    // The arrow band is rowH / 2 plus 4 beside a glyph, or plus half the font height for a caption
    // alone. It is drawn at the bottom when rotated.
    int mm = glyph || !caption ? 4 : FontPixelHeight(font) / 2;
    RECT band = R;
    if (rotated)
      band.top = R.bottom - (rowH / 2 + mm);
    else
      band.left = R.right - (rowH / 2 + mm);
    // The arrow points right on a rotated bar and down otherwise.
    dxDrawScrollArrow(DC, band, rotated ? adRight : adDown, enabled);
  }
}

// ---------------------------------------------------------------------------------------------------
// Container item control

int TdxBarContainerItemControl::GetLength() {
  // Only menu rows differ; on toolbars a container measures as a sub-item.
  if (!InMenu(FParent)) return TdxBarSubItemControl::GetLength();
  // The menu row shows the caption in parentheses, so the parentheses are measured too.
  std::string text = "(" + dxStripAccelChars(GetCaption()) + ")";
  int w = WithFontDC(FParent->GetEffectiveFont(), [&](HDC dc) { return int(TextExtent(dc, text).cx); });
  return w + 2 * FParent->TextSize() + 3;
}

namespace {
// The menu of a container opened from a toolbar shows links the container makes for the moment: nothing
// in it is customized, even while the manager customizes.
class TContainerItemSubMenuControl : public TdxBarSubMenuControl {
  YOZ_CLASS(TContainerItemSubMenuControl, TdxBarSubMenuControl)
public:
  using TdxBarSubMenuControl::TdxBarSubMenuControl;
  // Customizing is switched off for this window, so its links cannot be selected or dragged in
  // customizing mode.
  bool IsCustomizing() override { return false; }
};
}  // namespace

// Builds the window for a container opened from a toolbar the first time, and fills it with the
// container's listed links.
void TdxBarContainerItemControl::PrepareLinks() {
  auto* c = dynamic_cast<TCustomdxBarContainerItem*>(Item());
  // Menu rows, and containers whose links already have a window, are left alone.
  if (!c || InMenu(FParent) || c->ItemLinks()->BarControl()) return;
  auto* w = new TContainerItemSubMenuControl(FParent->BarManager());
  w->SetItemLinks(c->ItemLinks());
  c->ItemLinks()->SetBarControl(w);
  c->AddListedItemLinks(c->ItemLinks(), 0, FParent, true);
}

// Removes the listed links that PrepareLinks added, only for containers that list them.
void TdxBarContainerItemControl::LinksClosed() {
  auto* c = dynamic_cast<TCustomdxBarContainerItem*>(Item());
  if (c && c->Listed()) c->DeleteListedItemLinks(c->ItemLinks(), 0);
}

// A menu row shows the caption in parentheses, indented past the glyph square, with no glyph and
// no arrow, and never in the hot colours.
void TdxBarContainerItemControl::Paint(HDC DC, RECT R, int State) {
  if (State != 1) {
    TdxBarSubItemControl::Paint(DC, R, State);
    return;
  }
  FillRect(DC, &R, FParent->BkBrush());
  RECT t = R;
  // Indents by one row height plus 3, the room a glyph square takes in other rows.
  t.left += FParent->TextSize() + 3;
  dxDrawItemText(DC, "(" + GetCaption() + ")", t, DT_LEFT, GetEnabled(), false, false);
}
