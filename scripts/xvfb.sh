# Sourced by the scripts that run the real program on a private X display (the
# end-to-end tests, the package test, the benchmarks). Needs Xvfb and xauth,
# and openbox and xprop for the window manager.
#
# What a test starts here it owns: each program goes into a process group of
# its own (start_owned), so that stop_display ends it and whatever it started
# in turn (a dialog program, Wine's helpers), and the display lets in only the
# clients that hold its key. A program left over from another test, or one that
# outlived its test, cannot put a window on this display, even one that reuses
# its number.

OWNED_GROUPS=()

# Starts a program in the background in a process group of its own; OWNED_PID
# is its process id, which is also the group's.
start_owned() {
  setsid "$@" &
  OWNED_PID=$!
  OWNED_GROUPS+=("$OWNED_PID")
}

# True while a process group has a member that has not ended.
group_alive() {
  ps -eo pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ {found = 1} END {exit !found}'
}

# Ends the process group of GROUP: asked first, then made to, if it has not
# ended within 10 s. Returns once none of its processes is left.
stop_group() {
  local group=$1
  # (Every status here is ignored: the callers may run under errexit.)
  if ! kill -TERM -- "-$group" 2>/dev/null; then
    wait "$group" 2>/dev/null || true
    return 0
  fi
  local deadline=$((SECONDS + 10))
  while group_alive "$group" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
  if group_alive "$group"; then
    kill -KILL -- "-$group" 2>/dev/null || true
    while group_alive "$group"; do sleep 0.05; done
  fi
  wait "$group" 2>/dev/null || true
  return 0
}

# Ends every program started with start_owned, latest first.
stop_owned() {
  local i
  for ((i = ${#OWNED_GROUPS[@]} - 1; i >= 0; i--)); do
    stop_group "${OWNED_GROUPS[i]}"
  done
  OWNED_GROUPS=()
}

# Starts Xvfb on a free display and exports DISPLAY once it accepts clients,
# and XAUTHORITY, the key that clients of this display need.
# LOG_DIR receives xvfb.log, the display number and the key; XVFB_PID is set.
# Returns 1, the log on standard error, when no display came up in 30 s.
start_xvfb() {
  local log_dir=$1 cookie
  : >"$log_dir/display"
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server takes the key from this file whatever display it gets.
  xauth -q -f "$log_dir/xvfb.auth" add :0 . "$cookie" 2>/dev/null
  # Xvfb picks a free number and writes it once it is ready. Without
  # -noreset it starts over each time its last client leaves, and a client
  # connecting meanwhile is dropped: openbox, started while a first xprop
  # asks whether it is up yet, then "failed to open the display".
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$log_dir/xvfb.auth" \
    3>"$log_dir/display" 2>"$log_dir/xvfb.log" &
  XVFB_PID=$!
  local deadline=$((SECONDS + 30))
  while ! [ -s "$log_dir/display" ] && [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$log_dir/display" ] || { cat "$log_dir/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(cat "$log_dir/display")"
  export XAUTHORITY="$log_dir/xauthority"
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" ||
    { echo "could not write the key of $DISPLAY" >&2; return 1; }
}

# Starts openbox on DISPLAY, its output to LOG, and returns once it manages
# the screen (it has named itself on the root window); WM_PID is set.
# Returns 1 when it did not within 30 s.
start_window_manager() {
  start_owned openbox >"$1" 2>&1
  WM_PID=$OWNED_PID
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start on $DISPLAY: $(cat "$1")" >&2
  echo "keys: $(xauth -f "$XAUTHORITY" list 2>&1); the display now: $(xdpyinfo 2>&1 | head -n 2)" >&2
  return 1
}

# Ends every program started with start_owned, then the display; returns once
# all of them have ended (Xvfb has then removed its lock and socket).
stop_display() {
  stop_owned
  if [ -n "${XVFB_PID:-}" ]; then
    kill -TERM "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
  return 0
}
