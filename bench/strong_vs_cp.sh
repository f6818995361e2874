#!/usr/bin/env bash
# The strong format's cost, side by side on one filesystem, runs interleaved in
# rotating order so that every command sees the same machine state:
#   - payload: `rozorav-cli protect` (and restore) of a large file less the
#     same of a 1-byte file (start-up and the key derivation), against a
#     durable copy (`cp` then `sync` of the copy);
#   - whole runs against Debian's `age -p` (scrypt), its passphrase typed on a
#     pseudo-terminal (bench/age_pty.py) and its output synced, as Rozorav
#     syncs its own;
#   - `protect --each` over 100 files of 100 KiB against one derivation (the
#     1-byte protect) plus a durable copy of the 100 files;
#   - peak resident memory (GNU time) of protect and restore, large and tiny.
# Prints every run and the medians.
#
# Usage: bench/strong_vs_cp.sh [CLI] [FOLDER] [SIZE_MIB] [RUNS]
#   CLI       path of rozorav-cli (default: build/bin/rozorav-cli)
#   FOLDER    where the files go (default: a new folder under .)
#   SIZE_MIB  size of the large file in MiB (default 1024)
#   RUNS      runs of each command, at least 5 (default 5)
set -euo pipefail

here=$(dirname "$(realpath "$0")")
cli=$(realpath "${1:-build/bin/rozorav-cli}")
folder=${2:-$(mktemp -d ./strong-vs-cp.XXXXXX)}
size_mib=${3:-1024}
runs=${4:-5}
[[ -x $cli ]] || { echo "no rozorav-cli at $cli" >&2; exit 2; }
command -v age >/dev/null || { echo "need age (apt-get install age)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "need GNU time (apt-get install time)" >&2; exit 2; }
(( runs >= 5 )) || { echo "RUNS must be at least 5" >&2; exit 2; }
mkdir -p "$folder"
cd "$folder"
trap 'rm -rf big tiny big.rzv tiny.rzv big.age tiny.age out back many password' EXIT

pass='benchmark password'
printf '%s\n' "$pass" > password
echo "making a ${size_mib} MiB random file in $(pwd) ($(df -T . | awk 'NR==2{print $2}'))"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > big
head -c 1 /dev/urandom > tiny
mkdir -p many
for i in $(seq -w 1 100); do head -c 102400 /dev/urandom > "many/f$i"; done
for f in big tiny; do
    "$cli" protect "$f" "$f.rzv" --password-file password
    python3 "$here/age_pty.py" "$pass" -p -o "$f.age" "$f"
done
cat big big.rzv big.age > /dev/null # in the page cache, for every reader alike
sync

# Seconds taken by one command line (a shell string), after the previous
# run's files are gone and its writes reached the disk.
seconds() {
    rm -rf out back many/*.rzv
    sync
    local start end
    start=$(date +%s%N)
    bash -c "$1"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN {printf "%.4f", ns / 1e9}'
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

age="python3 $here/age_pty.py '$pass'"
names=(cp_big protect_big protect_tiny restore_big restore_tiny age_enc age_dec each_100 cp_100)
declare -A line=(
    [cp_big]="cp big out && sync out"
    [protect_big]="'$cli' protect big out --password-file password"
    [protect_tiny]="'$cli' protect tiny out --password-file password"
    [restore_big]="'$cli' restore big.rzv back --password-file password"
    [restore_tiny]="'$cli' restore tiny.rzv back --password-file password"
    [age_enc]="$age -p -o out big && sync out"
    [age_dec]="$age -d -o back big.age && sync back"
    [each_100]="'$cli' protect --each many/f* --password-file password >/dev/null"
    [cp_100]="mkdir out && cp many/f* out/ && sync out/*"
)
declare -A times
for ((i = 1; i <= runs; ++i)); do
    report="run $i:"
    for ((j = 0; j < ${#names[@]}; ++j)); do
        name=${names[(i + j) % ${#names[@]}]}
        t=$(seconds "${line[$name]}")
        times[$name]+="$t "
        report+=" $name $t"
    done
    echo "$report"
done
rm -rf out back many/*.rzv

declare -A med
for name in "${names[@]}"; do
    med[$name]=$(printf '%s\n' ${times[$name]} | median)
done
calc() { awk "BEGIN {printf \"%.2f\", $1}"; }
rss() { /usr/bin/time -f '%M' -o rss.txt "$@" >/dev/null; cat rss.txt; rm -f rss.txt out back; }

echo
echo "load: $(uptime | sed 's/.*load average/load average/')"
printf '%-34s %10s\n' "median of $runs runs" seconds
for name in "${names[@]}"; do printf '%-34s %10s\n' "$name" "${med[$name]}"; done
protect_payload=$(calc "${med[protect_big]} - ${med[protect_tiny]}")
restore_payload=$(calc "${med[restore_big]} - ${med[restore_tiny]}")
echo
echo "protect payload ${protect_payload} s = $(calc "$protect_payload / ${med[cp_big]}") x durable cp"
echo "restore payload ${restore_payload} s = $(calc "$restore_payload / ${med[cp_big]}") x durable cp"
echo "protect whole run = $(calc "${med[protect_big]} / ${med[age_enc]}") x age -p"
echo "restore whole run = $(calc "${med[restore_big]} / ${med[age_dec]}") x age -d"
echo "protect --each 100 x 100 KiB = $(calc "${med[each_100]} / (${med[protect_tiny]} + ${med[cp_100]})") x (one 1-byte protect + durable cp of the 100)"
echo
echo "peak RSS KiB: protect big $(rss "$cli" protect big out --password-file password)," \
    "tiny $(rss "$cli" protect tiny out --password-file password);" \
    "restore big $(rss "$cli" restore big.rzv back --password-file password)," \
    "tiny $(rss "$cli" restore tiny.rzv back --password-file password)"
