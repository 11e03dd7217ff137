// Bars: where a toolbar or menu bar sits (side, row, offset, or floating place), its flags, font and
// links; the manager's collection of bars with the four dock sites and the loop that drags a bar.
// The dialog's header first: the message-cracker macros of windowsx.h clash with its controls' names.
#include "dxBarCustForm.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "dxBarBars.h"
#include "dxBarCommon.h"
#include "dxBarItems.h"
#include "dxBarManager.h"
#include "dxBarWindows.h"

// TResetScope pairs these two calls around each reset.
void dxBarBeginBarReset();
void dxBarEndBarReset();

// ---------------------------------------------------------------------------------------------------
// Bar

TdxBar::TdxBar(TCollection* ACollection) : TCollectionItem(ACollection) {
  TdxBarManager* m = BarManager();
  FFont = new TFont;
  if (m) {
    FSettingFont = true;
    FFont->Assign(m->Font());
    FSettingFont = false;
  }
  // The change handler is hooked only after the manager's font has been copied in.
  FFont->OnChange = Bind(this, &TdxBar::FontChanged);
  FItemLinks = new TdxBarItemLinks(m, this);
  FItemLinks->PropName = "ItemLinks";
  FItemLinks->OnChange = Bind(this, &TdxBar::LinksChanged);
  // OnBarAdd and the designer notice fire only for bars added after loading, and never for a
  // detached collection.
  if (m && !m->IsLoading() && !Bars()->Detached()) {
    if (m->OnBarAdd) m->OnBarAdd(m, this);
    m->DesignerModified();
  }
}

// Listeners are told first, while the bar is still whole. The bar is then hidden, its control
// freed, its main-menu role dropped, and it is removed from the manager's reshow list, so the
// manager keeps no pointer to it.
void TdxBar::BeforeDestruction() {
  TdxBarManager* m = BarManager();
  if (m && !m->IsDestroying() && !Bars()->Detached()) {
    m->DesignerModified();
    if (m->OnBarDelete) m->OnBarDelete(m, this);
  }
  SetVisible(false);
  FItemLinks->FreeBarControl();
  if (m && m->MainMenuBar() == this) m->SetMainMenuBar(nullptr);
  if (m) {
    auto& reshow = m->BarsToReshow();
    reshow.erase(std::remove(reshow.begin(), reshow.end(), this), reshow.end());
  }
  TCollectionItem::BeforeDestruction();
}

TdxBar::~TdxBar() {
  TObject::Free(FItemLinks);
  FFont->OnChange = nullptr;
  TObject::Free(FFont);
  // FVertFont is a GDI font handle made by dxBarMakeVerticalFont, so it is released with
  // DeleteObject.
  if (FVertFont) DeleteObject(FVertFont);
}

void TdxBar::Publish(TPublisher<TdxBar>& p) {
  using B = TdxBar;
  p.Bool("AllowClose", &B::AllowClose, &B::SetAllowClose).Default(1);
  p.Bool("AllowCustomizing", &B::AllowCustomizing, &B::SetAllowCustomizing).Default(1);
  p.Bool("AllowQuickCustomizing", &B::AllowQuickCustomizing, &B::SetAllowQuickCustomizing).Default(1);
  p.Bool("AllowReset", &B::AllowReset, &B::SetAllowReset).Default(1);
  p.Str("Caption", &B::Caption, &B::SetCaption);
  p.Enum("DockedDockingStyle", dxBarDockingStyleNames, &B::DockedDockingStyle, &B::SetDockedDockingStyle).Default(dsTop);
  p.Int("DockedLeft", &B::DockedLeft, &B::SetDockedLeft);
  p.Int("DockedTop", &B::DockedTop, &B::SetDockedTop);
  p.Enum("DockingStyle", dxBarDockingStyleNames, &B::DockingStyle, &B::SetDockingStyle);
  p.Int("FloatLeft", &B::FloatLeft, &B::SetFloatLeft);
  p.Int("FloatTop", &B::FloatTop, &B::SetFloatTop);
  p.Int("FloatClientWidth", &B::FloatClientWidth, &B::SetFloatClientWidth);
  p.Int("FloatClientHeight", &B::FloatClientHeight, &B::SetFloatClientHeight);
  // The font is stored only for a bar with its own font; otherwise it follows the manager's.
  p.Object("Font", &B::Font).StoredIf<B>([](B& b) { return b.UseOwnFont(); });
  p.Bool("Hidden", &B::Hidden, &B::SetHidden).Default(0);
  p.Bool("IsMainMenu", &B::IsMainMenu, &B::SetIsMainMenu).Default(0);
  p.Object("ItemLinks", &B::ItemLinks);
  p.Str("Name", &B::Name, &B::SetName);
  p.Set("NotDocking", dxBarDockingStyleNames, &B::NotDocking, &B::SetNotDocking).Default(0);
  p.Bool("OneOnRow", &B::OneOnRow, &B::SetOneOnRow);
  p.Bool("RotateWhenVertical", &B::RotateWhenVertical, &B::SetRotateWhenVertical).Default(1);
  p.Int("Row", &B::Row, &B::SetRow);
  p.Bool("UseOwnFont", &B::UseOwnFont, &B::SetUseOwnFont);
  p.Bool("UseRecentItems", &B::UseRecentItems, &B::SetUseRecentItems).Default(1);
  p.Bool("UseRestSpace", &B::UseRestSpace, &B::SetUseRestSpace).Default(0);
  p.Bool("Visible", &B::Visible, &B::SetVisible);
  p.Bool("WholeRow", &B::WholeRow, &B::SetWholeRow);
}

TdxBars* TdxBar::Bars() const { return static_cast<TdxBars*>(Collection()); }
// This is null when the bar is in no collection, and every setter checks for that case.
TdxBarManager* TdxBar::BarManager() const { return Bars() ? Bars()->BarManager() : nullptr; }
TdxBarControl* TdxBar::Control() const {
  return FItemLinks ? dynamic_cast<TdxBarControl*>(FItemLinks->BarControl()) : nullptr;
}

void TdxBar::MarkModified() {
  // Detached collections never report changes to the designer.
  if (!Bars() || !Bars()->Detached()) dxBarDesignerModified(BarManager());
}

void TdxBar::LinksChanged(TObject*) { MarkModified(); }

void TdxBar::RebuildWindow() {
  if (auto* c = Control()) c->RebuildBar();
}

void TdxBar::SetAllowClose(bool Value) {
  if (FAllowClose == Value) return;
  FAllowClose = Value;
  // Only a floating bar's window is rebuilt for this change.
  if (FDockingStyle == dsNone) RebuildWindow();
  if (BarManager() && BarManager()->IsCustomizing()) dxBarCustomizingFormBarChanged(this);
  MarkModified();
}

void TdxBar::SetAllowQuickCustomizing(bool Value) {
  if (FAllowQuickCustomizing == Value) return;
  FAllowQuickCustomizing = Value;
  // A rebuild is needed only in the bmsEnhanced style.
  if (BarManager() && BarManager()->Style() == bmsEnhanced) RebuildWindow();
}

void TdxBar::SetCaption(const std::string& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  if (auto* c = Control()) c->SetText(Value);
  TdxBarManager* m = BarManager();
  // Auto-naming runs only when the bar has no name yet and the manager is not loading. For
  // example, with bars already named "Tools" and "Tools1", caption "Tools" yields the name
  // "Tools2".
  if (FName.empty() && m && !m->IsLoading()) {
    // The first of Caption, Caption1, Caption2... that no bar is named yet.
    std::string name = Value;
    for (int n = 1; m->BarByName(name); ++n) name = Value + std::to_string(n);
    FName = name;
  }
  if (m && m->IsCustomizing()) dxBarCustomizingFormBarChanged(this);
  MarkModified();
}

void TdxBar::SetName(const std::string& Value) {
  if (FName == Value) return;
  FName = Value;
  MarkModified();
}

void TdxBar::SetDockedDockingStyle(TdxBarDockingStyle Value) {
  if (FDockedDockingStyle == Value) return;
  FDockedDockingStyle = Value;
  MarkModified();
}

void TdxBar::SetDockedLeft(int32_t Value) {
  // Docked positions are clamped at zero, so -5 becomes 0. Floating positions below are not
  // clamped.
  Value = std::max(0, Value);
  if (FDockedLeft == Value) return;
  FDockedLeft = Value;
  MarkModified();
}

void TdxBar::SetDockedTop(int32_t Value) {
  Value = std::max(0, Value);
  if (FDockedTop == Value) return;
  FDockedTop = Value;
  MarkModified();
}

void TdxBar::SetFloatLeft(int32_t Value) {
  if (FFloatLeft == Value) return;
  FFloatLeft = Value;
  MarkModified();
}
void TdxBar::SetFloatTop(int32_t Value) {
  if (FFloatTop == Value) return;
  FFloatTop = Value;
  MarkModified();
}
void TdxBar::SetFloatClientWidth(int32_t Value) {
  if (FFloatClientWidth == Value) return;
  FFloatClientWidth = Value;
  MarkModified();
}
void TdxBar::SetFloatClientHeight(int32_t Value) {
  if (FFloatClientHeight == Value) return;
  FFloatClientHeight = Value;
  MarkModified();
}

void TdxBar::SetHidden(bool Value) {
  if (FHidden == Value) return;
  FHidden = Value;
  MarkModified();
}

TdxBarDockingStyle TdxBar::DockingStyle() const {
  TdxBarManager* m = BarManager();
  // While the manager loads, reads and writes go to FLoadedDockingStyle, and ApplyLoaded copies it
  // into FDockingStyle afterwards.
  return m && m->IsLoading() ? FLoadedDockingStyle : FDockingStyle;
}

void TdxBar::SetDockingStyle(TdxBarDockingStyle Value) {
  TdxBarManager* m = BarManager();
  if (m && m->IsLoading()) {
    FLoadedDockingStyle = Value;
    return;
  }
  if (FDockingStyle == Value) return;
  TdxBarControl* c = Control();
  // A live control on another side is hidden and shown again, so a new control is created and
  // docked at the new side. When there is no control, only the field changes.
  if (c && c->DockingStyle() != Value) {
    SetVisible(false);
    FDockingStyle = Value;
    FItemLinks->SetShownLimit(-1);
    SetVisible(true);
    if (auto* nc = Control()) nc->SetDockingStyle(Value);
  } else {
    FDockingStyle = Value;
  }
  // The event and the modified mark are skipped while the collection loads.
  if (Bars() && !Bars()->Loading()) {
    if (m && m->OnBarDockingStyleChange) m->OnBarDockingStyleChange(m, this);
    MarkModified();
  }
}

void TdxBar::SetIsMainMenu(bool Value) {
  if (FIsMainMenu == Value) return;
  TdxBarManager* m = BarManager();
  // The previous lock state is restored at the end, so a lock held by a caller is kept.
  bool locked = m && m->IsUpdateLocked();
  if (m) m->LockUpdate(true);
  FIsMainMenu = Value;
  if (Value) {
    // Only one bar is the main menu. The old one is cleared through this same setter, which unsets
    // it from the manager.
    if (m && m->MainMenuBar() && m->MainMenuBar() != this) m->MainMenuBar()->SetIsMainMenu(false);
    if (m) m->SetMainMenuBar(this);
    // A main menu bar always takes a whole row, and losing the role gives the row up again.
    SetWholeRow(true);
  } else {
    if (m && m->MainMenuBar() == this) m->SetMainMenuBar(nullptr);
    SetWholeRow(false);
  }
  if (m && !m->IsLoading() && FDockingStyle != dsNone) RebuildWindow();
  if (m && !m->IsLoading() && m->IsCustomizing()) dxBarCustomizingFormBarChanged(this);
  if (m) m->LockUpdate(locked);
}

void TdxBar::SetOneOnRow(bool Value) {
  if (FOneOnRow == Value) return;
  FOneOnRow = Value;
  MarkModified();
}

void TdxBar::SetRotateWhenVertical(bool Value) {
  if (FRotateWhenVertical == Value) return;
  FRotateWhenVertical = Value;
  // The font message makes the control redraw with the new rotation setting.
  if (auto* c = Control()) c->Perform(CM_FONTCHANGED, 0, 0);
}

void TdxBar::SetRow(int32_t Value) {
  Value = std::max(0, Value);
  if (FRow == Value) return;
  FRow = Value;
  MarkModified();
}

void TdxBar::SetUseOwnFont(bool Value) {
  if (FUseOwnFont == Value) return;
  FUseOwnFont = Value;
  if (!Value) {
    // Turning the own font off copies the manager's font back in and drops the vertical font.
    // Turning it on leaves the font as it is.
    ManagerFontChanged();
    if (FVertFont) DeleteObject(FVertFont);
    FVertFont = nullptr;
  }
}

// A bar with its own font only rebuilds its vertical font. Any other bar copies the manager's
// font, with FSettingFont set so FontChanged does not mark that copy as the bar's own font.
void TdxBar::ManagerFontChanged() {
  TdxBarManager* m = BarManager();
  if (!m) return;
  if (FUseOwnFont) {
    if (FVertFont) DeleteObject(FVertFont);
    FVertFont = dxBarMakeVerticalFont(FFont);
    return;
  }
  FSettingFont = true;
  FFont->Assign(m->Font());
  FSettingFont = false;
  if (auto* c = Control()) c->Perform(CM_FONTCHANGED, 0, 0);
}

void TdxBar::FontChanged(TObject*) {
  // Any change that does not come from the manager makes the font the bar's own.
  if (FSettingFont) return;
  FUseOwnFont = true;
  if (FVertFont) DeleteObject(FVertFont);
  FVertFont = dxBarMakeVerticalFont(FFont);
  if (auto* c = Control()) c->Perform(CM_FONTCHANGED, 0, 0);
}

void TdxBar::SetUseRecentItems(bool Value) {
  if (FUseRecentItems == Value) return;
  FUseRecentItems = Value;
  FItemLinks->SetUseRecentItems(Value);
  RebuildWindow();
}

void TdxBar::SetUseRestSpace(bool Value) {
  if (FUseRestSpace == Value) return;
  FUseRestSpace = Value;
  RebuildWindow();
}

void TdxBar::SetWholeRow(bool Value) {
  if (FWholeRow == Value) return;
  FWholeRow = Value;
  // Only a docked bar with a live control is re-shown; a floating one keeps its window.
  if (Control() && FDockingStyle != dsNone) {
    // Hidden and shown again, so it docks anew on a row of its own.
    SetVisible(false);
    SetVisible(true);
  }
  MarkModified();
}

bool TdxBar::Visible() const {
  TdxBarManager* m = BarManager();
  return m && m->IsLoading() ? FLoadedVisible : FVisible;
}

void TdxBar::SetVisible(bool Value) {
  TdxBarManager* m = BarManager();
  // A bar is never shown while the manager is being destroyed, but it can still be hidden then.
  if (Value && m && m->IsDestroying()) return;
  // While loading, only the loaded flag is kept; ApplyLoaded shows the bar later.
  if (m && m->IsLoading()) {
    FAutoHidden = false;
    FLoadedVisible = Value;
    return;
  }
  if (FVisible == Value) return;
  FAutoHidden = false;
  if (!Value)
    if (auto* c = Control()) c->StoreBarPosition();
  FVisible = Value;
  if (Value)
    ShowWindow();
  else
    FItemLinks->FreeBarControl();
  if (m && m->IsCustomizing()) dxBarCustomizingFormBarChanged(this);
  if (m && !m->IsDestroying() && m->OnBarVisibleChange) m->OnBarVisibleChange(m, this);
  if (Bars() && !Bars()->Loading()) MarkModified();
}

void TdxBar::ShowWindow() {
  TdxBarManager* m = BarManager();
  auto* c = static_cast<TdxBarControl*>(FItemLinks->CreateBarControl());
  // A docked bar gets its row settings, and its docked point is turned from site client
  // coordinates into screen coordinates for DockBar.
  if (FDockingStyle != dsNone) {
    c->SetCreatingState(true);
    c->SetDockingStyle(FDockingStyle);
    c->DockRow = FRow;
    c->DockOneOnRow = FOneOnRow;
    TdxDockControl* site = Bars()->DockControls(FDockingStyle);
    if (!site) return;
    POINT p = site->ClientToScreen(POINT{FDockedLeft, FDockedTop});
    Bars()->DockBar(FDockingStyle, c, p);
    c->SetCreatingState(false);
    c->SetVisible(true);
    return;
  }
  c->SetCreatingState(true);
  c->SetDockingStyle(dsNone);
  c->SetCreatingState(false);
  // The floating window is sized from the stored client size. It is shown only when the parent
  // form is visible and is either the active window or being customized.
  SIZE size = c->GetFloatingSize(FFloatClientWidth, FFloatClientHeight);
  c->SetBounds(FFloatLeft, FFloatTop, size.cx, size.cy);
  TCustomForm* form = m ? m->ParentForm() : nullptr;
  if (!form || !form->Visible()) return;
  bool active = form->HandleAllocated() && GetActiveWindow() == form->Handle();
  if (active || m->IsCustomizing()) {
    c->HandleNeeded();
    c->SetVisible(true);
  }
}

void TdxBar::ApplyLoaded() {
  FLoaded = true;
  FItemLinks->Loaded(true);
  FDockingStyle = FLoadedDockingStyle;
  bool v = FLoadedVisible;
  // FVisible is forced false, so the following SetVisible(true) is not skipped by its equality
  // check.
  FVisible = false;
  if (v) SetVisible(true);
}

void TdxBar::LockBar(bool Value) {
  FLockUpdate = Value;
  // Unlocking rebuilds the window once, after whatever changed while the bar was locked.
  if (!Value) RebuildWindow();
}

namespace {
// This is a depth-first search. Each sub-item's links are searched at the sub-item's position, and
// the first enabled, selectable item with the shortcut is clicked.
bool ExecuteIn(TdxBarItemLinks* Links, TShortCut AShortCut) {
  for (int i = 0; i < Links->Count(); ++i) {
    TdxBarItemLink* l = Links->Items(i);
    TdxBarItem* item = l->Item();
    if (!item) continue;
    if (item->Enabled() && item->CanSelect() && item->ShortCut() == AShortCut) {
      item->DoClick();
      return true;
    }
    if (auto* sub = dynamic_cast<TCustomdxBarSubItem*>(item))
      if (ExecuteIn(sub->ItemLinks(), AShortCut)) return true;
  }
  return false;
}
}  // namespace

// A zero shortcut never matches anything.
bool TdxBar::ExecuteShortCut(TShortCut AShortCut) { return AShortCut != 0 && ExecuteIn(FItemLinks, AShortCut); }

void TdxBar::Assign(TPersistent* Source) {
  auto* b = dynamic_cast<TdxBar*>(Source);
  if (!b) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Copying goes through the setters, so each change takes effect as it would when set directly.
  SetAllowClose(b->FAllowClose);
  SetAllowCustomizing(b->FAllowCustomizing);
  SetAllowQuickCustomizing(b->FAllowQuickCustomizing);
  SetAllowReset(b->FAllowReset);
  SetCaption(b->FCaption);
  SetDockedDockingStyle(b->FDockedDockingStyle);
  SetDockedLeft(b->FDockedLeft);
  SetDockedTop(b->FDockedTop);
  SetFloatLeft(b->FFloatLeft);
  SetFloatTop(b->FFloatTop);
  SetFloatClientWidth(b->FFloatClientWidth);
  SetFloatClientHeight(b->FFloatClientHeight);
  SetHidden(b->FHidden);
  SetIsMainMenu(b->FIsMainMenu);
  SetItemLinks(b->FItemLinks);
  SetNotDocking(b->FNotDocking);
  SetOneOnRow(b->FOneOnRow);
  SetRotateWhenVertical(b->FRotateWhenVertical);
  SetRow(b->FRow);
  SetWholeRow(b->FWholeRow);
  // The source's accessor is used, so a source that is still loading gives its loaded style.
  SetDockingStyle(b->DockingStyle());
  SetUseRecentItems(b->FUseRecentItems);
  SetUseRestSpace(b->FUseRestSpace);
  SetFont(b->FFont);
  // UseOwnFont is set after the font, so it ends as the source's value whatever SetFont did.
  SetUseOwnFont(b->FUseOwnFont);
  SetVisible(b->Visible());
}

bool TdxBar::Reset() {
  std::string text = dxBarResStr(dxSBAR_WANTTORESETTOOLBAR);
  size_t p = text.find("%s");
  // Only the first "%s" in the resource text is replaced by the caption.
  if (p != std::string::npos) text.replace(p, 2, FCaption);
  if (Application->MessageBox(text, Application->Title(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return false;
  return ResetWithoutAsking();
}

namespace {
// Each sub-item linked from the links takes the stored form's links and usage data, recursively.
void ResetSubItems(TdxBarItemLinks* Links, TdxBarManager* Copy, std::vector<TdxBarItem*>& Done) {
  for (int i = 0; i < Links->Count(); ++i) {
    auto* sub = dynamic_cast<TCustomdxBarSubItem*>(Links->Items(i)->Item());
    // Done holds every sub-item already visited, so none is reset twice even when sub-items link
    // to each other.
    if (!sub || std::find(Done.begin(), Done.end(), sub) != Done.end()) continue;
    Done.push_back(sub);
    // Sub-items are matched by name in the stored form, and those missing there are left as they
    // are.
    auto* theirs = dynamic_cast<TCustomdxBarSubItem*>(Copy->GetItemByName(sub->Name()));
    if (!theirs) continue;
    sub->ItemLinks()->Assign(theirs->ItemLinks());
    sub->ItemLinks()->AssignUsageData(theirs->ItemLinks());
    ResetSubItems(sub->ItemLinks(), Copy, Done);
  }
}

struct TResetScope {
  TResetScope() { dxBarBeginBarReset(); }
  ~TResetScope() { dxBarEndBarReset(); }
};
}  // namespace

bool TdxBar::ResetWithoutAsking() {
  TdxBarManager* m = BarManager();
  if (!m) return false;
  // The stored design copy of the form is freed when this function returns, on every path.
  std::unique_ptr<TCustomForm, void (*)(TCustomForm*)> copy(m->CreateDesignCopy(),
                                                             [](TCustomForm* f) { TObject::Free(f); });
  TdxBarManager* other = copy ? dynamic_cast<TdxBarManager*>(copy->FindComponent(m->Name())) : nullptr;
  // No stored form, or a manager renamed since: nothing to go back to.
  if (!other || Index() >= other->Bars()->Count()) return false;
  // The stored bar is matched by position in the collection, not by name.
  TdxBar* theirs = other->Bars()->Items(Index());
  if (m->OnBarBeforeReset) m->OnBarBeforeReset(m, this);
  TResetScope resetting;
  std::vector<TdxBarItem*> done;
  // A full reset copies every property with updates locked, then restores the bar's visibility
  // from before the reset. Otherwise only the links and their usage data are copied, under
  // LockBar.
  if (m->UseFullReset()) {
    struct TLock {
      TdxBarManager* M;
      bool Old;
      ~TLock() { M->LockUpdate(Old); }
    } lock{m, m->IsUpdateLocked()};
    m->LockUpdate(true);
    bool visible = FVisible;
    SetVisible(false);
    Assign(theirs);
    FItemLinks->AssignUsageData(theirs->ItemLinks());
    ResetSubItems(FItemLinks, other, done);
    SetVisible(visible);
  } else {
    struct TLock {
      TdxBar* B;
      // Unlocking through the destructor rebuilds the bar's window on every way out.
      ~TLock() { B->LockBar(false); }
    } lock{this};
    LockBar(true);
    FItemLinks->Assign(theirs->ItemLinks());
    FItemLinks->AssignUsageData(theirs->ItemLinks());
    ResetSubItems(FItemLinks, other, done);
  }
  if (m->OnBarAfterReset) m->OnBarAfterReset(m, this);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Bars collection

TdxBars::TdxBars(TdxBarManager* ABarManager, bool ADetached)
    : TCollection(TdxBar::StaticClass()), FBarManager(ABarManager), FDetached(ADetached) {}

TdxBars::~TdxBars() {
  // The timer is stopped first so its callback can't reach this collection.
  StopDockingTimer();
  BeginUpdate();
  while (Count() > 0) TObject::Free(Items(Count() - 1));
  for (auto& d : FDockControls) {
    TdxDockControl* site = d;
    // The slot is emptied before the site is freed, so DockControlDestroyed finds nothing to
    // clear.
    d = nullptr;
    if (site) site->SetBars(nullptr);
    TObject::Free(site);
  }
}

TPersistent* TdxBars::GetOwner() { return FBarManager; }

void TdxBars::CreateDockControls(TCustomForm* AForm) {
  // There is one dock site per side, indexed by its style value.
  for (auto s : {dsLeft, dsTop, dsRight, dsBottom}) {
    auto* d = new TdxDockControl(nullptr, s, FBarManager);
    d->SetBars(this);
    d->SetParent(AForm);
    FDockControls[s] = d;
  }
}

void TdxBars::DockControlDestroyed(TdxDockControl* AControl) {
  for (auto& d : FDockControls)
    if (d == AControl) d = nullptr;
}

TdxDockControl* TdxBars::DockControls(TdxBarDockingStyle AStyle) const {
  // dsNone has no site.
  return AStyle == dsNone ? nullptr : FDockControls[AStyle];
}

void TdxBars::DockBar(TdxBarDockingStyle AStyle, TdxBarControl* ABarControl, POINT ScreenPoint) {
  if (auto* d = DockControls(AStyle)) d->InsertBar(ABarControl, ScreenPoint, true);
}

void TdxBars::UndockBar(TdxBarDockingStyle AStyle, TdxBarControl* ABarControl) {
  if (auto* d = DockControls(AStyle)) d->RemoveBar(ABarControl, true);
}

TdxBarDockingStyle TdxBars::DockingStyleAt(TdxBarControl* ABarControl, POINT Point) {
  TdxBar* bar = ABarControl ? ABarControl->Bar() : nullptr;
  auto over = [&](POINT P) {
    // Left and right first: where zones overlap at a corner, the side site wins.
    for (auto s : {dsLeft, dsRight, dsTop, dsBottom}) {
      TdxDockControl* d = DockControls(s);
      // Sides that the manager forbids for this bar are skipped.
      if (!d || !FBarManager->CanDocking(bar, s)) continue;
      RECT z = d->GetDockZone();
      if (PtInRect(&z, P)) return s;
    }
    return dsNone;
  };
  TdxBarDockingStyle s = over(Point);
  // During a drag the point carries the drag offset, so it is also tested with the offset taken
  // off, which is the cursor itself.
  if (s == dsNone && FDragging) s = over(POINT{Point.x - FDragOffset.x, Point.y - FDragOffset.y});
  return s;
}

namespace {
// The timer is created without a window, so its callback finds the collection through this
// pointer.
TdxBars* TimerBars = nullptr;
}  // namespace

// The timer fires once and stops itself. It then checks that the bar control still exists and
// moves it with TimerFired set, so a floating bar may now dock. Exceptions are caught here and are
// not let out of the Windows callback.
void CALLBACK TdxBars::DockingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  try {
    TdxBars* bars = TimerBars;
    if (!bars) return;
    TdxBarControl* moved = bars->FDockingTimerBar;
    bars->StopDockingTimer();
    if (!IsBarControl(moved)) return;
    POINT p;
    GetCursorPos(&p);
    bars->MoveBar(moved, POINT{p.x + bars->FDragOffset.x, p.y + bars->FDragOffset.y}, true);
  } catch (...) {
    HandleCallbackException(nullptr);
  }
}

void TdxBars::StopDockingTimer() {
  if (FDockingTimer) KillTimer(nullptr, FDockingTimer);
  FDockingTimer = 0;
  FDockingTimerBar = nullptr;
  if (TimerBars == this) TimerBars = nullptr;
}

void TdxBars::MoveBar(TdxBarControl* ABarControl, POINT Point, bool TimerFired) {
  TdxBarDockingStyle side = DockingStyleAt(ABarControl, Point);
  TdxBarDockingStyle current = ABarControl->DockingStyle();
  // A floating bar docks only after it stayed over the site for the waiting time.
  if (current == dsNone && side != dsNone && !TimerFired) {
    StopDockingTimer();
    TimerBars = this;
    FDockingTimerBar = ABarControl;
    FDockingTimer = SetTimer(nullptr, 0, UINT(std::max(1, FBarManager->WaitForDockingTime())), DockingTimerProc);
    side = dsNone;
  }
  // A floating bar is placed at the point without the offset, less its caption offset, so its
  // caption stays under the cursor.
  if (side == dsNone) Point = POINT{Point.x - FDragOffset.x, Point.y - FDragOffset.y};
  TdxBar* bar = ABarControl->Bar();
  // On a change of side the bar is hidden, taken off its old site, docked or floated, and shown
  // again.
  if (side != current) {
    ABarControl->SetVisible(false);
    UndockBar(current, ABarControl);
    if (side != dsNone) {
      ABarControl->SetDockingStyle(side);
      DockBar(side, ABarControl, Point);
      if (bar) bar->SetDockingStyle(side);
    } else {
      ABarControl->SetCreatingState(true);
      ABarControl->SetDockingStyle(dsNone);
      ABarControl->SetCreatingState(false);
      if (bar) bar->SetDockingStyle(dsNone);
      SIZE size = ABarControl->GetFloatingSize(bar ? bar->FloatClientWidth() : 0, bar ? bar->FloatClientHeight() : 0);
      POINT off = ABarControl->CaptionOffset();
      ABarControl->SetBounds(Point.x - off.x, Point.y - off.y, size.cx, size.cy);
      ABarControl->HandleNeeded();
    }
    ABarControl->SetVisible(true);
  } else if (side == dsNone) {
    POINT off = ABarControl->CaptionOffset();
    ABarControl->SetBounds(Point.x - off.x, Point.y - off.y, ABarControl->Width(), ABarControl->Height());
  } else if (auto* d = DockControls(side)) {
    d->MoveBarTo(ABarControl, Point);
  }
}

void TdxBars::DragBar(TdxBarControl* ABarControl) {
  TdxBar* bar = ABarControl ? ABarControl->Bar() : nullptr;
  // No drag starts for a bar whose NotDocking covers every style in dxAllDockingStyles.
  if (!bar || dxAllDockingStyles <= bar->NotDocking()) return;
  if (ABarControl->DockingStyle() != dsNone) ABarControl->StoreBarPosition();
  FDragging = true;
  FDragBarControl = ABarControl;
  ABarControl->SetMoving(true);
  POINT cursor;
  GetCursorPos(&cursor);
  FDragOffset = POINT{0, 0};
  // For a docked bar the offset runs across the site, from the cursor to the row insert point. On
  // a horizontal site with insert y 100 and cursor y 112 the offset is -12, so later cursor points
  // are moved onto the row's line.
  if (TdxDockControl* d = DockControls(ABarControl->DockingStyle())) {
    d->RemoveBar(ABarControl, false);
    POINT ip = d->RowInsertPoint(ABarControl);
    if (d->Horizontal())
      FDragOffset.y = ip.y - cursor.y;
    else
      FDragOffset.x = ip.x - cursor.x;
    d->InsertBar(ABarControl, POINT{ABarControl->ClientOrigin().x, ABarControl->ClientOrigin().y}, false);
  }
  FlushPaintMessages();
  // While customizing the dialog keeps the mouse: it is the active window the drag starts from.
  TdxBarManager* m = BarManager();
  HWND capture = m && m->IsCustomizing() && dxBarCustomizingForm && dxBarCustomizingForm->HandleAllocated()
                     ? dxBarCustomizingForm->Handle()
                     : Application->Handle();
  SetCapture(capture);
  // Starting at INT_MIN means the first move is never mistaken for a repeat.
  POINT last{INT_MIN, INT_MIN};
  MSG msg{};
  // The loop ends when capture is lost, on WM_QUIT, on Escape or when the left button is released.
  // Other keys are swallowed, and mouse moves are turned into screen coordinates.
  while (GetCapture() == capture && GetMessageA(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(msg.hwnd, &p);
      if (p.x == last.x && p.y == last.y) continue;
      last = p;
      // The loop stops if the bar control has been destroyed during the drag.
      if (!IsBarControl(ABarControl)) break;
      MoveBar(ABarControl, POINT{p.x + FDragOffset.x, p.y + FDragOffset.y});
      FlushPaintMessages();
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // A WM_QUIT taken by this loop is posted again, so the outer message loop also ends.
  if (msg.message == WM_QUIT) PostQuitMessage(int(msg.wParam));
  // Cleanup runs however the loop ended, including a pending docking timer.
  StopDockingTimer();
  if (GetCapture() == capture) ReleaseCapture();
  if (IsBarControl(ABarControl)) ABarControl->SetMoving(false);
  FDragging = false;
  FDragBarControl = nullptr;
}
