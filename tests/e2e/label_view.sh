#!/usr/bin/env bash
# 查看 on the decrypt label's right-click menu, as a user does it: the real
# program opened with a protected PNG (the path box names it), a right-click
# on 标签2, the menu's first item chosen from the keyboard; the viewer beside
# the program opens on that file, asks the password, shows the picture and
# closes with Escape. The window speaks English here, the viewer too.
set -u
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"
# The window's language comes from LANG here; xdotool types by LC_CTYPE.
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=en_US.UTF-8 LC_CTYPE=C.UTF-8

convert -size 120x90 xc:'#2a8c3c' "PNG24:$WORK/photo.png" || fail "no picture made"
printf '%s' 'label view password' >"$WORK/password"
LC_ALL=C.UTF-8 "$CLI" protect "$WORK/photo.png" "$WORK/photo.rzv" \
  --password-file "$WORK/password" >/dev/null || fail "rozorav-cli could not protect"
start_display
start_program "$WORK/photo.rzv"

# 标签2 at (335, 268), 80 by 24, after the first layout. The menu holds the
# keyboard while it is open.
wait_keyboard_on main
eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
xdotool mousemove "$((X + 370))" "$((Y + 280))"
await "the pointer did not get onto the main window" pointer_on_main
xdotool click 3
menu_open() { ! input_free; }
await "no menu opened on a right-click on the decrypt label" menu_open
xdotool key Down Return

password_box() { PASSWORD_WIN=$(xdotool search --onlyvisible --name '^Password$' 2>/dev/null | head -n1); [ -n "$PASSWORD_WIN" ]; }
box_has_keyboard() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$PASSWORD_WIN" ]; }
await "the viewer asked no password" password_box
await "the password box did not get the keyboard" box_has_keyboard
xdotool type --delay 2 "$(cat "$WORK/password")"
xdotool key Return
viewer_shown() { VIEW_WIN=$(xdotool search --onlyvisible --name '^photo\.rzv \(1/1\) - Rozorav Viewer$' 2>/dev/null | head -n1); [ -n "$VIEW_WIN" ]; }
await "the viewer did not show photo.rzv" viewer_shown
# The picture (one colour, smaller than the window) drawn in the middle.
picture_drawn() {
  import -window "$VIEW_WIN" "$WORK/shot.png" 2>/dev/null || return 1
  [ "$(convert "$WORK/shot.png" -gravity center -crop 1x1+0+0 -format '%[pixel:p{0,0}]' info:)" = "srgb(42,140,60)" ]
}
await "the picture is not on the screen" picture_drawn
import -window root "$ARTIFACTS/label-view.png"
xdotool key --window "$VIEW_WIN" Escape
viewer_gone() { ! xdotool search --onlyvisible --name 'Rozorav Viewer$' >/dev/null 2>&1; }
await "Escape did not close the viewer" viewer_gone
kill -0 "$APP_PID" 2>/dev/null || fail "the window closed with the viewer"
echo "label view: 查看 on the decrypt label opens the viewer on the path box's file"
