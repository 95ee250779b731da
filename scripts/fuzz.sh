#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR/bin (named fuzz_*) for SECONDS each,
# starting from its seed folder fuzz/seeds/<name> when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${2:-20}"
shopt -s nullglob
targets=("$build"/bin/fuzz_*)
for t in "${targets[@]}"; do
    name="$(basename "$t")"
    work="$(mktemp -d)"
    seeds=()
    [[ -d "fuzz/seeds/$name" ]] && seeds+=("fuzz/seeds/$name")
    dict=()
    [[ -f "fuzz/$name.dict" ]] && dict+=("-dict=fuzz/$name.dict")
    echo "fuzz: $name for ${seconds}s"
    "$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        "${dict[@]}" "$work" "${seeds[@]}" 2>"$work.log" || { tail -50 "$work.log"; exit 1; }
    rm -rf "$work" "$work.log"
done
echo "fuzz: ${#targets[@]} targets clean"
