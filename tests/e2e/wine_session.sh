# Shared by the end-to-end scripts that drive the Windows build under Wine on
# a private Xvfb display without a window manager (Wine draws its windows
# itself). Set E2E_NAME before sourcing: it names the scratch folder and a
# failure's screenshot. Makes WORK, a scratch folder that the exit removes
# together with everything started here (the Wine server stops before the
# display, see scripts/wine-prefix.sh), and ARTIFACTS, where a failure's
# screenshot goes. A script may define e2e_failure_details, which a failure
# calls to say more (a program's log, say).

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/rozorav-e2e-$E2E_NAME.XXXXXX")
ARTIFACTS=${E2E_ARTIFACTS:-$WORK}
mkdir -p "$ARTIFACTS"
. "$ROOT/scripts/xvfb.sh"
. "$ROOT/scripts/wine-prefix.sh"

fail() {
  echo "FAIL: $*" >&2
  import -window root "$ARTIFACTS/$E2E_NAME-failure.png" 2>/dev/null &&
    echo "screenshot: $ARTIFACTS/$E2E_NAME-failure.png" >&2
  if declare -F e2e_failure_details >/dev/null; then e2e_failure_details >&2; fi
  exit 1
}
# The programs and all they started, then the display, then the scratch folder.
end_wine_session() {
  stop_display
  cd / && rm -rf "$WORK"
}
trap end_wine_session EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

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

# The window program's visible top-level windows: the window, dialogs, message
# boxes; MAIN_WIN is the first once main_window has held.
visible_windows() { xdotool search --onlyvisible --classname '^rozorav\.exe$' 2>/dev/null; }
window_count() { visible_windows | wc -l; }
has_windows() { [ "$(window_count)" -eq "$1" ]; }
has_at_least() { [ "$(window_count)" -ge "$1" ]; }
main_window() {
  MAIN_WIN=$(visible_windows | head -n1)
  [ -n "$MAIN_WIN" ]
}
# Clicks at X,Y inside the main window.
click_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
}
