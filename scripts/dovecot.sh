#!/usr/bin/env bash
# A private Dovecot POP3 server for the tests and benchmarks.
#
#   dovecot.sh start DIR                 start a server whose files all live in DIR
#   dovecot.sh stop DIR                  stop it (by the process id it wrote)
#   dovecot.sh user DIR NAME PASS [N [FIRST]]
#                                        add (or reset) a user with an empty mailbox,
#                                        then fill it with N corpus messages
#   dovecot.sh fill DIR NAME N [FIRST]   append N corpus messages to NAME's mailbox,
#                                        starting at corpus message FIRST (0-based)
#   dovecot.sh add DIR NAME FILE...      append the given message files
#
# `start` writes DIR/dovecot.env (shell syntax, also read by the C++ tests):
#   DOVECOT_PID, DOVECOT_HOST (127.0.0.1), DOVECOT_HOST6 (::1 or empty),
#   POP3_PORT (plain, no STLS offered), STLS_PORT (offers STLS), POP3S_PORT
#   (implicit TLS), CA_FILE (the test CA that signed the server certificate,
#   issued for "localhost", 127.0.0.1 and ::1), DOVECOT_DIR, DOVECOT_LOG,
#   DOVECOT_PLAIN_HOST (127.0.0.2, where POP3_PORT listens), and
#   DOVECOT_WRONG_NAME_HOST (127.0.0.3: STLS_PORT and POP3S_PORT there show a
#   certificate of the same CA issued for "wrong.example").
#
# Corpus messages come from $ORVEL_CORPUS (ham/ then spam/, sorted by name;
# message i is the i-th of that order, wrapping around), with the mbox "From "
# first line dropped. Mailbox order is the order of filling, so message number
# k (1-based) of a freshly filled box is corpus message FIRST+k-1.
#
# Only loopback addresses are used. Runs as root (CI) or as any user.
set -euo pipefail

die() {
    echo "dovecot.sh: $*" >&2
    exit 1
}

# Prints what went wrong and how to call the script, then exits with 2 (a
# wrong call), before anything is created.
usage() {
    {
        echo "dovecot.sh: $*"
        echo "usage:"
        echo "  dovecot.sh start DIR"
        echo "  dovecot.sh stop DIR"
        echo "  dovecot.sh user DIR NAME PASS [N [FIRST]]"
        echo "  dovecot.sh fill DIR NAME N [FIRST]"
        echo "  dovecot.sh add DIR NAME FILE..."
    } >&2
    exit 2
}

is_count() {
    [[ "$1" =~ ^[0-9]+$ ]]
}

# Checks the arguments after DIR: at least MIN, at most MAX (-1: any number).
need_args() {
    local min="$1" max="$2" what="$3"
    shift 3
    (($# >= min)) || usage "$cmd: missing $what"
    ((max < 0 || $# <= max)) || usage "$cmd: too many arguments"
}

here="$(cd "$(dirname "$0")" && pwd)"
# The system's interpreter starts fastest (version-manager shims take a second).
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
cmd="${1:-}"
dir="${2:-}"
case "$cmd" in
start | stop | user | fill | add) ;;
"") usage "missing command" ;;
*) usage "unknown command: $cmd" ;;
esac
[[ -n "$dir" ]] || usage "$cmd: missing DIR"
case "$cmd" in
start | stop) need_args 0 0 "" "${@:3}" ;;
user)
    need_args 2 4 "NAME and PASS" "${@:3}"
    for n in "${@:5}"; do is_count "$n" || usage "user: not a count: $n"; done
    ;;
fill)
    need_args 2 3 "NAME and the message count N" "${@:3}"
    for n in "${@:4}"; do is_count "$n" || usage "fill: not a count: $n"; done
    ;;
add) need_args 2 -1 "NAME and message FILEs" "${@:3}" ;;
esac
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

corpus_dir() {
    local c="${ORVEL_CORPUS:-}"
    if [[ -z "$c" || ! -d "$c/ham" ]]; then
        c="$here/../../shared/corpus"
    fi
    [[ -d "$c/ham" ]] || c="$("$here/corpus.sh")"
    [[ -d "$c/ham" ]] || die "no mail corpus (set ORVEL_CORPUS)"
    echo "$c"
}

# Copies messages into a maildir's new/ folder with names Dovecot orders by
# (a growing time stamp), so message numbers follow the order of filling.
# Arguments: maildir, then either "corpus N FIRST CORPUSDIR" or "files F...".
fill_maildir() {
    "$PY" - "$@" <<'PY'
import os, sys
maildir = sys.argv[1]
mode = sys.argv[2]
for sub in ("new", "cur", "tmp"):
    os.makedirs(os.path.join(maildir, sub), exist_ok=True)
if mode == "corpus":
    n, first, corpus = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    names = []
    for part in ("ham", "spam"):
        d = os.path.join(corpus, part)
        names += [os.path.join(d, f) for f in sorted(os.listdir(d)) if not f.startswith(".")]
    if not names:
        sys.exit("empty corpus")
    files = [names[(first + i) % len(names)] for i in range(n)]
else:
    files = sys.argv[3:]
# Continue after the highest stamp already present in this mailbox.
stamp = 1000000000
for sub in ("new", "cur"):
    for f in os.listdir(os.path.join(maildir, sub)):
        head = f.split(".", 1)[0]
        if head.isdigit():
            stamp = max(stamp, int(head) + 1)
for i, path in enumerate(files):
    with open(path, "rb") as fh:
        data = fh.read()
    if data.startswith(b"From "):
        nl = data.find(b"\n")
        data = data[nl + 1:] if nl >= 0 else b""
    name = "%d.M%dP%d.orvel" % (stamp + i, i, os.getpid())
    tmp = os.path.join(maildir, "tmp", name)
    with open(tmp, "wb") as fh:
        fh.write(data)
    os.rename(tmp, os.path.join(maildir, "new", name))
PY
}

free_ports() {
    "$PY" - "$1" <<'PY'
import socket, sys
socks = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
print(" ".join(str(s.getsockname()[1]) for s in socks))
PY
}

has_ipv6() {
    "$PY" -c 'import socket; s=socket.socket(socket.AF_INET6); s.bind(("::1",0))' 2>/dev/null
}

make_certs() {
    local ssl="$dir/ssl"
    mkdir -p "$ssl"
    [[ -f "$ssl/server.crt" && -f "$ssl/wrong.crt" ]] && return 0
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Orvel Test CA" \
        -keyout "$ssl/ca.key" -out "$ssl/ca.crt" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        >/dev/null 2>&1
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
        -keyout "$ssl/server.key" -out "$ssl/server.csr" >/dev/null 2>&1
    printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=digitalSignature,keyEncipherment" \
        "extendedKeyUsage=serverAuth" "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" \
        >"$ssl/server.ext"
    openssl x509 -req -in "$ssl/server.csr" -CA "$ssl/ca.crt" -CAkey "$ssl/ca.key" \
        -CAcreateserial -days 3650 -extfile "$ssl/server.ext" -out "$ssl/server.crt" >/dev/null 2>&1
    # A second certificate, from the same CA but for another name, served on
    # 127.0.0.3: connecting there must fail the host name check.
    openssl req -newkey rsa:2048 -nodes -subj "/CN=wrong.example" \
        -keyout "$ssl/wrong.key" -out "$ssl/wrong.csr" >/dev/null 2>&1
    printf '%s\n' "basicConstraints=CA:FALSE" "extendedKeyUsage=serverAuth" \
        "subjectAltName=DNS:wrong.example" >"$ssl/wrong.ext"
    openssl x509 -req -in "$ssl/wrong.csr" -CA "$ssl/ca.crt" -CAkey "$ssl/ca.key" \
        -CAcreateserial -days 3650 -extfile "$ssl/wrong.ext" -out "$ssl/wrong.crt" >/dev/null 2>&1
    chmod 600 "$ssl/server.key" "$ssl/wrong.key" "$ssl/ca.key"
}

start() {
    command -v dovecot >/dev/null || die "dovecot is not installed (scripts/deps.sh installs dovecot-pop3d)"
    if [[ -f "$dir/dovecot.env" ]]; then
        # A leftover from an interrupted run: stop it before starting afresh.
        stop || true
    fi
    mkdir -p "$dir/run" "$dir/state" "$dir/mail" "$dir/log"
    chmod 755 "$dir" "$dir/run"
    rm -rf "$dir/users"
    mkdir -p "$dir/users"
    make_certs

    local user group uid gid
    user="$(id -un)"
    group="$(id -gn)"
    uid="$(id -u)"
    gid="$(id -g)"
    local login_user="$user"
    if [[ "$(id -u)" -eq 0 ]]; then
        # Dovecot's login and internal processes refuse to run as root.
        getent passwd dovenull >/dev/null || die "user dovenull missing (reinstall dovecot-core)"
        # Mail processes may not run as root either: mailboxes belong to dovecot.
        user=dovecot
        group=dovecot
        login_user=dovenull
        uid="$(id -u dovecot)"
        gid="$(id -g dovecot)"
    fi
    read -r plain stls pop3s < <(free_ports 3)
    local host6="" listen6=""
    if has_ipv6; then
        host6="::1"
        listen6=", ::1"
    fi

    # The plain listener sits on its own loopback address where TLS is off,
    # so it offers no STLS; the STLS listener offers it.
    cat >"$dir/dovecot.conf" <<EOF
instance_name = orvel-$$
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/log/dovecot.log
info_log_path = $dir/log/dovecot.log
protocols = pop3
listen = 127.0.0.1$listen6
ssl = yes
ssl_cert = <$dir/ssl/server.crt
ssl_key = <$dir/ssl/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain
auth_failure_delay = 0
default_internal_user = $user
default_internal_group = $group
default_login_user = $login_user
first_valid_uid = $uid
last_valid_uid = 0
first_valid_gid = $gid
mail_location = maildir:~/Maildir
pop3_uidl_format = %08Xu%08Xv
mail_max_userip_connections = 100
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/users/%u
}
userdb {
  driver = static
  args = uid=$uid gid=$gid home=$dir/mail/%u
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.2
    port = $plain
  }
  inet_listener pop3stls {
    address = 127.0.0.1, 127.0.0.3$listen6
    port = $stls
  }
  inet_listener pop3s {
    address = 127.0.0.1, 127.0.0.3$listen6
    port = $pop3s
    ssl = yes
  }
}
service anvil {
  chroot =
  # No penalty for failed logins: the tests fail some on purpose, and every
  # later login from loopback, whoever's, would wait seconds for it.
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service imap-login {
  chroot =
}
local 127.0.0.2 {
  ssl = no
}
local 127.0.0.3 {
  ssl_cert = <$dir/ssl/wrong.crt
  ssl_key = <$dir/ssl/wrong.key
}
EOF
    # Its own output goes to the log: CTest waits for every holder of its pipes.
    dovecot -c "$dir/dovecot.conf" </dev/null >>"$dir/log/dovecot.log" 2>&1 || die "dovecot did not start; see $dir/log/dovecot.log"

    local pid=""
    for _ in $(seq 1 100); do
        pid="$(cat "$dir/run/master.pid" 2>/dev/null || true)"
        if [[ -n "$pid" ]] && "$PY" - "$plain" "$stls" "$pop3s" <<'PY' 2>/dev/null; then
import socket, sys
for host, port in (("127.0.0.2", sys.argv[1]), ("127.0.0.1", sys.argv[2]), ("127.0.0.1", sys.argv[3])):
    socket.create_connection((host, int(port)), timeout=1).close()
PY
            break
        fi
        sleep 0.1
    done
    [[ -n "$pid" ]] || die "dovecot wrote no pid; see $dir/log/dovecot.log"

    cat >"$dir/dovecot.env" <<EOF
DOVECOT_DIR=$dir
DOVECOT_PID=$pid
DOVECOT_LOG=$dir/log/dovecot.log
DOVECOT_HOST=127.0.0.1
DOVECOT_PLAIN_HOST=127.0.0.2
DOVECOT_WRONG_NAME_HOST=127.0.0.3
DOVECOT_HOST6=$host6
POP3_PORT=$plain
STLS_PORT=$stls
POP3S_PORT=$pop3s
CA_FILE=$dir/ssl/ca.crt
MAIL_OWNER=$uid:$gid
EOF
    cat "$dir/dovecot.env"
}

stop() {
    [[ -f "$dir/dovecot.env" ]] || return 0
    local pid
    pid="$(sed -n 's/^DOVECOT_PID=//p' "$dir/dovecot.env")"
    rm -f "$dir/dovecot.env"
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

user() {
    local name="$1" pass="$2" n="${3:-0}" first="${4:-0}"
    [[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || die "bad user name: $name"
    [[ "$pass" != *:* && "$pass" != *$'\n'* ]] || die "a password may not hold ':' or a line break"
    # One password file per user: a new user is a new file, so Dovecot never
    # answers from a copy of the list read before the user existed.
    mkdir -p "$dir/users"
    printf '%s:%s\n' "$name" "$pass" >"$dir/users/$name.tmp"
    mv "$dir/users/$name.tmp" "$dir/users/$name"
    rm -rf "$dir/mail/$name"
    mkdir -p "$dir/mail/$name/Maildir/new" "$dir/mail/$name/Maildir/cur" "$dir/mail/$name/Maildir/tmp"
    own "$name"
    if ((n > 0)); then
        fill "$name" "$n" "$first"
    fi
}

fill() {
    local name="$1" n="$2" first="${3:-0}"
    [[ -d "$dir/mail/$name" ]] || die "no such user: $name"
    fill_maildir "$dir/mail/$name/Maildir" corpus "$n" "$first" "$(corpus_dir)"
    own "$name"
}

add() {
    local name="$1"
    shift
    [[ -d "$dir/mail/$name" ]] || die "no such user: $name"
    fill_maildir "$dir/mail/$name/Maildir" files "$@"
    own "$name"
}

# Hands a mailbox to the user the mail processes run as (root cannot be one).
own() {
    local owner
    owner="$(sed -n 's/^MAIL_OWNER=//p' "$dir/dovecot.env" 2>/dev/null || true)"
    if [[ -n "$owner" && "$owner" != "$(id -u):$(id -g)" ]]; then
        chown -R "$owner" "$dir/mail/$1"
    fi
}

case "$cmd" in
start) start ;;
stop) stop ;;
user) shift 2 && user "$@" ;;
fill) shift 2 && fill "$@" ;;
add) shift 2 && add "$@" ;;
esac
