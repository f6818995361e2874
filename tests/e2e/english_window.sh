#!/usr/bin/env bash
# The window under an English locale, read from the screen as a user sees it
# (tesseract): the action labels' captions at both steps, the Save dialog's
# first format and the message after protecting. The protected file is then
# restored with rozorav-cli. The screenshot with the message goes to the
# artefacts (the README's English screenshot).
set -u
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"
# The window's language comes from LANG here; xdotool types by LC_CTYPE.
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=en_US.UTF-8 LC_CTYPE=C.UTF-8

PICTURE="$WORK/photo.png"
head -c 100003 /dev/urandom >"$PICTURE"
printf '%s' 'english e2e password' >"$WORK/password"

# The text inside a rectangle (left top width height) of WINDOW, magnified
# for the reader.
text_in() {
  local window=$1
  shift
  import -window "$window" "$WORK/shot.png" 2>/dev/null || return 1
  convert "$WORK/shot.png" -crop "${3}x${4}+${1}+${2}" +repage -scale 300% "$WORK/part.png" &&
    tesseract "$WORK/part.png" - 2>/dev/null | tr -s ' \n' ' '
}
# Waits until WHAT stands in the rectangle; the last reading goes into the failure.
SEEN=
shows() {
  local what=$1
  shift
  SEEN=$(text_in "$@")
  [[ "$SEEN" == *"$what"* ]]
}
await_text() {
  local what=$1
  shift
  local deadline=$((SECONDS + 30))
  until shows "$what" "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "\"$what\" not on the screen (read: \"$SEEN\")"
    sleep 0.2
  done
}
# 标签1 and 标签2 at (25, 268) and (335, 268), 80 by 24, after the first layout.
LABEL1="15 262 100 36"
LABEL2="325 262 100 36"

start_display
start_program
await_text "Open picture" "$MAIN_WIN" $LABEL1
await_text "Open .rzv" "$MAIN_WIN" $LABEL2
type_password "$(cat "$WORK/password")"

click_for_dialog 60 280; answer_dialog "$PICTURE"; wait_windows 1
await_text "Protect it" "$MAIN_WIN" $LABEL1

# A fresh configuration: the Save dialog offers the encrypted format first.
click_for_dialog 60 280
wait_keyboard_on dialog
take_dialog
await_text "Encrypted format" "$DIALOG" 0 0 2000 2000
xdotool key ctrl+a
xdotool type --delay 2 "$WORK/photo.png.rzv"
close_dialog_with Return

await "no message after the job" at_least_windows 2
wait_keyboard_on dialog
take_dialog
await_text "The picture is protected" "$DIALOG" 0 0 2000 2000
import -window root "$ARTIFACTS/english-window.png"
close_dialog_with Return
wait_windows 1
await_text "Open picture" "$MAIN_WIN" $LABEL1

[ "$(head -c 4 "$WORK/photo.png.rzv" | od -An -tx1 | tr -d ' ')" = 89525a56 ] ||
  fail "the window did not write the encrypted format"
LC_ALL=C.UTF-8 "$CLI" restore "$WORK/photo.png.rzv" "$WORK/back.png" --password-file "$WORK/password" ||
  fail "rozorav-cli could not restore the window's file"
cmp "$PICTURE" "$WORK/back.png" || fail "rozorav-cli restored other bytes"
echo "PASS: the English window"
