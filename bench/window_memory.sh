#!/usr/bin/env bash
# Peak resident memory of the real program while it protects and restores a
# picture of SIZE_MIB mebibytes (default 256), driven under Xvfb like a user.
# Usage: bench/window_memory.sh build/bin/rozorav [SIZE_MIB]
set -u
ROZORAV="$1"
SIZE_MIB="${2:-256}"
WORK=$(mktemp -d /tmp/rozorav-mem.XXXXXX)
mkdir -p "$WORK/home"
. "$(dirname "$0")/../tests/e2e/session.sh"
trap 'stop_display; rm -rf "$WORK"' EXIT

head -c "$((SIZE_MIB * 1024 * 1024))" /dev/urandom >"$WORK/photo.gif"
start_display
start_program
peak() { awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status"; }
base=$(peak)
click_for_dialog 60 280;  answer_dialog "$WORK/photo.gif";  wait_windows 1
click_for_dialog 60 280;  answer_dialog "$WORK/photo.rzv";  close_message
protect_peak=$(peak)
# A fresh start, so the restore's peak is measured on its own: a peak is the
# highest mark since the process began.
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null
start_program
restore_base=$(peak)
click_for_dialog 370 280; answer_dialog "$WORK/photo.rzv";  wait_windows 1
click_for_dialog 370 280; answer_dialog "$WORK/back.gif";   close_message
restore_peak=$(peak)
cmp -s "$WORK/photo.gif" "$WORK/back.gif" || fail "the restored picture differs"
echo "picture: ${SIZE_MIB} MiB"
echo "peak RSS at start:            $((base / 1024)) MiB"
echo "peak RSS protecting:          $((protect_peak / 1024)) MiB"
echo "peak RSS restoring (new start, ${restore_base} KiB at start): $((restore_peak / 1024)) MiB"
