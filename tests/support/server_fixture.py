"""What the private test servers share (imported by tests/*/..._server.py):
a test CA with a server certificate for localhost and 127.0.0.1, a port
that accepts connections and never says a word, the env file the tests
read, and the start/stop commands CTest's fixtures run.

  SERVER.py start DIR   starts SERVER in the background, waits for DIR/NAME.env
  SERVER.py stop DIR    stops it (by the process id in DIR/NAME.pid)
"""
import os
import signal
import socket
import subprocess
import sys
import threading
import time


def make_certs(ssl_dir, ca_name):
    """DIR/ca.crt signs DIR/server.crt (key DIR/server.key); made once."""
    os.makedirs(ssl_dir, exist_ok=True)
    if os.path.exists(os.path.join(ssl_dir, "server.crt")):
        return
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)
    p = lambda n: os.path.join(ssl_dir, n)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650", "-subj",
        "/CN=" + ca_name, "-keyout", p("ca.key"), "-out", p("ca.crt"),
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", p("server.key"), "-out", p("server.csr"))
    with open(p("server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.crt"), "-CAkey", p("ca.key"),
        "-CAcreateserial", "-days", "3650", "-extfile", p("server.ext"), "-out", p("server.crt"))


def silent_port():
    """A loopback port that accepts connections and never answers: 'host:port'."""
    stall = socket.socket()
    stall.bind(("127.0.0.1", 0))
    stall.listen(16)
    held = []
    def stall_loop():
        while True:
            conn, _ = stall.accept()
            held.append(conn)  # kept open, never answered
    threading.Thread(target=stall_loop, daemon=True).start()
    return "127.0.0.1:%d" % stall.getsockname()[1]


def write_env(folder, name, env):
    """Writes DIR/NAME.env at once (the starter waits for it)."""
    tmp = os.path.join(folder, name + ".env.tmp")
    with open(tmp, "w") as f:
        for k, v in env.items():
            f.write("%s=%s\n" % (k, v))
    os.rename(tmp, os.path.join(folder, name + ".env"))


def wait_for_sigterm():
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    while not stop.wait(1):
        pass


def main(name, script, serve, before_start=None):
    """The command line of a server script: serve, start or stop."""
    cmd, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    pid_file = os.path.join(folder, name + ".pid")
    env_file = os.path.join(folder, name + ".env")
    log_file = os.path.join(folder, name + ".log")
    if cmd == "serve":
        serve(folder)
    elif cmd == "start":
        os.makedirs(folder, exist_ok=True)
        if before_start:
            before_start(folder)
        if os.path.exists(env_file):
            os.remove(env_file)
        log = open(log_file, "w")
        p = subprocess.Popen([sys.executable, os.path.abspath(script), "serve", folder],
                             stdout=log, stderr=log, start_new_session=True)
        with open(pid_file, "w") as f:
            f.write(str(p.pid))
        for _ in range(300):
            if os.path.exists(env_file):
                return 0
            if p.poll() is not None:
                break
            time.sleep(0.1)
        sys.stderr.write(open(log_file).read())
        return 1
    elif cmd == "stop":
        try:
            pid = int(open(pid_file).read())
            os.kill(pid, signal.SIGTERM)
        except (OSError, ValueError):
            pass
    return 0
