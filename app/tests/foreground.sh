#!/usr/bin/env bash
# Boxes the board raises while the user types in another program, where a program cannot take the
# foreground: a display of its own run by a window manager that refuses focus stealing (xfwm4 with its
# prevention on), not Wine's virtual desktop. Another X program holds the keyboard; a message from a
# second machine arrives, then that machine's user changes status (an alert); then each comes while the
# other's box is still open. Each box must stand above the other program in the window manager's
# stacking order, the keys typed there must stay there, the board must call for attention, and the
# boxes answered with the pointer let the board go on. With two boxes open, the board's task-bar button
# leaves the one that can be answered above the one it blocks. First, a dialog that blocks the board
# stays above it after a click on the board's title bar and after its task-bar button.
# Screenshots land in <build>/app-foreground/.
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
# tint2 as task bar and tray, laid out so that a button's place follows from the windows it stands
# for: buttons 150 pixels wide from the left edge, in the order of their titles, the tray right of them.
# Without transparency: on a transparent panel the tray's icons got no click.
cat >"$out/tint2rc" <<'EOF'
panel_items = TS
panel_size = 100% 30
panel_position = bottom center horizontal
panel_padding = 0 0 0
taskbar_padding = 0 0 0
taskbar_name = 0
taskbar_sort_order = title
task_maximum_size = 150 30
task_padding = 2 2 4
systray_padding = 0 4 2
systray_icon_size = 24
mouse_left = toggle_iconify
disable_transparency = 1
EOF
tint2 -c "$out/tint2rc" >"$out/tint2.out" 2>&1 &
pids+=($!)
until_true eval '[ -n "$(xdotool search --class tint2 2>/dev/null)" ]' || fail "the task bar did not start"

# The other program: an entry holding the keyboard, its window over part of the board. As toolkit
# programs do, it notes each key and click as the user's last action (_NET_WM_USER_TIME), by which
# the window manager judges focus stealing; its text goes to a file after each key.
typed=$out/typed.txt
cat >"$out/typing.tcl" <<'EOF'
set out [lindex $argv 0]
wm title . "typing here"
# Over the left of the board (where its boxes come), the entry above the board's top edge.
wm geometry . 600x700+100+180
entry .e -width 40
pack .e
proc usertime {t} { exec xprop -name {typing here} -f _NET_WM_USER_TIME 32c -set _NET_WM_USER_TIME $t }
proc save {} { set f [open $::out.tmp w]; puts -nonewline $f [.e get]; close $f; file rename -force $::out.tmp $::out }
bind .e <KeyPress> {usertime %t}
bind .e <ButtonPress> {usertime %t}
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
# from_task_bar: what a click on the board's task-bar button sends to the window manager: a pager's
# request to activate the window the button stands for, the application window the board belongs to.
from_task_bar() {
  local button
  button=$(xprop -id "$(xwin "$all")" WM_TRANSIENT_FOR | awk '/window id/ {print $NF}')
  [ -n "$button" ] || fail "the board belongs to no window with a task-bar button"
  xdotool windowactivate "$button" 2>/dev/null || true
}
demands_attention() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_DEMANDS_ATTENTION; }
# tasks: the titles of the windows the task bar has a button for, in its order.
tasks() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,//g'); do
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR && continue
    xprop -id "$w" WM_NAME | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p'
  done | LC_ALL=C sort
}
has_task() { tasks | grep -qx "$1"; }
# click_task <title>: the pointer pressed on the task-bar button of the window with that title.
click_task() {
  local i
  i=$(tasks | grep -nx "$1" | cut -d: -f1)
  [ -n "$i" ] || fail "no task-bar button for \"$1\""
  xdotool mousemove $(((i - 1) * 150 + 75)) $(($(xdotool getdisplaygeometry | cut -d' ' -f2) - 15)) click 1
}
# tray_double_click: the pointer pressed twice on the board's icon in the task bar's tray (Wine's
# explorer holds the icon and hands the clicks on to the program).
tray_double_click() {
  local place x y
  place=$(xwininfo -tree -id "$(xdotool search --class tint2 | head -1)" | awk '/"explorer.exe"/ {print $NF; exit}')
  [ -n "$place" ] || fail "no icon in the tray"
  IFS=+ read -r _ x y <<<"$place"
  xdotool mousemove $((x + 11)) $((y + 11)) click --repeat 2 --delay 80 1
}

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
  from_task_bar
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

# dialog_above <name> <key> <caption>: the dialog that key opens over the board stays above the board
# after a click on the board's title bar and after the task-bar button, and Esc closes it.
dialog_above() {
  local name=$1 caption=$3 board entry dialog
  board=$(xwin "$all")
  entry=$(xwin "typing here")
  click_on "$board" 480 200
  until_true focused "$board" || fail "the board did not take the click ($name)"
  xdotool key "$2"
  until_true eval '[ -n "$(xwin "$caption")" ]' || fail "no $name dialog came"
  dialog=$(xwin "$caption")
  until_true above "$dialog" "$board" || fail "the $name dialog came below the board"
  # The other program comes above the board, then the board's title bar is clicked.
  click_on "$entry" 30 10
  until_true above "$entry" "$board" || fail "the other program did not come above the board ($name)"
  click_title "$board"
  until_true above "$board" "$entry" || fail "the click on the board's title bar did not raise it ($name)"
  above "$dialog" "$board" || { shot "$name-title-click"; fail "the $name dialog fell behind the board after a click on its title bar"; }
  shot "$name-title-click"
  click_on "$entry" 30 10
  until_true above "$entry" "$board" || fail "the other program did not come above the board ($name)"
  from_task_bar
  until_true above "$board" "$entry" || fail "the task-bar button did not bring the board forward ($name)"
  above "$dialog" "$board" || { shot "$name-task-bar"; fail "the $name dialog is behind the board after the task-bar button"; }
  until_true focused "$dialog" || fail "the $name dialog has not the keyboard after the task-bar button"
  xdotool key Escape
  until_true eval '[ -z "$(xwin "$caption")" ]' || fail "Esc did not close the $name dialog"
  alice answers "$all" 10000 || fail "the board does not answer after the $name dialog"
  [ "$(alice enabled "$all")" = 1 ] || fail "the board stays blocked after the $name dialog"
  echo "ok: $name dialog stays above the board"
}

# The windows the start waits on, before the board is ready: the database wizard of a first start (no
# board behind it), the first run's question and a message waiting at start (each over the board).
# Each has a task-bar button that brings it back above the other program, with the keyboard; the
# board behind shows its caption; and a tray double-click brings the waiting window forward and shows
# no board that is not ready. Each start ends as its user ends it.
start_waits() {
  local name=$1 window=$2 button=$3 entry wnd
  entry=$(xwin "typing here")
  wnd=$(xwin "$window")
  [ -n "$wnd" ] || fail "no $name"
  until_true has_task "$button" || { shot "$name-no-button"; fail "no task-bar button for the $name ($(tasks | tr '\n' ,))"; }
  if [ "$name" != wizard ] && [ -z "$(xwin "$all")" ]; then
    shot "$name-caption"
    fail "the board behind the $name has no caption"
  fi
  click_on "$entry" 30 10
  until_true focused "$entry" || fail "the other program did not take the keyboard ($name)"
  click_task "$button"
  until_true focused "$wnd" || { shot "$name-task"; fail "the task-bar button did not bring the $name forward with the keyboard"; }
  until_true above "$wnd" "$entry" || fail "the $name is below the other program after its task-bar button"
  click_on "$entry" 30 10
  until_true focused "$entry" || fail "the other program did not take the keyboard ($name)"
  tray_double_click
  until_true focused "$wnd" || { shot "$name-tray"; fail "a tray double-click did not bring the $name forward with the keyboard"; }
  until_true above "$wnd" "$entry" || fail "the $name is below the other program after a tray double-click"
  if [ "$name" = wizard ] && alice client-rect TfrmMain >/dev/null; then
    shot "$name-board"
    fail "a tray double-click showed a board over the wizard"
  fi
  shot "$name-forward"
  echo "ok: the $name is reached from its task-bar button and the tray"
}
start_windows() {
  # Alice's board ends; each start below is a new one.
  alice key "$all" ctrl+X || fail "File > Exit"
  until_ended "$board_pid" || fail "the board still runs after File > Exit"
  local wiz='Database Wizard' text
  settings "$M1" 560 400 nofolder '"yOZDBasePath"=-'
  start_board 1 wizard
  alice wait "$wiz" || fail "no wizard"
  start_waits wizard "$wiz" "$wiz"
  alice click-button "$wiz" '&Cancel' || fail "Cancel in the wizard"
  alice answer Confirm No >/dev/null && alice answer Information OK >/dev/null || fail "the boxes after the wizard"
  until_ended "$board_pid" || fail "yOZ still runs after the wizard was cancelled"

  settings "$M1" 560 400 '"FirstTimeRun"=dword:00000001'
  start_board 1 firstrun
  text=$(alice box Information) || fail "no first run's question"
  grep -q 'start automatically' <<<"$text" || fail "the first box says: $text"
  start_waits "first run's question" Information yOZ
  alice answer Information No >/dev/null || fail "answering the first run's question"
  alice key "$all" ctrl+X && until_ended "$board_pid" || fail "File > Exit after the first run"

  settings "$M1" 560 400
  bob send 'Y:\' ALICE BOB 'Waiting' 'Read me at start' || fail "the waiting message"
  start_board 1 waiting
  alice wait 'Read Message...' || fail "no waiting message read at start"
  start_waits "message read at start" 'Read Message...' yOZ
  alice close-box 'Read Message...' || fail "closing the message read at start"
  alice gone 'Read Message...' && alice wait "$all" || fail "the board after the waiting message"
  alice key "$all" ctrl+X && until_ended "$board_pid" || fail "File > Exit after the waiting message"
}

seed_and_start
wish "$out/typing.tcl" "$typed" >"$out/typing.out" 2>&1 &
pids+=($!)
until_true eval '[ -n "$(xwin "typing here")" ]' || fail "the other program did not show"

dialog_above comments ctrl+t Comments
dialog_above settings ctrl+s Settings
unasked_box message 'You have a new yOZ message' bob send 'Y:\' ALICE BOB Lunch 'At one?'
unasked_box alert 'Status update from yOZ at .*BOB has changed status from "Available" to "At lunch"' \
  bob set-status 'Y:\' 'At lunch'
two_boxes "message over an alert" 'Status update from yOZ at' alert 'In a meeting' \
  'You have a new yOZ message' message Later
two_boxes "alert over a message" 'You have a new yOZ message' message Tomorrow \
  'Status update from yOZ at' alert 'Available'
grep -c '^Information|OK|OK|' "$out/dialogs-1.log" | grep -qx 6 || fail "the dialog log does not show every box answered OK"
echo "ok: boxes raised by other machines' changes stand above the program in use and leave its keys alone"
start_windows
