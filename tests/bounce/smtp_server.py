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
import os
import shutil
import socket
import ssl
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import server_fixture  # noqa: E402

USER, PASSWORD = "bouncer", "secret"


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

    server_fixture.make_certs(os.path.join(folder, "ssl"), "Orvel SMTP Test CA")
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

    env["STALL"] = server_fixture.silent_port()

    env["USER"] = USER
    env["PASSWORD"] = PASSWORD
    env["CA_FILE"] = os.path.join(folder, "ssl", "ca.crt")
    env["INBOX"] = inbox
    server_fixture.write_env(folder, "smtp", env)
    server_fixture.wait_for_sigterm()
    for c in controllers:
        c.stop()


def empty_inbox(folder):
    # Each run starts with an empty inbox: tests count what arrived.
    shutil.rmtree(os.path.join(folder, "inbox"), ignore_errors=True)


if __name__ == "__main__":
    sys.exit(server_fixture.main("smtp", __file__, serve, empty_inbox))
