"""A root of client folders and a running `ledgerly serve` over it, for the
web tests: the demo client, copies of it, a client whose name holds markup,
quotes and a CP437 letter, and a client outside the root reached by a link."""

import fcntl
import hashlib
import http.client
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.parse

# The client file's name field holds this in the demo client.
DEMO_NAME = b"HARBOUR HARDWARE SUPPLY CO."
# <script>, quotes and e acute (0x82 in code page 437), as long as the name.
HOSTILE_NAME = b"<script>x()</script>\"'\x82t\xe9 & Co"


def make_root(program, base, copies=2, hostile=True):
    root = os.path.join(base, "root")
    os.makedirs(root)
    demo = os.path.join(root, "demo")
    subprocess.run([program, "demo", demo], check=True, stdout=subprocess.DEVNULL)
    for i in range(1, copies + 1):
        shutil.copytree(demo, os.path.join(root, "c%02d" % i))
    if hostile:
        evil = os.path.join(root, "evil")
        shutil.copytree(demo, evil)
        with open(os.path.join(evil, "CLIENT"), "r+b") as f:
            data = f.read()
            at = data.index(DEMO_NAME)
            name = HOSTILE_NAME.ljust(len(DEMO_NAME))[: len(DEMO_NAME)]
            f.seek(at)
            f.write(name)
    outside = os.path.join(base, "outside")
    shutil.copytree(demo, outside)
    os.symlink(outside, os.path.join(root, "escape"))
    return root


def folder_digest(folder):
    """Every file of a folder (names and bytes), for a before-and-after."""
    h = hashlib.sha256()
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            h.update(name.encode() + b"\0")
            with open(path, "rb") as f:
                h.update(f.read())
    return h.hexdigest()


class Server:
    """`ledgerly serve` on a free port; stopped with SIGTERM."""

    def __init__(self, program, root, listen="127.0.0.1:0", token=None, env=None, jobs=None):
        args = [program, "serve", "--all", root, "--listen", listen]
        if token:
            args += ["--token", token]
        if jobs:
            args += ["--jobs", str(jobs)]
        # Started in the root's parent: the statements' last-client file of a
        # pack goes to the working folder when no LEDGERLY_HOME is set.
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env or os.environ.copy(),
                                     text=True, cwd=os.path.dirname(os.path.abspath(root)))
        line = self.proc.stdout.readline()
        m = re.search(r"(http://[^\s]+)", line)
        if not m:
            self.proc.kill()
            raise RuntimeError("the server did not start: " + line + self.proc.stderr.read())
        self.url = m.group(1)
        parsed = urllib.parse.urlparse(self.url)
        self.host = "127.0.0.1"
        self.port = parsed.port
        self.token = urllib.parse.parse_qs(parsed.query).get("token", [None])[0]
        self.base = "http://127.0.0.1:%d" % self.port

    def stop(self, sig=signal.SIGTERM, timeout=60):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        out = self.proc.stdout.read()
        self.proc.stdout.close()
        self.proc.stderr.close()
        return rc, out

    def request(self, method, path, body=None, headers=None, timeout=120):
        """(status, headers, body bytes); path is sent as given."""
        conn = http.client.HTTPConnection(self.host, self.port, timeout=timeout)
        try:
            conn.putrequest(method, path, skip_accept_encoding=True)
            hdrs = dict(headers or {})
            if body is not None:
                if isinstance(body, str):
                    body = body.encode()
                hdrs.setdefault("Content-Type", "application/x-www-form-urlencoded")
                hdrs["Content-Length"] = str(len(body))
            for k, v in hdrs.items():
                conn.putheader(k, v)
            conn.endheaders(body)
            r = conn.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            conn.close()


class Visitor:
    """A browser's session: its cookies and the form's anti-forgery token."""

    def __init__(self, server):
        self.server = server
        self.cookies = {}
        self.csrf = None

    def _headers(self, extra=None):
        h = dict(extra or {})
        if self.cookies:
            h["Cookie"] = "; ".join("%s=%s" % kv for kv in self.cookies.items())
        return h

    def _keep(self, headers):
        for k, v in headers.items():
            if k.lower() == "set-cookie":
                name, _, rest = v.partition("=")
                self.cookies[name] = rest.split(";")[0]

    def get(self, path):
        status, headers, body = self.server.request("GET", path, headers=self._headers())
        self._keep(headers)
        m = re.search(rb'name="csrf" value="([0-9a-f]+)"', body)
        if m:
            self.csrf = m.group(1).decode()
        return status, headers, body

    def post(self, path, fields, csrf=True):
        fields = list(fields.items()) if isinstance(fields, dict) else list(fields)
        if csrf:
            fields.append(("csrf", self.csrf))
        status, headers, body = self.server.request("POST", path, urllib.parse.urlencode(fields), headers=self._headers())
        self._keep(headers)
        return status, headers, body


class HeldLock:
    """The client's lock held as another program holds it."""

    def __init__(self, folder):
        self.fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(self.fd, fcntl.LOCK_EX)

    def release(self):
        fcntl.flock(self.fd, fcntl.LOCK_UN)
        os.close(self.fd)


def export(program, client, code, fmt, *options):
    return subprocess.run([program, "export", client, code, "-f", fmt, *options], check=True, stdout=subprocess.PIPE).stdout


def temp_base():
    return tempfile.mkdtemp(prefix="ledgerly-web-")
