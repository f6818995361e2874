#!/usr/bin/env bash
# rozorav-view as a user runs it, under Xvfb: the password typed once (a wrong
# one first), a protected PNG shown at 1:1 with its own pixels, next and
# previous, a file that holds no picture, a damaged one, Escape; and no file
# made under the home folder, the temporary folder or the pictures' folder.
set -u
ROZORAV=$1 # for session.sh, which names the program so
VIEW=$1
CLI=$2
. "$(dirname "$0")/../../e2e/session.sh"

pictures=$WORK/pictures
mkdir -p "$pictures" "$WORK/tmp"
convert -size 200x150 xc:'#c82828' -fill '#1428dc' -draw 'point 3,2' "PNG24:$WORK/a.png" ||
  fail "no picture made"
printf 'only some words' >"$WORK/c.txt"
printf '%s' 'view password' >"$WORK/password"
# Protected together: one key derivation for both.
LC_ALL=C.UTF-8 "$CLI" protect --each "$WORK/a.png" "$WORK/c.txt" --password-file "$WORK/password" \
  >/dev/null || fail "rozorav-cli could not protect"
mv "$WORK/a.png.rzv" "$pictures/a.rzv"
mv "$WORK/c.txt.rzv" "$pictures/c.rzv"
cp "$pictures/a.rzv" "$pictures/b.rzv"
size=$(stat -c %s "$pictures/b.rzv")
printf '\x55' | dd of="$pictures/b.rzv" bs=1 seek=$((size - 10)) conv=notrunc status=none

listing() { find "$WORK/home" "$WORK/tmp" "$pictures" -printf '%p %s %T@\n' | sort; }
before=$(listing)

start_display
# English, whatever the caller's locale.
start_owned env -u LC_ALL -u LC_MESSAGES HOME="$WORK/home" TMPDIR="$WORK/tmp" \
  XDG_CONFIG_HOME="$WORK/home/.config" XDG_CACHE_HOME="$WORK/home/.cache" \
  XDG_RUNTIME_DIR="$WORK/runtime" LANG=en_GB.UTF-8 "$VIEW" "$pictures/a.rzv" >"$WORK/rozorav.log" 2>&1
APP_PID=$OWNED_PID

password_box() { PASSWORD_WIN=$(xdotool search --onlyvisible --name '^Password$' 2>/dev/null | head -n1); [ -n "$PASSWORD_WIN" ]; }
box_has_keyboard() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$PASSWORD_WIN" ]; }
answer_password() {
  await "no password box" password_box
  await "the password box did not get the keyboard" box_has_keyboard
  xdotool type --delay 2 "$1"
  xdotool key Return
  await "the password box stayed" password_box_gone
}
password_box_gone() { ! xdotool search --onlyvisible --name '^Password$' 2>/dev/null | grep -qx "$PASSWORD_WIN"; }
titled() { VIEW_WIN=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1); [ -n "$VIEW_WIN" ]; }

answer_password 'not it'
answer_password 'view password'
await "a.rzv was not shown" titled 'a.rzv \(1/3\) - Rozorav Viewer'
# The window's own pixels, at 1:1 (a smaller picture is never enlarged).
pixel() { convert "$WORK/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
picture_drawn() {
  import -window "$VIEW_WIN" "$WORK/shot.png" 2>/dev/null || return 1
  local width height
  width=$(identify -format %w "$WORK/shot.png") height=$(identify -format %h "$WORK/shot.png")
  LEFT=$(((width - 200) / 2)) TOP=$(((height - 150) / 2))
  [ "$(pixel $((LEFT + 3)) $((TOP + 2)))" = "srgb(20,40,220)" ]
}
await "the picture's marked pixel is not on the screen" picture_drawn
[ "$(pixel "$LEFT" "$TOP")" = "srgb(200,40,40)" ] || fail "the picture's corner is $(pixel "$LEFT" "$TOP")"
[ "$(pixel $((LEFT + 200)) $((TOP + 150)))" = "srgb(32,32,32)" ] || fail "the picture is larger than 200x150"
cp "$WORK/shot.png" "$ARTIFACTS/viewer.png"

# b.rzv is damaged, c.rzv holds no picture: each says so, and the viewer goes on.
xdotool key --window "$VIEW_WIN" Right
await "b.rzv was not reached" titled 'b.rzv \(2/3\) - Rozorav Viewer'
xdotool key --window "$VIEW_WIN" Next
await "c.rzv was not reached" titled 'c.rzv \(3/3\) - Rozorav Viewer'
xdotool key --window "$VIEW_WIN" Right
await "next did not wrap round to a.rzv" titled 'a.rzv \(1/3\) - Rozorav Viewer'
xdotool key --window "$VIEW_WIN" Left
await "previous did not wrap round to c.rzv" titled 'c.rzv \(3/3\) - Rozorav Viewer'
password_box && fail "the password was asked again"
xdotool key --window "$VIEW_WIN" Escape
await "Escape did not close the viewer" program_ended

after=$(listing)
[ "$before" = "$after" ] || fail "files changed while viewing: $(diff <(echo "$before") <(echo "$after"))"
echo "viewer: shown at 1:1 from memory, next and previous, nothing written"
