#!/usr/bin/env python3
"""The yardsticks: a plain poplib client sending the same commands per message
(UIDL, LIST, TOP; only UIDL when every id is known) to the same server, one
after the other; and, with "pipelined", a client that keeps a window of those
commands in flight (RFC 2449 PIPELINING) and reads the replies in order.

    poplib_bench.py HOST PORT USER PASSWORD LINES full|incremental [pipelined]

"incremental" first learns every UIDL over a separate connection (not
timed). Prints one line of figures: messages per second, CPU time of the
timed check, peak memory.
"""
import collections
import poplib
import resource
import socket
import sys
import time

# Messages whose commands may be in flight at once; the same as orvel's.
WINDOW = 256


def learn_uidls(host, port, user, password):
    p = poplib.POP3(host, int(port))
    p.user(user)
    p.pass_(password)
    known = set(line.split()[1].decode().lower() for line in p.uidl()[1])
    p.quit()
    return known


def check_one_by_one(host, port, user, password, lines, known):
    p = poplib.POP3(host, int(port))
    p.user(user)
    p.pass_(password)
    count = p.stat()[0]
    kept = []
    for n in range(1, count + 1):
        uid = p.uidl(n).split()[2]
        if uid.decode().lower() in known:
            continue
        size = int(p.list(n).split()[2])
        resp, text, octets = p.top(n, lines)
        kept.append((uid, size, text))
    p.quit()
    return count, kept


class Pipe:
    """A POP3 session that writes commands without waiting and reads the
    replies in the order the commands went."""

    def __init__(self, host, port):
        self.sock = socket.create_connection((host, int(port)))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.file = self.sock.makefile("rb")
        self.out = []
        self.status()

    def send(self, command):
        self.out.append(command.encode() + b"\r\n")

    def flush(self):
        if self.out:
            self.sock.sendall(b"".join(self.out))
            self.out = []

    def status(self):
        self.flush()
        line = self.file.readline()
        if not line.startswith(b"+OK"):
            raise RuntimeError(line)
        return line

    def text(self):
        lines = []
        while True:
            line = self.file.readline()
            if line in (b".\r\n", b".\n", b""):
                return lines
            lines.append(line[1:] if line.startswith(b"..") else line)

    def close(self):
        self.send("QUIT")
        self.status()
        self.sock.close()


def check_pipelined(host, port, user, password, lines, known):
    p = Pipe(host, port)
    p.send("USER " + user)
    p.send("PASS " + password)
    p.status()
    p.status()
    p.send("STAT")
    count = int(p.status().split()[1])
    kept = []
    # In flight: ("UIDL", n) or ("FETCH", n, uid), oldest first, one entry
    # per message; a UIDL that names an unknown message asks for its LIST and
    # TOP when it is read. A message done makes room for the next one's UIDL.
    flight = collections.deque()
    ahead = 1

    def top_up():
        nonlocal ahead
        while ahead <= count and len(flight) < WINDOW:
            p.send("UIDL %d" % ahead)
            flight.append(("UIDL", ahead))
            ahead += 1

    top_up()
    while flight:
        kind = flight.popleft()
        if kind[0] == "UIDL":
            n = kind[1]
            uid = p.status().split()[2]
            if uid.decode().lower() not in known:
                p.send("LIST %d" % n)
                p.send("TOP %d %d" % (n, lines))
                flight.append(("FETCH", n, uid))
        else:
            size = int(p.status().split()[2])
            p.status()
            kept.append((kind[2], size, p.text()))
        top_up()
    p.close()
    return count, kept


def main():
    host, port, user, password, lines, mode = sys.argv[1:7]
    pipelined = len(sys.argv) > 7 and sys.argv[7] == "pipelined"
    lines = int(lines)
    known = learn_uidls(host, port, user, password) if mode == "incremental" else set()

    start = time.monotonic()
    cpu_start = time.process_time()
    check = check_pipelined if pipelined else check_one_by_one
    count, kept = check(host, port, user, password, lines, known)
    seconds = time.monotonic() - start
    cpu = time.process_time() - cpu_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("client=%s mode=%s msgs=%d listed=%d seconds=%.3f msgs_per_s=%.0f cpu_s=%.3f peak_kb=%d"
          % ("pypipe" if pipelined else "poplib", mode, count, len(kept), seconds, count / seconds,
             cpu, peak))


if __name__ == "__main__":
    main()
