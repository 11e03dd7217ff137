#!/usr/bin/env bash
# Windows of the board that wait for an answer, on a display of its own run by a window manager that
# refuses focus stealing (xfwm4 with its prevention on, not Wine's virtual desktop) with tint2 as task
# bar and tray, every act a real click or key. First a table: every kind of waiting window (a modal
# dialog, a box the user raised, a box a timer raised while the user worked on the board or typed in
# another program, two such boxes, a dialog opened from the tray while the board was there, a box a
# timer raised while the board was in the tray) against
# every act (a click on the board's title bar and on its list, its task-bar button while it is active
# and while another program is, a tray double-click): after each, the waiting window is in view above
# the board with the keyboard and the board takes no input, and once answered the board goes on. So too
# for what the start waits on, each in a start of its own (the first run's question, a message read at
# start, over a board that shows its caption), and for the database wizard of a first start, before any
# board: its own task-bar button and the tray bring it back, and no board shows.
# Then boxes the board raises while the user types in another program, where a program cannot take
# the foreground: another X program holds the keyboard; a message from a second machine arrives, then
# that machine's user changes status (an alert); then each comes while the other's box is still open.
# Each box must stand above the other program in the window manager's stacking order, the keys typed
# there must stay there, the board must call for attention, and the boxes answered with the pointer let
# the board go on. With two boxes open, the board's task-bar button leaves the one that can be answered
# above the one it blocks. Screenshots land in <build>/app-foreground/.
set -euo pipefail
build=$1
tag=foreground
source "$(dirname "$0")/machines.sh"

# The display, taken free by Xvfb itself, and the window manager on it. xfwm4 reads its settings
# through xfconf, which needs a session bus: one of its own, ended with the window manager.
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
pids+=($!)
until_true grep -q '^[0-9]' "$number" || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$number")"
rm -f "$number"
config=$out/config
mkdir -p "$config/xfce4/xfconf/xfce-perchannel-xml"
cat >"$config/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="prevent_focus_stealing" type="bool" value="true"/>
  </property>
</channel>
EOF
XDG_CONFIG_HOME=$config NO_AT_BRIDGE=1 dbus-run-session -- sh -c 'echo $$ >"$0"; exec xfwm4 --compositor=off' \
  "$out/wm.pid" >"$out/wm.out" 2>&1 &
until_true test -s "$out/wm.pid" || fail "the window manager did not start"
pids+=("$(cat "$out/wm.pid")")
until_true sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager on $DISPLAY"

# The task bar and tray: tint2, its task buttons of one width from the left edge, in the order the
# window manager took the windows, its tray at the right end; the active program's button in a colour
# of its own.
task_width=160
active_colour=FF00FF
cat >"$out/tint2rc" <<EOF
rounded = 0
border_width = 0
background_color = #$active_colour 100
border_color = #000000 0
task_active_background_id = 1
task_urgent_background_id = 0
panel_items = TS
panel_size = 100% 30
panel_position = bottom center horizontal
panel_layer = top
panel_padding = 0 0 0
taskbar_padding = 0 0 0
task_maximum_size = $task_width 30
taskbar_sort_order = none
mouse_left = toggle_iconify
systray_padding = 0 3 0
systray_icon_size = 24
EOF
tint2 -c "$out/tint2rc" >"$out/tint2.out" 2>&1 &
pids+=($!)
until_true eval '[ -n "$(xdotool search --name "^tint2\$" 2>/dev/null)" ]' || fail "no task bar"

# The other programs: an entry holding the keyboard, its window over part of the board. As toolkit
# programs do, it notes each key and click as the user's last action (_NET_WM_USER_TIME), by which
# the window manager judges focus stealing; its text goes to a file after each key. A second one, as
# xterm, notes none, so the window manager lets any new window take the keyboard from it.
typed=$out/typed.txt
cat >"$out/typing.tcl" <<'EOF'
lassign $argv out title geometry usertime
wm title . $title
wm geometry . $geometry
entry .e -width 40
pack .e
proc usertime {t} { exec xprop -name $::title -f _NET_WM_USER_TIME 32c -set _NET_WM_USER_TIME $t }
proc save {} { set f [open $::out.tmp w]; puts -nonewline $f [.e get]; close $f; file rename -force $::out.tmp $::out }
if {$usertime} {
  bind .e <KeyPress> {usertime %t}
  bind .e <ButtonPress> {usertime %t}
}
bind .e <KeyRelease> save
bind .e <Escape> {.e delete 0 end}
focus .e
EOF

xwin() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
hex() { printf '0x%x\n' "$1"; }
# click_on <X window> <dx> <dy>: the pointer pressed at that point of the window.
click_on() {
  local x y
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
  xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
focused() { [ "$(xdotool getwindowfocus)" = "$1" ]; }
typed_is() { [ "$(cat "$typed" 2>/dev/null)" = "$1" ]; }
# above <a> <b>: window a lies above window b in the window manager's stacking order.
above() {
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g' | tr ' ' '\n')
  local ia ib
  ia=$(grep -nx "$(hex "$1")" <<<"$order" | cut -d: -f1)
  ib=$(grep -nx "$(hex "$2")" <<<"$order" | cut -d: -f1)
  [ -n "$ia" ] && [ -n "$ib" ] && [ "$ia" -gt "$ib" ]
}
# click_ok <start of a box's text> <name>: the pointer pressed at that box's OK button.
click_ok() {
  local rect bx by bw bh
  rect=$(alice box-button "$1") || fail "the box ($2) has no button"
  IFS=, read -r bx by bw bh <<<"$rect"
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
}
boxes() { xdotool search --onlyvisible --name '^Information$' 2>/dev/null | sort; }
# click_title <X window>: the pointer pressed on the window manager's title bar of that window, near its
# right end (the other program covers the left of the board).
click_title() {
  local x y w top
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
  w=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
  top=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3)
  xdotool mousemove $((x + w - 100)) $((y - top / 2)) click 1
}
demands_attention() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_DEMANDS_ATTENTION; }

seed_and_start() {
  settings "$M1" 560 400
  drive "$M1" alice seed 'Y:\' 'ALICE:1:Sales:' 'BOB:0:Support:' || fail "seeding the shared folder"
  # Alice watches Bob, seen available.
  printf 'BOB\r\nBOB\r\nAvailable\r\n' >"$M1/drive_c/windows/ALICE.yOZ"
  start_board 1 1
  alice wait "$all" 30000 || fail "the board did not come up"
  until_shows '^BOB\|Available\|' alice board "$all" || fail "the board does not show BOB"
}

# typing_elsewhere <name>: the user works on the board (board), then types in the other program (entry).
typing_elsewhere() {
  # Where the entry does not cover it: the window manager judges the board's windows by this click.
  click_on "$board" 480 200
  until_true focused "$board" || fail "the board did not take the click ($1)"
  click_on "$entry" 30 10
  until_true focused "$entry" || fail "the other program did not take the keyboard ($1)"
  xdotool key Escape
  xdotool type --delay 20 "before"
  until_true typed_is "before" || fail "the other program did not get the keys ($1)"
}

# unasked_box <name> <box text pattern> <command...>: the user works on the board, then types in the
# other program; the command (another machine's change) makes the board raise a box.
unasked_box() {
  local name=$1 pattern=$2 board entry box
  shift 2
  board=$(xwin "$all")
  entry=$(xwin "typing here")
  typing_elsewhere "$name"
  "$@" || fail "the other machine's change ($name)"
  until_true eval '[ -n "$(xwin Information)" ]' || fail "no box came ($name)"
  box=$(xwin Information)
  until_true above "$box" "$entry" || { shot "$name-below"; fail "the box ($name) is below the other program"; }
  shot "$name-box"
  xdotool type --delay 20 " after"
  until_true typed_is "before after" || fail "keys typed into the other program went elsewhere ($name): '$(cat "$typed")'"
  focused "$entry" || fail "the box ($name) took the keyboard from the other program"
  until_true demands_attention "$board" || fail "the board does not call for attention ($name)"
  # The box answered with the pointer at its OK button.
  local text
  text=$(alice box Information 20000) || fail "the box ($name) cannot be read"
  grep -Eq "$pattern" <<<"$text" || fail "the box says '$text' ($name)"
  click_ok "${text%%~*}" "$name"
  until_true eval '[ -z "$(xwin Information)" ]' || fail "the box ($name) stays after its OK was clicked"
  # The board answers and takes input again.
  alice answers "$all" 10000 || fail "the board does not answer after the box ($name)"
  [ "$(alice enabled "$all")" = 1 ] || fail "the board stays blocked after the box ($name)"
  until_true eval '! demands_attention "$board"' || fail "the board still calls for attention after the box ($name)"
  echo "ok: $name"
}

# Either timer raises its box while the other's is still open (inside its wait): the new box must not
# take the keys either, though the box under it is this program's own. A space reaching it would answer
# it unseen.
alert() { bob set-status 'Y:\' "$1"; }
message() { bob send 'Y:\' ALICE BOB "$1" 'Still on?'; }
# two_boxes <name> <first text> <first change> <its argument> <second text> <second change> <argument>
two_boxes() {
  local name=$1 board entry first second
  board=$(xwin "$all")
  entry=$(xwin "typing here")
  typing_elsewhere "$name"
  "$3" "$4" || fail "the other machine's first change ($name)"
  until_true eval '[ -n "$(boxes)" ]' || fail "no first box came ($name)"
  first=$(boxes)
  until_true above "$first" "$entry" || { shot "$name-first-below"; fail "the first box ($name) is below the other program"; }
  "$6" "$7" || fail "the other machine's second change ($name)"
  until_true eval 'second=$(boxes | grep -vx "$first"); [ -n "$second" ]' || fail "no second box came ($name)"
  until_true above "$second" "$entry" || { shot "$name-second-below"; fail "the second box ($name) is below the other program"; }
  shot "$name-boxes"
  xdotool type --delay 20 " after both"
  until_true typed_is "before after both" || fail "keys typed into the other program went elsewhere ($name): '$(cat "$typed")'"
  focused "$entry" || fail "a box ($name) took the keyboard from the other program"
  [ "$(boxes | wc -l)" = 2 ] || fail "a box ($name) was answered by keys typed into the other program"
  # The blocked first box may sit under the other program meanwhile; the one that can be answered not.
  above "$second" "$entry" || fail "the box that can be answered ($name) fell below the other program"
  until_true demands_attention "$board" || fail "the board does not call for attention ($name)"
  # The board's task-bar button: the box that can be answered stays above the one it blocks, so the OK
  # in view is the one that answers.
  task_button
  until_true above "$board" "$entry" || fail "the task-bar button did not bring the board forward ($name)"
  until_true above "$second" "$first" || {
    shot "$name-task-bar"
    fail "the blocked box ($name) came above the one that can be answered after the task-bar button"
  }
  # The second box answered with the pointer, then the first, which waits above the other program.
  click_ok "$5" "$name, second"
  until_true eval '[ "$(boxes)" = "$first" ]' || fail "the second box ($name) stays after its OK was clicked"
  until_true above "$first" "$entry" || fail "the first box ($name) is below the other program once the second went"
  click_ok "$2" "$name, first"
  until_true eval '[ -z "$(boxes)" ]' || fail "the first box ($name) stays after its OK was clicked"
  alice answers "$all" 10000 || fail "the board does not answer after the boxes ($name)"
  [ "$(alice enabled "$all")" = 1 ] || fail "the board stays blocked after the boxes ($name)"
  until_true eval '! demands_attention "$board"' || fail "the board still calls for attention after the boxes ($name)"
  echo "ok: $name"
}

# ---------------------------------------------------------------------------------------------------
# The table: every kind of window that waits for an answer against every act.

panel() { xdotool search --name '^tint2$' 2>/dev/null | head -1; }
# The windows tint2 lists, in its order: those the window manager took, in the order it took them, less
# the ones a task bar leaves out.
task_windows() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,//g'); do
    xprop -id "$w" _NET_WM_STATE | grep -q SKIP_TASKBAR && continue
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q 'DOCK\|DESKTOP\|TOOLBAR\|MENU\|SPLASH' && continue
    echo "$w"
  done
}
# task_of <X window>: the window whose task-bar button stands for it (the one it is transient for).
task_of() { xprop -id "$1" WM_TRANSIENT_FOR | awk '/window id/ {print $NF}'; }
# task_left <X window>: the left edge of that window's task-bar button (nothing when it has none).
task_left() {
  local i
  i=$(task_windows | grep -nx "$(hex "${1:-0}")" | cut -d: -f1) || return 0
  echo $(((i - 1) * task_width))
}
panel_top() { xwininfo -id "$(panel)" | awk '/Absolute upper-left Y/ {print $4}'; }
# task_button [X window]: the pointer pressed on the task-bar button of that window, by default yOZ's,
# which stands for the window the board belongs to.
task_button() {
  local x
  x=$(task_left "${1:-$(task_of "$(xwin "$all")")}")
  [ -n "$x" ] || { shot task-bar; fail "yOZ has no task-bar button"; }
  xdotool mousemove $((x + task_width / 2)) $(($(panel_top) + 15)) click 1
}
# drawn_active <X window>: tint2 has drawn that window's button as the active program's (its right end,
# clear of icon and title). tint2 minimises at a click only the program it takes for the active one,
# which its drawing shows: the window manager's property, read a moment before, did not always agree.
drawn_active() {
  local x
  x=$(task_left "$1")
  [ -n "$x" ] && import -window root -depth 8 -crop "1x1+$((x + task_width - 3))+$(($(panel_top) + 2))" txt:- 2>/dev/null |
    grep -qi "#$active_colour"
}
# tray_icon: the place (x y) of the middle of yOZ's tray icon, the one icon in the tray. tint2 answers
# a move of the icon's window with a synthetic ConfigureNotify giving its place in the socket (0,0),
# which Wine takes for a place on the screen: Wine then routes clicks on the icon by that place, or
# puts the window there, out of the socket and out of reach of the pointer (WINE.md). A real
# ConfigureNotify makes Wine read the window's place anew. So the icon is clicked only once its window
# lies in its socket and Wine places it there too, twice running (a notice from tint2 still on its way
# would mislead Wine again); until then the window is put back or moved a pixel and back.
tray_placed=
icon_placed() {
  local icon=$1 socket=$2 sx sy
  read -r sx sy <<<"$(xwininfo -id "$socket" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {print x, $4}')"
  if xwininfo -id "$icon" | grep -q 'Relative upper-left X:  0$' &&
    xwininfo -id "$icon" | grep -q 'Relative upper-left Y:  0$' &&
    [ "$(alice class-rect __winex11_tray_icon)" = "$sx,$sy,$((sx + 24)),$((sy + 24))" ]; then
    [ -n "$tray_placed" ] && return 0
    tray_placed=1
    return 1
  fi
  tray_placed=
  echo "the tray icon's window lay apart from Wine's place for it: $(xwininfo -id "$icon" | grep Relative |
    tr -s ' \n' ' '); Wine's: $(alice class-rect __winex11_tray_icon)" >&2
  xdotool windowmove --sync "$icon" 1 0
  xdotool windowmove --sync "$icon" 0 0
  return 1
}
tray_icon() {
  local socket icon
  socket=$(xwininfo -children -id "$(panel)" | awk '/ 24x24\+/ {print $1; exit}')
  [ -n "$socket" ] || return 0
  icon=$(xwininfo -children -id "$socket" | awk '/ 24x24/ {print $1; exit}')
  tray_placed=
  [ -z "$icon" ] || until_true icon_placed "$icon" "$socket" || { shot tray; fail "Wine does not place the tray icon in its socket"; }
  xwininfo -id "$socket" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {print x + 12, $4 + 12}'
}
tray_click() {
  local place
  place=$(tray_icon)
  [ -n "$place" ] || { shot tray; fail "yOZ has no tray icon"; }
  # shellcheck disable=SC2086
  xdotool mousemove $place click "$@"
}
in_view() { xwininfo -id "$1" | grep -q IsViewable && ! xprop -id "$1" _NET_WM_STATE | grep -q HIDDEN; }
yoz_focused() { xprop -id "$(xdotool getwindowfocus)" WM_CLASS 2>/dev/null | grep -qi '"yoz.exe"'; }
yoz_active() {
  xprop -id "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')" WM_CLASS 2>/dev/null | grep -qi '"yoz.exe"'
}

# rule_holds <case>: every waiting window ($waiting, the one that can be answered last) is in view and
# above the board, each above the one before; the last has the keyboard; the board takes no input.
rule_holds() {
  local name=$1 board w below
  board=$(xwin "$all")
  [ -n "$board" ] || { shot "$name"; fail "$name: the board is not in view"; }
  below=$board
  for w in $waiting; do
    until_true in_view "$w" || { shot "$name"; fail "$name: a waiting window is not in view"; }
    until_true above "$w" "$below" || { shot "$name"; fail "$name: a waiting window is below the board or the box it blocks"; }
    below=$w
  done
  until_true focused "$below" || { shot "$name"; fail "$name: the keyboard is not in the window that can be answered"; }
  [ "$(alice enabled "$all")" = 0 ] || { shot "$name"; fail "$name: the board takes input while a window waits"; }
  # And so it stays once the board has handled what the act sent it.
  alice answers "$all" 10000 || fail "$name: the board does not answer"
  below=$board
  for w in $waiting; do
    above "$w" "$below" || { shot "$name"; fail "$name: a waiting window fell below the board or the box it blocks"; }
    below=$w
  done
  focused "$below" || { shot "$name"; fail "$name: the keyboard left the window that can be answered"; }
}
# click_button <caption> <button> [text part]: the pointer pressed at that button of that window.
click_button() {
  local rect bx by bw bh
  rect=$(alice button-rect "$@") || fail "no button $2 in $1"
  IFS=, read -r bx by bw bh <<<"$rect"
  xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
}

# The kinds: open_<kind> leaves the windows that wait in $waiting, answer_<kind> answers them.
on_board() {
  click_on "$board" 480 200
  until_true yoz_focused || fail "the board did not take the click ($1)"
}
statuses=("At lunch" "In a meeting" "Away from desk" "On holiday" "Available")
changes=0
# status_change: Bob's next status, which Alice's alert list reports.
status_change() {
  status=${statuses[changes++ % ${#statuses[@]}]}
  bob set-status 'Y:\' "$status" || fail "Bob's status change"
}
open_dialog() {
  on_board dialog
  xdotool key ctrl+t
  until_true eval '[ -n "$(xwin Comments)" ]' || fail "no Comments dialog came"
  waiting=$(xwin Comments)
}
answer_dialog() { click_button Comments Cancel; }
open_confirm() {
  on_board confirm
  xdotool key alt+t Up Return
  until_true eval '[ -n "$(xwin Confirm)" ]' || fail "no box asked to clear the alert list"
  waiting=$(xwin Confirm)
}
answer_confirm() { click_button Confirm No; }
# A box a timer raised while the user worked on the board, and one while she typed in another program.
# alert_came <case>: Bob's next change, and the alert box it raises, which then waits.
alert_came() {
  status_change
  until_true eval '[ -n "$(boxes)" ]' || fail "no alert came ($1)"
  waiting=$(boxes)
}
open_alert() {
  on_board alert
  alert_came alert
}
answer_alert() { click_button Information OK; }
open_unasked() {
  behind=1
  typing_elsewhere unasked
  alert_came unasked
  settled unasked
}
answer_unasked() { click_button Information OK; }
# Two boxes one after the other while the user types in a program that records no user time: the
# window manager gives the first the keyboard, the program hands it on to the second, which a key
# answers. Then a third comes over the first.
open_two() {
  local first
  on_board two
  behind=1
  click_on "$plain" 30 10
  until_true focused "$plain" || fail "the plain program did not take the keyboard"
  status_change
  until_true eval '[ -n "$(boxes)" ]' || fail "no first alert came"
  first=$(boxes)
  first_status=$status
  status_change
  until_true eval '[ "$(boxes | wc -l)" = 2 ]' || fail "no second alert came"
  xdotool key space
  until_true eval '[ "$(boxes)" = "$first" ]' || { shot two; fail "the keyboard stays in the first box, which the second blocks"; }
  status_change
  until_true eval '[ "$(boxes | wc -l)" = 2 ]' || fail "no third alert came"
  waiting="$first $(boxes | grep -vx "$first")"
  settled two
}
answer_two() {
  click_button Information OK "to \"$status\""
  until_true eval '[ "$(boxes | wc -l)" = 1 ]' || fail "the second box stays after its OK was clicked"
  click_button Information OK "to \"$first_status\""
}
# to_tray <case>: tint2 minimises the active program: the board goes to the tray. from_tray <case>: a
# tray double-click brings it back.
to_tray() {
  # yOZ active as tint2 reads it before the click (the keyboard comes first), else tint2 brings it forward.
  until_true yoz_active || fail "yOZ did not become the active program ($1)"
  until_true drawn_active "$(task_of "$(xwin "$all")")" || fail "tint2 does not show yOZ as the active program ($1)"
  # Nothing calls the user back to the program in use. (A box that came while another program was in
  # front calls until answered here: Wine, unlike Windows, tells the program nothing when it is activated.)
  [ -n "$behind" ] || until_true eval '! demands_attention "$(task_of "$(xwin "$all")")"' ||
    fail "yOZ calls for attention in front ($1)"
  task_button
  until_true eval '[ -z "$(xwin "$all")" ]' || fail "the task-bar button did not send the board to the tray ($1)"
}
from_tray() {
  tray_click --repeat 2 --delay 100 1
  until_true eval '[ -n "$(xwin "$all")" ]' || fail "a tray double-click did not bring the board back ($1)"
  board=$(xwin "$all")
}
# A dialog opened from the tray menu while the board was in the tray, then the board brought back.
open_picker() {
  on_board picker
  to_tray picker
  tray_click 3
  until_true eval '[ "$(alice shown "#32768")" = 1 ]' || fail "no tray menu"
  # Its tenth of twelve rows (two separators, each about half a row, below the row): the keys would go
  # to the program that has the keyboard.
  local mx my mw mh
  IFS=, read -r mx my mw mh <<<"$(alice client-rect "#32768")"
  xdotool mousemove $((mx + mw / 3)) $((my + mh * 735 / 1000)) click 1
  until_true eval '[ -n "$(xwin "Please select status")" ]' || fail "no status picker came from the tray menu"
  waiting=$(xwin "Please select status")
  from_tray picker
  rule_holds "picker, board back from the tray"
}
answer_picker() { click_button "Please select status" Close; }
# settled <case>: the boxes raised in the background have left the topmost layer, as they do half a second
# after they show, before the user has read them (brought back sooner, a box stayed there, left out of
# the board's raise).
settled() {
  until_true eval '! for w in $(boxes); do xprop -id "$w" _NET_WM_STATE; done | grep -q _NET_WM_STATE_ABOVE' ||
    fail "a box stays above every window ($1)"
}
# tray_alert <case>: an alert raised while the board is in the tray, settled out of the topmost layer.
tray_alert() {
  on_board "$1"
  to_tray "$1"
  behind=1
  alert_came "$1"
  settled "$1, alert"
}
# A timer's box raised while the board was in the tray, then the board brought back.
open_traybox() {
  tray_alert traybox
  from_tray traybox
  rule_holds "traybox, board back from the tray"
}
answer_traybox() { click_button Information OK; }
# New mail while the board is in the tray with a timer's box waiting: its box comes over the first, and
# a tray double-click opens the InBox, where the message is read, before the board: the InBox's Exit
# brings the board back with both boxes.
unread() { alice messages 'Y:\' ALICE | grep -q '|New|'; }
open_mail() {
  local first inbox
  tray_alert mail
  first=$waiting
  message "Mail $changes" || fail "Bob's message (mail)"
  until_true eval '[ "$(boxes | wc -l)" = 2 ]' || fail "no new-mail box came (mail)"
  waiting="$first $(boxes | grep -vx "$first")"
  until_true above "${waiting##* }" "$first" || fail "the new-mail box is not above the first (mail)"
  settled "mail, new mail"
  tray_click --repeat 2 --delay 100 1
  until_true eval '[ -n "$(xwin "Message InBox")" ]' || { shot mail; fail "a tray double-click did not open the InBox (mail)"; }
  inbox=$(xwin "Message InBox")
  # The newest message, on the list's first row once listed, then the bar's Exit.
  until_true eval 'alice board "Message InBox" | grep -q "|Mail $changes|"' || fail "the InBox does not list the message (mail)"
  click_on "$inbox" 40 64
  until_true eval '! unread' || { shot mail-read; fail "the message was not read in the InBox (mail): enabled $(alice enabled "Message InBox")"; }
  click_on "$inbox" 90 31
  until_true eval '[ -n "$(xwin "$all")" ]' || { shot mail-exit; fail "the InBox's Exit did not bring the board back (mail)"; }
  board=$(xwin "$all")
  rule_holds "mail, board back after the InBox"
}
answer_mail() {
  click_button Information OK "new yOZ message"
  until_true eval '[ "$(boxes | wc -l)" = 1 ]' || fail "the new-mail box stays after its OK was clicked"
  click_button Information OK
}

# The acts, each from another program in front (the first) and ending with yOZ active.
active_is() { [ "$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//')" = "$(hex "$1")" ]; }
# The window manager has made the other program the active one, as tint2 reads it before the next click
# (else tint2 would take its task-bar button for a click on the active program and minimise yOZ).
to_other() {
  click_on "$entry" 30 10
  until_true above "$entry" "$board" || fail "the other program did not come above the board ($1)"
  until_true active_is "$entry" || fail "the other program did not become the active one ($1)"
  until_true drawn_active "$entry" || fail "tint2 does not show the other program as the active one ($1)"
}
# wm_settled: the window manager has handled every event before (the pointer's too): it has moved the
# plain program's window a pixel on request, which it does in turn.
wm_settled() {
  local x
  x=$(xwininfo -id "$plain" | awk '/Absolute upper-left X/ {print $4}')
  xdotool windowmove "$plain" $((x % 2 ? x - 1 : x + 1)) "$(xwininfo -id "$plain" | awk '/Absolute upper-left Y/ {print $4}')"
  until_true eval '[ "$(xwininfo -id "$plain" | awk "/Absolute upper-left X/ {print \$4}")" != "$x" ]' ||
    fail "the window manager does not answer ($1)"
}
# A click on the board's title bar and on its list, yOZ active or not as the kind left it.
act_title() {
  click_title "$board"
  wm_settled "$1"
}
act_body() {
  click_on "$board" 480 200
  wm_settled "$1"
}
act_task_other() {
  to_other "$1"
  task_button
  until_true above "$board" "$entry" || fail "the task-bar button did not bring the board forward ($1)"
}
# tint2 minimises the active program; the board goes to the tray and comes back from it.
act_task_active() {
  to_other "$1"
  click_on "$board" 480 200
  until_true yoz_focused || fail "yOZ did not become active ($1)"
  to_tray "$1"
  from_tray "$1"
}
# A tray double-click with another program in front brings the window that can be answered forward.
act_tray() {
  to_other "$1"
  tray_click --repeat 2 --delay 100 1
  until_true above "${waiting##* }" "$entry" || fail "a tray double-click did not bring yOZ forward ($1)"
}

# table <kind>...: each kind against each act.
table() {
  local kind act name waiting behind
  board=$(xwin "$all")
  entry=$(xwin "typing here")
  plain=$(xwin "typing plainly")
  for kind in "$@"; do
    for act in title body task_other task_active tray; do
      name="$kind, $act"
      behind=
      "open_$kind" "$name"
      "act_$act" "$name"
      rule_holds "$name"
      "answer_$kind"
      until_true eval '[ "$(alice enabled "$all")" = 1 ]' || { shot "$name-answered"; fail "$name: the board stays blocked once answered"; }
      alice answers "$all" 10000 || fail "$name: the board does not answer once the window was answered"
      echo "ok: $name"
    done
  done
}

# ---------------------------------------------------------------------------------------------------
# What the start waits on, each in a start of its own: the first run's question and a message waiting
# at start, over a board that shows its caption, against every act of the table; and the database wizard
# of a first start, before any board.
stop_board() {
  alice key "$all" ctrl+X && until_ended "$board_pid" || fail "the board did not end by File > Exit ($1)"
}
start_again() {
  settings "$M1" 560 400 "$@"
  start_board 1 1
}
# start_waits_on <case> <caption>: that window is up, over a board that shows its caption.
start_waits_on() {
  local caption=$2
  until_true eval '[ -n "$(xwin "$caption")" ]' || fail "no \"$caption\" at start ($1)"
  waiting=$(xwin "$caption")
  until_true eval '[ -n "$(xwin "$all")" ]' || { shot "$1"; fail "$1: the board behind has no caption"; }
  board=$(xwin "$all")
}
open_firstrun() {
  stop_board "$1"
  start_again '"FirstTimeRun"=dword:00000001'
  start_waits_on "$1" Information
}
answer_firstrun() { click_button Information No; }
open_reading() {
  stop_board "$1"
  bob send 'Y:\' ALICE BOB Waiting 'Read at start' || fail "the waiting message ($1)"
  start_again
  start_waits_on "$1" "Read Message..."
}
# Alt+D presses its Delete button: the window holds the keyboard.
answer_reading() { xdotool key alt+d; }

# The wizard, its database not open yet: its own task-bar button brings it above another program, and
# minimises it when it is active; a tray double-click brings it back from either, and no board shows.
wizard_holds() {
  until_true in_view "$wizard" && until_true focused "$wizard" ||
    { shot "$1"; fail "$1: the wizard is not in view with the keyboard"; }
  ! alice client-rect TfrmMain >/dev/null || { shot "$1"; fail "$1: a board shows, its database not open"; }
}
wizard_reached() {
  local wiz='Database Wizard' wizard
  stop_board wizard
  start_again nofolder '"yOZDBasePath"=-'
  until_true eval '[ -n "$(xwin "$wiz")" ]' || fail "no wizard"
  wizard=$(xwin "$wiz")
  click_on "$entry" 30 10
  until_true drawn_active "$entry" || fail "tint2 does not show the other program as the active one (wizard)"
  task_button "$wizard"
  until_true above "$wizard" "$entry" || fail "the wizard's task-bar button did not bring it forward"
  wizard_holds "wizard, task_other"
  until_true drawn_active "$wizard" || fail "tint2 does not show the wizard as the active program"
  task_button "$wizard"
  until_true eval '! in_view "$wizard"' || fail "the wizard's task-bar button did not minimise it"
  tray_click --repeat 2 --delay 100 1
  wizard_holds "wizard, task_active"
  click_on "$entry" 30 10
  until_true focused "$entry" || fail "the other program did not take the keyboard (wizard)"
  tray_click --repeat 2 --delay 100 1
  until_true above "$wizard" "$entry" || fail "a tray double-click did not bring the wizard forward"
  wizard_holds "wizard, tray"
  click_button "$wiz" Cancel
  click_button Confirm No
  click_button Information OK
  until_ended "$board_pid" || fail "yOZ still runs after the wizard was cancelled"
  echo "ok: wizard"
}

seed_and_start
# Over the left of the board (where its boxes come), the entry above the board's top edge; the plain
# one clear of the board.
wish "$out/typing.tcl" "$typed" "typing here" 600x700+100+180 1 >"$out/typing.out" 2>&1 &
pids+=($!)
wish "$out/typing.tcl" "$out/plain.txt" "typing plainly" 300x60+950+100 0 >"$out/plain.out" 2>&1 &
pids+=($!)
until_true eval '[ -n "$(xwin "typing here")" ] && [ -n "$(xwin "typing plainly")" ]' || fail "the other programs did not show"

table dialog confirm alert unasked two picker traybox mail
# The boxes below report Bob's change from available: the table's changes came round to it.
[ "$status" = Available ] || fail "the table left Bob '$status'"
table firstrun reading
answered=$(grep -c '^Information|OK|OK|' "$out/dialogs-1.log")
unasked_box message 'You have a new yOZ message' bob send 'Y:\' ALICE BOB Lunch 'At one?'
unasked_box alert 'Status update from yOZ at .*BOB has changed status from "Available" to "At lunch"' \
  bob set-status 'Y:\' 'At lunch'
two_boxes "message over an alert" 'Status update from yOZ at' alert 'In a meeting' \
  'You have a new yOZ message' message Later
two_boxes "alert over a message" 'You have a new yOZ message' message Tomorrow \
  'Status update from yOZ at' alert 'Available'
[ "$(grep -c '^Information|OK|OK|' "$out/dialogs-1.log")" = $((answered + 6)) ] || fail "the dialog log does not show every box answered OK"
echo "ok: boxes raised by other machines' changes stand above the program in use and leave its keys alone"
wizard_reached
