#!/usr/bin/env bash
# rozorav-view.exe under Wine, driven like a user with xdotool on a private
# Xvfb display (Wine draws its windows itself): the password typed into its
# box, a protected PNG shown at 1:1 with all its pixels, the next file (no
# picture) and Escape. The viewer's picture is kept as windows-viewer.png
# among the artifacts.
#
# Usage: windows_view.sh WINDOWS_BIN LINUX_CLI
#   WINDOWS_BIN  folder of rozorav-view.exe
set -u
BIN=$(realpath "$1")
LINUX_CLI=$(realpath "$2")
E2E_NAME=windows-view
. "$(dirname "$0")/../../e2e/wine_session.sh"
e2e_failure_details() {
  [ -s "$WORK/view.log" ] && { echo "rozorav-view.exe said:"; cat "$WORK/view.log"; }
}
start_xvfb "$WORK" || fail "Xvfb did not start"
wine_prefix_start "${WINE_PREFIX_DIR:-$ROOT/build-windows/wine}" || fail "no Wine prefix"

convert -size 200x150 xc:'#c82828' -fill '#1428dc' -draw 'point 3,2' "PNG24:$WORK/a.png" ||
  fail "no picture made"
printf 'only some words' >"$WORK/b.txt"
printf '%s' 'wine-view-pass' >"$WORK/password"
LC_ALL=C.UTF-8 "$LINUX_CLI" protect --each "$WORK/a.png" "$WORK/b.txt" \
  --password-file "$WORK/password" >/dev/null || fail "rozorav-cli could not protect"
mv "$WORK/a.png.rzv" "$WORK/a.rzv"
mv "$WORK/b.txt.rzv" "$WORK/b.rzv"

# Its windows by title: the box says "Password" (or 输入密码), the viewer
# names the file first.
titled() { FOUND=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1); [ -n "$FOUND" ]; }
gone() { ! xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -q .; }
# Pixels of exactly COLOUR in the viewer's window.
count() {
  convert "$WORK/view.png" -fill white -opaque "$1" -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}
whole_picture() {
  import -window "$VIEW_WIN" "$WORK/view.png" 2>/dev/null &&
    [ "$(count '#1428dc')" = 1 ] && [ "$(count '#c82828')" = $((200 * 150 - 1)) ]
}
program_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

cd "$WORK" || fail "no scratch folder"
start_owned wine "$BIN/rozorav-view.exe" "$(wine_path "$WORK/a.rzv")" >"$WORK/view.log" 2>&1
APP_PID=$OWNED_PID
await "no password box" titled '^(Password|输入密码)$'
# Without a window manager the keys reach Wine, which hands them to its
# active window: the box, whose field has the focus.
xdotool type --delay 5 'wine-view-pass'
xdotool key Return
await "the password box stayed" gone '^(Password|输入密码)$'
await "a.rzv was not shown" titled '^a\.rzv'
VIEW_WIN=$FOUND
await "the picture is not on the screen whole at 1:1" whole_picture
cp "$WORK/view.png" "$ARTIFACTS/windows-viewer.png"

xdotool key Right
await "b.rzv was not reached" titled '^b\.rzv'
xdotool key Escape
await "Escape did not close the viewer" program_ended
echo "windows viewer: a protected PNG shown whole at 1:1 under Wine"
