#!/usr/bin/env bash
# Side by side on the whole mail corpus: orvel-check analyze at level High
# (reading the files and writing the JSON) against bogofilter classifying
# the same files in bulk mode, trained on the same corpus. Then the in-process
# benchmark of the analysis at each level.
#
#   bench/analysis/run.sh [BUILD_DIR] [CORPUS_DIR]
#
# bogofilter comes from scripts/deps.sh --bench (package bogofilter-bdb).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
corpus=${2:-$root/../shared/corpus}
check=$build/bin/orvel-check
bench=$build/bin/orvel_bench_analysis

for tool in "$check" "$bench"; do
    [[ -x $tool ]] || { echo "missing $tool: build with -DORVEL_BENCH=ON first" >&2; exit 1; }
done
command -v bogofilter >/dev/null || { echo "bogofilter missing: scripts/deps.sh --bench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private settings store and program folder: the user's own are never touched.
export ORVEL_STORE=$work/store.sqlite
export ORVEL_HOME=$build/bin/
find "$corpus/ham" "$corpus/spam" -type f -name '*.eml' | sort > "$work/files"
count=$(wc -l < "$work/files")

# Processor time of a command in seconds, and its wall time: the machine is
# shared, so wall time would measure the neighbours too. perf's task clock
# when perf works here (millisecond precision), else GNU time.
if command -v perf >/dev/null && perf stat -x, -e task-clock -o /dev/null true 2>/dev/null; then
    cpu_time() {
        local out=$1; shift
        local start end
        start=$(date +%s.%N)
        perf stat -x, -e task-clock -o "$work/time" -- "$@" > "$out" 2>> "$work/stderr"
        end=$(date +%s.%N)
        awk -F, -v w="$(echo "$end - $start" | bc)" '$3 == "task-clock" { printf "%.3f %.3f\n", $1 / 1000, w }' "$work/time"
    }
else
    cpu_time() {
        local out=$1; shift
        /usr/bin/time -f '%U %S %e' -o "$work/time" "$@" > "$out" 2>> "$work/stderr"
        awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' "$work/time"
    }
fi

echo "corpus: $count messages in $corpus"

mkdir -p "$work/bogo"
bogofilter -C -d "$work/bogo" -s -B "$corpus/spam"
bogofilter -C -d "$work/bogo" -n -B "$corpus/ham"

mapfile -t files < "$work/files"

# Every topic and filter option ticked: the most work the analysis can do.
# shellcheck source=ticked_settings.sh
source "$here/ticked_settings.sh"
write_ticked_settings "$work/ticked.reg"

# compare LABEL: five rounds side by side, best of each.
compare() {
    local label=$1 best_orvel="" best_bogo="" o_cpu o_wall b_cpu b_wall
    echo "$label"
    for round in 1 2 3 4 5; do
        read -r o_cpu o_wall < <(cpu_time "$work/orvel.json" "$check" analyze --level high "${files[@]}")
        read -r b_cpu b_wall < <(cpu_time "$work/bogo.out" bogofilter -C -d "$work/bogo" -b -T < "$work/files")
        echo "  round $round: orvel-check ${o_cpu}s cpu (${o_wall}s wall), bogofilter -b ${b_cpu}s cpu (${b_wall}s wall)"
        best_orvel=$(printf '%s\n%s\n' "$o_cpu" "${best_orvel:-$o_cpu}" | sort -g | head -1)
        best_bogo=$(printf '%s\n%s\n' "$b_cpu" "${best_bogo:-$b_cpu}" | sort -g | head -1)
    done
    local lines
    lines=$(wc -l < "$work/orvel.json")
    [[ $lines -eq $count ]] || { echo "orvel-check printed $lines objects for $count files" >&2; exit 1; }
    awk -v n="$count" -v o="$best_orvel" -v b="$best_bogo" 'BEGIN {
        printf "  best of 5, processor time:\n"
        printf "    orvel-check analyze --level high: %8.0f msgs/s\n", n / o
        printf "    bogofilter -b:                    %8.0f msgs/s\n", n / b
        printf "    ratio: %.2f (target: at least 3)\n", b / o
    }'
    local spam_by_orvel spam_by_bogo
    spam_by_orvel=$(grep -c '"list":"Unauthorized Mail (Spam)"' "$work/orvel.json" || true)
    spam_by_bogo=$(awk '$2 == "S"' "$work/bogo.out" | wc -l)
    echo "    judged spam: orvel-check $spam_by_orvel, bogofilter $spam_by_bogo (bogofilter trained on these very files)"
}

compare "settings as on a first start (no topic ticked):"
"$check" store import "$work/ticked.reg" 2>> "$work/stderr"
compare "every topic and filter option ticked:"
echo
"$bench" "$corpus" --repeat 3
