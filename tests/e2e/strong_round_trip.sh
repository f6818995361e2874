#!/usr/bin/env bash
# The strong format in the real program, driven like a user, with a picture
# whose name GBK cannot hold: protected in the window, restored with
# rozorav-cli; protected with rozorav-cli, restored in the window. A fresh
# configuration saves the strong format; the password is the user's own,
# typed into the password box. The real Argon2id costs run here. A
# screenshot is taken while the key is derived.
set -u
export LC_ALL=C.UTF-8 # xdotool types the names by this locale
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"
mkdir -p "$WORK/home/.config/Rozorav"

PICTURE="$WORK/Björk ♫.png"
head -c 300001 /dev/urandom >"$PICTURE"
printf '%s' 'own e2e password' >"$WORK/password"
cli() { LC_ALL=C.UTF-8 "$CLI" "$@" --password-file "$WORK/password"; }
is_strong() { [ "$(head -c 4 "$1" | od -An -tx1 | tr -d ' ')" = 89525a56 ]; }

# Waits for the message box that ends a job (the real derivation takes seconds).
wait_message() {
  await "no message after the job" at_least_windows 2
  close_message
}

start_display
start_program
type_password "$(cat "$WORK/password")"

# 标签1 at (25, 268) and 标签2 at (335, 268), 80 by 24, after the first layout.
cp "$PICTURE" "$WORK/original"
click_for_dialog 60 280; answer_dialog_pasting "$PICTURE"; wait_windows 1
click_for_dialog 60 280; answer_dialog "$WORK/window.rzv"
sleep 0.8 # into the derivation: the busy cursor and the strip are up
import -window root "$ARTIFACTS/strong-job.png"
wait_message
is_strong "$WORK/window.rzv" || fail "the window did not write the strong format"

cli restore "$WORK/window.rzv" "$WORK/cli-back.png" || fail "rozorav-cli could not restore the window's file"
cmp "$WORK/original" "$WORK/cli-back.png" || fail "rozorav-cli restored other bytes"
cli protect "$PICTURE" "$WORK/cli.rzv" || fail "rozorav-cli could not protect the picture"
is_strong "$WORK/cli.rzv" || fail "rozorav-cli did not write the strong format"
input="$WORK/cli.rzv"

click_for_dialog 370 280; answer_dialog "$input"; wait_windows 1
click_for_dialog 370 280
# The derivation runs before the save dialog, which proposes the stored name
# beside the protected file: Enter takes it.
rm "$PICTURE"
wait_keyboard_on dialog
take_dialog
close_dialog_with Return
wait_message
cmp "$WORK/original" "$PICTURE" || fail "the restored picture differs or has another name"
import -window root "$ARTIFACTS/strong-round-trip.png"
echo "strong round trip: a picture named Björk ♫.png protected and restored through the window"
