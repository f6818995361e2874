#!/usr/bin/env bash
# "Open with": the real program started with files on its command line, as
# the desktop does. One protected file (a relative path) is loaded for its
# restore, which then takes one click and the save dialog; two pictures are
# protected beside themselves with one summary, in the legacy format chosen
# once in the save dialog (the preset password never seals a strong file).
set -u
ROZORAV="$1"
CLI="$2"
. "$(dirname "$0")/session.sh"

head -c 30001 /dev/urandom >"$WORK/photo.gif"
printf '%s' '青岚竹影松风' >"$WORK/password"
LC_ALL=C.UTF-8 "$CLI" protect --legacy "$WORK/photo.gif" "$WORK/photo.rzv" \
  --password-file "$WORK/password" || fail "rozorav-cli could not protect"
start_display

cd "$WORK"
start_program photo.rzv
import -window root "$ARTIFACTS/open-with.png"
# 标签2 at (335, 268) already reads 解密图片: one click asks where to save.
click_for_dialog 370 280; answer_dialog "$WORK/back.gif"; close_message
cmp "$WORK/photo.gif" "$WORK/back.gif" || fail "the restored picture differs"
stop_program

head -c 5000 /dev/urandom >"$WORK/one.gif"
head -c 7000 /dev/urandom >"$WORK/two.gif"
remember_save_type 1
# The summary may open before the window has the keyboard: the window is the
# one 440 pixels wide.
start_owned env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" \
  XDG_RUNTIME_DIR="$WORK/runtime" "$ROZORAV" "$WORK/one.gif" two.gif >"$WORK/rozorav.log" 2>&1
APP_PID=$OWNED_PID
wait_windows 2
for w in $(xdotool search --onlyvisible --name '^Rozorav$'); do
  [ "$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')" = 440 ] && MAIN_WIN=$w
done
import -window root "$ARTIFACTS/open-with-several.png"
close_message
for f in one two; do
  [ "$(stat -c %s "$WORK/$f.gif.rzv")" -eq $(($(stat -c %s "$WORK/$f.gif") + 18 + 12)) ] ||
    fail "$f.gif.rzv is not a legacy file of the preset password"
  LC_ALL=C.UTF-8 "$CLI" restore "$WORK/$f.gif.rzv" "$WORK/$f-back.gif" \
    --password-file "$WORK/password" || fail "rozorav-cli could not restore $f.gif.rzv"
  cmp "$WORK/$f.gif" "$WORK/$f-back.gif" || fail "$f.gif came back different"
done
echo "open with: files named on the command line are loaded or done as dropped"
