#!/bin/sh
# Runs a test program inside a private D-Bus session with its own unlocked
# GNOME Keyring, in a throw-away home: no real keyring is ever touched.
#
#   private_keyring.sh PROGRAM [ARGS...]
#
# The program learns it runs here from ORVEL_PRIVATE_KEYRING=1; keyring
# tests skip without it, so that run by hand they never reach the user's own.
set -eu
root=$(mktemp -d "${TMPDIR:-/tmp}/orvel-keyring-XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/run"
chmod 700 "$root/run"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/run"
export XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config"
export ORVEL_PRIVATE_KEYRING=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS ORVEL_KEYRING
# The daemon takes the new login keyring's password on standard input and
# leaves with the session bus.
dbus-run-session -- sh -c \
    'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
    private-keyring "$@"
