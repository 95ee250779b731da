#!/bin/sh
# Fails when a program lists, as a library it needs at start, one of those
# it loads only when a command uses them (libcurl, libsecret and GLib's,
# OpenSSL's):
# their loading would again cost every start.
#
#   check_needed_libraries.sh PROGRAM...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
status=0
for program in "$@"; do
    dynamic=$(readelf -d "$program") || { echo "$program: not readable" >&2; exit 2; }
    needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
    if [ -z "$needed" ]; then
        echo "$program: lists no needed library at all" >&2
        exit 2
    fi
    late=$(printf '%s\n' "$needed" | grep -E '^lib(curl|secret|glib|gobject|gio|ssl|crypto)[-.]' || true)
    if [ -n "$late" ]; then
        echo "$program needs at start:" $late >&2
        status=1
    else
        echo "$program: none of the late-loaded libraries is needed at start"
    fi
done
exit $status
