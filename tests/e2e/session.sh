# Shared by the end-to-end scripts: a private X display with a window manager,
# and small helpers to drive the real program as a user would.
# Expects ROZORAV (the program) and WORK (a scratch folder) to be set.

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

start_display() {
  unset QT_QPA_PLATFORM # the real program on the real (virtual) display
  start_xvfb "$WORK" || fail "Xvfb did not start"
  start_window_manager "$WORK/openbox.log" || fail "the window manager did not start"
}

stop_display() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null || true
}

fail() {
  echo "FAIL: $*" >&2
  import -window root "$WORK/failure.png" 2>/dev/null && echo "screenshot: $WORK/failure.png" >&2
  exit 1
}

# Starts the program with the given arguments (files to open) and waits for its window.
start_program() {
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" "$ROZORAV" "$@" >"$WORK/rozorav.log" 2>&1 &
  APP_PID=$!
  MAIN_WIN=$(timeout 10 xdotool search --sync --onlyvisible --name '^Rozorav$' | head -n1) ||
    fail "the window did not appear"
  wait_keyboard_on main
}

# Number of visible top-level windows titled Rozorav (the window, dialogs, message boxes).
window_count() { xdotool search --onlyvisible --name '^Rozorav$' 2>/dev/null | wc -l; }

# Waits until the window manager has given the keyboard to the main window
# ("main") or to another Rozorav window, the dialog or message box just opened
# ("dialog").
wait_keyboard_on() {
  local active
  for _ in $(seq 200); do
    active=$(xdotool getactivewindow 2>/dev/null) || active=
    if [ -n "$active" ]; then
      if [ "$1" = main ]; then
        [ "$active" = "$MAIN_WIN" ] && return 0
      elif [ "$active" != "$MAIN_WIN" ] &&
        xdotool search --onlyvisible --name '^Rozorav$' 2>/dev/null | grep -qx "$active"; then
        return 0
      fi
    fi
    sleep 0.05
  done
  fail "the keyboard did not go to the $1 window"
}

wait_windows() {
  for _ in $(seq 200); do [ "$(window_count)" -eq "$1" ] && return 0; sleep 0.05; done
  fail "expected $1 Rozorav windows, saw $(window_count)"
}

# Clicks at a point of the main window's client area.
click_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
}

# Clicks and waits for a dialog or message box to open. A click that the
# window manager takes while it hands the focus back after a dialog is lost;
# one more click then does what the user would do.
click_for_dialog() {
  click_at "$1" "$2"
  for _ in $(seq 100); do [ "$(window_count)" -ge 2 ] && return 0; sleep 0.05; done
  echo "note: no dialog after a click; clicking once more" >&2
  click_at "$1" "$2"
  wait_windows 2
}

# Answers the file dialog that is open now with a path, typed as a user would.
answer_dialog() {
  wait_windows 2
  wait_keyboard_on dialog
  xdotool key ctrl+a
  xdotool type --delay 2 "$1"
  xdotool key Return
}

# Closes the message box that is open now.
close_message() {
  wait_windows 2
  wait_keyboard_on dialog
  xdotool key Return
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
  click_at 180 281
  wait_keyboard_on main
  xdotool key ctrl+a
  xdotool type --delay 2 "$1"
}
