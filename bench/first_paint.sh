# Sourced by the start-up benchmarks. Needs WORK (a scratch folder).

# Starts COMMAND... with ROZORAV_NOTE_FIRST_PAINT set and prints the
# milliseconds from just before the start to the first-paint line it writes on
# standard error, then ends it. Polls every 10 ms, POLLS times at the most;
# exits 1 when no line came. Set environment for the program with `env`.
time_to_first_paint() {
  local polls=$1 log="$WORK/stderr" start painted pid
  shift
  : >"$log"
  start=$(date +%s%N)
  ROZORAV_NOTE_FIRST_PAINT=1 "$@" >/dev/null 2>"$log" &
  pid=$!
  for _ in $(seq "$polls"); do
    painted=$(awk '$1 == "first-paint" {print $2; exit}' "$log")
    [[ -n $painted ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [[ -n $painted ]] || { echo "no first-paint line from $*:" >&2; cat "$log" >&2; exit 1; }
  awk -v a="$start" -v b="$painted" 'BEGIN {printf "%.2f\n", (b - a) / 1e6}'
}
