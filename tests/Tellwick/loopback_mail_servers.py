#!/usr/bin/python3
"""Loopback servers for the feedback mail tests, on 127.0.0.1 only.

serve DIR   Makes two test CAs and server certificates under DIR/certs with openssl, starts the
            SMTP servers below and two HTTPS servers serving DIR/www, prints one JSON line with
            their ports and runs until its standard input closes.
parse FILE  Prints the message in FILE, read by Python's email parser, as one JSON object.

Every SMTP server accepts AUTH PLAIN and LOGIN for one user (USER, PASSWORD below), writes each
message it receives to DIR/mail/<server>/<n>.eml with the envelope in <n>.json, and appends every
AUTH command it is sent, before any check, to DIR/mail/<server>/auth.log.
"""

import asyncio
import base64
import email
import email.policy
import functools
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult

USER = "feedback@mail.example"
PASSWORD = "s3cret-Pässword"

# name: (certificate, STARTTLS offered, STARTTLS required and AUTH only over TLS, extra behaviour)
SMTP_SERVERS = {
    "starttls": ("server", True, True, None),
    "otherca": ("otherca", True, True, None),
    "otherhost": ("otherhost", True, True, None),
    # Would take AUTH without TLS: a client that sends its password anyway is caught.
    "notls": (None, False, False, None),
    "refusetls": ("server", True, False, "refuse-starttls"),
    "noehlo": (None, False, False, "refuse-ehlo"),
    "loginonly": ("server", True, True, "login-only"),
}
IMPLICIT_TLS_SERVERS = {"tls": "server", "tls-otherca": "otherca"}
HTTPS_SERVERS = {"https": "server", "https-otherca": "otherca"}


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(name, cwd):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", f"{name}.key", "-out", f"{name}.pem", "-days", "2", "-subj", f"/CN={name} test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=cwd)


def make_server_certificate(name, ca, alt_names, cwd):
    with open(os.path.join(cwd, f"{name}.ext"), "w") as ext:
        ext.write(f"subjectAltName={alt_names}\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", f"{name}.key", "-out", f"{name}.csr", "-subj", f"/CN={name}", cwd=cwd)
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.pem", "-CAkey", f"{ca}.key",
            "-CAcreateserial", "-out", f"{name}.pem", "-days", "2", "-extfile", f"{name}.ext", cwd=cwd)


def make_certificates(cwd):
    os.makedirs(cwd, exist_ok=True)
    make_ca("ca", cwd)
    make_ca("other-ca", cwd)
    make_server_certificate("server", "ca", "IP:127.0.0.1,DNS:localhost", cwd)
    make_server_certificate("otherca", "other-ca", "IP:127.0.0.1,DNS:localhost", cwd)
    make_server_certificate("otherhost", "ca", "IP:127.0.0.2,DNS:mail.other.test", cwd)


def server_context(certs, name):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(certs, f"{name}.pem"), os.path.join(certs, f"{name}.key"))
    return context


class RecordingSMTP(SMTP):
    def __init__(self, handler, folder, behaviour, **kwargs):
        super().__init__(handler, **kwargs)
        self.folder = folder
        self.behaviour = behaviour

    def record(self, line):
        with open(os.path.join(self.folder, "auth.log"), "a") as log:
            log.write(line + "\n")

    async def smtp_EHLO(self, hostname):
        if self.behaviour == "refuse-ehlo":
            await self.push("502 5.5.2 Command not implemented")
            return
        await super().smtp_EHLO(hostname)

    async def smtp_STARTTLS(self, arg):
        if self.behaviour == "refuse-starttls":
            await self.push("454 4.7.0 TLS not available now")
            return
        await super().smtp_STARTTLS(arg)

    async def smtp_AUTH(self, arg):
        self.record("AUTH " + (arg.split(" ")[0] if arg else ""))
        await super().smtp_AUTH(arg)


class Authenticator:
    def __init__(self, folder):
        self.folder = folder

    def __call__(self, server, session, envelope, mechanism, auth_data):
        accepted = auth_data.login.decode() == USER and auth_data.password.decode() == PASSWORD
        with open(os.path.join(self.folder, "auth.log"), "a") as log:
            log.write(f"login {mechanism} {auth_data.login.decode()} {'accepted' if accepted else 'refused'}\n")
        return AuthResult(success=accepted, handled=False)


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".json", "w") as out:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "tls": session.ssl is not None}, out)
        with open(base + ".eml", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        return "250 OK"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass


def start_https(certs, name, www):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=www))
    server.socket = server_context(certs, name).wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


async def serve(work):
    certs = os.path.join(work, "certs")
    www = os.path.join(work, "www")
    os.makedirs(www, exist_ok=True)
    make_certificates(certs)
    loop = asyncio.get_running_loop()
    ports = {"smtp": {}, "https": {}, "ca": os.path.join(certs, "ca.pem"), "mail": os.path.join(work, "mail"),
             "www": www}

    def folder_of(name):
        folder = os.path.join(work, "mail", name)
        os.makedirs(folder, exist_ok=True)
        return folder

    def factory(name, certificate, offered, required, behaviour):
        folder = folder_of(name)
        tls = server_context(certs, certificate) if certificate and offered else None
        return lambda: RecordingSMTP(Keeper(folder), folder, behaviour, hostname="localhost", tls_context=tls,
                                     require_starttls=required, auth_require_tls=required,
                                     authenticator=Authenticator(folder), auth_required=required,
                                     auth_exclude_mechanism=["PLAIN"] if behaviour == "login-only" else None,
                                     loop=loop)

    for name, (certificate, offered, required, behaviour) in SMTP_SERVERS.items():
        server = await loop.create_server(factory(name, certificate, offered, required, behaviour), "127.0.0.1", 0)
        ports["smtp"][name] = server.sockets[0].getsockname()[1]
    for name, certificate in IMPLICIT_TLS_SERVERS.items():
        server = await loop.create_server(factory(name, None, False, False, None), "127.0.0.1", 0,
                                          ssl=server_context(certs, certificate))
        ports["smtp"][name] = server.sockets[0].getsockname()[1]
    for name, certificate in HTTPS_SERVERS.items():
        ports["https"][name] = start_https(certs, certificate, www)

    print(json.dumps(ports), flush=True)
    # The test closes our standard input (or dies) when it is done.
    await loop.run_in_executor(None, sys.stdin.read)


def parse(path):
    with open(path, "rb") as source:
        message = email.message_from_binary_file(source, policy=email.policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({"content_type": part.get_content_type(), "charset": part.get_content_charset(),
                      "transfer_encoding": part.get("Content-Transfer-Encoding", ""),
                      "disposition": part.get_content_disposition(), "filename": part.get_filename(),
                      "payload": base64.b64encode(payload).decode()})
    headers = {}
    for name, value in message.items():
        headers.setdefault(name.lower(), []).append(str(value))
    print(json.dumps({"content_type": message.get_content_type(), "headers": headers,
                      "defects": len(message.defects), "parts": parts}))


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        asyncio.run(serve(sys.argv[2]))
    elif sys.argv[1] == "parse":
        parse(sys.argv[2])
