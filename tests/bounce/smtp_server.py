#!/usr/bin/python3
"""Private SMTP servers for the bounce tests, on loopback (aiosmtpd).

  smtp_server.py start DIR   starts them in the background, writes DIR/smtp.env
  smtp_server.py stop DIR    stops them (by the process id in DIR/smtp.pid)

Servers (their ports are in smtp.env):
  PLAIN     no TLS, AUTH LOGIN accepted in the clear (loopback only)
  STARTTLS  STARTTLS required before AUTH LOGIN, certificate of DIR/ssl/ca.crt
  STALL     accepts connections and never says a word
  FOREIGN   like PLAIN, on a non-loopback address of this machine (if any)
Every server refuses the recipient "refused@example.org" with 550. Each
accepted message is written to DIR/inbox/<n>.eml: the envelope
("MAIL FROM:<..>", one "RCPT TO:<..>" a line, "AUTH:<user>"), an empty line,
then the bytes of the message as received.
"""
import asyncio
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

USER, PASSWORD = "bouncer", "secret"


def make_certs(ssl_dir):
    os.makedirs(ssl_dir, exist_ok=True)
    if os.path.exists(os.path.join(ssl_dir, "server.crt")):
        return
    def run(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)
    p = lambda n: os.path.join(ssl_dir, n)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650", "-subj",
        "/CN=Orvel SMTP Test CA", "-keyout", p("ca.key"), "-out", p("ca.crt"),
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", p("server.key"), "-out", p("server.csr"))
    with open(p("server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("x509", "-req", "-in", p("server.csr"), "-CA", p("ca.crt"), "-CAkey", p("ca.key"),
        "-CAcreateserial", "-days", "3650", "-extfile", p("server.ext"), "-out", p("server.crt"))


def free_port(host):
    with socket.socket() as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def foreign_address():
    try:
        out = subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout.split()
    except OSError:
        return ""
    for a in out:
        if "." in a and not a.startswith("127."):
            return a
    return ""


def serve(folder):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    inbox = os.path.join(folder, "inbox")
    os.makedirs(inbox, exist_ok=True)
    lock = threading.Lock()
    counter = [0]

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.lower() == "refused@example.org":
                return "550 5.1.1 Recipient refused"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            with lock:
                counter[0] += 1
                n = counter[0]
            user = session.auth_data.login.decode() if isinstance(
                session.auth_data, LoginPassword) else ""
            # aiosmtpd gives the null reverse path as "<>" itself.
            frm = envelope.mail_from
            head = "MAIL FROM:%s\n" % (frm if frm.startswith("<") else "<%s>" % frm)
            head += "".join("RCPT TO:<%s>\n" % r for r in envelope.rcpt_tos)
            head += "AUTH:%s\nTLS:%s\n\n" % (user, "yes" if session.ssl else "no")
            tmp = os.path.join(inbox, "%d.tmp" % n)
            with open(tmp, "wb") as f:
                f.write(head.encode() + envelope.original_content)
            os.rename(tmp, os.path.join(inbox, "%d.eml" % n))
            return "250 Message accepted"

    def auth(server, session, envelope, mechanism, data):
        ok = isinstance(data, LoginPassword) and data.login == USER.encode() \
            and data.password == PASSWORD.encode()
        return AuthResult(success=ok, auth_data=data if ok else None)

    make_certs(os.path.join(folder, "ssl"))
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(folder, "ssl", "server.crt"),
                        os.path.join(folder, "ssl", "server.key"))

    env = {}
    controllers = []
    def start(name, host, **kw):
        port = free_port(host)
        c = Controller(Handler(), hostname=host, port=port, authenticator=auth,
                       auth_exclude_mechanism=["PLAIN"], **kw)
        c.start()
        controllers.append(c)
        env[name] = "%s:%d" % (host, port)

    start("PLAIN", "127.0.0.1", auth_require_tls=False)
    start("STARTTLS", "127.0.0.1", tls_context=ctx, require_starttls=True,
          auth_require_tls=True)
    foreign = foreign_address()
    if foreign:
        start("FOREIGN", foreign, auth_require_tls=False)

    stall = socket.socket()
    stall.bind(("127.0.0.1", 0))
    stall.listen(16)
    env["STALL"] = "127.0.0.1:%d" % stall.getsockname()[1]
    held = []
    def stall_loop():
        while True:
            conn, _ = stall.accept()
            held.append(conn)  # kept open, never answered
    threading.Thread(target=stall_loop, daemon=True).start()

    env["USER"] = USER
    env["PASSWORD"] = PASSWORD
    env["CA_FILE"] = os.path.join(folder, "ssl", "ca.crt")
    env["INBOX"] = inbox
    tmp = os.path.join(folder, "smtp.env.tmp")
    with open(tmp, "w") as f:
        for k, v in env.items():
            f.write("%s=%s\n" % (k, v))
    os.rename(tmp, os.path.join(folder, "smtp.env"))

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    while not stop.wait(1):
        pass
    for c in controllers:
        c.stop()


def main():
    cmd, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    pid_file = os.path.join(folder, "smtp.pid")
    if cmd == "serve":
        serve(folder)
    elif cmd == "start":
        os.makedirs(folder, exist_ok=True)
        # Each run starts with an empty inbox: tests count what arrived.
        shutil.rmtree(os.path.join(folder, "inbox"), ignore_errors=True)
        if os.path.exists(os.path.join(folder, "smtp.env")):
            os.remove(os.path.join(folder, "smtp.env"))
        log = open(os.path.join(folder, "smtp.log"), "w")
        p = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", folder],
                             stdout=log, stderr=log, start_new_session=True)
        with open(pid_file, "w") as f:
            f.write(str(p.pid))
        for _ in range(300):
            if os.path.exists(os.path.join(folder, "smtp.env")):
                return 0
            if p.poll() is not None:
                break
            time.sleep(0.1)
        sys.stderr.write(open(os.path.join(folder, "smtp.log")).read())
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
