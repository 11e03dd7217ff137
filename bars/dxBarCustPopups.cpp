// Menus the bars build for themselves: the toolbar list, the customizing popup of one link and the quick
// customization of a toolbar. Their items are ordinary items that belong to no form; one list keeps them
// until no link uses them.
#include <windowsx.h>

#include <algorithm>

#include "dxBarBars.h"
#include "dxBarCommon.h"
#include "dxBarCustomizing.h"
#include "dxBarItemControls.h"
#include "dxBarItems.h"
#include "dxBarManager.h"
#include "dxBarQuickCust.h"
#include "dxBarSubMenu.h"
#include "dxBarWindows.h"

// ---------------------------------------------------------------------------------------------------
// Popup items

namespace {

// Hears of every listed item that goes away (its manager or a test may free it first), so the list
// never holds a freed item.
class TPopupItemKeeper : public TComponent {
public:
  // Nothing owns the keeper; the single instance made in Keeper lives for the rest of the process.
  TPopupItemKeeper() : TComponent(nullptr) {}
  // Popup items taken away from their owners, in the order they were added; an item added twice is
  // listed twice.
  std::vector<TdxBarItem*> Items;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // A component that is going away is erased everywhere it appears; one that was never listed
    // leaves the list unchanged.
    if (Operation == opRemove) Items.erase(std::remove(Items.begin(), Items.end(), AComponent), Items.end());
  }
};

TPopupItemKeeper& Keeper() {
  // Made on the first call and never freed, so the list exists before any item is added and
  // outlives every popup.
  static TPopupItemKeeper* k = new TPopupItemKeeper;
  return *k;
}

}  // namespace

// A null item is ignored. The item is taken out of its owner's components so that the owner no
// longer lists it, and the free notification removes it from the list if it is freed elsewhere.
void dxBarAddPopupItem(TdxBarItem* AItem) {
  if (!AItem) return;
  if (TComponent* owner = AItem->Owner()) owner->RemoveComponent(AItem);
  Keeper().Items.push_back(AItem);
  AItem->FreeNotification(&Keeper());
}

// Counts every kept item, including items that are still linked.
int dxBarPopupItemCount() { return int(Keeper().Items.size()); }

// Collects the idle items first and frees them afterwards, because each Free sends opRemove to the
// keeper, which erases from Items and would break a loop over that vector.
void dxBarFreeIdlePopupItems() {
  std::vector<TdxBarItem*> idle;
  for (auto* i : Keeper().Items)
    if (i->LinkCount() == 0) idle.push_back(i);
  for (auto* i : idle) TObject::Free(i);
}

namespace {

// A new item of the manager for one of these menus.
template <class T>
T* NewPopupItem(TdxBarManager* M, const std::string& Caption) {
  // The item is made with the parent form as its owner and is at once handed to the keeper, which
  // removes it from that form's components.
  T* item = new T(M->ParentForm());
  dxBarAddPopupItem(item);
  item->SetCaption(Caption);
  return item;
}

// Appends a link to the end of Links; the group flag is set only when it is asked for, and is
// otherwise left as Add made it.
TdxBarItemLink* AddLink(TdxBarItemLinks* Links, TdxBarItem* Item, bool BeginGroup = false) {
  TdxBarItemLink* l = Links->Add();
  l->SetItem(Item);
  if (BeginGroup) l->SetBeginGroup(true);
  return l;
}

// Shows a popup of its own links at a screen point.
void ShowPopupAt(TdxBarSubMenuControl* W, POINT P) {
  // WM_CANCELMODE goes to the manager's form and the capture is released before the popup shows,
  // so the form stops tracking the mouse. The popup keeps its size and moves its top-left corner
  // to P.
  TCustomForm* form = W->BarManager() ? W->BarManager()->ParentForm() : nullptr;
  if (form && form->HandleAllocated()) SendMessageA(form->Handle(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  W->SetBounds(P.x, P.y, W->Width(), W->Height());
  W->Show();
}

// Links owned by a bar whose collection is detached, or by either of the two popups, count as
// temporary.
bool IsTemporaryOwner(TPersistent* AOwner) {
  if (auto* bar = dynamic_cast<TdxBar*>(AOwner)) return bar->Bars() && bar->Bars()->Detached();
  return dynamic_cast<TdxBarToolbarsPopup*>(AOwner) || dynamic_cast<TdxBarCustomizingPopup*>(AOwner);
}

// A popup window with a collection of links of its own.
void OwnLinks(TdxBarSubMenuControl* W, TdxBarManager* M) {
  // The collection belongs to the manager and to this window, and recent-item use is switched off
  // for the popup's rows.
  auto* links = new TdxBarItemLinks(M, W);
  links->SetUseRecentItems(false);
  links->SetBarControl(W);
  W->SetItemLinks(links);
}

void FreeOwnLinks(TdxBarSubMenuControl* W) {
  // The base's BeforeDestruction let go of the controls and of the links' window.
  TdxBarItemLinks* links = W->ItemLinks();
  // The window is detached from the collection before the collection is freed, so it never points
  // at a freed collection.
  W->SetItemLinks(nullptr);
  TObject::Free(links);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Toolbar list

TdxBarToolbarsPopup::TdxBarToolbarsPopup(TdxBarManager* ABarManager) : TdxBarSubMenuControl(ABarManager) {
  OwnLinks(this, ABarManager);
}

TdxBarToolbarsPopup::~TdxBarToolbarsPopup() { FreeOwnLinks(this); }

// A null manager yields null. Kept items that no link uses any more are freed first. If the
// manager adds no links, the window is freed and null is returned. The window is returned only if
// it is still a bar control after being shown.
TdxBarToolbarsPopup* TdxBarToolbarsPopup::ShowAt(TdxBarManager* ABarManager, POINT P) {
  if (!ABarManager) return nullptr;
  dxBarFreeIdlePopupItems();
  auto* w = new TdxBarToolbarsPopup(ABarManager);
  ABarManager->FillToolbarsPopup(w->ItemLinks());
  if (w->ItemLinks()->Count() == 0) {
    TObject::Free(w);
    return nullptr;
  }
  ShowPopupAt(w, P);
  return IsBarControl(w) ? w : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Customizing popup of one link

namespace {

// The order is relied on: the caption id is dxSBAR_CP_RESET + row, and the paint style is row -
// rDefaultStyle. For example, rTextInMenus (5) - rDefaultStyle (3) gives TdxBarPaintStyle(2).
enum TRow { rReset, rDelete, rName, rDefaultStyle, rTextOnly, rTextInMenus, rImageAndText, rBeginGroup, rVisible,
            rMostRecentlyUsed };

// The customizing popup that is shown, or nullptr; the destructor and DestroyWnd clear it only
// when it is their own window.
TdxBarCustomizingPopup* OpenPopup = nullptr;
// The link the rows act on and the popup that set it: a row's click runs after the menu closed (the
// chain closes first), so the link stays until that popup is freed, and not a moment longer.
TdxBarItemLink* CustLink = nullptr;
TdxBarCustomizingPopup* CustLinkOwner = nullptr;

// A single object is used so that the rows' handlers can be bound as TNotifyEvent members; all the
// state it reads is in the globals above.
struct TRowHandlers {
  // Acts on the link that is current when the click arrives, chosen by the row's Tag; it does
  // nothing for a sender that is not an item, or when no link is set.
  void Click(TObject* Sender) {
    auto* item = dynamic_cast<TdxBarItem*>(Sender);
    TdxBarItemLink* link = CustLink;
    if (!item || !link) return;
    switch (item->Tag()) {
      // An empty set of user defines takes the link back to its defaults.
      case rReset: link->SetUserDefine(TdxBarUserDefines{}); break;
      case rDelete: TObject::Free(link); break;
      case rDefaultStyle:
      case rTextOnly:
      case rTextInMenus:
      // The four style rows map to the four paint styles through their offset from rDefaultStyle.
      case rImageAndText: link->SetUserPaintStyle(TdxBarPaintStyle(item->Tag() - rDefaultStyle)); break;
      case rBeginGroup: link->SetBeginGroup(!link->BeginGroup()); break;
      case rVisible: link->SetVisible(!link->Visible()); break;
      case rMostRecentlyUsed: link->SetMostRecentlyUsed(!link->MostRecentlyUsed()); break;
    }
  }
  // A non-empty name is stored as the user caption only when it differs from the link's caption.
  // An empty name closes the open popup first and then reports the error, so the message box never
  // sits under an open menu.
  void NameChange(TObject* Sender) {
    auto* edit = dynamic_cast<TdxBarEdit*>(Sender);
    TdxBarItemLink* link = CustLink;
    if (!edit || !link) return;
    std::string text = edit->StoredText();
    if (!text.empty()) {
      if (text != link->Caption()) link->SetUserCaption(text);
      return;
    }
    if (OpenPopup) OpenPopup->CloseMenu();
    Application->MessageBox(dxBarResStr(dxSBAR_COMMANDNAMECANNOTBEBLANK), Application->Title(), MB_OK | MB_ICONERROR);
  }
} RowHandlers;

}  // namespace

// The popup opens without animation.
TdxBarCustomizingPopup::TdxBarCustomizingPopup(TdxBarManager* ABarManager) : TdxBarSubMenuControl(ABarManager) {
  OwnLinks(this, ABarManager);
  AllowAnimation = false;
}

TdxBarCustomizingPopup::~TdxBarCustomizingPopup() {
  if (OpenPopup == this) OpenPopup = nullptr;
  // Clears the link and its owner only when this popup set them, so a newer popup's link stays.
  if (CustLinkOwner == this) CustLink = nullptr, CustLinkOwner = nullptr;
  FreeOwnLinks(this);
}

TdxBarCustomizingPopup* TdxBarCustomizingPopup::Current() { return OpenPopup; }
TdxBarItemLink* TdxBarCustomizingPopup::CustomizingLink() { return CustLink; }

// Only the link this popup is about matters: it is forgotten, and an open popup that is not
// already closing closes.
void TdxBarCustomizingPopup::LinkFreed(TdxBarItemLink* ALink) {
  if (!ALink || ALink != CustLink) return;
  CustLink = nullptr;
  if (OpenPopup && !OpenPopup->Closing()) OpenPopup->CloseMenu();
}

// When the window goes, the link's bar control drops its selection, but only while that control
// still exists and still selects the link's own control.
void TdxBarCustomizingPopup::DestroyWnd() {
  // The link's own window drops the selection the popup was about.
  if (CustLinkOwner == this && CustLink)
    if (TCustomdxBarControl* bc = CustLink->BarControl();
        bc && IsBarControl(bc) && CustLink->Control() && bc->SelectedControl() == CustLink->Control())
      bc->SetSelectedItem(nullptr);
  if (OpenPopup == this) OpenPopup = nullptr;
  TdxBarSubMenuControl::DestroyWnd();
}

// Returns null for a link without a manager. Only one customizing popup stays open, because an
// earlier one is closed first. The rows are built, the manager may change them, and then the
// globals are set before the popup shows.
TdxBarCustomizingPopup* TdxBarCustomizingPopup::ShowFor(TdxBarItemLink* ALink, POINT P) {
  TdxBarManager* m = ALink ? ALink->BarManager() : nullptr;
  if (!m) return nullptr;
  if (OpenPopup && !OpenPopup->Closing()) OpenPopup->CloseMenu();
  dxBarFreeIdlePopupItems();
  auto* w = new TdxBarCustomizingPopup(m);
  TdxBarItemLinks* links = w->ItemLinks();
  TNotifyEvent click(&RowHandlers, &TRowHandlers::Click);
  // Each button takes its caption from its row, is tagged with the row for Click, and is
  // checked-style when Checked is true.
  auto button = [&](TRow Row, bool Checked, bool Group = false) {
    auto* b = NewPopupItem<TdxBarButton>(m, dxBarResStr(dxSBAR_CP_RESET + Row));
    b->SetTag(Row);
    if (Checked) b->SetButtonStyle(bsChecked);
    b->OnClick = click;
    AddLink(links, b, Group);
    return b;
  };
  button(rReset, false);
  button(rDelete, false);
  auto* name = NewPopupItem<TdxBarEdit>(m, dxBarResStr(dxSBAR_CP_RESET + rName));
  name->SetTag(rName);
  name->SetText(ALink->Caption());
  name->OnChange = TNotifyEvent(&RowHandlers, &TRowHandlers::NameChange);
  // The name row starts the second group of rows.
  AddLink(links, name, true);
  auto* item = dynamic_cast<TdxBarButton*>(ALink->Item());
  // Styles are offered only for a button item that allows them; otherwise the four rows stay
  // disabled and none of them is down, because psStandard is compared against them.
  bool styles = item && item->CanSetPaintStyle();
  TdxBarPaintStyle current = styles ? ALink->PaintStyle() : psStandard;
  for (TRow r : {rDefaultStyle, rTextOnly, rTextInMenus, rImageAndText}) {
    TdxBarButton* b = button(r, true, r == rDefaultStyle);
    // The four style rows share group index -1000 and are made down only for the current style.
    b->SetGroupIndex(-1000);
    b->SetDown(current == TdxBarPaintStyle(r - rDefaultStyle));
    b->SetEnabled(styles);
  }
  TdxBarButton* group = button(rBeginGroup, true, true);
  group->SetDown(ALink->BeginGroup());
  // Begin-group is disabled for the first link (index 0), since nothing comes before it.
  group->SetEnabled(ALink->Index() > 0);
  TdxBarButton* visible = button(rVisible, true);
  visible->SetDown(ALink->Visible());
  TdxBarButton* recent = button(rMostRecentlyUsed, true);
  recent->SetDown(ALink->MostRecentlyUsed());
  // Showing links or usage is the designer's business.
  if (!m->Designing()) visible->SetVisible(ivNever);
  // The most-recently-used row shows only in design mode with the enhanced style.
  if (!m->Designing() || m->Style() != bmsEnhanced) recent->SetVisible(ivNever);
  m->DoShowCustomizingPopup(links);
  OpenPopup = w;
  CustLink = ALink;
  CustLinkOwner = w;
  ShowPopupAt(w, P);
  return IsBarControl(w) ? w : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Quick customization: the check rows

namespace {

// The open quick customization control, or nullptr; only one is open at a time.
TdxBarQuickControl* Quick = nullptr;
// The id of the thread timer, where 0 means none.
UINT_PTR QuickTimer = 0;

// The check square at a row's left, as tall as the row.
RECT CheckSquare(RECT R) { return RECT{R.left, R.top, R.left + (R.bottom - R.top), R.bottom}; }

// Fills the square with the face colour; when checked, an area inset by 2 gets the checker brush,
// a sunken edge and a tick. For a square from 0 to 16, the inset area is 2..14 and its centre is
// 8, so x = 5 and y = 7; each stroke runs from (5,7+k) to (7,9+k) to (12,4+k), for k = 0..2.
void DrawCheck(HDC DC, RECT Sq, bool Checked) {
  FillRect(DC, &Sq, GetSysColorBrush(COLOR_BTNFACE));
  if (!Checked) return;
  RECT in = Sq;
  InflateRect(&in, -2, -2);
  FillRect(DC, &in, dxCheckerBrush());
  DrawEdge(DC, &in, BDR_SUNKENOUTER, BF_RECT);
  // A tick of three strokes, centred.
  int x = (in.left + in.right) / 2 - 3, y = (in.top + in.bottom) / 2 - 1;
  // The pen is freed, and the old object selected back, when these two go out of scope.
  TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
  TSelectObject sel(DC, pen.Handle);
  for (int k = 0; k < 3; ++k) {
    MoveToEx(DC, x, y + k, nullptr);
    LineTo(DC, x + 2, y + 2 + k);
    LineTo(DC, x + 7, y - 3 + k);
  }
}

// Only compares pointers and never dereferences Link, so a link that is no longer in the bar just
// gives false.
bool HoldsLink(TdxBar* Bar, TdxBarItemLink* Link) {
  if (!Bar || !Link) return false;
  for (int i = 0; i < Bar->ItemLinks()->Count(); ++i)
    if (Bar->ItemLinks()->Items(i) == Link) return true;
  return false;
}

}  // namespace

void dxBarRegisterQuickCustItems() {
  // The links of these menus and of the quick customization's bar are no part of the stored layout.
  dxBarSetTemporaryLinksOwnerTest(IsTemporaryOwner);
  dxBarRegisterItem(TdxBarQuickCustItem::StaticClass(), &dxMakeItemControl<TdxBarQuickCustItemControl>, false);
  dxBarRegisterItem(TdxBarQuickCustExtButton::StaticClass(), &dxMakeItemControl<TdxBarQuickCustExtButtonControl>,
                    false);
}

// A row only reaches its link while the quick control of that link's bar is open and the link stands.
TdxBarItemLink* TdxBarQuickCustItem::ToolbarLink() const {
  // Yields null when no quick control is open, when its toolbar is gone, or when that toolbar
  // shows another bar than FBar.
  if (!Quick || !IsBarControl(Quick->Toolbar()) || Quick->Toolbar()->Bar() != FBar) return nullptr;
  return HoldsLink(FBar, FToolbarLink) ? FToolbarLink : nullptr;
}

// The bar and the link are stored even when the link has no item; the caption, glyph, image, hint
// and shortcut are copied only when there is an item.
void TdxBarQuickCustItem::SetToolbarLink(TdxBar* ABar, TdxBarItemLink* ALink) {
  FBar = ABar;
  FToolbarLink = ALink;
  TdxBarItem* item = ALink ? ALink->Item() : nullptr;
  if (!item) return;
  SetCaption(ALink->Caption());
  if (TBitmap* g = ALink->Glyph()) SetGlyph(g);
  SetImageIndex(item->ImageIndex());
  SetHint(item->Hint());
  SetShortCut(item->ShortCut());
}

// Toggles the toolbar link's visibility and repaints every control of this row, so that each one
// redraws its check.
void TdxBarQuickCustItem::Click() {
  TdxBarItemLink* l = ToolbarLink();
  if (!l) return;
  l->SetVisible(!l->Visible());
  for (int i = 0; i < LinkCount(); ++i)
    if (TdxBarItemControl* c = Links(i)->Control()) c->Repaint();
}

// Adds a square as wide as the row is tall for the check; for example, a row 22 pixels high is 22
// pixels wider.
int TdxBarQuickCustItemControl::GetWidth() { return TdxBarButtonControl::GetWidth() + GetHeight(); }

// The check shows the live visibility of the toolbar link, and the button is painted in the rest
// of the row, to the right of the square.
void TdxBarQuickCustItemControl::Paint(HDC DC, RECT R, int State) {
  RECT sq = CheckSquare(R);
  auto* row = dynamic_cast<TdxBarQuickCustItem*>(Item());
  TdxBarItemLink* l = row ? row->ToolbarLink() : nullptr;
  DrawCheck(DC, sq, l && l->Visible());
  R.left = sq.right;
  TdxBarButtonControl::Paint(DC, R, State);
}

int TdxBarQuickCustExtButtonControl::GetWidth() { return TdxBarButtonControl::GetWidth() + GetHeight(); }

void TdxBarQuickCustExtButtonControl::Paint(HDC DC, RECT R, int State) {
  RECT sq = CheckSquare(R);
  // This row's square holds no check: it is plain face colour, or highlight colour while the row
  // is selected.
  FillRect(DC, &sq, GetSysColorBrush(IsSelected() ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  R.left = sq.right;
  TdxBarButtonControl::Paint(DC, R, State);
}

// ---------------------------------------------------------------------------------------------------
// Quick customization: the window

namespace {

void StopQuickTimer() {
  if (QuickTimer) KillTimer(nullptr, QuickTimer);
  QuickTimer = 0;
}

// While the popup is open: a selection on another toolbar closes it.
void CALLBACK QuickTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // No exception may leave a Windows timer callback, so any exception is handed to
  // HandleCallbackException.
  try {
    TdxBarQuickControl* q = Quick;
    if (!q) {
      StopQuickTimer();
      return;
    }
    TdxBarManager* m = q->BarManager();
    TdxBarItemControl* sel = m ? m->SelectedItem() : nullptr;
    TdxBarControl* root = sel ? GetItemControlRootToolbar(sel) : nullptr;
    // A selection whose root toolbar is another control resets the mark state of this control's
    // toolbar; the timer keeps firing until it is stopped.
    if (root && root != q && IsBarControl(q->Toolbar())) q->Toolbar()->SetMarkState(0);
  } catch (...) {
    HandleCallbackException(nullptr);
  }
}

// The hidden bar that holds the popup's links: in a collection of its own, so it is none of the
// manager's bars.
TdxBar* MakeHiddenBar(TdxBarControl* AToolbar) {
  // The bar cannot be closed, has no quick customizing of its own, is hidden, and takes the source
  // bar's font settings.
  auto* bars = new TdxBars(AToolbar->BarManager(), true);
  TdxBar* bar = bars->Add();
  bar->SetAllowClose(false);
  bar->SetAllowQuickCustomizing(false);
  bar->SetHidden(true);
  if (TdxBar* src = AToolbar->Bar()) {
    bar->SetFont(src->Font());
    bar->SetUseOwnFont(src->UseOwnFont());
  }
  return bar;
}

// A floating toolbar's mark rectangle is offset from its window's corner, and a docked toolbar's
// from its client origin. For example, a floating window at (100,50) with a mark of (0,0,10,20)
// gives (100,50,110,70).
RECT ScreenMarkRect(TdxBarControl* T) {
  RECT m = T->MarkRect();
  POINT o{0, 0};
  if (T->DockingStyle() == dsNone) {
    RECT w;
    GetWindowRect(T->Handle(), &w);
    o = POINT{w.left, w.top};
  } else {
    o = T->ClientToScreen(o);
  }
  OffsetRect(&m, o.x, o.y);
  return m;
}

}  // namespace

// Quick is set before the links are filled. Only the toolbar's links that are not shown, or whose
// control has an empty rectangle, are copied here; each copy remembers its original link.
TdxBarQuickControl::TdxBarQuickControl(TdxBarControl* AToolbar, RECT MarkRect)
    : TdxBarControl(AToolbar->BarManager(), MakeHiddenBar(AToolbar)), FToolbar(AToolbar) {
  FHiddenBar = Bar();
  FHiddenBars = FHiddenBar->Bars();
  Quick = this;
  TdxBarManager* m = FBarManager;
  TdxBarItemLinks* links = FHiddenBar->ItemLinks();
  SetItemLinks(links);
  links->SetBarControl(this);
  // The toolbar's links that got no place there.
  if (TdxBarItemLinks* src = AToolbar->ItemLinks())
    for (int i = 0; i < src->VisibleCount(); ++i) {
      TdxBarItemLink* l = src->VisibleItems(i);
      if (src->IndexOfShown(l) >= 0 && !(l->Control() && IsRectEmpty(&l->ItemRect))) continue;
      TdxBarItemLink* copy = links->Add();
      copy->Assign(l);
      copy->SetOriginalItemLink(l);
    }
  // The "Add or Remove" submenu is enabled only when the bar allows quick customizing, and it
  // rebuilds its rows each time it opens.
  FAddRemove = NewPopupItem<TdxBarSubItem>(m, dxBarResStr(dxSBAR_ADDREMOVEBUTTONS));
  FAddRemove->SetEnabled(AToolbar->Bar() && AToolbar->Bar()->AllowQuickCustomizing());
  FAddRemove->OnPopup = Bind(this, &TdxBarQuickControl::FillAddRemove);
  // The manager frees its items before its windows: the popup hears of it.
  FAddRemove->FreeNotification(this);
  AddLink(links, FAddRemove, true);
  // The font change is run before Place, so the controls are measured with the bar's font.
  Perform(CM_FONTCHANGED, 0, 0);
  Place(MarkRect);
}

// Marks the control as closing and clears Quick if it is this control. The timer is stopped only
// when no other quick control is open, and any pending deferred free of this control is cancelled.
void TdxBarQuickControl::BeforeDestruction() {
  FClosing = true;
  if (Quick == this) Quick = nullptr;
  if (!Quick) StopQuickTimer();
  dxBarForgetFreeAfterMessage(this);
  TdxBarControl::BeforeDestruction();
  // The window goes while the hidden bar it shows still stands.
  if (HandleAllocated()) DestroyHandle();
}

// The links are detached before the hidden bars, which hold them, are freed; FAddRemove is null if
// the manager freed it first.
TdxBarQuickControl::~TdxBarQuickControl() {
  SetItemLinks(nullptr);
  TObject::Free(FAddRemove);
  TObject::Free(FHiddenBars);
}

void TdxBarQuickControl::Notification(TComponent* AComponent, TOperation Operation) {
  TdxBarControl::Notification(AComponent, Operation);
  // Forgets the submenu once it is freed, so the destructor does not free it again.
  if (Operation == opRemove && AComponent == FAddRemove) FAddRemove = nullptr;
}

TdxBarQuickControl* TdxBarQuickControl::Instance() { return Quick; }

// Asking again for the same toolbar does nothing. An earlier popup on a live toolbar only has that
// toolbar's mark state reset, while one whose toolbar is gone is closed directly. The new control
// registers itself in Quick.
void TdxBarQuickControl::Open(TdxBarControl* AToolbar) {
  if (!AToolbar || !AToolbar->HandleAllocated() || !AToolbar->BarManager()) return;
  if (Quick && Quick->FToolbar == AToolbar) return;
  if (Quick) {
    if (IsBarControl(Quick->FToolbar))
      Quick->FToolbar->SetMarkState(0);
    else
      Quick->Close();
  }
  dxBarFreeIdlePopupItems();
  new TdxBarQuickControl(AToolbar, ScreenMarkRect(AToolbar));
}

void TdxBarQuickControl::CloseFor(TdxBarControl* AToolbar) {
  if (Quick && Quick->FToolbar == AToolbar) Quick->Close();
}

// Not started while the popup is active or is the control being selected; a new 200 ms thread
// timer replaces the old one.
void TdxBarQuickControl::StartClosingTimer(TCustomdxBarControl* ASelecting) {
  if (!Quick || Quick->Active() || Quick == ASelecting) return;
  StopQuickTimer();
  QuickTimer = SetTimer(nullptr, 0, 200, QuickTimerProc);
}

void TdxBarQuickControl::MouseMessage(HWND AWnd, UINT AMsg, POINT AScreen) {
  TdxBarQuickControl* q = Quick;
  // Only the client mouse-button and wheel messages and the non-client button messages count; a
  // closing popup and presses on the popup itself are ignored.
  if (!q || q->FClosing || !((AMsg >= 0x201 && AMsg <= 0x20A) || (AMsg >= 0xA1 && AMsg <= 0xA9))) return;
  if (q->HandleAllocated() && AWnd == q->Handle()) return;
  // Its own menus (the rows of "Add or Remove") count as the popup.
  if (auto* w = dynamic_cast<TCustomdxBarControl*>(FindControl(AWnd)); w && IsBarControl(w) && GetRootBarControl(w) == q)
    return;
  TdxBarControl* t = q->FToolbar;
  if (!IsBarControl(t)) return;
  // A left press inside the toolbar's mark is left to the toolbar; a right press anywhere, or a
  // press elsewhere, resets the mark.
  bool right = AMsg == WM_RBUTTONDOWN || AMsg == WM_NCRBUTTONDOWN;
  if (t->HandleAllocated() && AWnd == t->Handle() && !right) {
    RECT m = ScreenMarkRect(t);
    if (PtInRect(&m, AScreen)) return;
  }
  t->SetMarkState(0);
}

// Runs only once. It clears Quick, stops the timer and deactivates the chain, then hides the
// window and frees it after the current message.
void TdxBarQuickControl::Close() {
  if (FClosing) return;
  FClosing = true;
  if (Quick == this) Quick = nullptr;
  StopQuickTimer();
  TdxBarControl::DeactivateChain();
  // Freed once the message that closed it has returned: it may be running this window's procedure.
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  dxBarFreeAfterMessage(this);
}

// The insets are the same on every side and for every docking style.
RECT TdxBarQuickControl::FrameInsets(TdxBarDockingStyle) {
  int fw = dxBarFrameWidth(), fh = dxBarFrameHeight();
  return RECT{fw, fh, fw, fh};
}

void TdxBarQuickControl::CreateParams(TCreateParams& Params) {
  TdxBarControl::CreateParams(Params);
  // The style is replaced rather than added to: a captionless popup, topmost and kept off the
  // taskbar.
  Params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
}

// The width is the sum of the links' controls, with 6 pixels before each group after the first;
// for example, 23 + 23 + 6 + 40 = 92. It is widened to "Add or Remove" if that is wider, and the
// frame insets are added.
void TdxBarQuickControl::Place(RECT M) {
  // Room for the links that did not fit in one row, "Add or Remove" under them.
  int w = 0, first = true;
  for (int i = 0; i < FItemLinks->ShownCount(); ++i) {
    TdxBarItemLink* l = FItemLinks->ShownItems(i);
    if (!l->Control()) l->CreateControl();
    if (!l->Control() || l->Item() == FAddRemove) continue;
    w += l->Control()->GetWidth() + (!first && l->BeginGroup() ? 6 : 0);
    first = false;
  }
  if (TdxBarItemLink* l = FAddRemove && FAddRemove->LinkCount() ? FAddRemove->Links(0) : nullptr; l && l->Control())
    w = std::max(w, l->Control()->GetWidth());
  SIZE client = GetSizeForWidth(dsNone, w);
  RECT in = FrameInsets(dsNone);
  int width = client.cx + in.left + in.right, height = client.cy + in.top + in.bottom;
  RECT a = GetWorkArea(POINT{M.left, M.top});
  int x, y;
  // Beside a vertical toolbar the popup opens to the mark's right, or to its left if it would pass
  // the work area. Otherwise it opens below the mark, or above it, with its right edge at the
  // mark's right; for example, mark right 500 and width 150 give x = 350.
  if (IsVerticalToolbar(FToolbar)) {
    x = M.right;
    if (x + width > a.right) x = M.left - width;
    y = std::max<int>(M.top, a.top);
    if (y + height > a.bottom) y = a.bottom - height;
  } else {
    x = std::max<int>(a.left, std::min<int>(M.right, a.right) - width);
    y = M.bottom;
    if (y + height > a.bottom) y = M.top - height;
  }
  SetBounds(x, y, width, height);
  HandleNeeded();
  CalcLayout();
  // The window shows topmost without taking activation.
  SetWindowPos(Handle(), HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// When this control was the menu-mode bar and the left button is down over the mark, the toolbar
// skips its next button press; the toolbar's mark state is reset in every other live case.
void TdxBarQuickControl::DeactivateChain() {
  bool menuMode = FBarManager && FBarManager->MenuModeBar() == this;
  TdxBarControl::DeactivateChain();
  if (FClosing || Quick != this || !IsBarControl(FToolbar)) return;
  if (menuMode && GetAsyncKeyState(VK_LBUTTON) < 0 && FToolbar->HandleAllocated()) {
    POINT p;
    GetCursorPos(&p);
    RECT m = ScreenMarkRect(FToolbar);
    if (PtInRect(&m, p)) FToolbar->SkipNextButton();
  }
  FToolbar->SetMarkState(0);
}

void TdxBarQuickControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCHITTEST:
      TCustomdxBarControl::Dispatch(Message);
      // Any non-client hit other than the client area is reported as border.
      if (Message.Result != HTCLIENT) Message.Result = HTBORDER;
      return;
    case WM_NCPAINT:
    case WM_NCACTIVATE: {
      if (Message.Msg == WM_NCACTIVATE) TCustomdxBarControl::Dispatch(Message);
      HDC dc = GetWindowDC(Handle());
      RECT w{0, 0, Width(), Height()};
      RECT in = FrameInsets(dsNone);
      // The client area is excluded from the clip, so the face fill and raised edge only paint the
      // frame.
      ExcludeClipRect(dc, in.left, in.top, w.right - in.right, w.bottom - in.bottom);
      FillRect(dc, &w, GetSysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &w, EDGE_RAISED, BF_RECT);
      ReleaseDC(Handle(), dc);
      Message.Result = Message.Msg == WM_NCACTIVATE ? TRUE : 0;
      return;
    }
    case WM_RBUTTONDOWN:
      // No toolbar list and no customizing popup here.
      DefaultHandler(Message);
      return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // Its border is no caption: a press there leaves it open.
      DefaultHandler(Message);
      return;
    case WM_WINDOWPOSCHANGED:
      TdxBarControl::Dispatch(Message);
      // Hidden by anything other than its own closing, the popup resets its toolbar's mark state.
      if (auto* p = reinterpret_cast<WINDOWPOS*>(Message.LParam);
          p && (p->flags & SWP_HIDEWINDOW) && !FClosing && !Destroying() && Quick == this && IsBarControl(FToolbar))
        FToolbar->SetMarkState(0);
      return;
  }
  TdxBarControl::Dispatch(Message);
}

// Frees the previous rows from last to first and then frees idle items. It adds one row for each
// link that has an item, storing the link's index as its data. A reset row is added only when both
// the manager and the bar allow it, and the customize row starts a group only when there is no
// reset row above it.
void TdxBarQuickControl::FillAddRemove(TObject*) {
  TdxBarManager* m = FBarManager;
  TdxBar* bar = IsBarControl(FToolbar) ? FToolbar->Bar() : nullptr;
  if (!FAddRemove) return;
  TdxBarItemLinks* links = FAddRemove->ItemLinks();
  while (links->Count() > 0) TObject::Free(links->Items(links->Count() - 1));
  if (!bar || !m) return;
  dxBarFreeIdlePopupItems();
  TdxBarItemLinks* src = bar->ItemLinks();
  for (int i = 0; i < src->Count(); ++i) {
    TdxBarItemLink* l = src->Items(i);
    if (!l->Item()) continue;
    auto* row = NewPopupItem<TdxBarQuickCustItem>(m, std::string());
    row->SetToolbarLink(bar, l);
    AddLink(links, row)->SetData(i);
  }
  // Only a bar of the form resource has a stored state to go back to.
  bool reset = m->AllowReset() && bar->LoadedMark() && bar->AllowReset();
  if (reset) {
    auto* r = NewPopupItem<TdxBarQuickCustExtButton>(m, dxBarResStr(dxSBAR_RESETTOOLBAR));
    r->OnClick = Bind(this, &TdxBarQuickControl::ResetClick);
    AddLink(links, r, true);
  }
  if (m->CanCustomize()) {
    auto* c = NewPopupItem<TdxBarButton>(m, dxBarResStr(dxSBAR_CUSTOMIZE));
    // Customizing is disabled while a customizing form already exists.
    c->SetEnabled(!m->CustomizingFormExists());
    c->OnClick = Bind(this, &TdxBarQuickControl::CustomizeClick);
    AddLink(links, c, !reset);
  }
}

void TdxBarQuickControl::CustomizeClick(TObject*) {
  // Turns on the manager's customizing mode.
  if (FBarManager) FBarManager->SetCustomizing(true);
}

void TdxBarQuickControl::ResetClick(TObject*) {
  // Resets the toolbar's bar, but only while the toolbar is live and has a bar.
  if (IsBarControl(FToolbar) && FToolbar->Bar()) FToolbar->Bar()->Reset();
}
