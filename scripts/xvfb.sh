# Sourced by the scripts that run the real program on a private X display (the
# end-to-end tests, the package test, the benchmarks). Needs Xvfb, and openbox
# and xprop for the window manager.

# Starts Xvfb on a free display and exports DISPLAY once it accepts clients.
# LOG_DIR receives xvfb.log (and the display number); XVFB_PID is set.
# Returns 1, the log on standard error, when no display came up in 10 s.
start_xvfb() {
  local log_dir=$1
  : >"$log_dir/display"
  # Xvfb picks a free number and writes it once it is ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$log_dir/display" 2>"$log_dir/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$log_dir/display" ] && break
    sleep 0.1
  done
  [ -s "$log_dir/display" ] || { cat "$log_dir/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(cat "$log_dir/display")"
}

# Starts openbox on DISPLAY, its output to LOG, and returns once it manages
# the screen (it has named itself on the root window); WM_PID is set.
# Returns 1 when it did not within 10 s.
start_window_manager() {
  openbox >"$1" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "openbox did not start: $(cat "$1")" >&2
  return 1
}
