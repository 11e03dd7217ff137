/*
 * Implements the standard controls: labels, single-line and multi-line edits, push buttons, check
 * boxes, radio buttons, group boxes, list boxes and combo boxes. The windowed controls subclass
 * the Win32 EDIT, BUTTON, LISTBOX and COMBOBOX window classes, while the label and the group box
 * paint themselves. Windowed controls keep their state in fields while they have no window.
 * CreateWnd and the setters push that state into the window once HandleAllocated is true, and
 * getters read it back from the window when one exists. Each Dispatch turns reflected CN_
 * notifications into Click, Change and similar events, and sends CN_CTLCOLOR* messages to
 * ControlColor with a brush cached per control. List and combo boxes share TItemsStrings, which
 * copies its item vector into the window through a table of messages chosen per class. Publish
 * methods declare streamed properties with their defaults, and RegisterStdCtrlsClasses registers
 * the concrete classes.
 */
#include "StdCtrls.h"

#include <algorithm>

#include "Forms.h"
#include "Menus.h"

// Name tables that the Publish methods below use to stream these enumerations by name.
const TEnumInfo AlignmentNames{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
const TEnumInfo TextLayoutNames{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
const TEnumInfo ScrollStyleNames{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
const TEnumInfo CheckBoxStateNames{"TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}};
const TEnumInfo ListBoxStyleNames{"TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}};
const TEnumInfo ComboBoxStyleNames{
    "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
// File-local; only TCustomEdit and TCustomListBox publish a BorderStyle with it.
static const TEnumInfo BorderStyleNames{"TBorderStyle", {"bsNone", "bsSingle"}};

// Maps the ODS_ bits of an owner-draw itemState into the library's set, one member per bit, and
// ignores any other bit. For example, ODS_SELECTED | ODS_FOCUS gives {odSelected, odFocused}.
TOwnerDrawState OwnerDrawStateFrom(UINT s) {
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  if (s & ODS_DEFAULT) r.Include(odDefault);
  if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
  return r;
}

// Answers a reflected control-color message. The caller's cached brush is reused while the
// control's Color is unchanged. Otherwise the old brush is deleted and a new one is created, and
// BrushColor records the color it was made for. The caller owns the brush and frees it with
// FreeBrush. Text and background colors are set on the DC so that opaque text drawing matches the
// brush. The returned brush handle becomes the message result, and the window paints its
// background with it.
LRESULT ControlColor(TControl* Control, HDC DC, HBRUSH& Brush, TColor& BrushColor) {
  TColor c = Control->Color();
  if (!Brush || BrushColor != c) {
    if (Brush) DeleteObject(Brush);
    Brush = CreateSolidBrush(ColorToRGB(c));
    BrushColor = c;
  }
  SetTextColor(DC, ColorToRGB(Control->Font()->Color()));
  SetBkColor(DC, ColorToRGB(c));
  return reinterpret_cast<LRESULT>(Brush);
}

namespace {
// Deletes the cached brush and nulls the handle, so a second call deletes nothing.
void FreeBrush(HBRUSH& b) {
  if (b) DeleteObject(b);
  b = nullptr;
}

// The four reflected color messages that edits, buttons and list and combo boxes answer with
// ControlColor.
bool IsCtlColor(UINT msg) {
  return msg == CN_CTLCOLOREDIT || msg == CN_CTLCOLORSTATIC || msg == CN_CTLCOLORLISTBOX ||
         msg == CN_CTLCOLORBTN;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csSetCaption);
  FAutoSize = true;
  // Starting size only. While AutoSize is on, AdjustBounds replaces it once loading ends or the
  // text or font changes.
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (Value == FLayout) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) { ChangeTransparent(FTransparent, Value); }

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  // Wrapping changes the measured height, so the bounds are recomputed before the repaint.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  // Prefix processing changes the measured text (an "&" is hidden or shown), so the size is
  // measured again.
  AdjustBounds();
  Invalidate();
}

// Registers for a free notification on the new target and drops the registration on the old one,
// so Notification can clear FFocusControl when the target is destroyed.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (Value == FFocusControl) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  // FAutoSize is stored after the base call, and AdjustBounds returns at once unless it ends up
  // true.
  TGraphicControl::SetAutoSize(Value);
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// AdjustBounds does nothing while csLoading is set, so the resize that was held back runs here,
// after all streamed properties are in.
void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

// Serves both measuring (DT_CALCRECT, from Paint) and drawing. When the control is disabled, the
// text is drawn twice: once in the highlight color shifted by (1,1), then in the shadow color at
// the original place, which gives an embossed look. The rect is moved back, so the caller's RECT
// is unchanged.
void TCustomLabel::DoDrawText(RECT& Rect, UINT Flags) {
  std::string text = GetLabelText();
  // Empty text, or a lone "&" that prefix processing hides, measures zero high. An added space
  // keeps one line of height for layout.
  if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += " ";
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  HDC dc = c->Handle();
  // Transparent background mode lets the fill from Paint, or whatever lies behind a transparent
  // label, show around the glyphs.
  SetBkMode(dc, TRANSPARENT);
  if (!Enabled()) {
    OffsetRect(&Rect, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
    OffsetRect(&Rect, -1, -1);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
  } else {
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    DrawTextA(dc, text.c_str(), int(text.size()), &Rect, Flags);
  }
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  RECT r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  UINT flags = DT_EXPANDTABS;
  if (FWordWrap) flags |= DT_WORDBREAK;
  flags |= FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
  // For centre and bottom layout, the text height is measured first with DT_CALCRECT on a copy of
  // the rect. For example, a client height of 40 and a text height of 16 give top = (0+40-16)/2 =
  // 12 for tlCenter and 40-16 = 24 for tlBottom.
  if (FLayout != tlTop) {
    RECT calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    if (FLayout == tlBottom)
      r.top = r.bottom - h;
    else
      r.top = (r.top + r.bottom - h) / 2;
  }
  DoDrawText(r, flags);
}

// Measures the caption on a screen DC with the label's font. Without wrapping, the rect starts 0
// wide and DrawText widens it to the longest line. With wrapping, the current width is kept and
// only the height is found. Empty text is measured as a space, so the label keeps one line's
// height.
void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  std::string text = GetLabelText();
  if (text.empty()) text.push_back(' ');
  RECT r{0, 0, FWordWrap ? Width() : 0, 0};
  UINT flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX);
  {
    // The braces release the screen DC and restore its font before SetBounds runs.
    ScreenDC screen;
    TSelectObject font(screen.DC, Font()->Handle());
    DrawTextA(screen.DC, text.c_str(), int(text.size()), &r, flags);
  }
  int x = Left();
  // A right-justified label keeps its right edge fixed. For example, Left 100 and Width 80
  // shrinking to 50 gives x = 100 + 80 - 50 = 130.
  if (FAlignment == taRightJustify) x += Width() - r.right;
  SetBounds(x, Top(), r.right, r.bottom);
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Text and font changes are fully handled here, with resize then repaint, and the base class
    // does not receive them.
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustBounds();
      Invalidate();
      return;
    case CM_DIALOGCHAR: {
      // The accelerator of the caption focuses the FocusControl.
      char hk = GetHotkey(Caption());
      // The low byte of the typed character is upper-cased before the comparison. Result 1 tells
      // the sender that the character was used. Otherwise the message falls through to the base
      // class.
      if (FFocusControl && Enabled() && FShowAccelChar && hk &&
          toupper(int(Message.WParam & 0xFF)) == hk && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    }
  }
  TGraphicControl::Dispatch(Message);
}

void TCustomLabel::Publish(TPublisher<TCustomLabel>& p) {
  // AutoSize defaults to 1 here, matching the constructor's FAutoSize = true.
  p.Enum("Alignment", AlignmentNames, &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  p.Bool("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(1);
  p.Ref("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
  p.Enum("Layout", TextLayoutNames, &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  p.Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(1);
  p.Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(0);
  p.Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(0);
}

// ---------------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FTabStop = true;
  FParentColor = false;
  // An edit has its own window color instead of the parent's.
  FColor = clWindow;
  FControlStyle.Exclude(csSetCaption);
  SetBounds(0, 0, 121, 21);
}

TCustomEdit::~TCustomEdit() { FreeBrush(FBrush); }

// ES_AUTOHSCROLL and ES_AUTOVSCROLL let text scroll past the box edges. Read-only, password and
// client-edge styles come from the fields, so setters that change them must recreate the window.
void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "EDIT");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (FPasswordChar) Params.Style |= ES_PASSWORD;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// State that window styles cannot carry is sent after creation: the length limit, the password
// character and the modified flag. An FMaxLength of 0 gives EM_LIMITTEXT's default maximum.
void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  if (FPasswordChar) SendMessageA(FHandle, EM_SETPASSWORDCHAR, WPARAM(uint8_t(FPasswordChar)), 0);
  SendMessageA(FHandle, EM_SETMODIFY, FModified, 0);
}

void TCustomEdit::SetMaxLength(int Value) {
  if (Value == FMaxLength) return;
  // The new value is compared before clamping, and negatives are stored as 0, which means no
  // explicit limit.
  FMaxLength = Value < 0 ? 0 : Value;
  if (HandleAllocated()) SendMessageA(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // Border style is applied only through CreateParams, so the window is rebuilt.
  RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (Value == FPasswordChar) return;
  FPasswordChar = Value;
  // Recreating re-runs both CreateParams (ES_PASSWORD) and CreateWnd (EM_SETPASSWORDCHAR).
  RecreateWnd();
}

bool TCustomEdit::Modified() {
  // Typing sets the flag inside the window, so the window is asked whenever one exists. FModified
  // is only the value used while there is no window.
  if (HandleAllocated()) return SendMessageA(FHandle, EM_GETMODIFY, 0, 0) != 0;
  return FModified;
}

void TCustomEdit::SetModified(bool Value) {
  FModified = Value;
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETMODIFY, Value, 0);
}

void TCustomEdit::SelectAll() {
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETSEL, 0, -1);
}

int TCustomEdit::SelStart() {
  DWORD s = 0, e = 0;
  // EM_GETSEL writes the start and end offsets into the DWORDs. Without a window both stay 0.
  if (HandleAllocated()) SendMessageA(FHandle, EM_GETSEL, WPARAM(&s), LPARAM(&e));
  return int(s);
}

void TCustomEdit::SetSelStart(int Value) {
  if (HandleAllocated()) SendMessageA(FHandle, EM_SETSEL, WPARAM(Value), LPARAM(Value));
}

int TCustomEdit::SelLength() {
  DWORD s = 0, e = 0;
  if (HandleAllocated()) SendMessageA(FHandle, EM_GETSEL, WPARAM(&s), LPARAM(&e));
  // The length is end minus start. For example, a selection from 3 to 7 gives 4.
  return int(e - s);
}

// Keeps the current start and moves the end. For example, start 3 and Value 4 select offsets 3 to
// 7.
void TCustomEdit::SetSelLength(int Value) {
  if (HandleAllocated()) {
    int s = SelStart();
    SendMessageA(FHandle, EM_SETSEL, WPARAM(s), LPARAM(s + Value));
  }
}

std::string TCustomEdit::SelText() {
  std::string t = Text();
  int s = SelStart(), n = SelLength();
  // A start past the end of the text gives an empty string. substr also clips a length that runs
  // past the end.
  if (s > int(t.size())) return "";
  return t.substr(size_t(s), size_t(n));
}

void TCustomEdit::SetSelText(const std::string& Value) {
  // HandleNeeded creates the window if needed, so the replacement always reaches an edit.
  // EM_REPLACESEL replaces the selection, or inserts at the caret when nothing is selected.
  HandleNeeded();
  SendMessageA(FHandle, EM_REPLACESEL, 0, LPARAM(Value.c_str()));
}

void TCustomEdit::Change() { OnChange(this); }

void TCustomEdit::Dispatch(TMessage& Message) {
  // Every reflected command is consumed here. Only EN_CHANGE produces an event, and not while
  // loading, so streamed Text does not fire OnChange.
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == EN_CHANGE && !ComponentState().Contains(csLoading)) Change();
    return;
  }
  if (IsCtlColor(Message.Msg)) {
    Message.Result = ControlColor(this, reinterpret_cast<HDC>(Message.WParam), FBrush, FBrushColor);
    return;
  }
  // The base class handles the focus first. The whole text is then selected for single-line edits
  // with AutoSelect. The ES_MULTILINE check means a memo never auto-selects, even with AutoSelect
  // on.
  if (Message.Msg == WM_SETFOCUS) {
    TWinControl::Dispatch(Message);
    if (FAutoSelect && HandleAllocated() && !(GetWindowLongA(FHandle, GWL_STYLE) & ES_MULTILINE)) SelectAll();
    return;
  }
  TWinControl::Dispatch(Message);
}

void TCustomEdit::Publish(TPublisher<TCustomEdit>& p) {
  p.Bool("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Enum("BorderStyle", BorderStyleNames, &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  // The password character is streamed as an integer, and 0 means none.
  p.Int("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  p.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(0);
  p.Str("Text", [](TCustomEdit& e) { return e.Text(); }, [](TCustomEdit& e, const std::string& v) { e.SetText(v); });
  p.Event("OnChange", &TCustomEdit::OnChange);
}

// ---------------------------------------------------------------------------------------------------
// Memo

std::vector<std::string> TMemoStrings::Lines() const {
  // Splits the memo's text into lines at CR, LF or CRLF, with CRLF counted as one break. A break
  // at the very end adds no empty line: "a\r\nb\r\n" gives {"a","b"}, while "a\r\n\r\n" gives
  // {"a",""}. Empty text gives no lines. Every TMemoStrings operation rebuilds its lines this way
  // from the current text.
  std::vector<std::string> r;
  std::string t = FMemo->Text(), cur;
  if (t.empty()) return r;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\r' || c == '\n') {
      r.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) r.push_back(cur);
  return r;
}

// Joins the lines with CRLF between them and none after the last, then replaces the memo's whole
// text.
void TMemoStrings::SetLines(const std::vector<std::string>& L) {
  std::string t;
  for (size_t i = 0; i < L.size(); ++i) {
    if (i) t += "\r\n";
    t += L[i];
  }
  FMemo->SetText(t);
}

// Valid indexes are 0 to Count-1. Each read splits the whole text again.
std::string TMemoStrings::Get(int Index) const {
  auto l = Lines();
  if (Index < 0 || Index >= int(l.size())) Error("List index out of bounds (%d)", Index);
  return l[size_t(Index)];
}

int TMemoStrings::GetCount() const { return int(Lines().size()); }

void TMemoStrings::Put(int Index, const std::string& S) {
  auto l = Lines();
  if (Index < 0 || Index >= int(l.size())) Error("List index out of bounds (%d)", Index);
  l[size_t(Index)] = S;
  SetLines(l);
}

// Index may equal Count, which appends a line at the end.
void TMemoStrings::Insert(int Index, const std::string& S) {
  auto l = Lines();
  if (Index < 0 || Index > int(l.size())) Error("List index out of bounds (%d)", Index);
  l.insert(l.begin() + Index, S);
  SetLines(l);
}

void TMemoStrings::Delete(int Index) {
  auto l = Lines();
  if (Index < 0 || Index >= int(l.size())) Error("List index out of bounds (%d)", Index);
  l.erase(l.begin() + Index);
  SetLines(l);
}

void TMemoStrings::Clear() { FMemo->SetText(""); }

// Ends every line with CRLF, the last one included. SetText strips one trailing CRLF, so "a\r\nb"
// passed through Text and SetText comes back as "a\r\nb".
std::string TMemoStrings::Text() const {
  std::string r;
  for (auto& s : Lines()) r += s + "\r\n";
  return r;
}

void TMemoStrings::SetText(const std::string& Value) {
  std::string t = Value;
  // Only one trailing CRLF is removed. "x\r\n\r\n" is stored as "x\r\n".
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  FMemo->SetText(t);
}

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  // The memo owns the line list and deletes it in its destructor.
  FLines = new TMemoStrings(this);
  FAutoSelect = false;
  SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() { delete FLines; }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // WordWrap removes the ES_AUTOHSCROLL that TCustomEdit::CreateParams added, so the edit wraps at
  // its width. Without wrapping the flag stays set. The scroll-bar styles follow ScrollBars.
  Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
  else Params.Style &= ~DWORD(ES_AUTOHSCROLL);
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  RecreateWnd();
}

void TCustomMemo::Dispatch(TMessage& Message) {
  // Edits the base class's dialog code after the fact. DLGC_WANTTAB follows WantTabs, and without
  // WantReturns DLGC_WANTALLKEYS is cleared, so Enter reaches the form's default button instead of
  // adding a line.
  if (Message.Msg == WM_GETDLGCODE) {
    TCustomEdit::Dispatch(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    else Message.Result &= ~LRESULT(DLGC_WANTTAB);
    if (!FWantReturns) Message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
    return;
  }
  // Claims Enter and Tab as its own keys when it wants them, so the form does not treat them as
  // dialog keys. Other keys go on to TCustomEdit.
  if (Message.Msg == CM_WANTSPECIALKEY) {
    auto& k = MessageAs<TWMKey>(Message);
    if ((k.CharCode() == VK_RETURN && FWantReturns) || (k.CharCode() == VK_TAB && FWantTabs)) {
      Message.Result = 1;
      return;
    }
  }
  TCustomEdit::Dispatch(Message);
}

void TCustomMemo::Publish(TPublisher<TCustomMemo>& p) {
  p.Object("Lines", &TCustomMemo::Lines);
  p.Enum("ScrollBars", ScrollStyleNames, &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  p.Bool("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(1);
  p.Bool("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(0);
  p.Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(1);
}

// ---------------------------------------------------------------------------------------------------
// Buttons

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner), FActionClient(this) {
  FTabStop = true;
  // The button window reports its own clicks (BN_CLICKED) and tracks the mouse itself.
  FControlStyle = {csSetCaption, csDoubleClicks};
}

TButtonControl::~TButtonControl() { FreeBrush(FBrush); }

void TButtonControl::Click() { FActionClient.Click(); }

// Every removal is passed to the action client, which compares the component with its linked
// action.
void TButtonControl::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove) FActionClient.ActionRemoved(AComponent);
}

void TButtonControl::Dispatch(TMessage& Message) {
  if (IsCtlColor(Message.Msg)) {
    Message.Result = ControlColor(this, reinterpret_cast<HDC>(Message.WParam), FBrush, FBrushColor);
    return;
  }
  TWinControl::Dispatch(Message);
}

void TButtonControl::Publish(TPublisher<TButtonControl>& p) {
  p.Ref("Action", &TButtonControl::Action, &TButtonControl::SetAction);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // Push buttons take their parent's color.
  FParentColor = true;
  SetBounds(0, 0, 75, 25);
}

// The push style is fixed at creation from FDefault. SetDefault changes it on a live window with
// BM_SETSTYLE.
void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  // An owner-drawn button (a bitmap button) keeps its style and paints the default frame itself.
  if (HandleAllocated()) {
    if ((GetWindowLongA(FHandle, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW)
      Invalidate();
    else
      SendMessageA(FHandle, BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// The form's ModalResult is set before the button's own click handling. If the guard g tests false
// afterwards, TButtonControl::Click is skipped. With mrNone, only the base click runs.
void TButton::Click() {
  TLiveGuard g(this);
  if (FModalResult != mrNone)
    if (TCustomForm* f = GetParentForm()) f->SetModalResult(FModalResult);
  if (!g) return;
  TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Only BN_CLICKED produces a click. Every reflected command is consumed.
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY: {
      // Enter goes to the focused button, or to the default one when no button has the focus; Esc
      // to the cancel button.
      auto& k = MessageAs<TWMKey>(Message);
      // Bit 29 of the key data is the Win32 context code, set while Alt is held. Dialog keys
      // pressed with Alt fall through unhandled.
      bool alt = (k.KeyData() & 0x20000000) != 0;
      if (alt) break;
      bool fire = false;
      if (k.CharCode() == VK_RETURN) {
        // When the focused window belongs to a TButton, only that button answers Enter. Otherwise,
        // for example with the focus in an edit, the default button answers. So with A as the
        // default and B focused, Enter clicks B only.
        auto* focusedButton = dynamic_cast<TButton*>(FindControl(GetFocus()));
        fire = focusedButton ? focusedButton == this : FDefault;
      } else if (k.CharCode() == VK_ESCAPE) {
        fire = FCancel;
      }
      // Result is set before Click, because Click may destroy the button. Hidden or disabled
      // buttons let the key pass on.
      if (fire && IsVisibleOnScreen() && Enabled()) {
        Message.Result = 1;
        Click();
        return;
      }
      break;
    }
    case CM_DIALOGCHAR: {
      char hk = GetHotkey(Caption());
      // The hotkey clicks the button without moving the focus, but only if the button could take
      // the focus.
      if (hk && toupper(int(Message.WParam & 0xFF)) == hk && CanFocus()) {
        Message.Result = 1;
        Click();
        return;
      }
      break;
    }
  }
  TButtonControl::Dispatch(Message);
}

void TButton::Publish(TPublisher<TButton>& p) {
  p.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
  p.Bool("Default", &TButton::Default, &TButton::SetDefault).Default(0);
  p.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

// ---------------------------------------------------------------------------------------------------
// Check boxes and radio buttons

class TCheckBoxActionLink : public TControlActionLink {
public:
  explicit TCheckBoxActionLink(TControl* c) : TControlActionLink(c) {}
  // Checked counts as linked only while the control is a check box, the action is a TCustomAction,
  // and both show the same state.
  bool IsCheckedLinked() override {
    auto* a = dynamic_cast<TCustomAction*>(FAction);
    auto* cb = dynamic_cast<TCustomCheckBox*>(FClient);
    return a && cb && cb->Checked() == a->Checked();
  }
  // The action's state shows without a click (a click would execute the action again).
  void SetChecked(bool Value) override {
    if (auto* cb = dynamic_cast<TCustomCheckBox*>(FClient)) {
      cb->FClicksDisabled = true;
      cb->SetChecked(Value);
      cb->FClicksDisabled = false;
    }
  }
};

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 97, 17);
}

void TCustomCheckBox::SetAction(TBasicAction* Value) {
  // Check boxes link actions through TCheckBoxActionLink, so an action's checked state is shown on
  // the box without clicking it.
  FActionClient.SetAction(Value, [](TControl* c) -> TActionLink* { return new TCheckBoxActionLink(c); });
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // BS_3STATE is not an auto style, so the window never changes its own check mark. Toggle picks
  // the next state and SetState sends BM_SETCHECK. BS_LEFTTEXT puts the caption to the left of the
  // box.
  Params.Style |= BS_3STATE;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // FState is passed as the BM_SETCHECK value, which relies on its values matching BST_UNCHECKED,
  // BST_CHECKED and BST_INDETERMINATE (0, 1, 2).
  SendMessageA(FHandle, BM_SETCHECK, WPARAM(FState), 0);
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  RecreateWnd();
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (Value == FState) return;
  FState = Value;
  if (HandleAllocated()) SendMessageA(FHandle, BM_SETCHECK, WPARAM(FState), 0);
  // Any change of state clicks, whether it comes from the user, from code or from a hotkey. The
  // exceptions are streaming and an action link pushing its state.
  if (!FClicksDisabled && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) Click();
}

// Cycles unchecked to grayed (only with AllowGrayed), grayed to checked, and checked to unchecked.
// Without AllowGrayed it flips between unchecked and checked.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    // The window reports the click but has not changed its mark. Toggle sets the new state, and
    // that state change produces the Click.
    if (HIWORD(Message.WParam) == BN_CLICKED) Toggle();
    return;
  }
  if (Message.Msg == CM_DIALOGCHAR) {
    char hk = GetHotkey(Caption());
    if (hk && toupper(int(Message.WParam & 0xFF)) == hk && CanFocus()) {
      // Toggles only if the focus really arrived. Result 1 is set even when it did not.
      SetFocus();
      if (Focused()) Toggle();
      Message.Result = 1;
      return;
    }
  }
  TButtonControl::Dispatch(Message);
}

void TCustomCheckBox::Publish(TPublisher<TCustomCheckBox>& p) {
  p.Enum("Alignment", AlignmentNames, &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
  p.Bool("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(0);
  p.Bool("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(0);
  p.Enum("State", CheckBoxStateNames, &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // BS_RADIOBUTTON is not an auto style, so the window neither checks itself nor clears its
  // siblings. SetChecked does both.
  Params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageA(FHandle, BM_SETCHECK, FChecked, 0);
}

void TRadioButton::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  RecreateWnd();
}

// Checking unchecks every other TRadioButton with the same Parent, so a group is all radio buttons
// sharing a parent. The sibling calls pass false and do not recurse further. The early return
// means that clicking an already checked button fires nothing. Click fires only when a button
// becomes checked, and not while streaming.
void TRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  if (HandleAllocated()) SendMessageA(FHandle, BM_SETCHECK, Value, 0);
  if (Value) {
    if (TWinControl* p = Parent())
      for (int i = 0; i < p->ControlCount(); ++i)
        if (auto* rb = dynamic_cast<TRadioButton*>(p->Controls(i)))
          if (rb != this) rb->SetChecked(false);
    if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) Click();
  }
}

void TRadioButton::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    // A user click can only check. Unchecking happens when a sibling is checked.
    if (HIWORD(Message.WParam) == BN_CLICKED) SetChecked(true);
    return;
  }
  if (Message.Msg == CM_DIALOGCHAR) {
    char hk = GetHotkey(Caption());
    if (hk && toupper(int(Message.WParam & 0xFF)) == hk && CanFocus()) {
      SetFocus();
      SetChecked(true);
      Message.Result = 1;
      return;
    }
  }
  TButtonControl::Dispatch(Message);
}

void TRadioButton::Publish(TPublisher<TRadioButton>& p) {
  p.Enum("Alignment", AlignmentNames, &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
  p.Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(0);
}

// ---------------------------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  // Child controls may be dropped onto a group box.
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csSetCaption);
  SetBounds(0, 0, 185, 105);
}

// Children are laid out below the caption. The top moves down by the font's text height, measured
// on a screen DC with the box's font, then 1 pixel is taken from every side, and 1 more with
// Ctl3D. For example, tmHeight 16 and a client rect of (0,0,185,105) give (1,17,184,104), or
// (2,18,183,103) with Ctl3D.
void TCustomGroupBox::AdjustClientRect(RECT& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  TEXTMETRICA tm;
  {
    ScreenDC screen;
    TSelectObject font(screen.DC, Font()->Handle());
    GetTextMetricsA(screen.DC, &tm);
  }
  Rect.top += tm.tmHeight;
  InflateRect(&Rect, -1, -1);
  if (Ctl3D()) InflateRect(&Rect, -1, -1);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  RECT r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  int h = c->TextHeight("0");
  // The etched frame starts half a text line down, so its top edge runs through the middle of the
  // caption.
  RECT frame{r.left, r.top + h / 2, r.right, r.bottom};
  DrawEdge(c->Handle(), &frame, EDGE_ETCHED, BF_RECT);
  std::string text = Caption();
  if (!text.empty()) {
    RECT tr{8, 0, 0, h};
    // Measuring from x=8 gives the caption's rect. Filling it with the background brush cuts a gap
    // in the frame before the text is drawn there.
    DrawTextA(c->Handle(), text.c_str(), int(text.size()), &tr, DT_CALCRECT | DT_SINGLELINE);
    c->FillRect(tr);
    SetBkMode(c->Handle(), TRANSPARENT);
    // A disabled box draws its caption in clGrayText instead of the font color.
    SetTextColor(c->Handle(), ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    DrawTextA(c->Handle(), text.c_str(), int(text.size()), &tr, DT_SINGLELINE);
  }
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  // Caption and font changes repaint the box, and Realign is needed because AdjustClientRect
  // depends on the font height. The message still goes on to the base class.
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
    Invalidate();
    Realign();
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// Items of list and combo boxes

void TItemsStrings::CheckIndex(int Index, bool AllowEnd) const {
  // AllowEnd permits Index == Count, an insert position. With 3 items, reads accept 0 to 2 and
  // Insert accepts 0 to 3.
  if (Index < 0 || Index > int(FItems.size()) - (AllowEnd ? 0 : 1)) Error("List index out of bounds (%d)", Index);
}

std::string TItemsStrings::Get(int Index) const {
  CheckIndex(Index, false);
  return FItems[size_t(Index)].S;
}

TObject* TItemsStrings::GetObject(int Index) const {
  CheckIndex(Index, false);
  return FItems[size_t(Index)].O;
}

void TItemsStrings::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index, false);
  FItems[size_t(Index)].O = AObject;
}

// Does no range check, so callers check or compute the index. The window gets the same string at
// the same position, which keeps window indexes and FItems indexes equal. Objects are kept only in
// FItems.
void TItemsStrings::InsertItem(int Index, const std::string& S, TObject* O) {
  FItems.insert(FItems.begin() + Index, TItem{S, O});
  if (FControl->HandleAllocated()) {
    const auto& m = FControl->ItemMessages();
    SendMessageA(FControl->WindowHandle(), m.InsertString, WPARAM(Index), LPARAM(S.c_str()));
  }
}

int TItemsStrings::Add(const std::string& S) { return AddObject(S, nullptr); }

// When sorted, the insert position comes from a linear, case-insensitive scan. For example, adding
// "C" to {"a","c","c"} scans past both "c" entries and returns 3. When unsorted, the item is
// appended and Count is returned.
int TItemsStrings::AddObject(const std::string& S, TObject* AObject) {
  int index = int(FItems.size());
  if (FSorted) {
    // After the last equal entry, as a sorted window list would put it.
    index = 0;
    while (index < int(FItems.size()) && AnsiCompareText(FItems[size_t(index)].S, S) <= 0) ++index;
  }
  InsertItem(index, S, AObject);
  return index;
}

// Inserts at the given position even when Sorted is set.
void TItemsStrings::Insert(int Index, const std::string& S) {
  CheckIndex(Index, true);
  InsertItem(Index, S, nullptr);
}

void TItemsStrings::Delete(int Index) {
  CheckIndex(Index, false);
  FItems.erase(FItems.begin() + Index);
  if (FControl->HandleAllocated())
    SendMessageA(FControl->WindowHandle(), FControl->ItemMessages().DeleteString, WPARAM(Index), 0);
  // The cached selection becomes -1 once it is no longer a valid index. For example, FItemIndex 2
  // becomes -1 when deleting leaves 2 items.
  if (FControl->FItemIndex >= int(FItems.size())) FControl->FItemIndex = -1;
}

void TItemsStrings::Clear() {
  FItems.clear();
  FControl->FItemIndex = -1;
  if (FControl->HandleAllocated())
    SendMessageA(FControl->WindowHandle(), FControl->ItemMessages().ResetContent, 0, 0);
}

// The window list has no replace message, so the string is deleted and inserted again at the same
// place with its object kept. Deleting can drop the window's selection, so the selection is read
// first and set again.
void TItemsStrings::Put(int Index, const std::string& S) {
  CheckIndex(Index, false);
  TObject* o = FItems[size_t(Index)].O;
  int sel = FControl->ItemIndex();
  Delete(Index);
  InsertItem(Index, S, o);
  if (sel >= 0) FControl->SetItemIndex(sel);
}

void TItemsStrings::Exchange(int Index1, int Index2) {
  CheckIndex(Index1, false);
  CheckIndex(Index2, false);
  if (Index1 == Index2) return;
  // Both items are copied before the first Put overwrites one. Each Put keeps the old object, so
  // PutObject follows it.
  TItem a = FItems[size_t(Index1)], b = FItems[size_t(Index2)];
  Put(Index1, b.S);
  PutObject(Index1, b.O);
  Put(Index2, a.S);
  PutObject(Index2, a.O);
}

// Returns the first match compared without case, or -1.
int TItemsStrings::IndexOf(const std::string& S) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (AnsiSameText(FItems[i].S, S)) return int(i);
  return -1;
}

// Turning sorting off keeps the current order. Turning it on sorts stably, so items that compare
// equal keep their order, as AddObject does, and then rebuilds the window list.
void TItemsStrings::SetSorted(bool Value) {
  if (Value == FSorted) return;
  FSorted = Value;
  if (!Value) return;
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const TItem& a, const TItem& b) { return AnsiCompareText(a.S, b.S) < 0; });
  FillWindow();
}

// Redraw is off while the list is reset and refilled in FItems order. None of the CreateParams
// here sets a sort style, so the window keeps that order. ResetContent also drops the selection,
// which CreateWnd sets again afterwards.
void TItemsStrings::FillWindow() {
  if (!FControl->HandleAllocated()) return;
  HWND h = FControl->WindowHandle();
  const auto& m = FControl->ItemMessages();
  SendMessageA(h, WM_SETREDRAW, FALSE, 0);
  SendMessageA(h, m.ResetContent, 0, 0);
  for (auto& it : FItems) SendMessageA(h, m.AddString, 0, LPARAM(it.S.c_str()));
  SendMessageA(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

// Updating true stops window redraw. false turns it back on and repaints the whole control once.
void TItemsStrings::SetUpdateState(bool Updating) {
  if (FControl->HandleAllocated()) {
    SendMessageA(FControl->WindowHandle(), WM_SETREDRAW, !Updating, 0);
    if (!Updating) InvalidateRect(FControl->WindowHandle(), nullptr, TRUE);
  }
}

// ---------------------------------------------------------------------------------------------------
// TItemsControl

TItemsControl::TItemsControl(TComponent* AOwner) : TWinControl(AOwner) {
  // The control owns the item list and the canvas that owner-drawn items are painted on, and
  // deletes both in the destructor.
  FItems = new TItemsStrings(this);
  FCanvas = new TCanvas();
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  // Clicks come from the window's selection notifications.
  FControlStyle = {csSetCaption, csDoubleClicks};
}

TItemsControl::~TItemsControl() {
  delete FItems;
  delete FCanvas;
  FreeBrush(FBrush);
}

int TItemsControl::ItemIndex() {
  // With a window, its current selection is returned, and LB_ERR or CB_ERR (-1) means none.
  // Otherwise the cached value is returned.
  if (HandleAllocated()) return int(SendMessageA(FHandle, ItemMessages().GetCurSel, 0, 0));
  return FItemIndex;
}

void TItemsControl::SetItemIndex(int Value) {
  // Anything outside -1 to Count-1 becomes -1, no selection. With 3 items, 5 becomes -1.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  if (HandleAllocated()) SendMessageA(FHandle, ItemMessages().SetCurSel, WPARAM(Value), 0);
}

void TItemsControl::SetItemHeight(int Value) {
  // Zero or negative heights are ignored. Only owner-draw windows use the item height here, asked
  // through CN_MEASUREITEM when the window is built, so only they are recreated.
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  if (HandleAllocated() && IsOwnerDraw()) RecreateWnd();
}

void TItemsControl::CreateWnd() {
  TWinControl::CreateWnd();
  // The new window starts empty, so the items are copied in and the selection that DestroyWnd
  // saved is applied again.
  FItems->FillWindow();
  if (FItemIndex >= 0) SendMessageA(FHandle, ItemMessages().SetCurSel, WPARAM(FItemIndex), 0);
}

void TItemsControl::DestroyWnd() {
  // Saves the window's selection before the window goes, so a recreated window keeps it.
  if (HandleAllocated()) FItemIndex = int(SendMessageA(FHandle, ItemMessages().GetCurSel, 0, 0));
  TWinControl::DestroyWnd();
}

// OnDrawItem, when assigned, replaces the default painting completely. The default fills the rect
// with the brush that Dispatch chose and writes the item's string 2 pixels from the left.
void TItemsControl::DrawItem(int Index, RECT Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count())
    FCanvas->TextOut(Rect.left + 2, Rect.top, FItems->Strings(Index));
}

void TItemsControl::MeasureItem(int Index, int& Height) { OnMeasureItem(this, Index, Height); }

void TItemsControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM: {
      // The control's canvas is lent the item DC for this message only.
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      TOwnerDrawState state = OwnerDrawStateFrom(dis->itemState);
      int saved = SaveDC(dis->hDC);
      // SaveDC and RestoreDC undo the canvas's font and brush selections in the item DC. lent is
      // declared after restore, so it is destroyed first and the canvas gives up the DC before the
      // DC is restored.
      TScopeExit restore([&] { RestoreDC(dis->hDC, saved); });
      TCanvasHandleScope lent(FCanvas, dis->hDC);
      FCanvas->SetFont(Font());
      FCanvas->Brush()->SetStyle(bsSolid);
      // Selected items use the highlight colors. Others use the control's Color with the canvas
      // font's color left from SetFont.
      if (state.Contains(odSelected)) {
        FCanvas->Brush()->SetColor(clHighlight);
        FCanvas->Font()->SetColor(clHighlightText);
      } else {
        FCanvas->Brush()->SetColor(Color());
      }
      // An itemID of -1, for example an empty list that has the focus, only gets its background
      // filled.
      if (int(dis->itemID) >= 0)
        DrawItem(int(dis->itemID), dis->rcItem, state);
      else
        FCanvas->FillRect(dis->rcItem);
      // The combo box's edit area gets no focus rectangle.
      if (state.Contains(odFocused) && !state.Contains(odComboBoxEdit)) DrawFocusRect(dis->hDC, &dis->rcItem);
      Message.Result = 1;
      return;
    }
    case CN_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      // FItemHeight is the answer unless an item index is given, in which case MeasureItem may
      // change h.
      int h = FItemHeight;
      if (int(mis->itemID) >= 0 && mis->itemID != UINT(-1)) MeasureItem(int(mis->itemID), h);
      mis->itemHeight = UINT(h);
      Message.Result = 1;
      return;
    }
  }
  if (IsCtlColor(Message.Msg)) {
    Message.Result = ControlColor(this, reinterpret_cast<HDC>(Message.WParam), FBrush, FBrushColor);
    return;
  }
  TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner) : TItemsControl(AOwner) { SetBounds(0, 0, 121, 97); }

const TItemsControl::TItemMessages& TCustomListBox::ItemMessages() const {
  // A static table per class lets TItemsStrings and TItemsControl send the same operations to
  // either a list box or a combo box. The entries must follow the field order of TItemMessages.
  static const TItemMessages m{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                               LB_GETCURSEL, LB_SETCURSEL,    LB_SETITEMHEIGHT, UINT(LB_ERR)};
  return m;
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TItemsControl::CreateParams(Params);
  CreateSubClass(Params, "LISTBOX");
  // LBS_NOTIFY is needed for the LBN_SELCHANGE and LBN_DBLCLK handled below. LBS_HASSTRINGS keeps
  // strings in owner-drawn lists. There is no LBS_SORT, so window order matches FItems.
  Params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL;
  if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FStyle == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
  if (FStyle == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (Value == FIntegralHeight) return;
  FIntegralHeight = Value;
  RecreateWnd();
}

// LB_ITEMFROMPOINT gives the nearest item in the low word and a nonzero high word when the point
// is outside the client area. With Existing set, such points and indexes past the end give -1.
// Otherwise an index past the end becomes the last item. With 5 items, a point below the last one
// gives 4.
int TCustomListBox::ItemAtPos(POINT Pos, bool Existing) {
  if (!HandleAllocated()) return -1;
  LRESULT r = SendMessageA(FHandle, LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.x, Pos.y));
  int index = LOWORD(r);
  if (HIWORD(r) && Existing) return -1;
  if (index >= FItems->Count()) return Existing ? -1 : FItems->Count() - 1;
  return index;
}

RECT TCustomListBox::ItemRect(int Index) {
  RECT r{};
  // Without a window, an empty rect is returned.
  if (HandleAllocated()) SendMessageA(FHandle, LB_GETITEMRECT, WPARAM(Index), LPARAM(&r));
  return r;
}

int TCustomListBox::TopIndex() { return HandleAllocated() ? int(SendMessageA(FHandle, LB_GETTOPINDEX, 0, 0)) : 0; }

void TCustomListBox::SetTopIndex(int Value) {
  if (HandleAllocated()) SendMessageA(FHandle, LB_SETTOPINDEX, WPARAM(Value), 0);
}

void TCustomListBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    switch (HIWORD(Message.WParam)) {
      case LBN_SELCHANGE:
        // The selection is cached before Click so handlers and a later DestroyWnd see it. Other
        // notifications are consumed unused.
        FItemIndex = ItemIndex();
        Click();
        break;
      case LBN_DBLCLK:
        DblClick();
        break;
    }
    return;
  }
  TItemsControl::Dispatch(Message);
}

void TCustomListBox::Publish(TPublisher<TCustomListBox>& p) {
  p.Enum("BorderStyle", BorderStyleNames, &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  p.Bool("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(0);
  p.Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  p.Object("Items", &TCustomListBox::Items);
  p.Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(0);
  p.Enum("Style", ListBoxStyleNames, &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  p.Event("OnDrawItem", &TCustomListBox::OnDrawItem);
  p.Event("OnMeasureItem", &TCustomListBox::OnMeasureItem);
}

// ---------------------------------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TItemsControl(AOwner) {
  SetBounds(0, 0, 145, 21);
  // A combo box takes its text from Text, not from the component's caption.
  FControlStyle.Exclude(csSetCaption);
}

TCustomComboBox::~TCustomComboBox() = default;

const TItemsControl::TItemMessages& TCustomComboBox::ItemMessages() const {
  static const TItemMessages m{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                               CB_GETCURSEL, CB_SETCURSEL,    CB_SETITEMHEIGHT, UINT(CB_ERR)};
  return m;
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TItemsControl::CreateParams(Params);
  CreateSubClass(Params, "COMBOBOX");
  // Both owner-draw styles are also drop-down lists, so they have no edit part.
  Params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  switch (FStyle) {
    case csDropDown: Params.Style |= CBS_DROPDOWN; break;
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  // The drop-down list's height comes from the window's height at creation.
  Params.Height = Height() + FItemHeight * std::max(FDropDownCount, 1) + 4;
}

void TCustomComboBox::CreateWnd() {
  // The text is copied before the window is created. It is put back only for editable styles and
  // only when no item is selected, since a selected item supplies its own text.
  std::string text = FText;
  TItemsControl::CreateWnd();
  SendMessageA(FHandle, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
  if (FStyle == csDropDown || FStyle == csSimple) {
    // The edit part is the first child for csDropDown and the next sibling of the first child for
    // csSimple. The edit's window procedure is swapped for EditWndProc, and the combo pointer is
    // stored as a window property so the static callback can find its object. The old procedure is
    // kept for forwarding.
    FEditHandle = GetWindow(FHandle, GW_CHILD);
    if (FEditHandle && FStyle == csSimple) FEditHandle = GetWindow(FEditHandle, GW_HWNDNEXT);
    if (FEditHandle) {
      SetPropA(FEditHandle, "yOZCombo", this);
      FEditProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCustomComboBox::EditWndProc)));
    }
    if (FItemIndex < 0 && !text.empty()) SetWindowTextA(FHandle, text.c_str());
  }
}

void TCustomComboBox::DestroyWnd() {
  // The original procedure and the property are put back before the window is destroyed, so no
  // message reaches EditWndProc for a combo that no longer has a window.
  if (FEditHandle && FEditProc) {
    SetWindowLongPtrA(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FEditProc));
    RemovePropA(FEditHandle, "yOZCombo");
  }
  FEditHandle = nullptr;
  FEditProc = nullptr;
  TItemsControl::DestroyWnd();
}

// The static callback finds its combo through the window property. Without one it falls back to
// DefWindowProcA. Exceptions are caught here, because C++ exceptions must not unwind through Win32
// callback frames. The result comes back in m.Result.
LRESULT CALLBACK TCustomComboBox::EditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* combo = static_cast<TCustomComboBox*>(GetPropA(Wnd, "yOZCombo"));
  if (!combo || !combo->FEditProc) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  WNDPROC proc = combo->FEditProc;
  TMessage m{Msg, WParam, LParam, 0};
  try {
    combo->ComboWndProc(m, Wnd, proc);
  } catch (...) {
    HandleCallbackException(combo);
  }
  return m.Result;
}

void TCustomComboBox::ComboWndProc(TMessage& Message, HWND ComboWnd, WNDPROC ComboProc) {
  // The edit part's keys reach the combo's key events; Enter and Esc with the list closed go to the
  // form's dialog keys (default and cancel buttons).
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      uint16_t key = uint16_t(Message.WParam);
      // With the list closed, Enter and Esc are offered to the form first. If the form's default
      // or cancel button takes them, the edit never sees the key.
      if ((key == VK_RETURN || key == VK_ESCAPE) && !DroppedDown()) {
        if (TCustomForm* f = GetParentForm())
          if (f->Perform(CM_DIALOGKEY, key, Message.LParam)) {
            Message.Result = 0;
            return;
          }
      }
      TLiveGuard g(this);
      // KeyDown handlers may change the key, or set it to 0 to swallow it. The guard stops
      // processing if the combo did not survive the handler. Otherwise the possibly changed key is
      // forwarded.
      KeyDown(key, KeyDataToShiftState(Message.LParam));
      if (!g) return;
      if (key == 0) return;
      Message.WParam = key;
      break;
    }
    case WM_CHAR: {
      char c = char(Message.WParam);
      // Enter and Esc characters are dropped, so the edit does not beep. KeyPress may then change
      // the character or swallow it by setting it to 0.
      if (c == '\r' || c == 27) return;  // no beep for the dialog keys
      TLiveGuard g(this);
      KeyPress(c);
      if (!g) return;
      if (c == 0) return;
      Message.WParam = WPARAM(uint8_t(c));
      break;
    }
  }
  // Every message that was not consumed above reaches the original edit procedure.
  Message.Result = CallWindowProcA(ComboProc, ComboWnd, Message.Msg, Message.WParam, Message.LParam);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int Value) {
  // Clamps before comparing, so any negative value counts as 0. 0 gives CB_LIMITTEXT's default
  // maximum.
  if (Value < 0) Value = 0;
  if (Value == FMaxLength) return;
  FMaxLength = Value;
  if (HandleAllocated()) SendMessageA(FHandle, CB_LIMITTEXT, WPARAM(Value), 0);
}

bool TCustomComboBox::DroppedDown() {
  return HandleAllocated() && SendMessageA(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  // Creates the window if needed, so dropping down always reaches a combo window.
  HandleNeeded();
  SendMessageA(FHandle, CB_SHOWDROPDOWN, Value, 0);
}

void TCustomComboBox::SetItemIndex(int Value) {
  TItemsControl::SetItemIndex(Value);
  // Without a window, the stored text follows the chosen item, or becomes empty for -1.
  if (!HandleAllocated()) FText = Value >= 0 ? FItems->Strings(Value) : std::string();
}

void TCustomComboBox::SelectAll() {
  // The LPARAM packs start 0 and end -1, which selects the whole edit text.
  if (HandleAllocated()) SendMessageA(FHandle, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void TCustomComboBox::Change() { OnChange(this); }
void TCustomComboBox::DropDown() { OnDropDown(this); }
void TCustomComboBox::CloseUp() { OnCloseUp(this); }
// Without an OnSelect handler, a choice from the list is reported through OnChange.
void TCustomComboBox::Select() {
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  // A dropped list takes Enter (keep the choice) and Esc (go back to the entry chosen before it
  // dropped) for itself: only a closed combo passes them to the default and cancel buttons.
  if (Message.Msg == CM_WANTSPECIALKEY) {
    if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) && DroppedDown()) {
      Message.Result = 1;
      return;
    }
  }
  // CBN_DROPDOWN recorded the selection in FDroppedIndex. If the default Esc handling closes the
  // list with a different item selected, the old one is restored and reported. For example,
  // dropped at 2, arrowed to 4, then Esc: SetItemIndex(2) and Select.
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE && DroppedDown()) {
    TLiveGuard g(this);
    const int before = FDroppedIndex;
    TItemsControl::Dispatch(Message);
    if (g && !DroppedDown() && before != ItemIndex()) {
      SetItemIndex(before);
      Select();
    }
    return;
  }
  if (Message.Msg == CN_COMMAND) {
    TLiveGuard g(this);
    switch (HIWORD(Message.WParam)) {
      case CBN_SELCHANGE: {
        int i = ItemIndex();
        FItemIndex = i;
        // For editable, non-owner-draw styles the edit text is set to the chosen item right away,
        // so Text already matches when Click and Select run. The guard skips Select if a Click
        // handler destroyed the combo.
        if (i >= 0 && FStyle != csDropDownList && !IsOwnerDraw()) SetWindowTextA(FHandle, FItems->Strings(i).c_str());
        Click();
        if (!g) return;
        Select();
        break;
      }
      case CBN_EDITCHANGE:
        Change();
        break;
      case CBN_DROPDOWN:
        // The selection is recorded here, so that Esc can go back to it.
        FDroppedIndex = ItemIndex();
        DropDown();
        break;
      case CBN_CLOSEUP:
        CloseUp();
        break;
    }
    return;
  }
  TItemsControl::Dispatch(Message);
}

void TCustomComboBox::Publish(TPublisher<TCustomComboBox>& p) {
  p.Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Int("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
  p.Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  p.Object("Items", &TCustomComboBox::Items);
  p.Int("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(0);
  p.Enum("Style", ComboBoxStyleNames, &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Str("Text", [](TCustomComboBox& c) { return c.Text(); },
        [](TCustomComboBox& c, const std::string& v) { c.SetText(v); });
  p.Event("OnChange", &TCustomComboBox::OnChange);
  p.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
  p.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
  p.Event("OnDropDown", &TCustomComboBox::OnDropDown);
  p.Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem);
  p.Event("OnSelect", &TCustomComboBox::OnSelect);
}

// Registers the concrete control classes, presumably so that streaming can create them by class
// name.
void RegisterStdCtrlsClasses() {
  RegisterClasses({TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TButton::StaticClass(),
                   TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                   TListBox::StaticClass(), TComboBox::StaticClass()});
}
