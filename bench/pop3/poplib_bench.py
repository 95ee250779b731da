#!/usr/bin/env python3
"""The yardstick: a plain poplib client sending the same commands per message
(UIDL, LIST, TOP; only UIDL when every id is known) to the same server.

    poplib_bench.py HOST PORT USER PASSWORD LINES full|incremental
"""
import poplib
import resource
import sys
import time


def main():
    host, port, user, password, lines, mode = sys.argv[1:7]
    lines = int(lines)
    known = set()
    if mode == "incremental":
        p = poplib.POP3(host, int(port))
        p.user(user)
        p.pass_(password)
        count = p.stat()[0]
        for n in range(1, count + 1):
            known.add(p.uidl(n).split()[2].lower())
        p.quit()

    start = time.monotonic()
    cpu_start = time.process_time()
    p = poplib.POP3(host, int(port))
    p.user(user)
    p.pass_(password)
    count = p.stat()[0]
    kept = []
    for n in range(1, count + 1):
        uid = p.uidl(n).split()[2]
        if uid.lower() in known:
            continue
        size = int(p.list(n).split()[2])
        resp, text, octets = p.top(n, lines)
        kept.append((uid, size, text))
    p.quit()
    seconds = time.monotonic() - start
    cpu = time.process_time() - cpu_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("client=poplib mode=%s msgs=%d listed=%d seconds=%.3f msgs_per_s=%.0f cpu_s=%.3f peak_kb=%d"
          % (mode, count, len(kept), seconds, count / seconds, cpu, peak))


if __name__ == "__main__":
    main()
