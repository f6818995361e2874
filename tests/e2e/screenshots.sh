#!/usr/bin/env bash
# Takes the documentation screenshots of the real program under Xvfb:
#   screenshot.png      the window as it starts, the pointer away from it
#   screenshot-lit.png  the encrypt label highlighted and the close button lit
#   screenshot-drop.png the summary after several files, here named on the command line
# Usage: screenshots.sh PROGRAM [OUTPUT_FOLDER]   (the folder defaults to docs/)
set -u
ROZORAV="$1"
OUT="${2:-$(dirname "$0")/../../docs}"
. "$(dirname "$0")/session.sh"
mkdir -p "$OUT"

MARGIN=12

# Saves the main window as the screen shows it, on a light margin instead of the bare display.
shoot() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  sleep 0.4 # let the banner and the hover repaint land
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage png:- |
    convert png:- -bordercolor '#e8ecf1' -border "$MARGIN" "$1" || fail "could not take $1"
}

point_at() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
  xdotool mousemove "$((X + $1))" "$((Y + $2))"
}

start_display
xdotool mousemove 1000 740
start_program

shoot "$OUT/screenshot.png"

# A jump from the label straight onto the button passes no window surface,
# so the label keeps its highlight while the button shows its lit face.
point_at 65 280
sleep 0.2
eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
point_at $((WIDTH - 143 + 128)) 12
shoot "$OUT/screenshot-lit.png"

stop_program
head -c 3000 /dev/urandom >"$WORK/photo.gif"
head -c 3000 /dev/urandom >"$WORK/holiday.gif"
printf 'kept' >"$WORK/holiday.gif.rzv"
printf 'DEFG@#$---@#$another@#$---@#$ABC' >"$WORK/old.rzv"
xdotool mousemove 1000 740
start_program "$WORK/photo.gif" "$WORK/holiday.gif" "$WORK/old.rzv"
wait_windows 2
shoot "$OUT/screenshot-drop.png"

echo "screenshots: $OUT/screenshot.png $OUT/screenshot-lit.png $OUT/screenshot-drop.png"
