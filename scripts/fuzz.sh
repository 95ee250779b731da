#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR/bin (named fuzz_*) for SECONDS each,
# starting from its seed folder fuzz/seeds/<name> when there is one. The
# targets run side by side, as many at a time as there are cores (each uses
# one), so the whole run takes about SECONDS per that many targets.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${2:-20}"
jobs="$(nproc)"
shopt -s nullglob
targets=("$build"/bin/fuzz_*)

# Runs one target; its log stays in LOG for the caller to show on failure.
run_target() {
    local t="$1" log="$2" name work
    name="$(basename "$t")"
    work="$(mktemp -d)"
    local seeds=() dict=()
    [[ -d "fuzz/seeds/$name" ]] && seeds+=("fuzz/seeds/$name")
    [[ -f "fuzz/$name.dict" ]] && dict+=("-dict=fuzz/$name.dict")
    local status=0
    "$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        "${dict[@]}" "$work" "${seeds[@]}" 2>"$log" || status=$?
    rm -rf "$work"
    return "$status"
}

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
failed=()
pids=()
names=()
# Waits for the oldest running target and notes it when it failed.
reap() {
    if ! wait "${pids[0]}"; then
        failed+=("${names[0]}")
    fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
}
for t in "${targets[@]}"; do
    name="$(basename "$t")"
    ((${#pids[@]} < jobs)) || reap
    echo "fuzz: $name for ${seconds}s"
    run_target "$t" "$logs/$name.log" &
    pids+=("$!")
    names+=("$name")
done
while ((${#pids[@]} > 0)); do reap; done
for name in "${failed[@]}"; do
    echo "fuzz: $name failed:"
    tail -50 "$logs/$name.log"
done
((${#failed[@]} == 0)) || exit 1
echo "fuzz: ${#targets[@]} targets clean"
