# Shared by the end-to-end scripts: a private X display with a window manager,
# and small helpers to drive the real program as a user would.
# Expects ROZORAV (the program) to be set. Makes WORK, a scratch folder that
# the exit removes, together with everything started here; on a failure the
# screenshot and the logs go to E2E_ARTIFACTS (when set) first.

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# Tells whether a client holds the pointer or the keyboard grabbed (see
# input_free.cpp): built into test-tools/ beside the program's bin/.
INPUT_FREE=${E2E_INPUT_FREE:-$(dirname "$ROZORAV")/../test-tools/input-free}
[ -x "$INPUT_FREE" ] || { echo "FAIL: no $INPUT_FREE (build the tests)" >&2; exit 1; }
input_free() { "$INPUT_FREE"; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/rozorav-e2e.XXXXXX")
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
# Where a script keeps the screenshots it takes on the way (the scratch
# folder, gone at the exit, when E2E_ARTIFACTS is not set).
ARTIFACTS=${E2E_ARTIFACTS:-$WORK}
mkdir -p "$ARTIFACTS"
end_session() {
  stop_display
  cd / && rm -rf "$WORK"
}
trap end_session EXIT
# A signal ends the script, through the exit above.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

start_display() {
  unset QT_QPA_PLATFORM # the real program on the real (virtual) display
  start_xvfb "$WORK" || fail "Xvfb did not start"
  start_window_manager "$WORK/openbox.log" || fail "the window manager did not start"
  "$(dirname "$INPUT_FREE")/window-manager-ready" || fail "the window manager takes no window into a frame"
  ROOT_WIN=$(($(xwininfo -root | awk '/Window id:/ {print $4}')))
}

fail() {
  echo "FAIL: $*" >&2
  local keep=${E2E_ARTIFACTS:-}
  if [ -n "$keep" ] && mkdir -p "$keep"; then
    local name
    name=$(basename "$0" .sh)-failure
    import -window root "$keep/$name.png" 2>/dev/null && echo "screenshot: $keep/$name.png" >&2
    # Where the pointer is and which windows stand on the display.
    {
      xdotool getmouselocation --shell
      xwininfo -root -tree
      for window in $(xdotool search --name '^Rozorav$' 2>/dev/null); do
        xwininfo -id "$window" | grep -E 'Window id|Map State'
      done
      xprop -root _NET_CLIENT_LIST _NET_ACTIVE_WINDOW
    } >"$WORK/windows.log" 2>&1
    # What the program's threads are doing, when it is still there.
    if [ -n "${APP_PID:-}" ] && kill -0 "$APP_PID" 2>/dev/null && command -v gdb >/dev/null; then
      timeout 60 gdb -p "$APP_PID" -batch -ex "thread apply all bt" >"$WORK/stacks.log" 2>&1
    fi
    if [ -n "${WM_PID:-}" ] && kill -0 "$WM_PID" 2>/dev/null && command -v gdb >/dev/null; then
      timeout 60 gdb -p "$WM_PID" -batch -ex "thread apply all bt" >>"$WORK/stacks.log" 2>&1
    fi
    for log in rozorav.log openbox.log xvfb.log windows.log stacks.log; do
      [ -s "$WORK/$log" ] && cp "$WORK/$log" "$keep/$name-$log"
    done
  fi
  exit 1
}

# Waits up to 60 s for a condition (a command) to hold, polling; fails with
# WHAT otherwise. The time is a bound for a test gone wrong, never a pause.
await() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what"
    sleep 0.05
  done
}

# Starts the program with the given arguments (files to open) and waits for its window.
start_program() {
  start_owned env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" \
    XDG_RUNTIME_DIR="$WORK/runtime" "$ROZORAV" "$@" >"$WORK/rozorav.log" 2>&1
  APP_PID=$OWNED_PID
  await "the window did not appear" main_window_shown
  wait_keyboard_on main
}
main_window_shown() {
  MAIN_WIN=$(xdotool search --onlyvisible --name '^Rozorav$' 2>/dev/null | head -n1)
  [ -n "$MAIN_WIN" ]
}

program_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Ends the program and whatever it started.
stop_program() {
  stop_group "$APP_PID"
  APP_PID=
}

# Number of visible top-level windows titled Rozorav (the window, dialogs, message boxes).
window_count() { xdotool search --onlyvisible --name '^Rozorav$' 2>/dev/null | wc -l; }

# Waits until the window manager has given the keyboard to the main window
# ("main") or to another Rozorav window, the dialog or message box just opened
# ("dialog").
wait_keyboard_on() {
  await "the keyboard did not go to the $1 window" keyboard_on "$1"
}
keyboard_on() {
  local active
  # A key pressed while another client holds a grab goes to that client.
  input_free || return 1
  active=$(xdotool getactivewindow 2>/dev/null) || return 1
  [ -n "$active" ] || return 1
  if [ "$1" = main ]; then
    [ "$active" = "$MAIN_WIN" ]
  else
    [ "$active" != "$MAIN_WIN" ] &&
      xdotool search --onlyvisible --name '^Rozorav$' 2>/dev/null | grep -qx "$active"
  fi
}

wait_windows() {
  local deadline=$((SECONDS + 60))
  until [ "$(window_count)" -eq "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "expected $1 Rozorav windows, saw $(window_count)"
    sleep 0.05
  done
}

# Clicks at a point of the main window's client area.
click_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  await "the pointer or the keyboard stayed grabbed" input_free
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
}

# The window manager's frame around a window: its ancestor just below the root.
frame_of() {
  local window=$1 parent
  while parent=$(xwininfo -id "$window" -tree 2>/dev/null | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ]; do
    [ "$((parent))" -eq "$ROOT_WIN" ] && { echo "$((window))"; return 0; }
    window=$parent
  done
  return 1
}
# True when the pointer is over the main window and nothing else: a dialog the
# program has closed keeps its frame on the screen until the window manager
# has seen it go, and a click there goes to that empty frame.
pointer_on_main() {
  local X Y SCREEN WINDOW
  # A click while another client holds a grab goes to that client: closing a
  # dialog, Qt or the window manager holds one for a moment after it is gone.
  input_free || return 1
  eval "$(xdotool getmouselocation --shell 2>/dev/null)"
  [ -n "${WINDOW:-}" ] && [ "$WINDOW" = "$(frame_of "$MAIN_WIN")" ]
}

# Clicks and waits for a dialog or message box to open. The click waits for
# the keyboard to be back on the main window after the last dialog and for the
# pointer to be over it.
click_for_dialog() {
  wait_windows 1
  wait_keyboard_on main
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  xdotool mousemove "$((X + $1))" "$((Y + $2))"
  await "the pointer did not get onto the main window at $1,$2" pointer_on_main
  xdotool click 1
  await "no dialog opened after a click at $1,$2" at_least_windows 2
}
at_least_windows() { [ "$(window_count)" -ge "$1" ]; }

# The dialog or message box that has the keyboard now (after wait_keyboard_on dialog).
DIALOG=
take_dialog() { DIALOG=$(xdotool getactivewindow); }
dialog_gone() { ! xdotool search --onlyvisible --name '^Rozorav$' 2>/dev/null | grep -qx "$DIALOG"; }
# Presses KEYS in the dialog taken last and waits until it has closed, so that
# whatever opens next (a message box) is not taken for it.
close_dialog_with() {
  xdotool key "$@"
  await "the dialog did not close" dialog_gone
}

# Answers the file dialog that is open now with a path, typed as a user would.
answer_dialog() {
  wait_windows 2
  wait_keyboard_on dialog
  take_dialog
  xdotool key ctrl+a
  xdotool type --delay 2 "$1"
  close_dialog_with Return
}

# Answers the file dialog that is open now with a path that xdotool cannot
# type (characters outside the keyboard map): the path goes on the clipboard,
# held by xclip until the dialog has closed, and is pasted.
answer_dialog_pasting() {
  wait_windows 2
  wait_keyboard_on dialog
  take_dialog
  printf '%s' "$1" >"$WORK/clipboard"
  start_owned xclip -quiet -selection clipboard -i "$WORK/clipboard" >/dev/null 2>&1
  local holder=$OWNED_PID
  CLIPBOARD_WANTED=$1
  await "the clipboard did not take the path" clipboard_holds
  xdotool key ctrl+a ctrl+v
  close_dialog_with Return
  stop_group "$holder"
}
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$CLIPBOARD_WANTED" ]; }

# Closes the message box that is open now.
close_message() {
  wait_windows 2
  wait_keyboard_on dialog
  take_dialog
  close_dialog_with Return
  wait_windows 1
}

# What the encrypt command's save dialog starts with, as after a user chose
# it once: 0 the strong format, 1 the legacy one. The key is the SHA-1 of the
# offered types' GBK text. Call before start_program.
remember_save_type() {
  local key
  key=$(printf '%s' '加密格式（推荐） (*.rzv);;旧格式（不加密：密码以明文存于文件中，仅供旧版程序读取） (*)' |
    iconv -f UTF-8 -t GBK | sha1sum | cut -c1-40)
  mkdir -p "$WORK/home/.config/Rozorav"
  printf '[dialogs]\ntype-%s=%s\n' "$key" "$1" >"$WORK/home/.config/Rozorav/rozorav.ini"
}

# Types an ASCII password into the password box (编辑框3, left 132 and top
# 270 after the first layout), replacing what it holds.
type_password() {
  wait_windows 1
  wait_keyboard_on main
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  xdotool mousemove "$((X + 180))" "$((Y + 281))"
  await "the pointer did not get onto the main window" pointer_on_main
  xdotool click 1
  xdotool key ctrl+a
  xdotool type --delay 2 "$1"
}
