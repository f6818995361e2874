#!/usr/bin/env bash
# Time from starting a program to its first painted frame, build/bin/rozorav
# against a bare Qt window of the same size and content, side by side on one
# Xvfb display with openbox. Both print "first-paint <CLOCK_REALTIME ns>" on
# standard error once their first frame is flushed (ROZORAV_NOTE_FIRST_PAINT);
# the clock starts just before the process is started.
#
# Usage: bench/startup_time.sh [ROZORAV] [BARE] [RUNS]
#   ROZORAV  the program (default: build/bin/rozorav)
#   BARE     the bare window (default: bench_bare_window beside ROZORAV)
#   RUNS     measured runs of each, at least 15 (default 30); one more run of
#            each comes first as a warm-up and is not counted
set -euo pipefail

rozorav=$(realpath "${1:-build/bin/rozorav}")
bare=$(realpath "${2:-$(dirname "$rozorav")/bench_bare_window}")
runs=${3:-30}
[[ -x $rozorav ]] || { echo "no program at $rozorav" >&2; exit 2; }
[[ -x $bare ]] || { echo "no bare window at $bare" >&2; exit 2; }
(( runs >= 15 )) || { echo "RUNS must be at least 15" >&2; exit 2; }

WORK=$(mktemp -d /tmp/rozorav-startup.XXXXXX)
mkdir -p "$WORK/home"
. "$(dirname "$0")/../tests/e2e/session.sh"
trap 'stop_display; rm -rf "$WORK"' EXIT
start_display

. "$(dirname "$0")/first_paint.sh"

: >"$WORK/rozorav.ms"
: >"$WORK/bare.ms"
for run in $(seq 0 "$runs"); do
  # Alternate which program goes first, so neither always follows the other.
  if (( run % 2 == 0 )); then order="rozorav bare"; else order="bare rozorav"; fi
  for which in $order; do
    if [[ $which == rozorav ]]; then program=$rozorav; else program=$bare; fi
    ms=$(time_to_first_paint 1000 env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" "$program")
    (( run == 0 )) || echo "$ms" >>"$WORK/$which.ms"
    printf 'run %2d  %-7s %8s ms%s\n' "$run" "$which" "$ms" "$( ((run == 0)) && echo '  (warm-up)')"
  done
done

# Prints median, minimum and maximum of the numbers in FILE.
summary() {
  sort -g "$1" | awk '{v[NR] = $1}
    END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
         printf "%.1f %.1f %.1f\n", m, v[1], v[NR]}'
}
read -r r_med r_min r_max < <(summary "$WORK/rozorav.ms")
read -r b_med b_min b_max < <(summary "$WORK/bare.ms")
echo
echo "first painted frame, $runs runs each (ms):"
printf '%-18s %8s %8s %8s\n' program median min max
printf '%-18s %8s %8s %8s\n' rozorav "$r_med" "$r_min" "$r_max"
printf '%-18s %8s %8s %8s\n' bench_bare_window "$b_med" "$b_min" "$b_max"
awk -v r="$r_med" -v b="$b_med" 'BEGIN {printf "ratio of medians rozorav / bare: %.2f (goal: at most 1.5)\n", r / b}'
