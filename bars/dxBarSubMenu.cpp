// The sub-menu window: a popup column of rows beside its opener. It measures and places itself on the
// work area (flipping to the other side of the opener when there is more room there), scrolls when its
// rows do not fit, hides rarely used links of personalised menus behind an expand button, walks its rows
// by keyboard, and animates its opening on a worker thread.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

#include "Menus.h"
#include "dxBarBars.h"
#include "dxBarCommon.h"
#include "dxBarCustomizing.h"
#include "dxBarItemControls.h"
#include "dxBarItems.h"
#include "dxBarManager.h"
#include "dxBarSubMenu.h"
#include "dxBarWindows.h"

namespace {

// Private message that AnimationThread posts to the menu window when its frames are done; Dispatch
// answers it with StopAnimation on the UI thread, which joins the worker and frees its image.
constexpr UINT WM_DXANIMATIONDONE = WM_USER + 0x140;
// Timer ids on the menu window. WMTimer kills every timer as it fires, so each one fires once and
// is re-armed by hand when it should repeat.
constexpr UINT_PTR ScrollTimerId = 1;
constexpr UINT_PTR ExpandHotTimerId = 2;
constexpr UINT_PTR ExpandTimerId = 3;

// Whether personalised menus currently show all their links. CreateWnd reads it to pick the shown
// limit, and IsRare only marks rows while it is true.
bool MenusExpanded = false;
// Set while a key closes one menu level (Esc, Left): the menus above stay in menu mode.
bool ClosingOneLevel = false;

// One opening animation at a time, process-wide. The worker reads what the UI thread set up before it
// started, draws, and posts WM_DXANIMATIONDONE; only the UI thread ends it (waits, closes the handle and
// frees the off-screen image), so no handle is closed twice or used after closing.
struct TAnimation {
  TdxBarSubMenuControl* Menu = nullptr;
  HWND Wnd = nullptr;
  HANDLE Thread = nullptr;
  std::atomic<bool> Stop{false};
  std::atomic<bool> Closing{false};
  HDC MemDC = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  RECT Final{};
  int NcWidth = 2, NcHeight = 2;
  int ClientWidth = 0, ClientHeight = 0;
  bool ReverseH = false, ReverseV = false;
  TdxBarMenuAnimations Style = maNone;
  int Diff = 0, Total = 0, Step = 1;
};
// The single animation record shared by the UI thread and the worker. StartAnimation fills it
// before CreateThread, and StopAnimation clears it once the worker has been joined.
TAnimation Anim;

// Client size of animation frame N. Slide keeps the full width and grows the height by Step.
// Unfold grows both sides so they reach full size on the same frame: for a 120×80 client, Diff is
// -40 and Total is 80, so with Step 8 frame 1 is 48×8 and frame 10 is 120×80.
SIZE FrameSize(int N) {
  const TAnimation& a = Anim;
  int w, h;
  if (a.Style == maSlide) {
    w = a.ClientWidth;
    h = N * a.Step;
  } else if (a.Diff < 1) {
    w = -a.Diff + N * a.Step;
    h = N * a.Step;
  } else {
    w = N * a.Step;
    h = a.Diff + N * a.Step;
  }
  // Clamped to the finished client size, because N*Step can overshoot it on the last frame.
  return SIZE{std::min(w, a.ClientWidth), std::min(h, a.ClientHeight)};
}

DWORD WINAPI AnimationThread(void*) {
  TAnimation& a = Anim;
  // Integer division can leave the last frame short of full size, e.g. 100/17 gives 5 frames that
  // end at 85. The SetWindowPos after the loop then brings the window to its full bounds.
  int frames = a.Step ? a.Total / a.Step : 0;
  HDC dc = GetDC(a.Wnd);
  for (int n = 1; n <= frames && !a.Stop; ++n) {
    SIZE s = FrameSize(n);
    // A reversed side is anchored at the final right or bottom edge, so the menu grows away from
    // its opener. The non-client sizes are added to turn client size into window size.
    int left = a.ReverseH ? a.Final.right - (s.cx + a.NcWidth) : a.Final.left;
    int top = a.ReverseV ? a.Final.bottom - (s.cy + a.NcHeight) : a.Final.top;
    SetWindowPos(a.Wnd, nullptr, left, top, s.cx + a.NcWidth, s.cy + a.NcHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A menu that grows downward shows the bottom of its finished image, so the rows slide out of the
    // top edge; one that grows upward shows the top. Likewise across.
    int sx = a.ReverseH ? 0 : a.ClientWidth - s.cx;
    int sy = a.ReverseV ? 0 : a.ClientHeight - s.cy;
    BitBlt(dc, 0, 0, s.cx, s.cy, a.MemDC, sx, sy, SRCCOPY);
    GdiFlush();
    // Each frame lasts at least until GetTickCount moves on, which paces the animation to the tick
    // counter. Stop ends the wait early.
    Sleep(1);
    DWORD tick = GetTickCount();
    while (GetTickCount() == tick && !a.Stop) Sleep(1);
  }
  ReleaseDC(a.Wnd, dc);
  // A menu that is being closed is not moved to its final bounds.
  if (!a.Closing)
    SetWindowPos(a.Wnd, nullptr, a.Final.left, a.Final.top, a.Final.right - a.Final.left,
                 a.Final.bottom - a.Final.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Posted, not sent: the UI thread may be blocked in dxBarWaitForAnimation, and it ends the
  // animation itself when the message arrives. If StopAnimation has already run, Anim.Menu no
  // longer names this menu and the late message does nothing.
  PostMessageA(a.Wnd, WM_DXANIMATIONDONE, 0, 0);
  return 0;
}

// Bar windows that closed themselves are freed once the message that closed them is done, and not while a
// customizing drag runs: the drag may have started in one of them (its handler is still on the stack).
struct TClosedBarControl {
  // Window that will be freed by FreeClosedBarControls.
  TCustomdxBarControl* Control;
  // True when the window belongs to an item-links list and must be freed through
  // ItemLinks()->FreeBarControl rather than directly.
  bool ThroughLinks;
};
std::vector<TClosedBarControl> ClosedBarControls;
// Id of the thread timer armed by dxBarFreeClosedBarControlsLater. Zero means no timer is pending,
// which keeps it to one timer at a time.
UINT_PTR FreeTimer = 0;

void FreeClosedBarControl(const TClosedBarControl& C) {
  TCustomdxBarControl* w = C.Control;
  // The control may already have been destroyed by another path, so only live bar controls are
  // freed.
  if (!IsBarControl(w)) return;
  if (!C.ThroughLinks) {
    TObject::Free(w);
    return;
  }
  // A menu opened again meanwhile (its links reuse the window) stays.
  if (!w->HandleAllocated() && w->ItemLinks() && w->ItemLinks()->BarControl() == w) w->ItemLinks()->FreeBarControl();
}

void CALLBACK FreeClosedBarControls(HWND, UINT, UINT_PTR, DWORD) {
  // The timer has no window and an elapse of 0, so it fires once, after the message now being
  // handled. It is killed at once to keep it one-shot.
  KillTimer(nullptr, FreeTimer);
  FreeTimer = 0;
  // The drag's end arms the timer again.
  if (dxBarCustomizingDragRuns()) return;
  // The list is swapped out first, so frees that queue or forget controls during the loop work on
  // a fresh list and not on the one being walked.
  std::vector<TClosedBarControl> list;
  list.swap(ClosedBarControls);
  // Each entry is freed under its own handler, so one failing free does not keep the rest from
  // being freed.
  for (auto& c : list) try {
      FreeClosedBarControl(c);
    } catch (...) {
      HandleCallbackException(nullptr);
    }
}

bool IsSubItem(TdxBarItemControl* C) { return C && dynamic_cast<TCustomdxBarSubItem*>(C->Item()); }

}  // namespace

void dxBarFreeAfterMessage(TCustomdxBarControl* AControl, bool ThroughLinks) {
  // A control is removed before it is added, so it is queued at most once and cannot be freed
  // twice.
  dxBarForgetFreeAfterMessage(AControl);
  ClosedBarControls.push_back(TClosedBarControl{AControl, ThroughLinks});
  dxBarFreeClosedBarControlsLater();
}

void dxBarForgetFreeAfterMessage(TCustomdxBarControl* AControl) {
  auto& v = ClosedBarControls;
  auto same = [AControl](const TClosedBarControl& c) { return c.Control == AControl; };
  v.erase(std::remove_if(v.begin(), v.end(), same), v.end());
}

void dxBarFreeClosedBarControlsLater() {
  // The timer is armed only when there is something to free and no timer is already pending.
  if (!ClosedBarControls.empty() && !FreeTimer) FreeTimer = SetTimer(nullptr, 0, 0, FreeClosedBarControls);
}

bool dxBarMenusExpanded() { return MenusExpanded; }
void dxBarSetMenusExpanded(bool Value) { MenusExpanded = Value; }
TdxBarSubMenuControl* dxBarAnimatedMenu() { return Anim.Menu; }
// Final window bounds of the menu being animated, or an empty rect when no animation runs.
RECT dxBarAnimatedMenuBounds() { return Anim.Menu ? Anim.Final : RECT{}; }

// ---------------------------------------------------------------------------------------------------
// Life

TdxBarSubMenuControl::TdxBarSubMenuControl(TdxBarManager* ABarManager) : TCustomdxBarControl(ABarManager) {
  SetWidth(0);
}

TdxBarSubMenuControl::~TdxBarSubMenuControl() { FreeRareBrush(); }

void TdxBarSubMenuControl::BeforeDestruction() {
  // The worker draws into this window, so it is stopped before anything is torn down.
  StopAnimation();
  if (ChildSubMenu && IsBarControl(ChildSubMenu)) {
    TdxBarSubMenuControl* child = ChildSubMenu;
    // ChildSubMenu is cleared before the child is freed. The child's own BeforeDestruction then
    // finds that its parent no longer points at it and leaves the parent alone.
    ChildSubMenu = nullptr;
    if (child->ItemLinks())
      child->ItemLinks()->FreeBarControl();
    else
      TObject::Free(child);
  }
  // A closed menu waiting to be freed may outlive the window it was opened from: ask the live list first.
  if (IsBarControl(FParentBar))
    if (auto* parent = dynamic_cast<TdxBarSubMenuControl*>(FParentBar); parent && parent->ChildSubMenu == this)
      parent->ChildSubMenu = nullptr;
  // Keeps a pending FreeClosedBarControls from freeing this object a second time.
  dxBarForgetFreeAfterMessage(this);
  TCustomdxBarControl::BeforeDestruction();
}

void TdxBarSubMenuControl::CreateParams(TCreateParams& Params) {
  TCustomdxBarControl::CreateParams(Params);
  // A topmost popup tool window, so it floats over its owner and gets no taskbar button. The owner
  // comes from OwnerWindow, else from the manager's parent form once that has a handle.
  Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  // No CS_OWNDC: the animation worker draws through a DC of its own.
  Params.WindowClass.style = CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW;
  if (OwnerWindow)
    Params.WndParent = OwnerWindow;
  else if (FBarManager && FBarManager->ParentForm() && FBarManager->ParentForm()->HandleAllocated())
    Params.WndParent = FBarManager->ParentForm()->Handle();
}

void TdxBarSubMenuControl::CreateWnd() {
  // Pending paint messages are handled before the new window exists, so stale repaints do not land
  // on it.
  FlushPaintMessages();
  MakeRareBrush();
  // The font comes from the window that opened the menu, else from the manager.
  auto* popup = FItemLinks ? dynamic_cast<TdxBarPopupMenu*>(FItemLinks->Owner()) : nullptr;
  if (FParentBar)
    Font()->Assign(FParentBar->Font());
  else if (popup)
    Font()->Assign(popup->Font());
  else if (FBarManager)
    Font()->Assign(FBarManager->Font());
  TCustomdxBarControl::CreateWnd();
  // Must follow the font assignment, because the expand button height is measured with this font.
  CalcDrawingConsts();
  // The bounds set before the handle was created are the point the menu opens at. PlaceWindow,
  // RebuildBar and Expand always place the menu from FHome.
  FHome = POINT{Left(), Top()};
  // Comes before the shown limit is computed: when no bar control is active, SetActive resets
  // MenusExpanded to IsCustomizing(), and the next line reads that flag.
  SetActive(true);
  if (FItemLinks) {
    bool limit = FBarManager && FBarManager->PersonalizedMenus() && !MenusExpanded;
    // With a limit, only the first RecentItemCount links show and the rest wait behind the expand
    // button. -1 shows every link.
    FItemLinks->SetShownLimit(limit ? FItemLinks->RecentItemCount() : -1);
  }
  FFirstVisible = 0;
  PlaceWindow();
  dxBarPlaySound(0);
  // Must follow PlaceWindow, because StartAnimation reads the final bounds and the flip flags that
  // PlaceWindow sets.
  if (FAnimate) StartAnimation();
}

void TdxBarSubMenuControl::DestroyWnd() {
  // Passing true tells the worker that the window is closing, so it skips the final resize.
  StopAnimation(true);
  StopScrollTimer();
  StopDelayTimer();
  if (ChildSubMenu && IsBarControl(ChildSubMenu)) ChildSubMenu->DestroyHandle();
  // While Expand recreates the window, the opener stays dropped down and the shown limit is left
  // for CreateWnd to set again.
  if (!FRecreating) {
    SetActive(false);
    if (Opener && FParentBar && IsBarControl(FParentBar)) {
      Opener->SetDroppedDown(false);
      if (auto* b = dynamic_cast<TdxBarButtonControl*>(Opener)) b->DropDownClosed();
      FParentBar->RepaintItem(Opener);
    }
  }
  TCustomdxBarControl::DestroyWnd();
  // After the window is gone the links show all their entries again, so other users of the same
  // links do not inherit the limit.
  if (FItemLinks && !FRecreating) FItemLinks->SetShownLimit(-1);
  // A toolbar leaves menu mode with its drop-down (Esc, a click elsewhere), so the keyboard goes back to
  // the form; the menu bar stays in menu mode as a system menu bar does after Esc.
  if (!FRecreating)
    if (auto* tb = dynamic_cast<TdxBarControl*>(FParentBar); tb && IsBarControl(tb) && tb->Active() &&
                                                           !tb->ClosingDropDown() && !tb->IsPopup() &&
                                                           !(tb->Bar() && tb->Bar()->IsMainMenu()))
      tb->DeactivateChain();
  if (!FRecreating && OnAfterDestroy) OnAfterDestroy(this);
  FreeRareBrush();
}

void TdxBarSubMenuControl::Show() {
  if (OnBeforeShow) OnBeforeShow(this);
  TdxBarManager* m = FBarManager;
  if (TCustomdxBarControl* root = GetRootBarControl(this))
    if (root->BarManager()) m = root->BarManager();
  // The animation setting comes from the manager of the root bar, so nested menus follow the bar
  // they belong to.
  FAnimationStyle = m ? m->MenuAnimations() : maNone;
  // Set before Handle() below, because creating the handle runs CreateWnd, which starts the
  // animation when FAnimate is true.
  FAnimate = AllowAnimation && FAnimationStyle != maNone && FItemLinks && FItemLinks->ShownCount() > 0 && m && !m->Designing() &&
             !m->IsCustomizing();
  HWND h = Handle();
  if (!IsBarControl(this) || !HandleAllocated()) return;
  // An animated menu is not shown here; the worker's first SetWindowPos with SWP_SHOWWINDOW shows
  // it.
  SetWindowPos(h, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FAnimate ? 0 : SWP_SHOWWINDOW));
}

void TdxBarSubMenuControl::CloseMenu() {
  // FClosing makes the method re-entrant-proof. Freeing is deferred because the caller may still
  // be running inside this object.
  if (FClosing) return;
  FClosing = true;
  SetActive(false);
  DestroyHandle();
  dxBarFreeAfterMessage(this);
}

void TdxBarSubMenuControl::DeactivateChain() {
  // A menu with a parent bar leaves the chain to the base class. A top-level menu closes itself.
  if (FParentBar) {
    TCustomdxBarControl::DeactivateChain();
    return;
  }
  SetActive(false);
  CloseMenu();
}

void TdxBarSubMenuControl::SetActive(bool Value) {
  // Opening the first menu of a chain starts collapsed, unless customizing, in which case every
  // link shows.
  if (Value && !FActive && !ActiveBarControl()) MenusExpanded = IsCustomizing();
  TCustomdxBarControl::SetActive(Value);
  // With ShowFullMenusAfterDelay, an active collapsed menu expands by itself after 4 seconds
  // through ExpandTimerId.
  if (Value && FBarManager && FBarManager->PersonalizedMenus() && !MenusExpanded &&
      FBarManager->ShowFullMenusAfterDelay())
    StartDelayTimer(ExpandTimerId, 4000);
}

// ---------------------------------------------------------------------------------------------------
// Font, customizing and item parts

void TdxBarSubMenuControl::CalcDrawingConsts() {
  TCustomdxBarControl::CalcDrawingConsts();
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SIZE sz{0, 0};
  GetTextExtentPoint32A(dc, "0", 1, &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The expand button is one pixel taller than a digit, then trimmed so that (h-6)/2, the
  // chevron's line count in PaintMenu, is even. A 16-pixel digit gives h=17 and a=5, which is odd,
  // so h becomes 14 and the chevron has 4 lines. A 13-pixel digit gives 14 unchanged.
  int h = sz.cy + 1;
  int a = (h - 6) / 2;
  if (a % 2 != 0) h = (a - 1) * 2 + 6;
  FExpandButtonHeight = h;
}

bool TdxBarSubMenuControl::CanCustomize() {
  // Otherwise the owner of the links decides: a sub item by its AllowCustomizing, a popup menu
  // always, anything else never.
  if (TCustomdxBarControl::CanCustomize()) return true;
  TPersistent* owner = FItemLinks ? FItemLinks->Owner() : nullptr;
  if (auto* sub = dynamic_cast<TdxBarSubItem*>(owner)) return sub->AllowCustomizing();
  return dynamic_cast<TdxBarPopupMenu*>(owner) != nullptr;
}

TFont* TdxBarSubMenuControl::GetEffectiveFont() {
  // A menu opened from a bar takes that bar's font. A free popup takes its own font only when
  // UseOwnFont is set.
  if (FParentBar && IsBarControl(FParentBar)) return FParentBar->GetEffectiveFont();
  auto* popup = FItemLinks ? dynamic_cast<TdxBarPopupMenu*>(FItemLinks->Owner()) : nullptr;
  if (popup && popup->UseOwnFont()) return popup->Font();
  return TCustomdxBarControl::GetEffectiveFont();
}

bool TdxBarSubMenuControl::IsRare(TdxBarItemLink* ALink) const {
  // Rows count as rare only in a personalised menu that is expanded; a collapsed menu does not
  // show rare links at all.
  if (!ALink || !FItemLinks || !FBarManager || !FBarManager->PersonalizedMenus() || !MenusExpanded) return false;
  int t = FItemLinks->RecentItemCount();
  // A RecentItemCount of -1 makes the threshold Count, so a link is rare only when its RecentIndex
  // reaches Count. With RecentItemCount 3, links whose RecentIndex is 3 or more are rare.
  if (t == -1) t = FItemLinks->Count();
  return ALink->RecentIndex() >= t;
}

RECT TdxBarSubMenuControl::GetItemPartRect(TdxBarItemControl* AControl, int Part) {
  RECT r = TCustomdxBarControl::GetItemPartRect(AControl, Part);
  if (!AControl || !FItemLinks) return r;
  int i = FItemLinks->IndexOfShown(AControl->Link());
  // Matches the spacing CalcLayout puts above a row: the top is moved up by 1 for the rare/common
  // boundary line and by 10 for a group band, so the part rect covers what PaintRow draws there.
  if (i > FFirstVisible) {
    if (IsRare(AControl->Link()) != IsRare(FItemLinks->ShownItems(i - 1))) r.top -= 1;
    if (AControl->Link()->BeginGroup() && !(i == FFirstVisible + 1 && CanScrollUp())) r.top -= 10;
  }
  return r;
}

// No drop on the scroll rows or the expand button.
TdxBarItemControl* TdxBarSubMenuControl::GetDropInfo(POINT P, bool& Outside, bool& Vertical, bool& Before) {
  RECT up = CanScrollUp() ? ScrollRowRect(false) : RECT{}, down = CanScrollDown() ? ScrollRowRect(true) : RECT{};
  RECT expand = ExpandButtonRect();
  if (PtInRect(&up, P) || PtInRect(&down, P) || PtInRect(&expand, P)) {
    // Over the scroll rows or the expand button, no control is returned, so nothing can be dropped
    // there.
    Outside = Before = false;
    Vertical = true;
    return nullptr;
  }
  return TCustomdxBarControl::GetDropInfo(P, Outside, Vertical, Before);
}

TdxBarItemControl* TdxBarSubMenuControl::ItemAtPos(POINT P) {
  // The scroll rows cover the links beneath them.
  if (CanScrollUp()) {
    RECT r = ScrollRowRect(false);
    if (PtInRect(&r, P)) return nullptr;
  }
  if (CanScrollDown()) {
    RECT r = ScrollRowRect(true);
    if (PtInRect(&r, P)) return nullptr;
  }
  return TCustomdxBarControl::ItemAtPos(P);
}

// ---------------------------------------------------------------------------------------------------
// Container items: their generated links stand in for them while the menu shows.

void TdxBarSubMenuControl::CreateControls() {
  // Skipped while customizing, so container items stay as single links and can be edited. Also
  // skipped while DestroyControls is putting the links back.
  if (FItemLinks && !IsCustomizing() && !FRebuildingControls) {
    for (int i = 0; i < FItemLinks->Count(); ++i) {
      TdxBarItemLink* l = FItemLinks->Items(i);
      auto* container = dynamic_cast<TCustomdxBarContainerItem*>(l->Item());
      if (!container) continue;
      FContainerLinks.emplace_back(l, i);
      // The container's own link is taken out of the collection and its generated links are
      // inserted at its index.
      l->SetCollection(nullptr);
      container->AddListedItemLinks(FItemLinks, i, this, true);
      // Index i is examined again, because it now holds the first generated link. A generated
      // container is therefore expanded in turn.
      --i;
    }
    // The shown and visible lists are rebuilt after the collection changed under them.
    FItemLinks->RefreshLists();
  }
  TCustomdxBarControl::CreateControls();
}

void TdxBarSubMenuControl::DestroyControls() {
  TCustomdxBarControl::DestroyControls();
  if (FContainerLinks.empty() || !FItemLinks || IsCustomizing()) return;
  FRebuildingControls = true;
  TScopeExit done([this] { FRebuildingControls = false; });
  // Generated links are deleted starting from the last container, so removing them does not shift
  // the recorded index of an earlier container.
  for (auto it = FContainerLinks.rbegin(); it != FContainerLinks.rend(); ++it) {
    auto* container = static_cast<TCustomdxBarContainerItem*>(it->first->Item());
    container->DeleteListedItemLinks(FItemLinks, it->second);
  }
  // Each container link goes back into the collection at the index it held when it was expanded.
  for (auto& [link, index] : FContainerLinks) {
    link->SetCollection(FItemLinks);
    link->SetIndex(index);
  }
  FContainerLinks.clear();
  FItemLinks->RefreshLists();
}

// ---------------------------------------------------------------------------------------------------
// Layout and placement

bool TdxBarSubMenuControl::HasHiddenLinks() {
  // True when the personalised limit hides some visible links. This decides whether the expand
  // button and its reserved row exist.
  return FItemLinks && FBarManager && FBarManager->PersonalizedMenus() &&
         FItemLinks->ShownCount() < FItemLinks->VisibleCount();
}

bool TdxBarSubMenuControl::CanScrollDown() const {
  // True when shown links remain below the last row that fits.
  return FItemLinks && FFirstVisible + FFitCount < FItemLinks->ShownCount();
}

void TdxBarSubMenuControl::SetFirstVisibleIndex(int Value) {
  int n = FItemLinks ? FItemLinks->ShownCount() : 0;
  // Clamped to the shown range. With no shown links, min gives -1 and max lifts it to 0.
  Value = std::max(0, std::min(Value, n - 1));
  if (Value == FFirstVisible) return;
  FFirstVisible = Value;
  CalcLayout(false);
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TdxBarSubMenuControl::CalcLayout(bool Measuring, SIZE* Size) {
  // Rows are laid out from FFirstVisible until one does not fit. FFitCount counts them, and each
  // laid-out link gets its ItemRect.
  FFitCount = 0;
  if (!FItemLinks) {
    if (Size) *Size = SIZE{100, FTextSize + 6};
    return;
  }
  FItemLinks->ClearItemRects();
  int rowH = FTextSize;
  bool hidden = HasHiddenLinks();
  // When measuring there is no height limit, and the width is 0 because the widest control sets it
  // afterwards.
  int clientW = Measuring ? 0 : ClientWidth();
  // The bottom two pixels are frame and margin. A row of FTextSize height is kept free for the
  // expand button when links are hidden.
  int limit = Measuring ? INT_MAX : ClientHeight() - 2 - (hidden ? rowH : 0);
  int top = 2, widest = 0;
  bool prevRare = false;
  for (int i = FFirstVisible; i < FItemLinks->ShownCount(); ++i) {
    TdxBarItemLink* l = FItemLinks->ShownItems(i);
    TdxBarItemControl* c = l->Control();
    // Layout stops at a link that has no control.
    if (!c) break;
    bool rare = IsRare(l);
    bool first = i == FFirstVisible;
    int rowTop = top;
    // A one-pixel line separates a rare row from a common one. PaintRow draws it in this gap.
    if (!first && rare != prevRare) rowTop += 1;
    // A group starts with a 10-pixel band. It is left out on the top row, and on the second row
    // when the list is scrolled, since the top row is then the up arrow.
    if (l->BeginGroup() && !first && !(i == FFirstVisible + 1 && FFirstVisible >= 1)) rowTop += 10;
    int h = c->GetHeight();
    if (rowTop + h > limit) break;
    l->ItemRect = RECT{2, rowTop, clientW - 2, rowTop + h};
    top = rowTop + h;
    if (Measuring) widest = std::max(widest, c->GetWidth());
    prevRare = rare;
    ++FFitCount;
  }
  if (Size) {
    Size->cx = widest > 0 ? widest + 6 : 100;
    // For three 20-pixel rows, top is 62 and the height is 66, plus a row when the expand button
    // shows. An empty menu keeps one row of height.
    Size->cy = top + 4 + (hidden || FFitCount == 0 ? rowH : 0);
  }
}

SIZE TdxBarSubMenuControl::MeasureSize() {
  SIZE s{100, FTextSize + 6};
  int first = FFirstVisible;
  // Measured from the first link whatever the scroll position, so the window size does not depend
  // on scrolling. The scroll position is restored afterwards.
  FFirstVisible = 0;
  CalcLayout(true, &s);
  FFirstVisible = first;
  return s;
}

void TdxBarSubMenuControl::PlaceWindow() {
  SIZE s = MeasureSize();
  int L = FHome.x, T = FHome.y, W = s.cx, H = s.cy;
  RECT A = GetWorkArea(POINT{L, T});
  FFlippedH = FFlippedV = false;
  // When the menu sticks out on the right and the opener width is known, it flips to the left of
  // the opener if there is more room there. In a 0..1000 work area with L=900, W=200 and an opener
  // 150 wide, the left room is 750 against 100 on the right, so L becomes 550. Without an opener
  // it is pushed left until it fits.
  if (L + W > A.right) {
    if (OpenerWidth) {
      if (L - OpenerWidth - A.left > A.right - L) {
        L = L - OpenerWidth - W;
        FFlippedH = true;
      }
    } else {
      L = A.right - W;
    }
  }
  // When the menu sticks out on the left, a menu without an opener is clamped to the edge. One
  // that opens leftward flips to the right of the opener if more room lies there.
  if (A.left > L) {
    if (!OpenerWidth) {
      L = A.left;
    } else if (!OpensRight) {
      int right = A.right - (L + W + OpenerWidth), left = L + W - A.left;
      if (right > left) {
        L = L + W + OpenerWidth;
        FFlippedH = true;
      }
    }
  }
  // When the menu sticks out at the bottom below an opener, it stays below and is cut short if the
  // room below is at least the room above; otherwise it goes above the opener. Beside a side
  // opener it is shifted up. A menu opened at a point flips above the point if it fits there, else
  // it is pinned to the bottom.
  if (T + H > A.bottom) {
    if (OpenerHeight) {
      if (T - OpenerHeight - A.top <= A.bottom - T) {
        H = A.bottom - T;
      } else {
        T = T - OpenerHeight - H;
        FFlippedV = true;
      }
    } else if (OpenerWidth) {
      T = A.bottom - H;
    } else if (T - H >= A.top) {
      T = T - H;
      FFlippedV = true;
    } else {
      T = A.bottom - H;
    }
  }
  if (A.top > T) {
    // A menu that opens upward and sticks out at the top flips below its opener when there is more
    // room there.
    if (!OpensDown && OpenerHeight && A.bottom - (T + H + OpenerHeight) > T + H - A.top) {
      T = T + H + OpenerHeight;
      FFlippedV = true;
    } else {
      // Whatever the placement, a menu taller than the work area is cut to it; its scroll rows reach the rest.
      H -= A.top - T;
      T = A.top;
    }
  }
  H = std::min<int>(H, A.bottom - T);
  SetBounds(L, T, W, H);
  // The layout is computed again for the placed client size, which sets FFitCount and so the
  // scroll state.
  CalcLayout(false);
}

RECT TdxBarSubMenuControl::ScrollRowRect(bool Down) {
  if (!FItemLinks || FFitCount == 0) return RECT{};
  // The up arrow takes the place of the first laid-out row. The down arrow takes the last fitting
  // row, stretched down to the row area's bottom above the expand button.
  if (!Down) return FItemLinks->ShownItems(FFirstVisible)->ItemRect;
  RECT r = FItemLinks->ShownItems(FFirstVisible + FFitCount - 1)->ItemRect;
  r.bottom = ClientHeight() - 2 - (HasHiddenLinks() ? FTextSize : 0);
  return r;
}

RECT TdxBarSubMenuControl::ExpandButtonRect() {
  if (!HasHiddenLinks()) return RECT{};
  // The expand button spans the bottom FExpandButtonHeight pixels inside the two-pixel frame and
  // margin.
  return RECT{2, ClientHeight() - 2 - FExpandButtonHeight, ClientWidth() - 2, ClientHeight() - 2};
}

void TdxBarSubMenuControl::RebuildBar() {
  // FRebuilding keeps nested calls out. A closing or handle-less menu is not rebuilt.
  if (FClosing || FRebuilding || !HandleAllocated()) return;
  FRebuilding = true;
  TScopeExit done([this] { FRebuilding = false; });
  TdxBarItemLink* selected = nullptr;
  // Controls are recreated below, so a selection made while customizing is kept as its link and
  // selected again on the new control at the end.
  if (IsCustomizing() && FBarManager && FBarManager->SelectedItem() && FBarManager->SelectedItem()->Parent() == this) {
    selected = FBarManager->SelectedItem()->Link();
    FBarManager->SetSelectedItem(nullptr);
  }
  DestroyControls();
  CreateControls();
  RECT before = BoundsRect();
  // A menu that was flipped or shifted is hidden and moved back to its opening point, so
  // PlaceWindow starts from there without the old position showing.
  if (Left() != FHome.x || Top() != FHome.y) {
    ShowWindow(Handle(), SW_HIDE);
    SetBounds(FHome.x, FHome.y, Width(), Height());
  }
  PlaceWindow();
  // Scrolled to the end and rows removed: take the first visible row back while the menu still ends.
  while (CanScrollUp() && !CanScrollDown()) {
    FFirstVisible--;
    CalcLayout(false);
    if (CanScrollDown()) {
      FFirstVisible++;
      CalcLayout(false);
      break;
    }
  }
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RECT after = BoundsRect();
  // If the bounds changed, FFitCount is recomputed for the new client size.
  if (!EqualRect(&before, &after)) CalcLayout(false);
  InvalidateRect(Handle(), nullptr, FALSE);
  if (selected && selected->Control()) SelectItem(selected->Control());
}

void TdxBarSubMenuControl::KeepSelectionVisible() {
  if (!FSelectedControl || !FItemLinks || FFitCount == 0) return;
  int i = FItemLinks->IndexOfShown(FSelectedControl->Link());
  if (i < 0) return;
  // Each pass scrolls by one row, so at most ShownCount passes can be needed. Low and high leave
  // out rows that are covered by scroll arrows.
  for (int guard = 0; guard < FItemLinks->ShownCount(); ++guard) {
    int low = FFirstVisible + (CanScrollUp() ? 1 : 0);
    int high = FFirstVisible + FFitCount - 1 - (CanScrollDown() ? 1 : 0);
    if (i < low && FFirstVisible > 0)
      FFirstVisible--;
    else if (i > high && CanScrollDown())
      FFirstVisible++;
    else
      break;
    CalcLayout(false);
  }
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

// ---------------------------------------------------------------------------------------------------
// Painting

void TdxBarSubMenuControl::MakeRareBrush() {
  if (FRareBrush) return;
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  // Rare rows use the button face colour lightened by 20 per channel and capped at 255. A channel
  // of 240 becomes 255, not 260.
  auto up = [](int v) { return std::min(255, v + 20); };
  FRareBrush = CreateSolidBrush(RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c))));
}

void TdxBarSubMenuControl::FreeRareBrush() {
  if (FRareBrush) DeleteObject(FRareBrush);
  FRareBrush = nullptr;
}

HBRUSH TdxBarSubMenuControl::RowBrush(TdxBarItemControl* AControl) {
  // Falls back to the button face when the lightened brush has not been made yet.
  return IsRare(AControl->Link()) && FRareBrush ? FRareBrush : GetSysColorBrush(COLOR_BTNFACE);
}

namespace {
void DrawTriangle(HDC DC, RECT R, int A, bool Up) {
  // A triangle of half-width A centred in R, with its point up or down. It is filled and outlined
  // in the button text colour, and the pen is created and deleted on each call.
  int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
  POINT p[3];
  if (Up) {
    p[0] = {cx - A, cy + A / 2};
    p[1] = {cx + A, cy + A / 2};
    p[2] = {cx, cy - A / 2 - 1};
  } else {
    p[0] = {cx - A, cy - A / 2};
    p[1] = {cx + A, cy - A / 2};
    p[2] = {cx, cy + A / 2 + 1};
  }
  HGDIOBJ oldBrush = SelectObject(DC, GetSysColorBrush(COLOR_BTNTEXT));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ oldPen = SelectObject(DC, pen);
  Polygon(DC, p, 3);
  SelectObject(DC, oldPen);
  SelectObject(DC, oldBrush);
  DeleteObject(pen);
}
}  // namespace

void TdxBarSubMenuControl::PaintMenu(HDC DC) {
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  // The client area is framed by a raised inner edge and filled; the rows are painted over it.
  DrawEdge(DC, &client, BDR_RAISEDINNER, BF_RECT);
  RECT inside = client;
  InflateRect(&inside, -1, -1);
  FillRect(DC, &inside, GetSysColorBrush(COLOR_BTNFACE));
  CalcLayout(false);
  if (!FItemLinks) return;
  // Arrow size grows with the text height: a 16-pixel text gives 4.
  int a = FTextSize / 3 - 1;
  int firstRow = FFirstVisible, lastRow = FFirstVisible + FFitCount - 1;
  // Scroll arrows take the place of the rows they cover, so those rows are left out of the row
  // loop.
  if (CanScrollUp()) {
    DrawTriangle(DC, ScrollRowRect(false), a, true);
    ++firstRow;
  }
  if (CanScrollDown()) {
    DrawTriangle(DC, ScrollRowRect(true), a, false);
    --lastRow;
  }
  if (HasHiddenLinks()) {
    RECT b = ExpandButtonRect();
    // The button gets a raised edge and the rare background only while its mark state is 1.
    if (FMarkState == 1) {
      DrawEdge(DC, &b, BDR_RAISEDINNER, BF_RECT);
      RECT in = b;
      InflateRect(&in, -1, -1);
      FillRect(DC, &in, FRareBrush ? FRareBrush : GetSysColorBrush(COLOR_BTNFACE));
    }
    // The chevron: two downward angles of n lines each.
    int n = std::max(1, (FExpandButtonHeight - 6) / 2);
    int cx = (b.left + b.right) / 2, top = (b.top + b.bottom) / 2 - n;
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(DC, pen);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < n; ++i) {
        // Each angle draws n rows, with two one-pixel segments per row that move in toward cx. The
        // second angle starts n+1 rows below the first. With n=4 the rows are top..top+3 and
        // top+5..top+8.
        int y = top + k * (n + 1) + i;
        MoveToEx(DC, cx - n + i, y, nullptr);
        LineTo(DC, cx - n + i + 1, y);
        MoveToEx(DC, cx + n - i, y, nullptr);
        LineTo(DC, cx + n - i - 1, y);
      }
    SelectObject(DC, old);
    DeleteObject(pen);
  }
  for (int i = firstRow; i <= lastRow; ++i)
    if (TdxBarItemControl* c = FItemLinks->ShownItems(i)->Control()) PaintRow(DC, c);
}

void TdxBarSubMenuControl::PaintRow(HDC DC, TdxBarItemControl* AControl) {
  TdxBarItemLink* l = AControl->Link();
  int i = FItemLinks->IndexOfShown(l);
  // Rows outside the laid-out window, and rows covered by a scroll arrow, are not drawn, so
  // RepaintItem never paints over the arrows.
  if (i < FFirstVisible || i >= FFirstVisible + FFitCount) return;
  if ((CanScrollUp() && i == FFirstVisible) || (CanScrollDown() && i == FFirstVisible + FFitCount - 1)) return;
  RECT r = l->ItemRect;
  HBRUSH back = RowBrush(AControl);
  bool rare = IsRare(l);
  if (i > FFirstVisible) {
    bool prevRare = IsRare(FItemLinks->ShownItems(i - 1));
    if (rare != prevRare) {
      RECT line{r.left, r.top - 1, r.right, r.top};
      // Shadow colour above a rare row, highlight colour above a common row that follows a rare
      // one.
      FillRect(DC, &line, GetSysColorBrush(rare ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
    }
    if (l->BeginGroup() && !(i == FFirstVisible + 1 && CanScrollUp())) {
      // The band sits above the boundary line when both occur, as CalcLayout placed them.
      int top = r.top - 10 - (rare != prevRare ? 1 : 0);
      RECT band{r.left, top, r.right, top + 10};
      FillRect(DC, &band, back);
      RECT etch{r.left + 4, top + 4, r.right - 4, top + 6};
      DrawEdge(DC, &etch, EDGE_ETCHED, BF_TOP);
    }
  }
  if (rare) {
    // Rare rows also fill the two-pixel margins beside them, so the lighter background runs to the
    // frame.
    RECT lb{r.left - 2, r.top, r.left, r.bottom}, rb{r.right, r.top, r.right + 2, r.bottom};
    FillRect(DC, &lb, back);
    FillRect(DC, &rb, back);
  }
  HBRUSH saved = FBkBrush;
  // FBkBrush is swapped only for the duration of this call, so PaintItemTo fills the row with its
  // rare or common background.
  FBkBrush = back;
  PaintItemTo(DC, AControl, 1);
  FBkBrush = saved;
}

void TdxBarSubMenuControl::Paint() {
  // While animating, the worker shows the image painted in advance; while closing, nothing is
  // drawn.
  if (FAnimate || FClosing) return;
  PaintMenu(Canvas()->Handle());
}

void TdxBarSubMenuControl::RepaintItem(TdxBarItemControl* AControl) {
  if (!AControl || FAnimate || FClosing || FLockControls || !HandleAllocated() || !FItemLinks) return;
  HDC dc = GetDC(Handle());
  PaintRow(dc, AControl);
  ReleaseDC(Handle(), dc);
}

// ---------------------------------------------------------------------------------------------------
// Selection, mark state and expansion

void TdxBarSubMenuControl::SetSelectedItem(TdxBarItemControl* AControl) {
  TCustomdxBarControl::SetSelectedItem(AControl);
  KeepSelectionVisible();
  // With the button in its normal state, a new selection restarts the 4-second ExpandHotTimerId
  // delay, which makes the button hot when links are hidden.
  if (FMarkState == 0) {
    StopDelayTimer();
    if (FActive && HasHiddenLinks()) StartDelayTimer(ExpandHotTimerId, 4000);
  }
}

void TdxBarSubMenuControl::SetMarkState(int Value) {
  if (IsCustomizing()) return;
  std::string text;
  // A row that gives editor text keeps the button out of its hot state.
  if (Value == 1 && FSelectedControl && FSelectedControl->EditorText(text)) Value = 0;
  if (Value != FMarkState) {
    FMarkState = Value;
    // State 2 expands the menu at once; Expand sets the state back to 0.
    if (Value == 2) {
      Expand();
      return;
    }
    if (HandleAllocated()) {
      RECT b = ExpandButtonRect();
      InvalidateRect(Handle(), &b, FALSE);
    }
  }
  if (FBarManager && !FBarManager->ShowFullMenusAfterDelay()) FBarManager->UpdateHint(Value == 1, Value == 1 ? "Expand (Ctrl-Down)" : "");
  // With ShowFullMenusAfterDelay, resting on the hot button for 1 second expands the menu through
  // ExpandTimerId.
  if (FBarManager && FBarManager->ShowFullMenusAfterDelay()) {
    StopDelayTimer();
    POINT p;
    GetCursorPos(&p);
    RECT b = ExpandButtonRect();
    if (Value == 1 && HandleAllocated() && PtInRect(&b, ScreenToClient(p))) StartDelayTimer(ExpandTimerId, 1000);
  }
}

void TdxBarSubMenuControl::Expand() {
  FMarkState = 0;
  if (!HasHiddenLinks() || !HandleAllocated()) return;
  // Set before the window is recreated, so CreateWnd sets no shown limit and every menu opened
  // later in the chain shows all links.
  MenusExpanded = true;
  // The selected link is selected again in the new window (its control is made anew).
  TdxBarItemLink* selected = FSelectedControl ? FSelectedControl->Link() : nullptr;
  {
    // FRecreating keeps DestroyWnd from closing the opener, and it is cleared even if Show throws.
    // Show recreates the handle from the opening point with the new size.
    FRecreating = true;
    TScopeExit done([this] { FRecreating = false; });
    DestroyHandle();
    FItemLinks->SetShownLimit(-1);
    SetBounds(FHome.x, FHome.y, Width(), Height());
    Show();
  }
  if (selected && selected->Control() && IsBarControl(this)) SelectItem(selected->Control());
}

void TdxBarSubMenuControl::StartDelayTimer(UINT Id, UINT Ms) {
  StopDelayTimer();
  // One delay timer at a time; Id tells WMTimer which delay ran out.
  if (HandleAllocated()) FDelayTimer = SetTimer(Handle(), Id, Ms, nullptr);
}

void TdxBarSubMenuControl::StopDelayTimer() {
  if (FDelayTimer && HandleAllocated()) KillTimer(Handle(), FDelayTimer);
  FDelayTimer = 0;
}

void TdxBarSubMenuControl::StopScrollTimer() {
  if (!FScrollTimer) return;
  if (HandleAllocated()) KillTimer(Handle(), FScrollTimer);
  FScrollTimer = 0;
  // After scrolling, a mouse move at the current cursor is sent, so hot tracking picks the row
  // under the pointer again.
  FLastCursor = POINT{-1, -1};
  POINT p;
  GetCursorPos(&p);
  if (HandleAllocated() && !FClosing) {
    POINT c = ScreenToClient(p);
    SendMessageA(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
  }
}

// ---------------------------------------------------------------------------------------------------
// Animation

void TdxBarSubMenuControl::StartAnimation() {
  // One animation at a time: a running one ends before the next begins.
  if (Anim.Menu && Anim.Menu != this) Anim.Menu->StopAnimation();
  if (Anim.Thread) StopAnimation();
  TdxBarMenuAnimations style = FAnimationStyle;
  // maRandom picks slide or unfold about half the time each.
  if (style == maRandom) style = std::rand() % 100 >= 50 ? maSlide : maUnfold;
  TAnimation& a = Anim;
  a.Menu = this;
  a.Wnd = Handle();
  a.Stop = false;
  a.Closing = false;
  a.Style = style;
  // Reversed when the menu grows toward the left or top: it opens that way and was not flipped, or
  // opens the other way and was flipped. This anchors it at the edge next to its opener.
  a.ReverseH = (!OpensRight && !FFlippedH) || (OpensRight && FFlippedH);
  a.ReverseV = (!OpensDown && !FFlippedV) || (OpensDown && FFlippedV);
  a.ClientWidth = ClientWidth();
  a.ClientHeight = ClientHeight();
  a.NcWidth = Width() - a.ClientWidth;
  a.NcHeight = Height() - a.ClientHeight;
  a.Final = RECT{Left(), Top(), Left() + Width(), Top() + Height()};
  if (style == maSlide) {
    a.Step = 17;
    a.Total = a.ClientHeight;
  } else {
    a.Step = 8;
    a.Diff = a.ClientHeight - a.ClientWidth;
    a.Total = a.Diff < 1 ? a.ClientHeight : a.ClientWidth;
  }
  HDC screen = GetDC(nullptr);
  a.MemDC = CreateCompatibleDC(screen);
  // The finished menu is painted once into an off-screen bitmap, at least 1×1, and the worker
  // copies from it on every frame.
  a.Bitmap = CreateCompatibleBitmap(screen, std::max(1, a.ClientWidth), std::max(1, a.ClientHeight));
  ReleaseDC(nullptr, screen);
  a.OldBitmap = SelectObject(a.MemDC, a.Bitmap);
  // FAnimate is cleared only around painting the image and set again before the worker starts.
  FAnimate = false;
  PaintMenu(a.MemDC);
  FAnimate = true;
  a.Thread = CreateThread(nullptr, 0, AnimationThread, nullptr, 0, nullptr);
  // If the thread cannot be made, the animation is ended at once and the off-screen image is
  // freed.
  if (!a.Thread) StopAnimation();
}

void TdxBarSubMenuControl::StopAnimation(bool Closing) {
  TAnimation& a = Anim;
  // This menu is not the animated one: either its animation never began, or it has already ended.
  if (a.Menu != this) {
    if (FAnimate && !Closing) {
      // Never started (no thread): show the finished window at once.
      FAnimate = false;
      if (HandleAllocated() && !FClosing) ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    }
    return;
  }
  if (a.Thread) {
    // Closing also covers a menu that is being closed, so the worker skips its final resize.
    a.Closing = Closing || FClosing;
    a.Stop = true;
    // The worker moves the window with messages sent to this thread: those are served while it ends.
    dxBarWaitForAnimation(a.Thread);
    CloseHandle(a.Thread);
  }
  if (a.MemDC) {
    SelectObject(a.MemDC, a.OldBitmap);
    DeleteDC(a.MemDC);
  }
  if (a.Bitmap) DeleteObject(a.Bitmap);
  // Read before the record is reset, because the steps below depend on it.
  bool closing = a.Closing;
  a.Menu = nullptr;
  a.Wnd = nullptr;
  a.Thread = nullptr;
  a.MemDC = nullptr;
  a.Bitmap = nullptr;
  a.OldBitmap = nullptr;
  a.Stop = false;
  a.Closing = false;
  FAnimate = false;
  if (!closing && !FClosing && HandleAllocated()) {
    // After a normal end the bounds are refreshed from the window the worker sized, and the whole
    // menu is repainted at once.
    UpdateBounds();
    InvalidateRect(Handle(), nullptr, TRUE);
    FlushPaintMessages();
  }
}

// ---------------------------------------------------------------------------------------------------
// Messages

void TdxBarSubMenuControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ACTIVATE:
      // Activation goes to the default handler rather than the base class.
      DefaultHandler(Message);
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_KEYDOWN:
      // The base leaves the keys of menu windows to them.
      WMKeyDown(Message);
      return;
    case WM_NCCALCSIZE:
      WMNCCalcSize(Message);
      return;
    case WM_NCPAINT:
      WMNCPaint(Message);
      return;
    case WM_TIMER:
      WMTimer(Message);
      return;
    case WM_DXANIMATIONDONE:
      StopAnimation();
      return;
    case CM_FONTCHANGED:
      TCustomdxBarControl::Dispatch(Message);
      // The expand button height is measured again with the new font after the base has applied
      // it.
      CalcDrawingConsts();
      return;
  }
  TCustomdxBarControl::Dispatch(Message);
}

void TdxBarSubMenuControl::WMNCCalcSize(TMessage& Message) {
  auto* r = reinterpret_cast<RECT*>(Message.LParam);
  // A one-pixel non-client border on every side, which WMNCPaint draws. This is where the
  // animation's default NcWidth and NcHeight of 2 come from.
  InflateRect(r, -1, -1);
  Message.Result = 0;
}

void TdxBarSubMenuControl::WMNCPaint(TMessage&) {
  HDC dc = GetWindowDC(Handle());
  RECT r;
  GetWindowRect(Handle(), &r);
  OffsetRect(&r, -r.left, -r.top);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  // The top and left lines use the face colour, and the right and bottom get a raised outer edge.
  RECT top{0, 0, r.right, 1}, left{0, 0, 1, r.bottom};
  FillRect(dc, &top, face);
  FillRect(dc, &left, face);
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
  ReleaseDC(Handle(), dc);
}

void TdxBarSubMenuControl::WMTimer(TMessage& Message) {
  UINT_PTR id = Message.WParam;
  KillTimer(Handle(), id);
  if (id == ScrollTimerId) {
    FScrollTimer = 0;
    POINT p;
    GetCursorPos(&p);
    POINT c = ScreenToClient(p);
    bool up = FScrollBy < 0;
    RECT row = ScrollRowRect(!up);
    // Scrolling goes on one row every 80 ms while the pointer stays on the arrow row and there is
    // more to scroll. Otherwise it stops.
    if (PtInRect(&row, c) && (up ? CanScrollUp() : CanScrollDown())) {
      SetFirstVisibleIndex(FFirstVisible + FScrollBy);
      FScrollTimer = SetTimer(Handle(), ScrollTimerId, 80, nullptr);
    } else {
      FScrollTimer = 1;  // stop the way every stop goes
      StopScrollTimer();
    }
    return;
  }
  // A delay timer that fired is forgotten, so StopDelayTimer does not kill it again.
  if (FDelayTimer == id) FDelayTimer = 0;
  if (id == ExpandTimerId) SetMarkState(2);
  // The button does not turn hot while a child menu is open.
  if (id == ExpandHotTimerId && !ChildSubMenu) SetMarkState(1);
}

void TdxBarSubMenuControl::WMKeyDown(TMessage& Message) {
  // A key ends any animation first, so it acts on the menu at its full size.
  StopAnimation();
  uint16_t key = uint16_t(Message.WParam);
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
  if ((key == VK_TAB || key == VK_DOWN) && HasHiddenLinks()) {
    if (ctrl && key == VK_DOWN) {
      SetMarkState(2);
      return;
    }
    // Tab or Down on the last shown row expands the menu. The key is then sent again, so the
    // selection moves on into the rows that have just appeared.
    if (!ctrl && !shift && !alt && FSelectedControl &&
        FSelectedControl->Link() == FItemLinks->ShownItems(FItemLinks->ShownCount() - 1)) {
      SetMarkState(2);
      if (IsBarControl(this) && HandleAllocated()) SendMessageA(Handle(), WM_KEYDOWN, key, 1);
      return;
    }
  }
  if (!ActiveBarControl() || !FItemLinks) return;
  // A letter shared by rows, or the row of one that keeps the menu open, shows the whole menu first.
  if (((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) && FBarManager &&
      FBarManager->Style() == bmsEnhanced && HasHiddenLinks()) {
    TShiftState state;
    if (shift) state.Include(ssShift);
    TdxBarItemLink* from = FSelectedControl ? FSelectedControl->Link() : nullptr;
    if (TdxBarItemLink* found = FItemLinks->FindByAccel(key, state, from); found && found->Control()) {
      TdxBarItemLink* other = FItemLinks->FindByAccel(key, state, found);
      // The menu expands when another row shares the letter, or when the matching row would keep
      // the menu open.
      if ((other && other != found) || !found->Control()->ClosesSubMenuOnClick()) SetMarkState(2);
    }
  }
  if (!IsBarControl(this)) return;
  TCustomdxBarControl::WMKeyDown(Message);
  // The base handler may have closed this menu, so it is checked again before going on.
  if (!IsBarControl(this) || !ActiveBarControl()) return;
  TCustomdxBarControl* parent = IsBarControl(FParentBar) ? FParentBar : nullptr;
  bool parentIsMenu = dynamic_cast<TdxBarSubMenuControl*>(parent) != nullptr;
  switch (key) {
    case VK_RETURN:
      if (FSelectedControl) FSelectedControl->Click();
      break;
    case VK_ESCAPE:
    case VK_LEFT: {
      // Left under a bar that is not a menu is passed to the root bar, which moves to the
      // neighbouring top-level item.
      if (key == VK_LEFT && parent && !parentIsMenu) {
        if (TCustomdxBarControl* root = GetRootBarControl(this))
          if (root->HandleAllocated()) SendMessageA(root->Handle(), WM_KEYDOWN, VK_LEFT, 0);
        break;
      }
      if (parent && parent->SelectedControl()) {
        // ClosingOneLevel is set while the parent's selected control closes this menu, and cleared
        // even on an exception.
        ClosingOneLevel = true;
        TScopeExit done([] { ClosingOneLevel = false; });
        parent->SelectedControl()->CloseUp();
      } else if (!parent && key == VK_ESCAPE) {
        CloseMenu();
      }
      break;
    }
    case VK_RIGHT: {
      TdxBarItemControl* c = FSelectedControl;
      auto* button = dynamic_cast<TdxBarButtonControl*>(c);
      // Right opens a sub item as Return would, and opens the menu of a drop-down button. On any
      // other row it is passed to the root bar.
      if (IsSubItem(c)) {
        SendMessageA(Handle(), WM_KEYDOWN, VK_RETURN, 0);
      } else if (button && button->IsDropDownStyle()) {
        button->OpenDropDownMenu(false);
      } else if (parent) {
        if (TCustomdxBarControl* root = GetRootBarControl(this))
          if (root != this && root->HandleAllocated()) SendMessageA(root->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
      }
      break;
    }
  }
}

void TdxBarSubMenuControl::WMLButtonDown(TMessage& Message) {
  // Clicks are ignored while the arrows are scrolling.
  if (FScrollTimer) return;
  // The press is meant for the rows as the user sees them open: the window takes its full size first.
  StopAnimation();
  if (!IsBarControl(this) || !HandleAllocated()) return;
  TCustomdxBarControl::WMLButtonDown(Message);
  if (!IsBarControl(this) || !HandleAllocated()) return;
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  RECT b = ExpandButtonRect();
  if (HasHiddenLinks() && PtInRect(&b, p)) {
    // A first click on the expand button makes it hot and clears the selection. A click on the hot
    // button expands the menu.
    if (FMarkState == 1) {
      SetMarkState(2);
    } else {
      SelectItem(nullptr);
      SetMarkState(1);
    }
  }
}

void TdxBarSubMenuControl::WMMouseMove(TMessage& Message) {
  POINT screen;
  GetCursorPos(&screen);
  // The worker's resizing makes the window send mouse moves even when the pointer stands still.
  // Comparing against the last cursor position lets only real movement end an animation or start
  // scrolling.
  bool moved = screen.x != FLastScrollCursor.x || screen.y != FLastScrollCursor.y;
  if (Anim.Menu == this) {
    if (!moved) return;
    StopAnimation();
  }
  POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  RECT client = ClientRect();
  // An entry into the client area drops the parent's ReselectControl down again.
  if (PtInRect(&client, p) && ReselectControl && FParentBar && IsBarControl(FParentBar))
    FParentBar->DropDownItem(ReselectControl);
  if (!IsBarControl(this)) return;
  if (HasHiddenLinks()) {
    RECT b = ExpandButtonRect();
    bool on = PtInRect(&b, p) != FALSE;
    if (on && FMarkState == 0) SetMarkState(1);
    if (!on && FMarkState == 1) SetMarkState(0);
  }
  int by = 0;
  if (CanScrollUp()) {
    RECT r = ScrollRowRect(false);
    if (PtInRect(&r, p)) by = -1;
  }
  if (!by && CanScrollDown()) {
    RECT r = ScrollRowRect(true);
    if (PtInRect(&r, p)) by = 1;
  }
  if (by) {
    // Scrolling starts only on real movement and only if it is not already running. The selection
    // is cleared so no row stays hot under the arrow.
    if (!FScrollTimer && moved) {
      FLastScrollCursor = screen;
      if (FBarManager && FBarManager->SelectedItem() && FBarManager->SelectedItem()->Parent() == this)
        FBarManager->SetSelectedItem(nullptr);
      SelectItem(nullptr);
      FScrollBy = by;
      FScrollTimer = SetTimer(Handle(), ScrollTimerId, 80, nullptr);
    }
    return;
  }
  FLastScrollCursor = screen;
  if (FScrollTimer) StopScrollTimer();
  TCustomdxBarControl::WMMouseMove(Message);
}
