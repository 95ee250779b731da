#!/usr/bin/env bash
# Takes the README's screenshots: each program of the table below runs alone
# on a private X server (Xvfb with twm), with a fresh home, program folder and
# settings store prepared so that no first-start question covers the window,
# and the whole screen is saved as docs/screenshots/<name>.png.
#
#   scripts/screenshots.sh            every shot of the table
#   scripts/screenshots.sh orvel      only the shots named
#   OUT=/tmp/shots scripts/screenshots.sh    somewhere else than docs/screenshots
#
# Nothing of the real user is read or written: HOME, ORVEL_HOME, ORVEL_STORE,
# the XDG folders and the keyring (ORVEL_KEYRING=off) all point into a
# temporary folder that is removed at the end.
set -euo pipefail

# name | command line (the program from the build, then its arguments,
# separated by commas so that an argument may hold blanks) | what the user
# has, in words joined by "+": nothing more than an account, or "mail" (the
# account is a mailbox of corpus mail on a private Dovecot that orvel checks
# one second after its start), with "delivery" (the delivery window stays
# open when the check ends) or "ask" ("Please ask me when you don't know"),
# or "books" (a vCard folder and a Thunderbird profile, both books ticked),
# or "accounts" (a Thunderbird profile with POP3 accounts for the wizard to find),
# or "updates" (the update server is a private HTTPS server on loopback
# offering a release signed by a key made for the shot),
# or "deleted" (a deletion log of corpus spam, every other one quarantined)
# | the mailbox's first corpus message (2500 is the first spam) | places on
# the screen clicked before the shot ("X:Y", blank-separated; the main window
# stands at the same place in every shot)
SHOTS=(
    "orvel-options|orvel,--page,Options||"
    "orvel-accounts|orvel,--page,Account Data||"
    "orvel-delivery|orvel,--page,Message Center|mail+delivery|2485"
    "orvel-message-center|orvel,--page,Message Center|mail|2485|450:302"
    "orvel-viewer|orvel,--page,View Message|mail|2505|263:396"
    "orvel-interactive|orvel,--page,Message Center|mail+ask|2519"
    "orvel-list-center|orvel,--page,List Center||"
    "orvel-address-books|orvel,--page,Address Book(s)|books|"
    "orvel-bouncing-templates|orvel,--page,Bouncing Templates||"
    "orvel-zarovovezu|orvel,--page,Zarovovezu||"
    "orvel-bouncing-center|orvel,--page,Bouncing Center|deleted|"
    "orvel-web-updates|orvel,--page,Orvel Updates|updates||319:140"
    "OrvelUp|OrvelUp|updates|"
    "OrvelWiz|OrvelWiz|accounts|"
    "OrvelWiz-key-account|OrvelWiz|accounts||457:254 828:557"
    "OrvelWiz-alphabets|OrvelWiz|accounts||828:557 828:557 828:557"
)
# The size of the mailbox of the "mail" shots.
MAIL_COUNT=30
SCREEN="${SCREEN:-1280x800x24}"
# How long a program may take to show its window, and how long it is then
# given to draw itself and run its start-up actions, in seconds.
WINDOW_WAIT="${WINDOW_WAIT:-30}"
SETTLE="${SETTLE:-2}"
# A shot with mail waits this long more, for the check to end.
CHECK_SETTLE="${CHECK_SETTLE:-6}"

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
OUT="${OUT:-$root/docs/screenshots}"
BIN="${BIN:-$root/build/bin}"

die() { echo "screenshots: $*" >&2; exit 1; }

install_packages() { scripts/deps.sh --screenshots; }

build_programs() {
    local missing=0 p
    for p in orvel OrvelUp OrvelWiz orvel-check; do [[ -x "$BIN/$p" ]] || missing=1; done
    ((missing == 0)) && return
    if [[ -f build/build.ninja ]]; then
        cmake --build build --target orvel OrvelUp OrvelWiz orvel-check
    else
        scripts/build.sh
    fi
}

work="$(mktemp -d "${TMPDIR:-/tmp}/orvel-shots.XXXXXX")"
xvfb_pid=""
twm_pid=""
app_pid=""
dovecot_dir=""
https_dir=""
cleanup() {
    local pid
    for pid in "$app_pid" "$twm_pid" "$xvfb_pid"; do
        [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    [[ -n "$dovecot_dir" ]] && scripts/dovecot.sh stop "$dovecot_dir" >/dev/null 2>&1
    [[ -n "$https_dir" ]] && python3 tests/update/https_server.py stop "$https_dir" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

start_display() {
    # Xvfb picks a free display itself and writes its number to the pipe.
    Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for ((i = 0; i < WINDOW_WAIT * 10; i++)); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [[ -s "$work/display" ]] || die "Xvfb named no display within ${WINDOW_WAIT}s"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY

    # twm's own fonts may be missing; "fixed" comes with xfonts-base. Windows
    # are placed at once instead of waiting for a click to place them, and
    # dialogs get a title bar as on a desktop.
    cat >"$work/twmrc" <<'EOF'
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
RandomPlacement
UsePPosition "on"
NoGrabServer
DecorateTransients
EOF
    twm -display "$DISPLAY" -f "$work/twmrc" >"$work/twm.log" 2>&1 &
    twm_pid=$!
}

# The private Dovecot of the "mail" shots, started once; each shot gets a
# fresh mailbox of its own.
start_dovecot() {
    [[ -n "$dovecot_dir" ]] && return
    export ORVEL_CORPUS="${ORVEL_CORPUS:-$(scripts/corpus.sh)}"
    dovecot_dir="$work/dovecot"
    # Dovecot's login and mail processes run as their own users and must be
    # able to pass through the (private) work folder to reach their files.
    chmod 711 "$work"
    scripts/dovecot.sh start "$dovecot_dir" >"$work/dovecot.log" 2>&1 ||
        die "the private Dovecot did not start: $(cat "$work/dovecot.log")"
    # shellcheck disable=SC1091
    source "$dovecot_dir/dovecot.env"
}

# The private update server of the "updates" shots, started once: a
# version file offering two lists (one this user has, one new), signed with
# a key made here by the publisher's own command.
start_update_server() {
    [[ -n "$https_dir" ]] && return
    https_dir="$work/https"
    python3 tests/update/https_server.py start "$https_dir" >"$work/https.log" 2>&1 ||
        die "the private update server did not start: $(cat "$work/https.log")"
    # shellcheck disable=SC1091
    source "$https_dir/https.env"
    local site="$WWW/shots"
    mkdir -p "$site/updates/files"
    cp data/spammers.orvel "$site/updates/files/spammers.orvel"
    printf 'news@example.org\r\n' >"$site/updates/files/newsletters.orvel"
    cat >"$site/orvelver.ini" <<EOF
[CurrentVersion]
version=150
time=20261201
Sections=Spammers List|Newsletters List
[Spammers List]
Name=spammers.orvel
time=20261201
SHA256=$(sha256sum "$site/updates/files/spammers.orvel" | cut -d' ' -f1)
[Newsletters List]
Name=newsletters.orvel
time=20261205
Usertype=PRO
SHA256=$(sha256sum "$site/updates/files/newsletters.orvel" | cut -d' ' -f1)
EOF
    openssl genpkey -algorithm ed25519 -out "$https_dir/release.key" 2>/dev/null
    openssl pkey -in "$https_dir/release.key" -pubout -out "$https_dir/release.pub"
    "$BIN/orvel-check" sign-release --files "$site/updates/files" "$site/orvelver.ini" \
        "$https_dir/release.key" >>"$work/https.log" 2>&1 ||
        die "sign-release failed: $(cat "$work/https.log")"
    UPDATE_SERVER="${BASE}shots/"
    export ORVEL_CA_FILE="$CA_FILE"
}

# A fresh user for one shot: its own folders, the data files in its program
# folder, an account, and every setting in the store, with the window kept on
# screen (no tray at start) and no tip of the day.
prepare_user() {
    local home="$1" setup="$2" first="$3"
    mkdir -p "$home/orvel" "$home/config" "$home/data" "$home/runtime" "$home/Documents"
    chmod 700 "$home/runtime"
    cp data/*.orvel data/*.ovt "$home/orvel/"
    export HOME="$home" ORVEL_HOME="$home/orvel" ORVEL_STORE="$home/config/store.sqlite"
    export ORVEL_KEYRING=off XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
    export XDG_RUNTIME_DIR="$home/runtime" XDG_DOCUMENTS_DIR="$home/Documents"
    export QT_QPA_PLATFORM=xcb

    local check="$BIN/orvel-check"
    local log="$home/prepare.log"
    local -a server=(--server pop.example.org:995 --user me)
    if [[ "$setup" == mail* ]]; then
        local user="shot$RANDOM"
        scripts/dovecot.sh user "$dovecot_dir" "$user" secret "$MAIL_COUNT" "$first" >>"$log" 2>&1 ||
            die "no mailbox on the private Dovecot: $(cat "$log")"
        server=(--server "$DOVECOT_PLAIN_HOST:$POP3_PORT" --security none --user "$user")
    fi
    printf 'secret\n' | "$check" account add --address me@example.org \
        "${server[@]}" --password-stdin >>"$log" 2>&1 ||
        die "orvel-check account add failed: $(cat "$log")"
    # A first analysis writes every setting that is missing with its initial value.
    printf 'From: a@example.org\r\nSubject: hello\r\n\r\nHi.\r\n' >"$home/hello.eml"
    "$check" analyze "$home/hello.eml" >>"$log" 2>&1 || die "orvel-check analyze failed: $(cat "$log")"
    cat >"$home/shots.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Brennix' OrvelGuard\Settings]
"Minimize to Tray on Start"=dword:00000000
"Show Tip"=dword:00000000
"Start with Windows"=dword:00000000
"Left Position"=dword:00000020
"Top Position"=dword:00000020
EOF
    if [[ "+$setup+" == *+updates+* ]]; then
        local key="HKEY_CURRENT_USER\\Software\\Brennix' OrvelGuard\\Web Updates"
        "$check" store set "$key" Server string "$UPDATE_SERVER" >>"$log" 2>&1 &&
            "$check" store set "$key" "Release Key" string "$(cat "$https_dir/release.pub")" \
                >>"$log" 2>&1 || die "orvel-check store set failed: $(cat "$log")"
    fi
    if [[ "+$setup+" == *+books+* ]]; then
        prepare_address_books "$home"
        echo '"Address books"="11"' >>"$home/shots.reg"
    fi
    [[ "+$setup+" == *+deleted+* ]] && prepare_deletion_log "$home"
    [[ "+$setup+" == *+accounts+* ]] && prepare_mail_client_accounts "$home"
    if [[ "$setup" == mail* ]]; then
        echo '"Start immediately"=dword:00000001' >>"$home/shots.reg"
        local hide=1
        [[ "+$setup+" == *+delivery+* ]] && hide=0
        printf '"Delivery Screen Visible"=dword:%08d\n' "$hide" >>"$home/shots.reg"
        # No unsubscribe questions over the picture.
        printf '\n[HKEY_CURRENT_USER\\Software\\Brennix'"'"' OrvelGuard\\Bouncing]\n' >>"$home/shots.reg"
        echo '"Unsubscribing with Permission"=dword:00000000' >>"$home/shots.reg"
        if [[ "+$setup+" == *+ask+* ]]; then
            printf '\n[HKEY_CURRENT_USER\\Software\\Brennix'"'"' OrvelGuard\\Topics]\n' >>"$home/shots.reg"
            echo '"Please ask me when you don'"'"'t know"=dword:00000001' >>"$home/shots.reg"
        fi
    fi
    "$check" store import "$home/shots.reg" >>"$log" 2>&1 ||
        die "orvel-check store import failed: $(cat "$log")"
}

# The deletion log of the "deleted" shots: a dozen corpus spam messages as a
# deletion writes them, the excerpts of every other one in the quarantine.
prepare_deletion_log() {
    local home="$1"
    mkdir -p "$home/Documents/My Quarantined Email"
    python3 - "$(scripts/corpus.sh)/spam" "$home/orvel/DELETED.XLS" \
        "$home/Documents/My Quarantined Email/" <<'EOF'
import email, email.header, email.utils, os, sys
spam, log, quarantine = sys.argv[1:4]
def text(value):
    parts = email.header.decode_header(str(value or ""))
    out = "".join(p.decode(c or "latin-1", "replace") if isinstance(p, bytes) else p
                  for p, c in parts)
    return " ".join(out.split())
def file_name(subject):  # the program's excerpt naming rule
    return "".join("_" if c in "\t\n\r\"$%&*,-./:;<>?\\^|\u00a7\0" else c
                   for c in subject[:127])
lines = ["Account\tComment\tSubject\tFrom\t#\tCC\tSz/Kb\tDate\t"]
for name in sorted(os.listdir(spam))[:12]:
    with open(os.path.join(spam, name), "rb") as f:
        raw = f.read()
    m = email.message_from_bytes(raw)
    n = len(lines)
    subject, sender = text(m["Subject"]), text(m["From"])
    lines.append("\t".join(["me@example.org", "<-Spam %d%%" % (90 + n % 10), subject, sender,
                            str(n), "0", str(len(raw) // 1024 + 1), text(m["Date"])]))
    if n % 2 == 0:
        with open(quarantine + file_name(subject) + "-%d.eml" % n, "wb") as f:
            f.write(raw)
with open(log, "w", encoding="utf-8", newline="") as f:
    f.write("".join(l + "\r\n" for l in lines))
EOF
}

# The address books of the "books" shots: vCards in ~/Contacts and a
# Thunderbird profile whose address book has the mail client's schema.
prepare_address_books() {
    local home="$1"
    mkdir -p "$home/Contacts" "$home/.thunderbird/shots.default"
    cat >"$home/Contacts/friends.vcf" <<'EOF'
BEGIN:VCARD
VERSION:3.0
FN:Ann Example
EMAIL:ann@example.org
END:VCARD
BEGIN:VCARD
VERSION:3.0
FN:René Léger
EMAIL:rene@example.fr
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Doe;John;;;
EMAIL;TYPE=work:john.doe@example.com
END:VCARD
EOF
    printf '[Profile0]\nName=default\nIsRelative=1\nPath=shots.default\nDefault=1\n' \
        >"$home/.thunderbird/profiles.ini"
    sqlite3 "$home/.thunderbird/shots.default/abook.sqlite" <<'EOF'
CREATE TABLE properties (card TEXT, name TEXT, value TEXT);
CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT, nickName TEXT, description TEXT);
CREATE TABLE list_cards (list TEXT, card TEXT, PRIMARY KEY(list, card));
INSERT INTO properties VALUES ('c1', 'DisplayName', 'Mailing List Friend');
INSERT INTO properties VALUES ('c1', 'PrimaryEmail', 'friend@lists.example.net');
INSERT INTO properties VALUES ('c2', 'DisplayName', 'Ann Example');
INSERT INTO properties VALUES ('c2', 'PrimaryEmail', 'ann@example.org');
EOF
}

# The accounts of the wizard's shots: a Thunderbird profile with two POP3
# accounts (one over SSL, one on its own port) and an IMAP one it leaves out.
prepare_mail_client_accounts() {
    local home="$1"
    mkdir -p "$home/.thunderbird/mail.default"
    printf '[Profile0]\nName=default\nIsRelative=1\nPath=mail.default\nDefault=1\n' \
        >"$home/.thunderbird/profiles.ini"
    cat >"$home/.thunderbird/mail.default/prefs.js" <<'EOF'
user_pref("mail.accountmanager.accounts", "account1,account2,account3");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account2.identities", "id2");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.account.account3.identities", "id3");
user_pref("mail.account.account3.server", "server3");
user_pref("mail.identity.id1.useremail", "ann@example.org");
user_pref("mail.identity.id2.useremail", "ann.work@example.com");
user_pref("mail.identity.id3.useremail", "ann@imap.example.net");
user_pref("mail.server.server1.hostname", "pop.example.org");
user_pref("mail.server.server1.port", 995);
user_pref("mail.server.server1.socketType", 3);
user_pref("mail.server.server1.type", "pop3");
user_pref("mail.server.server1.userName", "ann");
user_pref("mail.server.server2.hostname", "mail.example.com");
user_pref("mail.server.server2.port", 1110);
user_pref("mail.server.server2.type", "pop3");
user_pref("mail.server.server2.userName", "ann.work");
user_pref("mail.server.server3.hostname", "imap.example.net");
user_pref("mail.server.server3.type", "imap");
EOF
}

# True once a mapped top-level window of the program (by its X class) is up.
# (No grep -q at the end: it would stop reading, the grep before it would die
# of SIGPIPE while a second window's line is still coming, and pipefail would
# call a shown window missing.)
window_shown() {
    xwininfo -root -tree 2>/dev/null | grep -F "(\"$1\" " | grep -v ' 1x1+' >/dev/null
}

# The whole screen as the user sees it. Xvfb's picture of the root leaves a
# window that Qt maps after the first one black, though the window itself
# holds its picture; so each shown window of the program is laid over the
# root's picture in its place, the lowest first.
capture_screen() {
    local program="$1" out="$2"
    xwd -root -silent -display "$DISPLAY" | convert xwd:- "$work/root.png"
    local -a layers=()
    local id rest at
    while read -r id rest; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        at="${rest##* }"  # the absolute position, "+X+Y"
        xwd -id "$id" -silent -display "$DISPLAY" | convert xwd:- "$work/$id.png"
        layers=("$work/$id.png" -geometry "$at" -composite "${layers[@]}")
    done < <(xwininfo -root -tree | grep -F "(\"$program\" " | grep -v ' 1x1+')
    convert "$work/root.png" "${layers[@]}" "png:$out"
}

take_shot() {
    local name="$1" command="$2" setup="$3" first="$4" clicks="$5"
    local -a argv
    IFS=',' read -r -a argv <<<"$command"
    local program="${argv[0]}"
    [[ -x "$BIN/$program" ]] || die "$BIN/$program is not built"

    [[ "$setup" == mail* ]] && start_dovecot
    [[ "+$setup+" == *+updates+* ]] && start_update_server
    prepare_user "$work/$name" "$setup" "$first"
    "$BIN/$program" "${argv[@]:1}" >"$work/$name.log" 2>&1 &
    app_pid=$!
    local i
    for ((i = 0; i < WINDOW_WAIT * 10; i++)); do
        window_shown "$program" && break
        kill -0 "$app_pid" 2>/dev/null || die "$program ended before showing a window: $(cat "$work/$name.log")"
        sleep 0.1
    done
    window_shown "$program" || die "$program showed no window within ${WINDOW_WAIT}s"
    sleep "$SETTLE"
    [[ "$setup" == mail* ]] && sleep "$CHECK_SETTLE"
    local click
    for click in $clicks; do
        xdotool mousemove --sync "${click%%:*}" "${click##*:}" click 1
        sleep 0.5
    done
    capture_screen "$program" "$OUT/$name.png"
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    echo "screenshots: $OUT/$name.png"
}

install_packages
build_programs
mkdir -p "$OUT"
start_display

wanted=("$@")
for shot in "${SHOTS[@]}"; do
    IFS='|' read -r name command setup first clicks <<<"$shot"
    if ((${#wanted[@]})) && [[ " ${wanted[*]} " != *" $name "* ]]; then continue; fi
    take_shot "$name" "$command" "$setup" "$first" "$clicks"
done
