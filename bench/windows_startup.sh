#!/usr/bin/env bash
# Time from starting rozorav.exe under Wine to its first painted frame, on a
# private Xvfb display, with Wine's server already running (as for a user
# whose session has started a Windows program before). The kernel library
# prints "first-paint <ns since the Unix epoch>" on standard error once its
# first frame is painted (ROZORAV_NOTE_FIRST_PAINT); the clock starts just
# before the process is started.
#
# Usage: bench/windows_startup.sh [WINDOWS_BIN] [RUNS]
#   WINDOWS_BIN  folder of rozorav.exe and kcore.rtl (default: build-windows/bin)
#   RUNS         measured runs, at least 15 (default 30); one more run comes
#                first as a warm-up and is not counted
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-build-windows/bin}/rozorav.exe")
runs=${2:-30}
[[ -f $program ]] || { echo "no rozorav.exe at $program" >&2; exit 2; }
((runs >= 15)) || { echo "RUNS must be at least 15" >&2; exit 2; }

WORK=$(mktemp -d /tmp/rozorav-windows-startup.XXXXXX)
. "$root/scripts/xvfb.sh"
. "$root/scripts/wine-prefix.sh"
trap '[ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID"; rm -rf "$WORK"' EXIT
start_xvfb "$WORK"
wine_prefix_start "${WINE_PREFIX_DIR:-$root/build-windows/wine}"

. "$root/bench/first_paint.sh"

: >"$WORK/ms"
for run in $(seq 0 "$runs"); do
  ms=$(time_to_first_paint 2000 wine "$program")
  ((run == 0)) || echo "$ms" >>"$WORK/ms"
  printf 'run %2d %8s ms%s\n' "$run" "$ms" "$( ((run == 0)) && echo '  (warm-up)')"
done

sort -g "$WORK/ms" | awk -v runs="$runs" '{v[NR] = $1}
  END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
       printf "\nfirst painted frame under Wine, %d runs (ms): median %.1f, min %.1f, max %.1f (goal: within 1000)\n",
         runs, m, v[1], v[NR]}'
