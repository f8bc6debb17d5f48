"""ledgerly serve over a root of clients: what it refuses (paths out of the
root, missing tokens and anti-forgery tokens, oversized requests), what it
escapes, and what a run through it does and leaves alone."""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import unittest

import serve_fixture as fx

PROGRAM = os.environ.get("LEDGERLY", "ledgerly")


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = fx.temp_base()
        cls.root = fx.make_root(PROGRAM, cls.base)
        env = os.environ.copy()
        cls.print_log = os.path.join(cls.base, "print.log")
        env["LEDGERLY_PRINT_LOG"] = cls.print_log
        env["LEDGERLY_LOCK_WAIT"] = "0.3"  # the busy client's wait
        env["LEDGERLY_PRINTER"] = "x*PDF*"  # a PDF file in the client folder: no print service needed
        cls.server = fx.Server(PROGRAM, cls.root, env=env)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.base, ignore_errors=True)

    def printed(self):
        """The print hand-offs so far."""
        if not os.path.exists(self.print_log):
            return b""
        with open(self.print_log, "rb") as f:
            return f.read()

    def visitor(self):
        v = fx.Visitor(self.server)
        status, _, _ = v.get("/client/demo")
        self.assertEqual(status, 200)
        return v

    def test_client_names_that_leave_the_root_are_not_found(self):
        cases = [
            "/client/../outside",
            "/client/%2e%2e/outside",
            "/client/%2E%2E%2Foutside",
            "/client/demo/../../outside",
            "/client//etc",
            "/client/%2Fetc",
            "/client/escape",  # a link to a client outside the root
            "/client/./demo",
            "/client/demo%00",
            "/client/nobody",
        ]
        for path in cases:
            with self.subTest(path=path):
                status, _, body = self.server.request("GET", path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"HARBOUR", body)
        v = self.visitor()
        for path in ["/run/TB/..%2Foutside", "/run/TB/escape", "/run/TB/%2e%2e/outside"]:
            with self.subTest(path=path):
                status, _, _ = v.post(path, {"action": "view"})
                self.assertEqual(status, 404)

    def test_a_run_needs_the_forms_token_bound_to_the_visitors_cookie(self):
        v = self.visitor()
        other = self.visitor()  # a session of its own, with its own token
        before = fx.folder_digest(os.path.join(self.root, "demo"))
        printed = self.printed()
        cases = [
            ("no token", v.cookies, None),
            ("a wrong token", v.cookies, "0" * 32),
            ("another visitor's token", v.cookies, other.csrf),
            ("no cookie", {}, v.csrf),
        ]
        for name, cookies, token in cases:
            with self.subTest(case=name):
                fields = [("action", "print-confirmed")]
                if token is not None:
                    fields.append(("csrf", token))
                headers = {"Cookie": "; ".join("%s=%s" % kv for kv in cookies.items())} if cookies else {}
                status, _, _ = self.server.request("POST", "/run/TB/demo", fx.urllib.parse.urlencode(fields), headers)
                self.assertEqual(status, 403)
        status, headers, _ = self.server.request("GET", "/run/TB/demo")
        self.assertEqual(status, 405)
        status, _, _ = v.post("/monthend", {"client": "demo", "report": "TB", "format": "text"}, csrf=False)
        self.assertEqual(status, 403)
        self.assertEqual(self.printed(), printed)
        self.assertFalse(os.path.exists(os.path.join(self.root, "pack")))
        self.assertEqual(fx.folder_digest(os.path.join(self.root, "demo")), before)

    def test_host_texts_are_shown_as_text(self):
        status, headers, body = self.server.request("GET", "/")
        self.assertEqual(status, 200)
        page = body.decode("utf-8")
        self.assertNotIn("<script>x()", page)
        # The client file's name field holds 27 bytes; 0x82 and 0xE9 are CP437.
        self.assertIn("&lt;script&gt;x()&lt;/script&gt;&quot;'\u00e9t\u0398 &amp;</a>", page)
        policy = headers["Content-Security-Policy"]
        self.assertIn("default-src 'none'", policy)
        self.assertIn("script-src 'self'", policy)
        self.assertNotIn("unsafe-inline", policy.split("style-src")[0])
        status, _, body = self.server.request("GET", "/client/evil")
        self.assertEqual(status, 200)
        self.assertNotIn(b"<script>x()", body)

    def test_oversized_requests_are_refused(self):
        v = self.visitor()
        printed = self.printed()
        cases = [
            ("a body over the limit", "POST", "/run/TB/demo", "box122=" + "9" * 100000, {}, 413),
            ("too many headers", "GET", "/", None, {"X-H%d" % i: "1" for i in range(100)}, 431),
            ("too many fields", "GET", "/?" + "&".join("f%d=1" % i for i in range(100)), None, {}, 413),
            ("a target over the limit", "GET", "/client/" + "a" * 10000, None, {}, 414),
        ]
        for name, method, path, body, headers, expected in cases:
            with self.subTest(case=name):
                headers = dict(headers)
                headers["Cookie"] = "; ".join("%s=%s" % kv for kv in v.cookies.items())
                status, _, _ = self.server.request(method, path, body, headers)
                self.assertEqual(status, expected)
        self.assertEqual(self.printed(), printed)

    def test_downloads_equal_the_export_and_change_no_client_file(self):
        demo = os.path.join(self.root, "demo")
        before = fx.folder_digest(demo)  # before its page builds the dialogs too
        v = self.visitor()
        fields = {"box122": "2", "box123": "N"}
        for fmt in ["csv", "json"]:
            with self.subTest(format=fmt):
                status, headers, body = v.post("/run/TB/demo", dict(fields, action=fmt))
                self.assertEqual(status, 200)
                self.assertIn("attachment", headers["Content-Disposition"])
                self.assertEqual(body, fx.export(PROGRAM, demo, "TB", fmt, "--type", "122=2", "--type", "123=N"))
        for action, start in [("pdf", b"%PDF-"), ("xlsx", b"PK"), ("text", b""), ("view", b"<!DOCTYPE html>")]:
            with self.subTest(action=action):
                status, _, body = v.post("/run/TB/demo", dict(fields, action=action))
                self.assertEqual(status, 200)
                self.assertTrue(body.startswith(start))
        self.assertEqual(fx.folder_digest(demo), before)

    def test_refused_options_say_what_the_dialog_says(self):
        v = self.visitor()
        # The journal's last record before its first.
        status, _, body = v.post("/run/JRNL/demo", {"action": "view", "box110": "5", "box112": "2"})
        self.assertEqual(status, 422)
        self.assertIn(b"Invalid Parameters for report", body)
        status, _, body = v.post("/run/TB/demo", {"action": "view", "box122": "\u00e9"})
        self.assertEqual(status, 422)

    def test_ten_downloads_of_one_client_at_once_all_succeed(self):
        v = self.visitor()
        expected = fx.export(PROGRAM, os.path.join(self.root, "c01"), "TB", "csv")
        with concurrent.futures.ThreadPoolExecutor(10) as pool:
            answers = list(pool.map(lambda _: v.post("/run/TB/c01", {"action": "csv"}), range(10)))
        self.assertEqual([a[0] for a in answers], [200] * 10)
        for a in answers:
            self.assertEqual(a[2], expected)

    def test_a_client_another_program_holds_answers_busy(self):
        v = self.visitor()
        lock = fx.HeldLock(os.path.join(self.root, "c02"))
        try:
            status, _, body = v.post("/run/TB/c02", {"action": "csv"})
        finally:
            lock.release()
        self.assertEqual(status, 409)
        self.assertIn(b"holds the lock", body)
        status, _, _ = v.post("/run/TB/c02", {"action": "csv"})
        self.assertEqual(status, 200)

    def test_a_print_names_its_write_backs_and_makes_them(self):
        v = self.visitor()
        client = os.path.join(self.root, "c02")
        with open(os.path.join(client, "GLTRAN.CTL"), "rb") as f:
            control = f.read()
        status, _, body = v.post("/run/JRNL/c02", {"action": "print"})
        self.assertEqual(status, 200)
        self.assertIn(b"<li>GLTRAN.CTL</li>", body)
        with open(os.path.join(client, "GLTRAN.CTL"), "rb") as f:
            self.assertEqual(f.read(), control)  # asked, not yet printed
        printed = self.printed()
        status, _, body = v.post("/run/JRNL/c02", {"action": "print-confirmed"})
        self.assertEqual(status, 200, body)
        self.assertNotEqual(self.printed(), printed)
        with open(os.path.join(client, "GLTRAN.CTL"), "rb") as f:
            self.assertNotEqual(f.read(), control)


GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "serve")


class PagesTest(unittest.TestCase):
    """Whole pages against files reviewed line by line: a client's reports
    with their dialogs as forms (the client named with markup and CP437),
    and the trial balance's view with its options changed."""

    @classmethod
    def setUpClass(cls):
        cls.base = fx.temp_base()
        cls.root = fx.make_root(PROGRAM, cls.base, copies=0)
        env = os.environ.copy()
        env["LEDGERLY_TODAY"] = "2026-12-15"
        cls.server = fx.Server(PROGRAM, cls.root, env=env)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.base, ignore_errors=True)

    def check(self, name, body, csrf):
        body = body.replace(csrf.encode(), b"CSRF")
        path = os.path.join(GOLDEN, name)
        if os.environ.get("LEDGERLY_UPDATE_GOLDEN"):
            with open(path, "wb") as f:
                f.write(body)
        with open(path, "rb") as f:
            self.assertEqual(body.decode("utf-8"), f.read().decode("utf-8"))

    def test_pages(self):
        v = fx.Visitor(self.server)
        status, _, body = v.get("/client/evil")
        self.assertEqual(status, 200)
        self.check("evil-client.html", body, v.csrf)
        status, _, body = v.post("/run/TB/demo", {"action": "view", "box122": "1", "box123": "N"})
        self.assertEqual(status, 200)
        self.check("demo-tb-view.html", body, v.csrf)


class TokenTest(unittest.TestCase):
    """Another address than loopback: every request carries the token."""

    def test_every_request_carries_the_token(self):
        base = fx.temp_base()
        try:
            root = fx.make_root(PROGRAM, base, copies=0, hostile=False)
            made = fx.Server(PROGRAM, root, listen="0.0.0.0:0")
            self.assertRegex(made.token or "", r"^[0-9a-f]{32}$")
            made.stop()
            server = fx.Server(PROGRAM, root, listen="0.0.0.0:0", token="sesame")
            try:
                cases = [("/", {}, 401), ("/?token=wrong", {}, 403), ("/client/demo", {"Authorization": "Bearer x"}, 403),
                         ("/client/demo", {"Cookie": "ledgerly_token=wrong"}, 403), ("/?token=sesame", {}, 200),
                         ("/client/demo", {"Cookie": "ledgerly_token=sesame"}, 200)]
                for path, headers, expected in cases:
                    with self.subTest(path=path, headers=headers):
                        status, _, _ = server.request("GET", path, headers=headers)
                        self.assertEqual(status, expected)
                status, _, _ = server.request("POST", "/run/TB/demo", "action=csv")
                self.assertEqual(status, 401)
            finally:
                server.stop()
        finally:
            shutil.rmtree(base, ignore_errors=True)

    def test_no_token_no_other_address(self):
        r = subprocess.run([PROGRAM, "serve", "--listen", "nonsense"], capture_output=True, text=True)
        self.assertEqual(r.returncode, 2)


class StopTest(unittest.TestCase):
    def test_a_stop_signal_lets_the_running_pack_finish_its_reports(self):
        base = fx.temp_base()
        try:
            root = fx.make_root(PROGRAM, base, copies=6, hostile=False)
            server = fx.Server(PROGRAM, root)
            v = fx.Visitor(server)
            v.get("/monthend")
            clients = [("client", n) for n in ["demo"] + ["c%02d" % i for i in range(1, 7)]]
            status, headers, _ = v.post("/monthend", clients + [("report", "TB"), ("report", "JRNL"), ("format", "text")])
            self.assertEqual(status, 303)
            status_url = headers["Location"] + "/status"
            for _ in range(600):
                status, _, body = v.get(status_url)
                if fx.json.loads(body)["done"] >= 1:
                    break
                fx.time.sleep(0.01)
            rc, out = server.stop(fx.signal.SIGINT)
            self.assertEqual(rc, 0)
            self.assertIn("stopped", out)
            pack = os.path.join(root, "pack", os.listdir(os.path.join(root, "pack"))[0])
            with open(os.path.join(pack, "pack.jsonl")) as f:
                lines = f.read().splitlines()
            # Every line is whole: no report was cut off half-way.
            for line in lines:
                self.assertTrue(line.startswith("{") and line.endswith("}"), line)
        finally:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
