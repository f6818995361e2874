#!/usr/bin/env bash
# A picture protected in the real program, driven like a user, restored with
# rozorav-cli; and one protected with rozorav-cli, restored in the program.
# Both in the legacy format, chosen once in the save dialog, with the
# program's preset Chinese password.
set -u
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"

head -c 40001 /dev/urandom >"$WORK/photo.gif"
printf '%s' '青岚竹影松风' >"$WORK/password"
cli() { LC_ALL=C.UTF-8 "$CLI" "$@" --password-file "$WORK/password"; }
remember_save_type 1
start_display
start_program

# 标签1 at (25, 268) and 标签2 at (335, 268), 80 by 24, after the first layout.
click_for_dialog 60 280;  answer_dialog "$WORK/photo.gif";  wait_windows 1
click_for_dialog 60 280;  answer_dialog "$WORK/photo.rzv";  close_message
[ -f "$WORK/photo.rzv" ] || fail "no protected file was written"
[ "$(stat -c %s "$WORK/photo.rzv")" -eq $((40001 + 18 + 12)) ] || fail "protected file has the wrong size"
cli restore "$WORK/photo.rzv" "$WORK/cli-back.gif" || fail "rozorav-cli could not restore the window's file"
cmp "$WORK/photo.gif" "$WORK/cli-back.gif" || fail "rozorav-cli restored other bytes"

cli protect --legacy "$WORK/photo.gif" "$WORK/cli.rzv" || fail "rozorav-cli could not protect"
cmp "$WORK/photo.rzv" "$WORK/cli.rzv" || fail "the window and rozorav-cli protect differently"
click_for_dialog 370 280; answer_dialog "$WORK/cli.rzv";    wait_windows 1
click_for_dialog 370 280; answer_dialog "$WORK/back.gif";   close_message
cmp "$WORK/photo.gif" "$WORK/back.gif" || fail "the restored picture differs"

import -window root "$ARTIFACTS/round-trip.png"

# The close button: 图形按钮3 at 120, 6 in the panel at the window's right end.
eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")"
click_at $((WIDTH - 143 + 128)) 12
await "the close button did not end the program" program_ended
wait "$APP_PID"; code=$?
APP_PID=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "round trip: window and rozorav-cli restore each other's files byte for byte"
