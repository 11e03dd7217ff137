// TWinControl: the window creation chain, the one window procedure of all control windows, message
// reflection, children, alignment, focus and keyboard.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Controls.h"
#include "ControlsInternal.h"
#include "Forms.h"

namespace {

// The object whose window CreateWindowEx is making: the first message of the new window binds to it.
thread_local TWinControl* CreationControl = nullptr;
// Counts the WM_CONTEXTMENU messages seen, to tell whether a key already made one.
thread_local unsigned ContextMenuCount = 0;
// Private message that DefaultHandlerWithContextMenu posts to the control's own window and
// Dispatch routes to CMContextMenuKey; its LParam carries the value ContextMenuCount had before
// the key was handled.
constexpr UINT CM_CONTEXTMENUKEY = CM_BASE + 0xF0;
// Ids given to child windows as their control id (the HMENU argument of CreateWindowEx). Each
// constructed TWinControl takes the next one, and the counter goes back to 100 on reaching 0xFFF0,
// so ids stay in 100..0xFFEF.
UINT NextControlID = 100;

// Whether the message is one a parent reflects back to the child that sent it as CN_*, and that child:
// its window in *From, or the control itself in *ById when only its id is known. Every reflected
// message is listed here, and only here.
bool ReflectedSender(TWinControl* Parent, const TMessage& m, HWND* From, TWinControl** ById) {
  *From = nullptr;
  *ById = nullptr;
  // The notifications a child sends its parent about itself. For all of these the sender's window
  // is in LParam. A WM_COMMAND from a menu or accelerator has a zero LParam, so From stays null,
  // Reflect finds no child, and the parent's default handler answers.
  switch (m.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
      *From = reinterpret_cast<HWND>(m.LParam);
      return true;
    // hwndFrom is the window that raised the notification; a null record leaves From null and
    // gives the NoChild outcome.
    case WM_NOTIFY:
      *From = m.LParam ? reinterpret_cast<NMHDR*>(m.LParam)->hwndFrom : nullptr;
      return true;
    // An owner-drawn menu item has no child window: From stays null, so the parent's own default
    // handling draws it.
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      *From = d && d->CtlType != ODT_MENU ? d->hwndItem : nullptr;
      return true;
    }
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(m.LParam);
      *From = d ? d->hwndItem : nullptr;
      return true;
    }
    case WM_COMPAREITEM: {
      auto* d = reinterpret_cast<COMPAREITEMSTRUCT*>(m.LParam);
      *From = d ? d->hwndItem : nullptr;
      return true;
    }
    case WM_MEASUREITEM: {
      // No window in the record (it may come before CreateWindowEx returns): find the child by its id.
      auto* d = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
      // A missing record or a menu item still counts as reflected, with neither output set, so
      // Reflect reports NoChild and Dispatch hands the message to DefaultHandler.
      if (!d || d->CtlType == ODT_MENU) return true;
      // Only direct children are searched, and the first one whose ControlID matches wins. Two
      // children share an id only after NextControlID has wrapped around.
      for (int i = 0; i < Parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i)))
          if (w->ControlID() == d->CtlID) {
            *ById = w;
            return true;
          }
      // No child has that id: this is the same NoChild outcome as a menu item.
      return true;
    }
  }
  // Any other message is not reflected and continues through Dispatch's own switch.
  return false;
}

}  // namespace

// The objects of the bound windows. Under Wine a window property costs a server round trip (some
// 27 us), too slow for a lookup on every message; this map answers in-process.
static std::unordered_map<HWND, TWinControl*>& BoundWindows() {
  // Function-local static, built on first use, so it exists before the first window procedure
  // call. It holds one entry per bound window handle.
  static std::unordered_map<HWND, TWinControl*> map;
  return map;
}

// The procedure every class registered by CreateWnd uses. It finds the object of the window, binds
// an unbound window to the object being created, wraps the arguments in a TMessage, runs the
// object's WndProc and returns the Result it left.
LRESULT CALLBACK ControlWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto& bound = BoundWindows();
  auto found = bound.find(Wnd);
  auto* c = found == bound.end() ? nullptr : found->second;
  // Not in the map: either the window is still unbound (its first message arrives from inside
  // CreateWindowEx) or it was unbound at WM_NCDESTROY.
  if (!c) {
    c = CreationControl;
    // No creation in progress: such a window gets only the system default procedure.
    if (!c) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    // Cleared before binding, so only this one window binds to the object; any other unbound
    // window sending a message later falls through to DefWindowProcA.
    CreationControl = nullptr;
    c->BindWindow(Wnd);
  }
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  m.Result = 0;
  // Exceptions must not cross the system's callback boundary. HandleCallbackException takes them,
  // and the message returns whatever Result held at the throw (0 unless a handler had set it).
  try {
    c->WndProc(m);
  } catch (...) {
    HandleCallbackException(c);
  }
  return m.Result;
}

// A null handle is answered without a lookup; a window never bound, or already unbound, gives
// null.
TWinControl* FindControl(HWND Wnd) {
  if (!Wnd) return nullptr;
  auto& bound = BoundWindows();
  auto found = bound.find(Wnd);
  return found == bound.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // The background brush follows FColor; CMColorChanged keeps the two in step.
  FBrush = new TBrush();
  FBrush->SetColor(FColor);
  // For example, the fifth control constructed gets id 104; ReflectedSender's WM_MEASUREITEM
  // lookup relies on these ids.
  FControlID = NextControlID++;
  if (NextControlID >= 0xFFF0) NextControlID = 100;
}

// Runs the same teardown as BeforeDestruction, but in the order an object deleted directly needs.
TWinControl::~TWinControl() {
  // Normally done in BeforeDestruction; here only for an object deleted without Free.
  FreeChildren();
  if (FHandle) {
    // The window leaves with the procedure of its class: the object is nearly gone.
    HWND h = FHandle;
    // Unbound first, so the messages DestroyWindow sends find no object. With the class procedure
    // restored, they bypass ControlWndProc entirely.
    UnbindWindow();
    if (FDefWndProc) SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
    DestroyWindow(h);
  }
  // Deleted last, after the window that erased and answered WM_CTLCOLOR with it is gone.
  delete FBrush;
}

// Order: the base step first. Then the form lets go of this control if it is the focused or active
// one, so it never refers to a freed object. Then the children are freed, and finally the window
// is destroyed.
void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  // A form is not asked to defocus itself.
  if (TCustomForm* f = ::GetParentForm(this); f && f != this) f->DefocusControl(this, true);
  FreeChildren();
  if (FHandle) DestroyHandle();
}

void TWinControl::FreeChildren() {
  // Always takes the last child, so the top of the z-order is freed first. RemoveControl erases
  // the child from the vector, so the loop ends once every child is gone.
  while (!FControls.empty()) {
    TControl* c = FControls.back();
    RemoveControl(c);
    TObject::Free(c);
  }
}

// The window is made on demand, so reading Handle can create windows for this control and all of
// its ancestors.
HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // The parent's window comes first because CreateParams takes FParent->FHandle as WndParent, and
  // CreateWnd throws for a child style without one.
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Used only by a control with no parent control. Changing it moves an existing window under the
// new one; clearing it destroys the window, since CreateWnd would refuse a child window with no
// parent.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || Value == FParentWindow) return;
  FParentWindow = Value;
  if (FHandle) {
    if (Value)
      ::SetParent(FHandle, Value);
    else
      DestroyHandle();
  }
}

void TWinControl::CreateParams(TCreateParams& Params) {
  // Reset on every call, so a subclass that calls this first and then adds its own styles starts
  // from the same base each time.
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // Only a control with a parent gets WS_VISIBLE from its flag; a top-level window is shown
  // separately (see RecreateWnd).
  if (FVisible && (FParent || FParentWindow)) Params.Style |= WS_VISIBLE;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
  // The class description that CreateWnd registers with ControlWndProc substituted. The
  // lpfnWndProc set here becomes FDefWndProc, the procedure DefaultHandler forwards to.
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW;
  if (FControlStyle.Contains(csDoubleClicks)) Params.WindowClass.style |= CS_DBLCLKS;
  Params.WindowClass.lpfnWndProc = DefWindowProcA;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  std::string name = ClassName();
  // At most sizeof-1 characters are copied. The final byte is left as the reset above made it, and
  // a shorter name is zero-padded by strncpy.
  std::strncpy(Params.WinClassName, name.c_str(), sizeof Params.WinClassName - 1);
}

// Copies an existing class, looking in the system classes first and then the program's own. The
// control's window then behaves as that control, with ControlWndProc in front and the copied
// procedure kept as FDefWndProc.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, ControlClassName, &wc) &&
      !GetClassInfoA(GetModuleHandleA(nullptr), ControlClassName, &wc))
    throw EOutOfResources(std::string("Window class \"") + ControlClassName + "\" not found");
  Params.WindowClass = wc;
  // The copy is registered locally under the control's own WinClassName, so the global flag is
  // dropped. The class and menu names are cleared because CreateWnd supplies the name.
  Params.WindowClass.style &= ~UINT(CS_GLOBALCLASS);
  Params.WindowClass.lpszClassName = nullptr;
  Params.WindowClass.lpszMenuName = nullptr;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // Checked before any class is registered, so a parentless child throws without side effects.
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  // A class with no procedure falls back to the plain default, so DefaultHandler always has
  // something to call.
  FDefWndProc = params.WindowClass.lpfnWndProc ? params.WindowClass.lpfnWndProc : DefWindowProcA;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA existing{};
  bool registered = GetClassInfoA(inst, params.WinClassName, &existing) != FALSE;
  // A class is registered once per name. The first control of a name fixes its class style, cursor
  // and procedure; later controls of that name reuse it. A class of that name found with another
  // procedure is unregistered and registered again, so its windows go through ControlWndProc.
  if (!registered || existing.lpfnWndProc != ControlWndProc) {
    if (registered) UnregisterClassA(params.WinClassName, inst);
    WNDCLASSA wc = params.WindowClass;
    wc.lpfnWndProc = ControlWndProc;
    wc.hInstance = inst;
    wc.lpszClassName = params.WinClassName;
    if (!RegisterClassA(&wc)) RaiseLastOSError();
  }
  {
    // The scope exit clears CreationControl even when CreateWindowHandle throws, so a failed
    // creation cannot bind a later window to this object.
    CreationControl = this;
    TScopeExit created([] { CreationControl = nullptr; });
    CreateWindowHandle(params);
  }
  // FHandle was set by the first message in ControlWndProc, or by CreateWindowHandle after the
  // call returned; still null means CreateWindowEx failed.
  if (!FHandle) RaiseLastOSError();
  // A system control shows the control's font.
  if (FDefWndProc != DefWindowProcA) ::SendMessageA(FHandle, WM_SETFONT, WPARAM(FFont->Handle()), 0);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  // A child window carries FControlID as its id, which the WM_MEASUREITEM lookup matches. A
  // top-level window passes null, because there this argument is a menu handle.
  HMENU id = (Params.Style & WS_CHILD) ? reinterpret_cast<HMENU>(UINT_PTR(FControlID)) : nullptr;
  HWND h = CreateWindowExA(Params.ExStyle, Params.WinClassName, Params.Caption.c_str(), Params.Style, Params.X,
                           Params.Y, Params.Width, Params.Height, Params.WndParent, id,
                           GetModuleHandleA(nullptr), Params.Param);
  // Bound here only when no message arrived during creation; normally ControlWndProc has already
  // bound the window.
  if (h && !FHandle) BindWindow(h);
}

void TWinControl::BindWindow(HWND Wnd) {
  FHandle = Wnd;
  // An existing entry for the same handle value is overwritten.
  BoundWindows()[Wnd] = this;
}

void TWinControl::UnbindWindow() {
  if (!FHandle) return;
  auto& bound = BoundWindows();
  auto found = bound.find(FHandle);
  // Only this object's own entry is erased, so an entry another object made for the same handle
  // value stays. FHandle is cleared either way.
  if (found != bound.end() && found->second == this) bound.erase(found);
  FHandle = nullptr;
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  {
    // csCreating is set only while CreateWnd runs; the scope exit clears it even when creation
    // throws.
    FControlState.Include(csCreating);
    TScopeExit created([this] { FControlState.Exclude(csCreating); });
    CreateWnd();
  }
  // Z-order: the list's last child is on top; make the windowed children in list order.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (!w->FHandle) w->CreateHandle();
  // The bounds are read back from the window (the system may adjust them). The client size becomes
  // the base for anchoring, and children are laid out now unless loading, in which case Loaded
  // does it.
  UpdateBounds();
  FAnchorClientW = -1;
  RecordAnchorBase();
  if (!FComponentState.Contains(csLoading)) Realign();
}

void TWinControl::DestroyWnd() {
  if (!FHandle) return;
  // Keep what lives in the window.
  int n = GetWindowTextLengthA(FHandle);
  // One byte more for the terminator; the string is cut to the count actually copied, or to empty
  // if the call returns less than zero.
  std::string t(size_t(n) + 1, '\0');
  n = GetWindowTextA(FHandle, t.data(), n + 1);
  t.resize(size_t(std::max(n, 0)));
  FText = t;
  // The control canvases' device contexts are given back before the window goes.
  FreeControlCanvasDCs();
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  // csDestroyingHandle is held while DestroyWindow sends its messages. If the call fails, the flag
  // is cleared and an error is raised with the binding kept. On success, WM_NCDESTROY has already
  // unbound the window, and UnbindWindow then returns at once.
  FControlState.Include(csDestroyingHandle);
  HWND h = FHandle;
  if (h && !DestroyWindow(h)) {
    FControlState.Exclude(csDestroyingHandle);
    RaiseLastOSError();
  }
  UnbindWindow();
  FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Children go first and recursively, deepest first, so each child saves its text and drops its
  // binding before the parent's window is destroyed. The loop runs over a copy of the list.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // Read before the window goes; the new window gets the focus back at the end.
  bool focused = Focused();
  // A top-level window gets no WS_VISIBLE from its flag: one shown before is shown again, as it was.
  bool topLevel = !FParent && !FParentWindow;
  // Show state is recorded only for a visible top-level window; a child's WS_VISIBLE comes back
  // through CreateParams.
  bool shown = topLevel && FVisible && IsWindowVisible(FHandle);
  bool active = shown && GetActiveWindow() == FHandle;
  bool zoomed = shown && IsZoomed(FHandle), iconic = shown && IsIconic(FHandle);
  DestroyHandle();
  // A child whose parent has no window stays without one; the parent's CreateHandle makes it
  // later, when it walks its children.
  if (FParent && !FParent->FHandle) return;
  CreateHandle();
  if (shown && FHandle && !IsWindowVisible(FHandle)) {
    // Minimised is shown minimised without activation, and maximised is shown maximised. Otherwise
    // the window is shown with SW_SHOW if it was the active window, or with SW_SHOWNA if not.
    int cmd = iconic ? SW_SHOWMINNOACTIVE : zoomed ? SW_SHOWMAXIMIZED : active ? SW_SHOW : SW_SHOWNA;
    ShowWindow(FHandle, cmd);
    if (active && !iconic) SetForegroundWindow(FHandle);
  }
  if (focused && FHandle) ::SetFocus(FHandle);
}

// ---------------------------------------------------------------------------------------------------
// Children

void TWinControl::InsertControl(TControl* AControl) {
  // A null control, or one already in this parent, changes nothing.
  if (!AControl || AControl->FParent == this) return;
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // A windowed child joins the tab list at the end, so it comes last in tab order until moved.
    FTabList.push_back(w);
    // A tab order given while the child had no parent is applied now, unless either side is
    // loading; in that case it stays pending and Loaded applies it.
    if (w->FTabOrderPending >= 0 && !FComponentState.Contains(csLoading) &&
        !w->FComponentState.Contains(csLoading)) {
      int t = w->FTabOrderPending;
      w->FTabOrderPending = -1;
      w->SetTabOrder(t);
    }
  }
  // A negative value means no anchor base was ever recorded; the first child added outside loading
  // records the current client size.
  if (FAnchorClientW < 0 && !FComponentState.Contains(csLoading)) RecordAnchorBase();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  // A child that follows its parent's colour or font takes them as soon as it is inserted.
  if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    if (w->FParentCtl3D) w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
    // A windowed child's existing window is moved under this window; a child without one gets it
    // now that a parent window exists. A windowless child repaints inside the parent.
    if (FHandle) {
      if (w->FHandle)
        ::SetParent(w->FHandle, FHandle);
      else
        w->CreateHandle();
    }
  } else {
    AControl->Invalidate();
  }
  // A child with an alignment asks for a layout so that it takes its place.
  if (AControl->FAlign != alNone) AControl->RequestAlign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  // Not a child of this control: nothing happens.
  if (it == FControls.end()) return;
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The form drops any focus or active reference to the child before its window goes.
    if (TCustomForm* f = ::GetParentForm(this)) f->DefocusControl(w, true);
    // A child that is being destroyed has already destroyed its own window in BeforeDestruction.
    if (w->FHandle && !w->FComponentState.Contains(csDestroying)) w->DestroyHandle();
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    AControl->Invalidate();
  }
  // Capture held by the leaving child is released.
  if (GetCaptureControl() == AControl) SetCaptureControl(nullptr);
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  // Searched again, because the CM_CONTROLCHANGE and CM_CONTROLLISTCHANGE handlers may have
  // changed the list, so the earlier iterator can no longer be trusted.
  it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it != FControls.end()) FControls.erase(it);
  AControl->FParent = nullptr;
  // The remaining aligned children fill the space again, except while the parent itself is being
  // destroyed.
  if (AControl->FAlign != alNone && !FComponentState.Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) const {
  // Walks up the parent chain; a control counts as containing itself.
  for (TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(POINT Pos, bool AllowDisabled, bool AllowWinControls) {
  // Walks from last to first, which is topmost in z-order first. Pos is in this control's client
  // coordinates. A child answering 0 to CM_HITTEST lets the point through to the controls below.
  // For example, a child at Left 10, Top 20 is asked about (15,25) as local point (5,5).
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!AllowWinControls && c->IsWindowed()) continue;
    // At design time a hidden control still takes hits.
    if (!c->Visible() && !c->ComponentState().Contains(csDesigning)) continue;
    if (!AllowDisabled && !c->Enabled()) continue;
    RECT r = c->BoundsRect();
    if (!PtInRect(&r, Pos)) continue;
    POINT local{Pos.x - c->Left(), Pos.y - c->Top()};
    if (c->Perform(CM_HITTEST, 0, MAKELPARAM(local.x, local.y)) == 0) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  // Stops at the first child that sets a nonzero Result. The loop runs over a copy, so children
  // may leave the list while handling the message.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    c->WndProc(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage m;
  m.Msg = Msg;
  for (TControl* c : std::vector<TControl*>(FControls)) {
    // Every child gets the message, with Result reset before each one, so no child can stop it.
    m.Result = 0;
    c->WndProc(m);
  }
}

void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TControl* c : FControls)
    if (c->Owner() == Root) Proc(c);
}

// ---------------------------------------------------------------------------------------------------
// Bounds and layout

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // AdjustNewBounds may change the values or refuse the change.
  if (!AdjustNewBounds(ALeft, ATop, AWidth, AHeight)) return;
  // In the normal state the window is moved. FLeft and FTop are set first, and the
  // WM_WINDOWPOSCHANGED sent during SetWindowPos updates the rest and runs anchors, alignment and
  // Resize.
  if (FHandle && !IsIconic(FHandle) && !IsZoomed(FHandle)) {
    // The window reports its new place in WM_WINDOWPOSCHANGED, which realigns the children.
    FLeft = ALeft;
    FTop = ATop;
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The handlers run by SetWindowPos may have destroyed the window.
    if (!FHandle) return;
    UpdateBounds();
  } else {
    if (FHandle) {
      // Minimised or maximised: the bounds are those the window returns to.
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      // The restored rectangle is changed, so that restoring the window shows the new bounds; the
      // fields take them at once.
      if (GetWindowPlacement(FHandle, &wp)) {
        wp.rcNormalPosition = RECT{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
        SetWindowPlacement(FHandle, &wp);
      }
    }
    int oldW = FWidth, oldH = FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // Without a window no WM_WINDOWPOSCHANGED will come, so anchors, alignment and OnResize run
    // here. A minimised or maximised window does not run them here.
    if ((oldW != AWidth || oldH != AHeight) && !FComponentState.Contains(csLoading) && !FHandle) {
      ClientSizeChanged();
      Resize();
    }
  }
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  // A minimised window's rectangle is that of its icon, so the last normal bounds are kept.
  if (!FHandle || IsIconic(FHandle)) return;
  RECT r;
  GetWindowRect(FHandle, &r);
  HWND parent = GetParent(FHandle);
  // Screen coordinates are mapped to the parent's client area for a child; a top-level window
  // keeps screen coordinates.
  if (parent && (GetWindowLongA(FHandle, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  FLeft = r.left;
  FTop = r.top;
  FWidth = r.right - r.left;
  FHeight = r.bottom - r.top;
}

RECT TWinControl::GetClientRect() {
  RECT r{0, 0, 0, 0};
  if (FHandle) {
    ::GetClientRect(FHandle, &r);
    return r;
  }
  // No window yet: run the control's own non-client calculation, so that a custom frame drawn in the
  // non-client area counts before the window exists too (DefaultHandler supplies the standard frame).
  r = RECT{0, 0, FWidth, FHeight};
  // For example, a control 100x50 whose frame is 2 pixels on each side gets r = {2,2,98,48} back,
  // so the client rectangle is 96x46; widths never go below zero.
  Perform(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  return RECT{0, 0, std::max(int(r.right - r.left), 0), std::max(int(r.bottom - r.top), 0)};
}

void TWinControl::SetClientSize(int W, int H) {
  RECT c = GetClientRect();
  // A negative width or height keeps the current client dimension. For example, a window 120 wide
  // with a 100-pixel client area given SetClientSize(200, -1) becomes 220 wide.
  if (W < 0) W = c.right - c.left;
  if (H < 0) H = c.bottom - c.top;
  SetBounds(FLeft, FTop, FWidth - (c.right - c.left) + W, FHeight - (c.bottom - c.top) + H);
}

POINT TWinControl::ClientOrigin() {
  if (FHandle) {
    POINT p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return p;
  }
  // Without a window the position is computed from the parent chain by TControl.
  return TControl::ClientOrigin();
}

// The border comes off all four sides: a 100x50 client area with BorderWidth 5 leaves 90x40 for
// aligned children.
void TWinControl::AdjustClientRect(RECT& Rect) { InflateRect(&Rect, -FBorderWidth, -FBorderWidth); }

void TWinControl::SetBorderWidth(int Value) {
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

void TWinControl::EnableAlign() {
  // The level never goes below zero; when it reaches zero, a layout requested while alignment was
  // disabled runs now.
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* AControl) {
  if (FComponentState.Contains(csDestroying)) return;
  // While alignment is disabled or the control is loading, only the need is recorded, and
  // EnableAlign or Loaded runs the layout later.
  if (AlignDisabled() || FComponentState.Contains(csLoading)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  // The level is raised for the duration of the layout. The scope exit lowers it and clears the
  // need flag even if a child's SetBounds throws.
  ++FAlignLevel;
  TScopeExit aligned([this] {
    FControlState.Exclude(csAlignmentNeeded);
    --FAlignLevel;
  });
  RECT r = GetClientRect();
  AdjustClientRect(r);
  AlignControls(AControl, r);
}

void TWinControl::AlignControls(TControl* AControl, RECT& Rect) {
  // Each pass takes its children from the rectangle left over by the passes before it. For
  // example, a 200x100 client area with an alTop child 20 high, an alLeft child 30 wide and an
  // alClient child gives (0,0,200,20), then (0,20,30,80), then (30,20,170,80) as left, top, width,
  // height.
  static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign a : order) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->Align() == a && (c->Visible() || c->ComponentState().Contains(csDesigning))) list.push_back(c);
    // Sort keys: top children by their top edge, bottom children by their bottom edge
    // (descending), left children by left edge, right children by right edge (descending). Each
    // pass therefore starts with the child nearest its edge.
    auto key = [a](TControl* c) {
      switch (a) {
        case alTop: return c->Top();
        case alBottom: return -(c->Top() + c->Height());
        case alLeft: return c->Left();
        case alRight: return -(c->Left() + c->Width());
        default: return 0;
      }
    };
    std::stable_sort(list.begin(), list.end(), [&](TControl* x, TControl* y) {
      int kx = key(x), ky = key(y);
      if (kx != ky) return kx < ky;
      // On equal keys the control being moved comes first; the stable sort keeps list order
      // otherwise.
      return x == AControl && y != AControl;  // the control being moved goes first among equals
    });
    for (TControl* c : list) {
      // The width and height of the remainder are clamped at zero once the space is used up.
      int w = std::max<int>(Rect.right - Rect.left, 0), h = std::max<int>(Rect.bottom - Rect.top, 0);
      switch (a) {
        case alTop:
          c->SetBounds(Rect.left, Rect.top, w, c->Height());
          // The remainder shrinks by the height the child actually took after SetBounds, which may
          // differ from the height asked for.
          Rect.top += c->Height();
          break;
        case alBottom:
          c->SetBounds(Rect.left, Rect.bottom - c->Height(), w, c->Height());
          Rect.bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(Rect.left, Rect.top, c->Width(), h);
          Rect.left += c->Width();
          break;
        case alRight:
          c->SetBounds(Rect.right - c->Width(), Rect.top, c->Width(), h);
          Rect.right -= c->Width();
          break;
        case alClient:
          c->SetBounds(Rect.left, Rect.top, w, h);
          break;
        default:
          break;
      }
    }
  }
}

void TWinControl::RecordAnchorBase() {
  // The client size that ClientSizeChanged measures anchor movement against.
  RECT r = GetClientRect();
  FAnchorClientW = r.right - r.left;
  FAnchorClientH = r.bottom - r.top;
}

// The client area changed size: anchored children follow, aligned children are laid out again.
void TWinControl::ClientSizeChanged() {
  // Nothing is moved during loading, and the base is not updated; Loaded records it.
  if (FComponentState.Contains(csLoading)) return;
  RECT r = GetClientRect();
  int w = r.right - r.left, h = r.bottom - r.top;
  // Example: with a base of 200x100 resized to 260x100, dw is 60. A child anchored left and right
  // grows 60 wider; one anchored right only moves 60; one anchored neither way moves 30, keeping
  // its centre. An odd delta of 61 gives 30 by integer division.
  if (FAnchorClientW >= 0 && (w != FAnchorClientW || h != FAnchorClientH)) {
    int dw = w - FAnchorClientW, dh = h - FAnchorClientH;
    for (TControl* c : std::vector<TControl*>(FControls)) {
      // Aligned children are not anchored; the Realign at the end places them.
      if (c->Align() != alNone) continue;
      TAnchors a = c->Anchors();
      int L = c->Left(), T = c->Top(), W = c->Width(), H = c->Height();
      if (a.Contains(akRight)) {
        if (a.Contains(akLeft))
          W += dw;
        else
          L += dw;
      } else if (!a.Contains(akLeft)) {
        L += dw / 2;
      }
      if (a.Contains(akBottom)) {
        if (a.Contains(akTop))
          H += dh;
        else
          T += dh;
      } else if (!a.Contains(akTop)) {
        T += dh / 2;
      }
      c->SetBounds(L, T, W, H);
    }
  }
  // The new size becomes the base for the next change.
  FAnchorClientW = w;
  FAnchorClientH = h;
  Realign();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Tab orders read from a resource, applied together in their order.
  std::vector<TWinControl*> pending;
  // Pending orders are applied in ascending order, so each insert lands at its index. For example,
  // pending 2, 0, 1 are applied as 0, 1, 2. Equal values keep list order.
  for (TWinControl* w : FTabList)
    if (w->FTabOrderPending >= 0) pending.push_back(w);
  std::stable_sort(pending.begin(), pending.end(),
                   [](TWinControl* a, TWinControl* b) { return a->FTabOrderPending < b->FTabOrderPending; });
  for (TWinControl* w : pending) {
    int t = w->FTabOrderPending;
    w->FTabOrderPending = -1;
    MoveTabOrder(w, t);
  }
  RecordAnchorBase();
  // A layout requested during loading, or any control that already has a window, is laid out now.
  if (FHandle || FControlState.Contains(csAlignmentNeeded)) Realign();
}

// ---------------------------------------------------------------------------------------------------
// Visibility, z-order, painting

bool TWinControl::Showing() { return FHandle && IsWindowVisible(FHandle); }

void TWinControl::SetZOrder(bool TopMost) {
  // The list order changes first, then the window moves to the top or bottom of its siblings.
  TControl::SetZOrder(TopMost);
  if (FHandle)
    SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (FHandle && !AParent && !FParentWindow) {
    // Without a parent window the window cannot stay.
    TControl::SetParent(nullptr);
    return;
  }
  TControl::SetParent(AParent);
}

void TWinControl::Invalidate() {
  // An opaque control paints all of its area, so its background is not erased.
  if (FHandle) InvalidateRect(FHandle, nullptr, FControlStyle.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

std::string TWinControl::GetText() {
  // Once a window exists its text is the one that counts, since a system control edits it itself;
  // FText is used only while there is no window.
  if (!FHandle) return FText;
  int n = GetWindowTextLengthA(FHandle);
  std::string t(size_t(n) + 1, '\0');
  n = GetWindowTextA(FHandle, t.data(), n + 1);
  t.resize(size_t(std::max(n, 0)));
  return t;
}

void TWinControl::SetTextBuf(const std::string& Value) {
  // FText is kept as well, so the text survives a window made later.
  FText = Value;
  if (FHandle) SetWindowTextA(FHandle, Value.c_str());
}

void TWinControl::SetCtl3D(bool Value) {
  // SetOwnFlag stops following the parent. On a change, Dispatch's CM_CTL3DCHANGED case passes
  // CM_PARENTCTL3DCHANGED to the children.
  if (SetOwnFlag(FCtl3D, FParentCtl3D, Value)) Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (Value == FParentCtl3D) return;
  FParentCtl3D = Value;
  // Turning the flag on takes the parent's value at once; turning it off keeps the current value.
  if (Value) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::PaintHandler(TWMPaint& Message) {
  HDC dc = Message.DC();
  PAINTSTRUCT ps{};
  // With no lent device context the window opens its own paint; the scope exit ends it even if
  // painting throws. PaintTo and a parent lend a context in WParam instead.
  bool own = dc == nullptr;
  if (own) dc = BeginPaint(FHandle, &ps);
  TScopeExit painted([&] {
    if (own) EndPaint(FHandle, &ps);
  });
  bool graphicChildren = false;
  for (TControl* c : FControls)
    if (!c->IsWindowed() && c->Visible()) graphicChildren = true;
  if (!graphicChildren) {
    PaintWindow(dc);
  } else {
    // Opaque windowless children paint their whole rectangle: leave it to them.
    int saved = SaveDC(dc);
    for (TControl* c : FControls)
      if (!c->IsWindowed() && c->Visible() && c->ControlStyle().Contains(csOpaque))
        ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
    PaintWindow(dc);
    RestoreDC(dc, saved);
  }
  // Windowless children are painted over the window's own painting.
  PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
  TMessage m;
  m.Msg = WM_PAINT;
  // The device context goes in WParam, so the class procedure paints into it.
  m.WParam = reinterpret_cast<WPARAM>(DC);
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  size_t start = 0;
  // Painting starts at First; if it is not found, or is null, all children are painted. The loop
  // runs over a copy.
  if (First) {
    auto it = std::find(FControls.begin(), FControls.end(), First);
    if (it != FControls.end()) start = size_t(it - FControls.begin());
  }
  std::vector<TControl*> list(FControls.begin() + long(start), FControls.end());
  for (TControl* c : list) {
    if (c->IsWindowed()) continue;
    if (!c->Visible() && !(c->ComponentState().Contains(csDesigning) &&
                           !c->ControlStyle().Contains(csNoDesignVisible)))
      continue;
    RECT r = c->BoundsRect();
    // A child outside the clip or update region is skipped.
    if (!RectVisible(DC, &r)) continue;
    int saved = SaveDC(DC);
    POINT org;
    GetViewportOrgEx(DC, &org);
    // The origin moves to the child's top-left and the clip is cut to its size, so the child draws
    // in its own coordinates. The scope exit restores the context even if its painting throws.
    SetViewportOrgEx(DC, org.x + c->Left(), org.y + c->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    TScopeExit restore([&] { RestoreDC(DC, saved); });
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  }
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  // The window must exist because its client rectangle bounds the painting.
  HandleNeeded();
  int saved = SaveDC(DC);
  POINT org;
  GetViewportOrgEx(DC, &org);
  SetViewportOrgEx(DC, org.x + X, org.y + Y, nullptr);
  // The window's client area: a control may report a smaller client rectangle for its children's
  // layout (a panel taking off its borders) while its painting covers all of it.
  RECT c;
  ::GetClientRect(FHandle, &c);
  IntersectClipRect(DC, 0, 0, c.right, c.bottom);
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  RestoreDC(DC, saved);
  // Windowed children follow in list order, each at the parent's offset plus its own position. For
  // example, X 10 and a child Left of 5 paint the child at 15.
  for (TControl* ch : std::vector<TControl*>(FControls)) {
    auto* w = dynamic_cast<TWinControl*>(ch);
    if (!w || !w->Visible()) continue;
    w->PaintTo(DC, X + w->Left(), Y + w->Top());
  }
}

// ---------------------------------------------------------------------------------------------------
// Focus and keyboard

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

bool TWinControl::CanFocus() {
  TCustomForm* form = ::GetParentForm(this);
  if (!form) return FVisible && FEnabled;
  // Every control from this one up to the form must be visible and enabled, and so must the form.
  for (TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return form->Visible() && form->Enabled();
}

void TWinControl::SetFocus() {
  TCustomForm* form = ::GetParentForm(this);
  if (form) {
    // Going through the form lets it record the active control; a control with no form gets the
    // system focus directly, creating its window first if needed.
    form->FocusControl(this);
  } else if (FParentWindow) {
    ::SetFocus(Handle());
  } else {
    ::SetFocus(Handle());
  }
}

int TWinControl::TabOrder() const {
  // A pending order is reported until it is applied; -1 means no order.
  if (!FParent) return FTabOrderPending >= 0 ? FTabOrderPending : -1;
  if (FTabOrderPending >= 0) return FTabOrderPending;
  auto& l = FParent->FTabList;
  auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : int(it - l.begin());
}

void TWinControl::SetTabOrder(int Value) {
  // Without a parent, or while loading, the value waits in FTabOrderPending for InsertControl or
  // Loaded.
  if (!FParent || FComponentState.Contains(csLoading) || FParent->FComponentState.Contains(csLoading)) {
    FTabOrderPending = Value;
    return;
  }
  FParent->MoveTabOrder(this, Value);
}

void TWinControl::MoveTabOrder(TWinControl* Child, int Index) {
  auto it = std::find(FTabList.begin(), FTabList.end(), Child);
  if (it == FTabList.end()) return;
  FTabList.erase(it);
  // The index is clamped to the list. For example, A,B,C,D with MoveTabOrder(D,1) gives A,D,B,C,
  // and an index of 10 puts D last.
  if (Index < 0) Index = 0;
  if (Index > int(FTabList.size())) Index = int(FTabList.size());
  FTabList.insert(FTabList.begin() + Index, Child);
}

void TWinControl::SetTabStop(bool Value) {
  if (Value == FTabStop) return;
  FTabStop = Value;
  // The window style follows, so dialog navigation sees the change.
  if (FHandle) {
    LONG s = GetWindowLongA(FHandle, GWL_STYLE);
    SetWindowLongA(FHandle, GWL_STYLE, Value ? (s | WS_TABSTOP) : (s & ~LONG(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  // Depth first: each child is followed by its own descendants in their tab order.
  for (TWinControl* w : FTabList) {
    List.push_back(w);
    w->GetTabOrderList(List);
  }
}

namespace {
bool IsRadioButton(TWinControl* w) {
  // A control without a window never counts as a radio button.
  return w->HandleAllocated() && (SendMessageA(w->WindowHandle(), WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// The radio buttons of one parent are one group and one tab stop: the checked one, or the first in
// tab order while none is checked.
bool IsGroupTabStop(TWinControl* Radio, const std::vector<TWinControl*>& List) {
  TWinControl* first = nullptr;
  for (TWinControl* w : List) {
    if (w->Parent() != Radio->Parent() || !IsRadioButton(w)) continue;
    // The first checked button found decides the answer.
    if (SendMessageA(w->WindowHandle(), BM_GETCHECK, 0, 0) == BST_CHECKED) return w == Radio;
    if (!first) first = w;
  }
  return first == Radio;
}
}  // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int n = int(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[size_t(i)] == CurControl) start = i;
  // If the current control is not in the list, the search starts before the first element going
  // forward, or after the last going backward. For example, with 4 entries and the current one at
  // index 3, going forward tries index 0 next.
  if (start < 0) start = GoForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* w = list[size_t(i)];
    // The current control itself is accepted only on the last step, so a lone focusable control is
    // returned again.
    if (w == CurControl && step < n - 1) continue;
    if (CheckTabStop && !w->TabStop()) continue;
    if (CheckParent && w->Parent() != this) continue;
    if (!w->CanFocus()) continue;
    // Only the group's own tab stop is taken from among radio buttons.
    if (CheckTabStop && IsRadioButton(w) && !IsGroupTabStop(w, list)) continue;
    return w;
  }
  return nullptr;
}

TWinControl* TWinControl::FirstTabStop() {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* w : list) {
    if (!w->TabStop()) continue;
    bool shows = true;
    // Only visibility and enablement up to this control are checked, so a hidden form does not
    // stop the choice.
    for (TControl* c = w; c && c != this && shows; c = c->Parent()) shows = c->Visible() && c->Enabled();
    if (shows) return w;
  }
  return nullptr;
}

void TWinControl::FocusShownPage(TWinControl* Hidden, TWinControl* Shown) {
  TCustomForm* form = ::GetParentForm(this);
  // Acts only when the form's active control lies inside the page being hidden.
  if (!form || !Hidden || !form->ActiveControl() || !Hidden->ContainsControl(form->ActiveControl())) return;
  // (While the form is hidden nothing can take the focus yet: the choice is kept for its showing.)
  TWinControl* next = Shown ? Shown->FirstTabStop() : nullptr;
  // Fallbacks in order: the shown page's first tab stop, then the next tab stop of the form after
  // this control, then this control itself.
  if (!next) next = form->FindNextControl(this, true, true, false);
  if (!next && CanFocus()) next = this;
  // The page's controls keep their windows while hidden: the focus itself must leave them too.
  if (next) form->FocusControl(next);
  else form->DefocusControl(Hidden, false);
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, false);
  // Nothing happens when no control qualifies.
  if (next) next->SetFocus();
}

// These steps fire the published events; DoKeyStep calls them through member pointers.
void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }

void TWinControl::KeyPress(char& Key) { OnKeyPress(this, Key); }

void TWinControl::DoEnter() { OnEnter(this); }

void TWinControl::DoExit() { OnExit(this); }

// A key goes first to the form when it previews keys, then to the control's own event; either may free
// the control or swallow the key (a zero key code).
bool TWinControl::DoKeyStep(TWMKey& Message, bool (TWinControl::*FormStep)(TWMKey&),
                            void (TWinControl::*Step)(uint16_t&, TShiftState)) {
  // g turns false once the control is freed; it is checked after every step that can run handlers.
  TLiveGuard g(this);
  TCustomForm* form = ::GetParentForm(this);
  // A form step that returns true swallows the key; the form itself is never asked to preview its
  // own keys.
  if (form && form != this && form->KeyPreview() && (form->*FormStep)(Message)) return true;
  if (!g) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    // The handler may replace the key. The new code goes back into the message, so later handling
    // sees it, and a zero stops the key.
    uint16_t key = Message.CharCode();
    (this->*Step)(key, KeyDataToShiftState(Message.KeyData()));
    if (!g) return true;
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyDown(TWMKey& Message) {
  // Passes itself as the form's step, so the form runs the same function, where the preview check
  // is skipped.
  return DoKeyStep(Message, &TWinControl::DoKeyDown, &TWinControl::KeyDown);
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
  return DoKeyStep(Message, &TWinControl::DoKeyUp, &TWinControl::KeyUp);
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
  TLiveGuard g(this);
  TCustomForm* form = ::GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message)) return true;
  if (!g) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    char ch = char(Message.CharCode());
    KeyPress(ch);
    if (!g) return true;
    // The character goes back as uint8_t, so codes above 127 are not sign-extended. A handler
    // setting the character to zero swallows it.
    Message.SetCharCode(uint8_t(ch));
    if (ch == 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Messages

bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
  TControl* target = nullptr;
  // While this window holds the capture, only a windowless child that took it gets the input;
  // otherwise it goes to the enabled child under the point.
  if (FHandle && GetCapture() == FHandle) {
    // The window holds the capture: only a windowless child that took it gets the input.
    TControl* cap = GetCaptureControl();
    if (cap && cap->Parent() == this && !cap->IsWindowed()) target = cap;
  } else {
    target = ControlAtPos(Message.Pos(), false);
  }
  if (!target || target == this) return false;
  // The point becomes the child's own coordinates: (40,30) over a child at (10,20) is sent as
  // (30,10). The child's answer is this message's Result.
  POINT p{Message.XPos() - target->Left(), Message.YPos() - target->Top()};
  Message.Result = target->Perform(Message.Msg, Message.WParam, MAKELPARAM(p.x, p.y));
  return true;
}

// A notification from a child goes back to that child as CN_BASE plus the message, so each control
// handles its own notifications. For example, a button's WM_COMMAND reaches the button with the
// same parameters, and its Result is the parent's answer.
TWinControl::TReflect TWinControl::Reflect(TMessage& Message) {
  HWND from = nullptr;
  TWinControl* byId = nullptr;
  if (!ReflectedSender(this, Message, &from, &byId)) return TReflect::No;
  TWinControl* child = byId ? byId : FindControl(from);
  // No such child, or the window itself: Dispatch passes the message to DefaultHandler.
  if (!child || child == this) return TReflect::NoChild;
  Message.Result = child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
  return TReflect::Sent;
}

void TWinControl::WndProc(TMessage& Message) {
  UINT msg = Message.Msg;
  // The wheel is left out; WMMouseWheel passes an unhandled wheel up to the parent window.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) {
    if (IsControlMouseMsg(MessageAs<TWMMouse>(Message))) return;
  }
  TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
  if (TReflect r = Reflect(Message); r != TReflect::No) {
    if (r == TReflect::NoChild) DefaultHandler(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_MOUSEWHEEL:          WMMouseWheel(MessageAs<TWMMouseWheel>(Message)); return;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC:      CNCtlColor(Message); return;
    case WM_PAINT:               WMPaint(MessageAs<TWMPaint>(Message)); return;
    case WM_ERASEBKGND:          WMEraseBkgnd(Message); return;
    case WM_WINDOWPOSCHANGED:    WMWindowPosChanged(MessageAs<TWMWindowPosMsg>(Message)); return;
    // Size changes are followed through WM_WINDOWPOSCHANGED, so WM_SIZE goes straight to the
    // default.
    case WM_SIZE:                DefaultHandler(Message); return;
    case WM_SETFOCUS:            WMSetFocus(Message); return;
    case WM_KILLFOCUS:           DefaultHandler(Message); return;
    case CM_CONTEXTMENUKEY:      CMContextMenuKey(Message); return;
    case CM_ENTER:               DoEnter(); return;
    case CM_EXIT:                DoExit(); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:          WMKeyDown(MessageAs<TWMKey>(Message)); return;
    case WM_KEYUP:
    case WM_SYSKEYUP:            WMKeyUp(MessageAs<TWMKey>(Message)); return;
    case WM_CHAR:                if (!DoKeyPress(MessageAs<TWMKey>(Message))) DefaultHandler(Message); return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:          CNKeyDown(MessageAs<TWMKey>(Message)); return;
    case CN_CHAR:
    case CN_SYSCHAR:             CNChar(MessageAs<TWMKey>(Message)); return;
    // Answered 0, so the key-up goes on to normal handling.
    case CN_KEYUP:               Message.Result = 0; return;
    case CM_DIALOGKEY:
    // Offered to the children until one sets a nonzero Result.
    case CM_DIALOGCHAR:          Broadcast(Message); return;
    // A key of a child is offered to its containers, innermost first (a page control's Ctrl+Tab).
    case CM_CHILDKEY:            if (FParent) Message.Result = FParent->Perform(CM_CHILDKEY, Message.WParam, Message.LParam); return;
    case WM_SETCURSOR:           WMSetCursor(MessageAs<TWMSetCursor>(Message)); return;
    case WM_CONTEXTMENU:         WMContextMenu(MessageAs<TWMContextMenu>(Message)); return;
    // The control layer lets go of capture held through this window before the default runs.
    case WM_CAPTURECHANGED:      ControlsCaptureLost(FHandle); DefaultHandler(Message); return;
    case WM_CANCELMODE:          WMCancelMode(Message); return;
    // The last message of a window. Unbinding after the default lets the object outlive its
    // window; later messages for the handle reach DefWindowProcA.
    case WM_NCDESTROY:           DefaultHandler(Message); UnbindWindow(); return;
    case CM_ENABLEDCHANGED:      CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED:      CMVisibleChanged(Message); return;
    case CM_COLORCHANGED:        CMColorChanged(Message); return;
    case CM_FONTCHANGED:         CMFontChanged(Message); return;
    case CM_PARENTCTL3DCHANGED:  CMParentCtl3DChanged(Message); return;
    case CM_CTL3DCHANGED:        NotifyControls(CM_PARENTCTL3DCHANGED); return;
    case CM_SHOWHINTCHANGED:     return;
    case CM_SYSCOLORCHANGE:
    case CM_WININICHANGE:        NotifyControls(Message.Msg); return;
    // Children hear of a system colour change as CM_SYSCOLORCHANGE before the default runs.
    case WM_SYSCOLORCHANGE:      NotifyControls(CM_SYSCOLORCHANGE); DefaultHandler(Message); return;
  }
  // Every other message goes on to TControl.
  TControl::Dispatch(Message);
}

void TWinControl::WMMouseWheel(TWMMouseWheel& Message) {
  TLiveGuard g(this);
  // DoMouseWheel returns true when it handled the wheel; the message then answers 0.
  if (DoMouseWheel(KeysToShiftState(Message.Keys()), Message.WheelDelta(), POINT{Message.XPos(), Message.YPos()})) {
    Message.Result = 0;
    return;
  }
  // Not handled: the default passes it on to the parent window.
  if (g) DefaultHandler(Message);
}

void TWinControl::CNCtlColor(TMessage& Message) {
  // Answers a reflected WM_CTLCOLOR* from this control's own window: its font colour for text and
  // its brush for the background. The brush handle stays owned by the control until the
  // destructor.
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  SetTextColor(dc, ColorToRGB(FFont->Color()));
  SetBkColor(dc, ColorToRGB(FBrush->Color()));
  Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
}

void TWinControl::WMPaint(TWMPaint& Message) {
  // A system control with no lent device context and no visible windowless children paints itself
  // through the default. Otherwise PaintHandler runs and lends it a context.
  if (Message.WParam == 0 && FDefWndProc != DefWindowProcA) {
    bool graphic = false;
    for (TControl* c : FControls)
      if (!c->IsWindowed() && c->Visible()) graphic = true;
    if (!graphic) {
      DefaultHandler(Message);
      return;
    }
  }
  PaintHandler(Message);
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  // Only a window of the plain default class is erased here, with the control's brush. Result 1
  // reports it erased even when nothing was filled, as for an opaque control or clNone.
  if (FDefWndProc == DefWindowProcA || FDefWndProc == nullptr) {
    // clNone: no background at all.
    if (!FControlStyle.Contains(csOpaque) && FColor != clNone) {
      RECT r;
      ::GetClientRect(FHandle, &r);
      FillRect(reinterpret_cast<HDC>(Message.WParam), &r, FBrush->Handle());
    }
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TWinControl::WMWindowPosChanged(TWMWindowPosMsg& Message) {
  auto* wp = Message.WindowPos();
  int oldW = FWidth, oldH = FHeight;
  // Bounds are read only when the window moved or resized; the old size is kept to spot a resize.
  if (wp && (!(wp->flags & SWP_NOSIZE) || !(wp->flags & SWP_NOMOVE))) UpdateBounds();
  TLiveGuard g(this);
  DefaultHandler(Message);
  if (!g) return;
  // A change of size runs anchors and alignment first, then Resize, checking after each that the
  // control still exists.
  if ((FWidth != oldW || FHeight != oldH) && !FComponentState.Contains(csLoading)) {
    ClientSizeChanged();
    if (!g) return;
    Resize();
  }
}

void TWinControl::WMSetFocus(TMessage& Message) {
  TCustomForm* form = ::GetParentForm(this);
  if (form && form != this) {
    TLiveGuard g(this);
    // The form records the new focused control first. When it refuses, the default does not run.
    if (!form->SetFocusedControl(this)) return;
    if (!g) return;
  }
  DefaultHandler(Message);
}

void TWinControl::CMContextMenuKey(TMessage& Message) {
  // Sends a keyboard-made context menu (position -1,-1) only if no WM_CONTEXTMENU arrived since
  // the key. For example, if the key saw a count of 7 and one arrived meanwhile, the count is 8
  // and nothing is sent.
  if (FHandle && ContextMenuCount == unsigned(Message.LParam))
    ::SendMessageA(FHandle, WM_CONTEXTMENU, WPARAM(FHandle), MAKELPARAM(-1, -1));
}

void TWinControl::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  // F10 arrives as a system key, so Shift+F10 is a WM_SYSKEYDOWN with Shift held.
  bool shiftF10 = Message.Msg == WM_SYSKEYDOWN && Message.WParam == VK_F10 && GetKeyState(VK_SHIFT) < 0;
  DefaultHandlerWithContextMenu(Message, shiftF10);
}

void TWinControl::WMKeyUp(TWMKey& Message) {
  if (DoKeyUp(Message)) return;
  // The context-menu key is answered on key-up.
  DefaultHandlerWithContextMenu(Message, Message.WParam == VK_APPS);
}

// Dialog keys (Tab, arrows, Enter, Esc) go to the form unless the control wants them.
void TWinControl::CNKeyDown(TWMKey& Message) {
  // Result 1 means handled. It is set back to 0 at the end only if nothing claimed the key, and at
  // design time it stays 0.
  Message.Result = 1;
  if (FComponentState.Contains(csDesigning)) {
    Message.Result = 0;
    return;
  }
  TLiveGuard g(this);
  // Shortcuts of the form (menus, actions) come first.
  if (TCustomForm* form = ::GetParentForm(this))
    if (form->IsShortCut(Message) || !g) return;
  // The key goes up the containers as CM_CHILDKEY; a nonzero answer claims it.
  if (Perform(CM_CHILDKEY, Message.CharCode(), reinterpret_cast<LPARAM>(this)) != 0) return;
  if (!g) return;
  LRESULT mask = 0;
  // Each dialog key maps to the dialog code bit a control sets to keep it; any other key has no
  // bit and is never a dialog key.
  switch (Message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
  }
  // The key becomes a dialog key only if the control neither asks for it through CM_WANTSPECIALKEY
  // nor reports the matching code. For example, Tab on a control without DLGC_WANTTAB goes to the
  // form, and the form's nonzero answer leaves Result at 1.
  if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode(), Message.KeyData()) == 0 && g &&
      (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0 && g) {
    if (TCustomForm* form = ::GetParentForm(this)) {
      if (form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.KeyData()) != 0) return;
    }
  }
  if (!g) return;
  // Result 0: the key goes on to normal handling.
  Message.Result = 0;
}

// Alt+letter (and a plain letter on a control that does not take characters) tries mnemonics.
void TWinControl::CNChar(TWMKey& Message) {
  Message.Result = 0;
  // Only CN_SYSCHAR reaches the form as CM_DIALOGCHAR; Result becomes 1 when the form takes it.
  if (Message.Msg == CN_SYSCHAR || (Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) == 0) {
    if (Message.Msg == CN_SYSCHAR) {
      if (TCustomForm* form = ::GetParentForm(this))
        if (form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) Message.Result = 1;
    }
  }
}

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
  // A cursor set on Screen overrides everything. Otherwise, in this window's client area, the
  // windowless child under the pointer gives its cursor if it has one, or else this control gives
  // its own.
  TCursor cur = Screen ? Screen->Cursor() : crDefault;
  if (cur == crDefault && Message.CursorWnd() == FHandle && Message.HitTest() == HTCLIENT) {
    POINT p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    TControl* c = ControlAtPos(p, false);
    cur = (c && c->Cursor() != crDefault) ? c->Cursor() : FCursor;
  }
  // Result 1 tells the system the cursor is set; with crDefault the default handler picks it.
  if (cur != crDefault && Screen) {
    ::SetCursor(Screen->Cursors(cur));
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TWinControl::WMContextMenu(TWMContextMenu& Message) {
  // Every WM_CONTEXTMENU is counted; DefaultHandlerWithContextMenu compares the count.
  ++ContextMenuCount;
  // A menu made by the mouse is first offered to the windowless child under the point. One made by
  // a key (-1,-1) goes to this control.
  if (Message.Result == 0 && !(Message.XPos() == -1 && Message.YPos() == -1)) {
    POINT p = ScreenToClient(POINT{Message.XPos(), Message.YPos()});
    if (TControl* c = ControlAtPos(p, false)) {
      TLiveGuard g(this);
      Message.Result = c->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
      if (!g || Message.Result != 0) return;
    }
  }
  TControl::Dispatch(Message);
}

void TWinControl::WMCancelMode(TMessage& Message) {
  // Capture held by a windowless child of this control is released.
  if (GetCaptureControl() && GetCaptureControl()->Parent() == this) SetCaptureControl(nullptr);
  DefaultHandler(Message);
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
  // The window's enabled state follows the flag, and the control repaints.
  if (FHandle) EnableWindow(FHandle, FEnabled ? TRUE : FALSE);
  Invalidate();
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
  if (FHandle) {
    // Shows or hides the window without moving, resizing, reordering or activating it.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (FVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  } else if (FVisible && FParent && FParent->FHandle) {
    CreateHandle();
  }
}

void TWinControl::CMColorChanged(TMessage& Message) {
  // The brush is recoloured before the repaint; children that follow the parent's colour hear of
  // it next.
  FBrush->SetColor(FColor);
  Invalidate();
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
  // A system control is given the font with a redraw request; every control repaints and children
  // that follow the parent's font are told.
  if (FHandle && FDefWndProc != DefWindowProcA) ::SendMessageA(FHandle, WM_SETFONT, WPARAM(FFont->Handle()), TRUE);
  Invalidate();
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage& Message) {
  if (FParentCtl3D && FParent) {
    SetCtl3D(FParent->Ctl3D());
    // SetCtl3D clears FParentCtl3D through SetOwnFlag; setting it back keeps the control following
    // its parent.
    FParentCtl3D = true;
  }
}

// The context-menu key and Shift+F10 ask for the context menu; where the system's window procedure
// does not make the WM_CONTEXTMENU itself (Wine does not), it is sent here.
// The check is posted: Wine may post its own WM_CONTEXTMENU, which then comes first.
void TWinControl::DefaultHandlerWithContextMenu(TMessage& Message, bool MenuKey) {
  // Count before the default, to tell whether the default produced a WM_CONTEXTMENU of its own.
  unsigned before = ContextMenuCount;
  TLiveGuard g(this);
  DefaultHandler(Message);
  if (MenuKey && g && FHandle && ContextMenuCount == before)
    PostMessageA(FHandle, CM_CONTEXTMENUKEY, 0, LPARAM(before));
}

void TWinControl::DefaultHandler(TMessage& Message) {
  // With no window, WM_NCCALCSIZE is answered from the window the control would create.
  // AdjustWindowRectEx gives the frame as negative left/top and positive right/bottom offsets, and
  // subtracting them shrinks r to the client area. For example, a frame of {-2,-2,2,2} turns
  // {0,0,100,50} into {2,2,98,48}.
  if (!FHandle) {
    if (Message.Msg == WM_NCCALCSIZE) {
      // The standard frame of the window the control would create.
      TCreateParams p;
      CreateParams(p);
      RECT frame{0, 0, 0, 0};
      AdjustWindowRectEx(&frame, p.Style & ~DWORD(WS_VISIBLE), FALSE, p.ExStyle);
      RECT* r = reinterpret_cast<RECT*>(Message.LParam);
      r->left -= frame.left;
      r->top -= frame.top;
      r->right -= frame.right;
      r->bottom -= frame.bottom;
      Message.Result = 0;
      return;
    }
    // Any other message without a window goes to TControl's default.
    TControl::DefaultHandler(Message);
    return;
  }
  // Forwards to the class procedure kept at creation, or to the plain default.
  Message.Result =
      CallWindowProcA(FDefWndProc ? FDefWndProc : DefWindowProcA, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::Publish(TPublisher<TWinControl>& p) {
  // The default of -1 matches what TabOrder reports for a control with no order.
  p.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Int("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
  p.Bool("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D);
  p.Bool("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(1);
  p.Bool("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(0);
  p.Bool("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager).Default(0);
  p.Event("OnKeyDown", &TWinControl::OnKeyDown);
  p.Event("OnKeyUp", &TWinControl::OnKeyUp);
  p.Event("OnKeyPress", &TWinControl::OnKeyPress);
  p.Event("OnEnter", &TWinControl::OnEnter);
  p.Event("OnExit", &TWinControl::OnExit);
}
