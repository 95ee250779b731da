#!/usr/bin/env bash
# Checks a Dovecot mailbox of 1000 and of 10000 corpus messages (TOP with 4
# lines), with incremental mode off and then on with every UIDL known, with
# our client and with a plain Python poplib client, side by side against the
# same private server. Prints messages per second, the client's own CPU time
# (user + system) during the check, and peak memory.
#
#   bench/pop3/run.sh [BUILD_DIR]        (default: build)
#   REPEAT=n: best of n runs per figure (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench="$build/bin/pop3_bench"
[[ -x "$bench" ]] || cmake --build "$build" --target pop3_bench
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3

dir="$(mktemp -d)"
trap 'scripts/dovecot.sh stop "$dir" >/dev/null 2>&1; rm -rf "$dir"' EXIT
scripts/dovecot.sh start "$dir" >/dev/null
# shellcheck disable=SC1091
. "$dir/dovecot.env"
host="$DOVECOT_PLAIN_HOST"
port="$POP3_PORT"

repeat="${REPEAT:-3}"
field() { echo "$out" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
printf '%-7s %-7s %-12s %8s %10s %8s %10s\n' client msgs mode seconds "msgs/s" "cpu s" "peak KB"
for n in 1000 10000; do
    user="bench$n"
    scripts/dovecot.sh user "$dir" "$user" pw "$n" 0
    # First access builds Dovecot's index: not part of anyone's figure.
    "$PY" bench/pop3/poplib_bench.py "$host" "$port" "$user" pw 4 incremental >/dev/null
    for mode in full incremental; do
        for client in orvel poplib; do
            # Best of $repeat runs: the machine is shared, the best run is the
            # one least disturbed by others.
            best=""
            for _ in $(seq 1 "$repeat"); do
                if [[ $client == orvel ]]; then
                    out="$("$bench" "$host" "$port" "$user" pw 4 "$mode")"
                else
                    out="$("$PY" bench/pop3/poplib_bench.py "$host" "$port" "$user" pw 4 "$mode")"
                fi
                rate="$(field msgs_per_s)"
                if [[ -z "$best" ]] || ((rate > $(echo "$best" | tr ' ' '\n' | sed -n 's/^msgs_per_s=//p'))); then
                    best="$out"
                fi
            done
            out="$best"
            printf '%-7s %-7s %-12s %8s %10s %8s %10s\n' "$client" "$n" "$mode" \
                "$(field seconds)" "$(field msgs_per_s)" "$(field cpu_s)" "$(field peak_kb)"
        done
    done
done
