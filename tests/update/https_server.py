#!/usr/bin/python3
"""A private HTTPS update server for the update tests, on loopback.

  https_server.py start DIR   starts it in the background, writes DIR/https.env
  https_server.py stop DIR    stops it (by the process id in DIR/https.pid)

It serves the files of DIR/www (the tests write their version files and
items there) with the certificate of DIR/ssl/ca.crt for "localhost" and
127.0.0.1. Besides the files:
  /slow/NAME   the file NAME of www, 64 bytes every 50 ms
  /hang/NAME   its first 64 bytes, then nothing for a minute
  STALL        another port that accepts connections and never says a word
https.env: BASE (https://localhost:PORT/), WWW, CA_FILE, STALL (host:port).
"""
import http.server
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time


def make_certs(ssl_dir):
    os.makedirs(ssl_dir, exist_ok=True)
    if os.path.exists(os.path.join(ssl_dir, "server.crt")):
        return
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)
    p = lambda n: os.path.join(ssl_dir, n)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650", "-subj",
        "/CN=Orvel HTTPS Test CA", "-keyout", p("ca.key"), "-out", p("ca.crt"),
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", p("server.key"), "-out", p("server.csr"))
    with open(p("server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.crt"), "-CAkey", p("ca.key"),
        "-CAcreateserial", "-days", "3650", "-extfile", p("server.ext"), "-out", p("server.crt"))


def serve(folder):
    www = os.path.join(folder, "www")
    os.makedirs(www, exist_ok=True)
    make_certs(os.path.join(folder, "ssl"))

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **kw):
            super().__init__(*a, directory=www, **kw)

        def log_message(self, fmt, *args):
            pass

        def do_GET(self):
            mode = self.path[1:6]
            if mode not in ("slow/", "hang/"):
                return super().do_GET()
            path = os.path.join(www, self.path[6:])
            try:
                data = open(path, "rb").read()
            except OSError:
                return self.send_error(404)
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                for i in range(0, len(data), 64):
                    self.wfile.write(data[i:i + 64])
                    self.wfile.flush()
                    time.sleep(60 if mode == "hang/" else 0.05)
            except OSError:
                pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(folder, "ssl", "server.crt"),
                        os.path.join(folder, "ssl", "server.key"))
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    stall = socket.socket()
    stall.bind(("127.0.0.1", 0))
    stall.listen(16)
    held = []
    def stall_loop():
        while True:
            conn, _ = stall.accept()
            held.append(conn)  # kept open, never answered
    threading.Thread(target=stall_loop, daemon=True).start()

    env = {
        "BASE": "https://localhost:%d/" % server.server_address[1],
        "WWW": www,
        "CA_FILE": os.path.join(folder, "ssl", "ca.crt"),
        "STALL": "127.0.0.1:%d" % stall.getsockname()[1],
    }
    tmp = os.path.join(folder, "https.env.tmp")
    with open(tmp, "w") as f:
        for k, v in env.items():
            f.write("%s=%s\n" % (k, v))
    os.rename(tmp, os.path.join(folder, "https.env"))

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    while not stop.wait(1):
        pass
    server.shutdown()


def main():
    cmd, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    pid_file = os.path.join(folder, "https.pid")
    if cmd == "serve":
        serve(folder)
    elif cmd == "start":
        os.makedirs(folder, exist_ok=True)
        if os.path.exists(os.path.join(folder, "https.env")):
            os.remove(os.path.join(folder, "https.env"))
        log = open(os.path.join(folder, "https.log"), "w")
        p = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", folder],
                             stdout=log, stderr=log, start_new_session=True)
        with open(pid_file, "w") as f:
            f.write(str(p.pid))
        for _ in range(300):
            if os.path.exists(os.path.join(folder, "https.env")):
                return 0
            if p.poll() is not None:
                break
            time.sleep(0.1)
        sys.stderr.write(open(os.path.join(folder, "https.log")).read())
        return 1
    elif cmd == "stop":
        try:
            pid = int(open(pid_file).read())
            os.kill(pid, signal.SIGTERM)
        except (OSError, ValueError):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
