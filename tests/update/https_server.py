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
import ssl
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import server_fixture  # noqa: E402


def serve(folder):
    www = os.path.join(folder, "www")
    os.makedirs(www, exist_ok=True)
    server_fixture.make_certs(os.path.join(folder, "ssl"), "Orvel HTTPS Test CA")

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

    env = {
        "BASE": "https://localhost:%d/" % server.server_address[1],
        "WWW": www,
        "CA_FILE": os.path.join(folder, "ssl", "ca.crt"),
        "STALL": server_fixture.silent_port(),
    }
    server_fixture.write_env(folder, "https", env)
    server_fixture.wait_for_sigterm()
    server.shutdown()


if __name__ == "__main__":
    sys.exit(server_fixture.main("https", __file__, serve))
