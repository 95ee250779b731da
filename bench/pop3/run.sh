#!/usr/bin/env bash
# The check of a private Dovecot mailbox of N corpus messages (TOP with 4
# lines) at 0, 20 and 100 ms of round trip (0: straight to the server; else
# through bench/pop3/latency_relay.py), side by side:
#   orvel        our POP3 client alone, as the check drives it (pop3_bench)
#   orvel-check  the whole `orvel-check run`: check, analysis, lists printed
#   pypipe       a Python client that pipelines (a window of 256 messages)
#   poplib       a plain Python poplib client, one command after the other
#                (at 0 ms only: over a relay it waits a round trip per command)
# each in full mode and in incremental mode with every UIDL known (orvel,
# pypipe, poplib); then the deletion of D messages by our client (UIDL
# identity check, DELE, QUIT). Prints seconds, messages per second, the
# client's own CPU time (user + system) and its peak memory.
#
#   bench/pop3/run.sh [BUILD_DIR]        (default: build)
#   N=n: messages in the mailbox (default 10000); D=n: deletions (default 1000)
#   RTTS="0 20 100": the round trips in ms; REPEAT=n: best of n runs (default 1)
#   BENCH=path: another pop3_bench binary (an older build, for "before" figures)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
bench="${BENCH:-$build/bin/pop3_bench}"
check="$build/bin/orvel-check"
[[ -x "$bench" && -x "$check" ]] || cmake --build "$build" --target pop3_bench orvel-check
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
n="${N:-10000}"
deletions="${D:-1000}"
rtts="${RTTS:-0 20 100}"
repeat="${REPEAT:-1}"
export ORVEL_CORPUS="${ORVEL_CORPUS:-$(scripts/corpus.sh)}"

dir="$(mktemp -d)"
relay_pid=""
stop_relay() {
    if [[ -n "$relay_pid" ]]; then
        kill "$relay_pid" 2>/dev/null || true
        wait "$relay_pid" 2>/dev/null || true
    fi
    relay_pid=""
}
trap 'stop_relay; scripts/dovecot.sh stop "$dir/dovecot" >/dev/null 2>&1; rm -rf "$dir"' EXIT
# Dovecot's own processes must pass through the private folder.
chmod 711 "$dir"
scripts/dovecot.sh start "$dir/dovecot" >/dev/null
# shellcheck disable=SC1091
. "$dir/dovecot/dovecot.env"
host="$DOVECOT_PLAIN_HOST"
user="bench$n"
scripts/dovecot.sh user "$dir/dovecot" "$user" pw "$n" 0 >/dev/null
# First access builds Dovecot's index: not part of anyone's figure.
"$PY" bench/pop3/poplib_bench.py "$host" "$POP3_PORT" "$user" pw 4 incremental pipelined >/dev/null

# orvel-check's own folders, with one account on the port of the round trip.
home="$dir/home"
mkdir -p "$home/orvel" "$home/config" "$home/data" "$home/Documents"
cp data/*.orvel data/*.ovt "$home/orvel/"
run_check() {
    HOME="$home" ORVEL_HOME="$home/orvel" ORVEL_STORE="$home/config/store.sqlite" \
        ORVEL_KEYRING=off XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_DOCUMENTS_DIR="$home/Documents" "$check" "$@"
}
account_on() {  # the account on $at:$port
    run_check account remove 1 >/dev/null 2>&1 || true
    printf 'pw\n' | run_check account add --address "$user@example.org" \
        --server "$at:$port" --security none --user "$user" --password-stdin >/dev/null 2>&1
}

# The port for a round trip: the server's own at 0 ms, else a fresh relay's.
port_for() {
    stop_relay
    if (($1 == 0)); then
        at="$host" port="$POP3_PORT"
        return
    fi
    at=127.0.0.1
    coproc RELAY { exec "$PY" bench/pop3/latency_relay.py 0 "$host" "$POP3_PORT" "$1"; }
    relay_pid="$RELAY_PID"
    read -r port <&"${RELAY[0]}"
}

field() { echo "$out" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
# orvel-check run timed from outside: its figures in the same words.
time_check() {
    local start end
    start=$(date +%s.%N)
    run_check run --timeout 120 </dev/null >/dev/null 2>"$dir/check.err" ||
        { cat "$dir/check.err" >&2; return 1; }
    end=$(date +%s.%N)
    "$PY" - "$start" "$end" "$n" <<'PYEOF'
import sys
s, e, n = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
print("seconds=%.3f msgs_per_s=%.0f cpu_s=- peak_kb=-" % (e - s, n / (e - s)))
PYEOF
}
measure() {
    local client="$1" mode="$2"
    case "$client" in
        orvel) "$bench" "$at" "$port" "$user" pw 4 "$mode" "$host:$POP3_PORT" ;;
        pypipe) "$PY" bench/pop3/poplib_bench.py "$at" "$port" "$user" pw 4 "$mode" pipelined ;;
        poplib) "$PY" bench/pop3/poplib_bench.py "$at" "$port" "$user" pw 4 "$mode" ;;
        orvel-check) time_check ;;
    esac
}

printf '%-4s %-12s %-7s %-12s %9s %8s %8s %9s\n' rtt client msgs mode seconds "msgs/s" "cpu s" "peak KB"
for rtt in $rtts; do
    port_for "$rtt"
    account_on
    for mode in full incremental; do
        for client in orvel orvel-check pypipe poplib; do
            [[ $client == poplib && $rtt != 0 ]] && continue
            [[ $client == orvel-check && $mode == incremental ]] && continue
            best=""
            for _ in $(seq 1 "$repeat"); do
                out="$(measure "$client" "$mode")"
                rate="$(field msgs_per_s)"
                if [[ -z "$best" ]] || ((rate > $(echo "$best" | tr ' ' '\n' | sed -n 's/^msgs_per_s=//p'))); then
                    best="$out"
                fi
            done
            out="$best"
            printf '%-4s %-12s %-7s %-12s %9s %8s %8s %9s\n' "$rtt" "$client" "$n" "$mode" \
                "$(field seconds)" "$(field msgs_per_s)" "$(field cpu_s)" "$(field peak_kb)"
        done
    done
done

# Deletions: a mailbox of D messages, all deleted in one session, at each round trip.
printf '\n%-4s %-12s %-7s %9s %8s\n' rtt client deleted seconds "dele/s"
for rtt in $rtts; do
    scripts/dovecot.sh user "$dir/dovecot" "del$deletions" pw "$deletions" 0 >/dev/null
    port_for "$rtt"
    out="$("$bench" "$at" "$port" "del$deletions" pw 0 delete "$host:$POP3_PORT")"
    printf '%-4s %-12s %-7s %9s %8s\n' "$rtt" orvel "$(field msgs)" "$(field seconds)" "$(field msgs_per_s)"
done
stop_relay
