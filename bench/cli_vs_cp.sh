#!/usr/bin/env bash
# Times `cp` against `rozorav-cli protect --legacy` and `rozorav-cli restore` on one
# large file, runs interleaved (in rotating order) so that all three see the
# same machine state,
# and prints the median of each with its ratio to cp and the peak resident
# memory of the tool.
#
# Usage: bench/cli_vs_cp.sh [CLI] [FOLDER] [SIZE_MIB] [RUNS]
#   CLI       path of rozorav-cli (default: build/bin/rozorav-cli)
#   FOLDER    where the files go; all on one filesystem (default: a new folder under .)
#   SIZE_MIB  size of the picture in MiB (default 1024)
#   RUNS      runs of each command, at least 5 (default 7)
set -euo pipefail

cli=$(realpath "${1:-build/bin/rozorav-cli}")
folder=${2:-$(mktemp -d ./cli-vs-cp.XXXXXX)}
size_mib=${3:-1024}
runs=${4:-7}
[[ -x $cli ]] || { echo "no rozorav-cli at $cli" >&2; exit 2; }
(( runs >= 5 )) || { echo "RUNS must be at least 5" >&2; exit 2; }
mkdir -p "$folder"
cd "$folder"
trap 'rm -f picture protected copy out back password' EXIT

# Peak RSS: GNU time when installed, else the getrusage() wrapper built beside the tool.
if [[ -x /usr/bin/time ]]; then
    peak_rss_kib() { /usr/bin/time -f '%M' -o rss.txt "$@" >/dev/null; cat rss.txt; rm -f rss.txt; }
else
    wrapper=$(dirname "$cli")/bench_peak_rss
    [[ -x $wrapper ]] || { echo "need /usr/bin/time (apt-get install time) or $wrapper" >&2; exit 2; }
    peak_rss_kib() { "$wrapper" "$@"; }
fi

echo "making a ${size_mib} MiB random picture in $(pwd) ($(df -T . | awk 'NR==2{print $2}'))"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > picture
printf 'benchmark password\n' > password
"$cli" protect --legacy picture protected --password-file password
cat picture protected > /dev/null # both in the page cache, as for cp
sync

# Seconds taken by one command, after the previous run's writes reached the disk.
seconds() {
    rm -f copy out back
    sync
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN {printf "%.4f", ns / 1e9}'
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

cp_times=() protect_times=() restore_times=()
time_one() {
    case $1 in
    cp) cp_times+=("$(seconds cp picture copy)") ;;
    protect) protect_times+=("$(seconds "$cli" protect --legacy picture out --password-file password)") ;;
    restore)
        restore_times+=("$(seconds "$cli" restore protected back --password-file password)")
        cmp -s back picture || { echo "restore gave different bytes" >&2; exit 1; }
        ;;
    esac
}
order=(cp protect restore)
for ((i = 1; i <= runs; ++i)); do
    # Each run starts with a different command, so none always pays for being first.
    for ((j = 0; j < 3; ++j)); do
        time_one "${order[(i + j) % 3]}"
    done
    echo "run $i: cp ${cp_times[-1]} s, protect ${protect_times[-1]} s, restore ${restore_times[-1]} s"
done

cp_median=$(printf '%s\n' "${cp_times[@]}" | median)
protect_median=$(printf '%s\n' "${protect_times[@]}" | median)
restore_median=$(printf '%s\n' "${restore_times[@]}" | median)
rm -f out back
protect_rss=$(peak_rss_kib "$cli" protect --legacy picture out --password-file password)
restore_rss=$(peak_rss_kib "$cli" restore protected back --password-file password)

printf '\n%-28s %10s %10s %14s\n' command "median s" "x cp" "peak RSS KiB"
printf '%-28s %10s %10s %14s\n' "cp" "$cp_median" 1.00 -
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
printf '%-28s %10s %10s %14s\n' "rozorav-cli protect" "$protect_median" \
    "$(ratio "$protect_median" "$cp_median")" "$protect_rss"
printf '%-28s %10s %10s %14s\n' "rozorav-cli restore" "$restore_median" \
    "$(ratio "$restore_median" "$cp_median")" "$restore_rss"
