#!/usr/bin/env bash
# The analysis' results on the whole mail corpus, kept and compared byte for
# byte: `orvel-check analyze` at each level (high, medium, low), once with
# the settings of a first start and once with every topic and filter option
# ticked, one JSON line per message.
#
#   bench/analysis/compare.sh save REFERENCE_DIR [BUILD_DIR] [CORPUS_DIR]
#   bench/analysis/compare.sh check REFERENCE_DIR [BUILD_DIR] [CORPUS_DIR]
#
# "save" writes the results of this build into REFERENCE_DIR (keep it out of
# the repository); "check" regenerates them and names every message whose
# line differs. Exit status 0 only when all are identical.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mode=${1:-}
reference=${2:-}
build=${3:-$root/build}
corpus=${4:-$root/../shared/corpus}
check=$build/bin/orvel-check
[[ ($mode == save || $mode == check) && -n $reference ]] || {
    sed -n '2,13p' "$0" >&2
    exit 2
}
[[ -x $check ]] || { echo "missing $check: build the orvel-check target first" >&2; exit 1; }
# shellcheck source=ticked_settings.sh
source "$here/ticked_settings.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private settings store and program folder: the user's own are never touched.
export ORVEL_STORE=$work/store.sqlite
export ORVEL_HOME=$build/bin/
find "$corpus/ham" "$corpus/spam" -type f -name '*.eml' | sort > "$work/files"
mapfile -t files < "$work/files"
count=${#files[@]}

out=$work/results
[[ $mode == save ]] && out=$reference
mkdir -p "$out"

# run SETTINGS: every level under the settings now in the store.
run() {
    local settings=$1 level
    for level in high medium low; do
        "$check" analyze --level "$level" "${files[@]}" > "$out/$settings-$level.jsonl" \
            2> "$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
        local lines
        lines=$(wc -l < "$out/$settings-$level.jsonl")
        [[ $lines -eq $count ]] || { echo "$settings-$level: $lines lines for $count files" >&2; exit 1; }
    done
}
run first-start
write_ticked_settings "$work/ticked.reg"
"$check" store import "$work/ticked.reg" 2> "$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
run ticked

if [[ $mode == save ]]; then
    echo "saved $count messages x 6 runs in $reference"
    exit 0
fi

status=0
for result in "$out"/*.jsonl; do
    name=$(basename "$result")
    if cmp -s "$result" "$reference/$name"; then
        echo "${name%.jsonl}: identical on all $count messages"
    else
        status=1
        differing=$(paste -d '\n' "$result" "$reference/$name" | paste - - -d '\t' |
            awk -F'\t' '$1 != $2' | wc -l)
        echo "${name%.jsonl}: $differing of $count messages differ, first (< saved, > now):"
        diff <(cat "$reference/$name") "$result" | head -4 | cut -c1-400
    fi
done
exit $status
