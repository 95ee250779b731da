#!/usr/bin/env bash
# Wall time of one headless check with deletion, as cron would run it:
# `orvel-check run --delete --yes` against a private Dovecot mailbox of
# COUNT corpus messages (half ham, half spam), then the same mailbox checked
# again in incremental mode (nothing new), then a check without deletion of
# a fresh mailbox, so that the deletion's share shows.
#
#   bench/cycle/run.sh [BUILD_DIR] [COUNT]
set -euo pipefail
[[ -n "${BENCH_TRACE:-}" ]] && set -x

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
count=${2:-1000}
check=$build/bin/orvel-check
setup=$build/bin/orvel_bench_cycle_setup
for tool in "$check" "$setup"; do
    [[ -x $tool ]] || { echo "missing $tool: build with -DORVEL_BENCH=ON first" >&2; exit 1; }
done

work=$(mktemp -d)
# Dovecot's own processes (other users when run as root) must reach its folder.
chmod 755 "$work"
stop() {
    "$root/scripts/dovecot.sh" stop "$work/dovecot" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap stop EXIT

"$root/scripts/dovecot.sh" start "$work/dovecot" >/dev/null
# shellcheck disable=SC1091
source "$work/dovecot/dovecot.env"
post_office="127.0.0.2:$POP3_PORT"
# Corpus messages 2500-count/2 .. 2500+count/2: the last ham, the first spam.
first=$((2500 - count / 2))

# A private store, program folder and documents folder.
export ORVEL_STORE=$work/store.sqlite
export ORVEL_HOME=$work/app/
export XDG_DOCUMENTS_DIR=$work/docs
mkdir -p "$ORVEL_HOME" "$XDG_DOCUMENTS_DIR"
cp "$root"/data/*.orvel "$ORVEL_HOME"

timed() {
    local label=$1; shift
    if ! /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" > "$work/out.json" 2>"$work/err"; then
        echo "$label failed:" >&2
        tail -5 "$work/err" >&2
        exit 1
    fi
    read -r wall user sys rss < "$work/time"
    local listed
    listed=$(wc -l < "$work/out.json")
    awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" -v n="$count" -v k="$listed" \
        'BEGIN { printf "%-34s %6.2fs wall  %6.2fs cpu  %5.2f ms/msg wall  %4d listed  %6.1f MB peak\n",
                 l, w, u + s, 1000 * w / n, k, r / 1024 }'
}

echo "cycle: $count corpus messages from #$first, Dovecot on $post_office"

"$root/scripts/dovecot.sh" user "$work/dovecot" bench pw "$count" "$first" >/dev/null
"$setup" "$ORVEL_STORE" "$post_office" bench pw incremental
timed "run --delete --yes (complete list)" "$check" run --delete --yes --json
deleted=$(($(wc -l < "$ORVEL_HOME/DELETED.XLS") - 1))
echo "  deleted $deleted, quarantined $(ls "$XDG_DOCUMENTS_DIR/My Quarantined Email" | wc -l)"
timed "run (incremental, all known)" "$check" run --json

rm -f "$ORVEL_HOME/incremental.ref"
"$root/scripts/dovecot.sh" user "$work/dovecot" bench pw "$count" "$first" >/dev/null
timed "run (no deletion)" "$check" run --json
