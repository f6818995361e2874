#!/usr/bin/env bash
# Peak resident memory of the real program while it protects and restores a
# picture of SIZE_MIB mebibytes (default 256) in FORMAT (strong, the default,
# or legacy), driven under Xvfb like a user.
# Usage: bench/window_memory.sh build/bin/rozorav [SIZE_MIB] [strong|legacy]
set -u
ROZORAV="$1"
SIZE_MIB="${2:-256}"
FORMAT="${3:-strong}"
. "$(dirname "$0")/../tests/e2e/session.sh"

head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$WORK/photo.gif"
# The legacy format as chosen once in the save dialog; the strong one with a
# password of the user's own, which it needs.
start() {
  start_program
  [ "$FORMAT" = legacy ] || type_password "bench password"
}
# Waits for the message box that ends a job: a large strong file takes a while.
wait_message() {
  for _ in $(seq 6000); do [ "$(window_count)" -ge 2 ] && break; sleep 0.05; done
  close_message
}
[ "$FORMAT" = legacy ] && remember_save_type 1
start_display
start
peak() { awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status"; }
base=$(peak)
click_for_dialog 60 280;  answer_dialog "$WORK/photo.gif";  wait_windows 1
click_for_dialog 60 280;  answer_dialog "$WORK/photo.rzv";  wait_message
protect_peak=$(peak)
# A fresh start, so the restore's peak is measured on its own: a peak is the
# highest mark since the process began.
stop_program
start
restore_base=$(peak)
click_for_dialog 370 280; answer_dialog "$WORK/photo.rzv";  wait_windows 1
# The strong file is checked whole before the save dialog opens.
click_for_dialog 370 280
answer_dialog "$WORK/back.gif"; wait_message
restore_peak=$(peak)
cmp -s "$WORK/photo.gif" "$WORK/back.gif" || fail "the restored picture differs"
echo "picture: ${SIZE_MIB} MiB, $FORMAT format"
echo "peak RSS at start:            $((base / 1024)) MiB"
echo "peak RSS protecting:          $((protect_peak / 1024)) MiB"
echo "peak RSS restoring (new start, $((restore_base / 1024)) MiB at start): $((restore_peak / 1024)) MiB"
