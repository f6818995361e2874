#!/usr/bin/env bash
# Times rozorav-cli.exe under Wine against the Linux rozorav-cli on one large
# file: protect and restore, legacy and strong format, runs interleaved (the
# order rotating) so that both see the same machine state; prints the median of
# each with the ratio Wine / Linux. Wine's server runs throughout, as it does
# for a user who starts a second program.
#
# Usage: bench/windows_cli.sh [WINDOWS_BIN] [LINUX_CLI] [FOLDER] [SIZE_MIB] [RUNS]
#   WINDOWS_BIN  folder of rozorav-cli.exe (default: build-windows/bin)
#   LINUX_CLI    the Linux tool (default: build/bin/rozorav-cli)
#   FOLDER       where the files go (default: a new folder under .)
#   SIZE_MIB     size of the picture in MiB (default 256)
#   RUNS         runs of each command, at least 5 (default 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
windows_cli=$(realpath "${1:-build-windows/bin}/rozorav-cli.exe")
linux_cli=$(realpath "${2:-build/bin/rozorav-cli}")
folder=${3:-$(mktemp -d ./windows-cli.XXXXXX)}
size_mib=${4:-256}
runs=${5:-5}
[[ -f $windows_cli ]] || { echo "no rozorav-cli.exe at $windows_cli" >&2; exit 2; }
[[ -x $linux_cli ]] || { echo "no rozorav-cli at $linux_cli" >&2; exit 2; }
((runs >= 5)) || { echo "RUNS must be at least 5" >&2; exit 2; }

. "$root/scripts/wine-prefix.sh"
mkdir -p "$folder"
cd "$folder"
trap 'rm -f picture password legacy.rzv strong.rzv out back' EXIT
wine_prefix_start "${WINE_PREFIX_DIR:-$root/build-windows/wine}"

echo "making a ${size_mib} MiB random picture in $(pwd) ($(df -T . | awk 'NR==2{print $2}'))"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom >picture
printf 'benchmark password\n' >password
"$linux_cli" protect --legacy picture legacy.rzv --password-file password
"$linux_cli" protect picture strong.rzv --password-file password
cat picture legacy.rzv strong.rzv >/dev/null # all in the page cache

linux() { "$linux_cli" "$@"; }
windows() { wine "$windows_cli" "$@"; }

# Seconds taken by one command, after the previous run's writes reached the disk.
seconds() {
  rm -f out back
  sync
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN {printf "%.3f", ns / 1e9}'
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# One line per command: SYSTEM FORMAT STEP, with the arguments it runs.
commands=(
  "linux legacy protect|linux protect --legacy picture out --password-file password"
  "windows legacy protect|windows protect --legacy picture out --password-file password"
  "linux legacy restore|linux restore legacy.rzv back --password-file password"
  "windows legacy restore|windows restore legacy.rzv back --password-file password"
  "linux strong protect|linux protect picture out --password-file password"
  "windows strong protect|windows protect picture out --password-file password"
  "linux strong restore|linux restore strong.rzv back --password-file password"
  "windows strong restore|windows restore strong.rzv back --password-file password"
)
declare -A times
n=${#commands[@]}
for ((i = 1; i <= runs; ++i)); do
  line="run $i:"
  # Each run starts with a different command, so none always pays for being first.
  for ((j = 0; j < n; ++j)); do
    entry=${commands[(i + j) % n]}
    name=${entry%%|*}
    read -ra argv <<<"${entry#*|}"
    t=$(seconds "${argv[@]}")
    if [[ $name == *restore ]]; then
      cmp -s back picture || { echo "$name gave different bytes" >&2; exit 1; }
    fi
    times[$name]+="$t "
    line+=" ${name// /-} $t"
  done
  echo "$line"
done

printf '\n%-8s %-8s %12s %14s %8s\n' format step "Linux s" "Wine s" "Wine/Linux"
for format in legacy strong; do
  for step in protect restore; do
    l=$(tr ' ' '\n' <<<"${times[linux $format $step]}" | grep . | median)
    w=$(tr ' ' '\n' <<<"${times[windows $format $step]}" | grep . | median)
    printf '%-8s %-8s %12s %14s %8s\n' "$format" "$step" "$l" "$w" \
      "$(awk -v a="$w" -v b="$l" 'BEGIN {printf "%.2f", a / b}')"
  done
done
echo "(medians of $runs runs, ${size_mib} MiB; the goal for Wine / Linux is at most 1.5)"
