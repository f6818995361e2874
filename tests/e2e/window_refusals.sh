#!/usr/bin/env bash
# What the window refuses, driven like a user in a fresh configuration: the
# preset password for the strong format (the first type of the save dialog),
# a save onto the picture itself even when the replace question is answered
# Yes, and a damaged strong file, told before any save dialog opens. Nothing
# is written, and the picture stays as it was.
set -u
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"

head -c 20001 /dev/urandom >"$WORK/photo.gif"
cp "$WORK/photo.gif" "$WORK/original"
printf '%s' 'own e2e password' >"$WORK/password"
start_display
start_program

# The width of the Rozorav window that has the keyboard: a message box is
# narrower than the main window, a file dialog wider.
active_width() { xdotool getactivewindow getwindowgeometry --shell | sed -n 's/^WIDTH=//p'; }

# 标签1 at (25, 268) and 标签2 at (335, 268), 80 by 24, after the first layout.
# The preset password: Enter takes the proposed photo.gif.rzv in the strong format.
click_for_dialog 60 280; answer_dialog "$WORK/photo.gif"; wait_windows 1
click_for_dialog 60 280; wait_keyboard_on dialog; take_dialog; close_dialog_with Return
close_message
[ -e "$WORK/photo.gif.rzv" ] && fail "the preset password sealed a strong file"

# The picture itself as the target, the replace question answered Yes.
type_password "$(cat "$WORK/password")"
click_for_dialog 60 280
wait_keyboard_on dialog; take_dialog
xdotool key ctrl+a; xdotool type --delay 2 "$WORK/photo.gif"; xdotool key Return
# The replace question opens over the dialog and takes the keyboard.
await "no replace question" at_least_windows 3
await "the replace question did not take the keyboard" \
  eval '[ "$(xdotool getactivewindow 2>/dev/null)" != "$DIALOG" ]'
xdotool key alt+y
await "the dialog did not close" dialog_gone
close_message
cmp "$WORK/original" "$WORK/photo.gif" || fail "the picture was replaced"

# A damaged strong file: the whole file is checked before the save dialog.
LC_ALL=C.UTF-8 "$CLI" protect "$WORK/photo.gif" "$WORK/damaged.rzv" \
  --password-file "$WORK/password" || fail "rozorav-cli could not protect"
printf 'x' | dd of="$WORK/damaged.rzv" bs=1 seek=$(($(stat -c %s "$WORK/damaged.rzv") - 5)) \
  conv=notrunc 2>/dev/null
click_for_dialog 370 280; answer_dialog "$WORK/damaged.rzv"; wait_windows 1
files_before=$(ls "$WORK")
click_for_dialog 370 280
wait_keyboard_on dialog
[ "$(active_width)" -lt 440 ] || fail "a save dialog opened for a damaged file"
import -window root "$ARTIFACTS/damaged-refused.png"
close_message
[ "$(ls "$WORK")" = "$files_before" ] || fail "a file was written: $(ls "$WORK")"
echo "refusals: preset password for strong, the picture as its own target, a damaged file"
