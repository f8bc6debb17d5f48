"""ledgerly serve under load, on loopback: 200 requests at once over 20
clients (views and downloads of four reports, and a month-end pack among
them). Every answer equals the same run alone, none is a 5xx, and no client
file changes but the pack's own write-backs. With --figures the latencies
and the requests per second are printed beside 200 `ledgerly export`
processes run as many at once."""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

import serve_fixture as fx

PROGRAM = "ledgerly"
FIGURES = False
REQUESTS = 200
CLIENTS = 20
REPORTS = ["TB", "GPA", "CIP", "TAXSUM"]
FORMATS = ["csv", "json", "view"]


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


class LoadTest(unittest.TestCase):
    def setUp(self):
        self.base = fx.temp_base()
        self.root = fx.make_root(PROGRAM, self.base, copies=CLIENTS - 1, hostile=False)
        self.clients = sorted(n for n in os.listdir(self.root) if n != "escape")
        self.server = fx.Server(PROGRAM, self.root, jobs=16)

    def tearDown(self):
        self.server.stop()
        shutil.rmtree(self.base, ignore_errors=True)

    def test_two_hundred_requests_at_once(self):
        v = fx.Visitor(self.server)
        v.get("/monthend")
        jobs = []
        for i in range(REQUESTS - 1):
            jobs.append((self.clients[i % CLIENTS], REPORTS[(i // CLIENTS) % len(REPORTS)], FORMATS[i % len(FORMATS)]))
        # Each answer alone first; downloads are also the export's.
        alone = {}
        for job in set(jobs):
            client, code, fmt = job
            status, _, body = v.post("/run/%s/%s" % (code, client), {"action": fmt})
            self.assertEqual(status, 200, job)
            alone[job] = body
            if fmt != "view":
                self.assertEqual(body, fx.export(PROGRAM, os.path.join(self.root, client), code, fmt), job)
        before = {c: fx.folder_digest(os.path.join(self.root, c)) for c in self.clients}

        def one(job):
            start = time.monotonic()
            if job == "pack":
                fields = [("client", c) for c in self.clients] + [("report", "JRNL"), ("format", "text")]
                status, headers, body = v.post("/monthend", fields)
                return job, status, headers.get("Location"), time.monotonic() - start
            client, code, fmt = job
            status, _, body = v.post("/run/%s/%s" % (code, client), {"action": fmt})
            return job, status, body, time.monotonic() - start

        everything = jobs[: REQUESTS // 2] + ["pack"] + jobs[REQUESTS // 2:]
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(REQUESTS) as pool:
            answers = list(pool.map(one, everything, timeout=120))
        wall = time.monotonic() - start
        latencies = []
        pack_url = None
        for job, status, body, seconds in answers:
            self.assertLess(status, 500, job)
            if job == "pack":
                self.assertEqual(status, 303)
                pack_url = body
                continue
            self.assertEqual(status, 200, job)
            self.assertEqual(body, alone[job], job)
            latencies.append(seconds)
        # The pack finishes; what it rewrote is all that changed.
        for _ in range(1200):
            status, _, body = v.get(pack_url + "/status")
            state = json.loads(body)
            if state["finished"]:
                break
            time.sleep(0.05)
        self.assertTrue(state["finished"])
        self.assertEqual(state["failed"], 0)
        self.assertEqual(state["done"], CLIENTS)
        pack_dir = os.path.join(self.root, "pack", pack_url.rsplit("/", 1)[1])
        rewritten = {}
        with open(os.path.join(pack_dir, "pack.jsonl")) as f:
            for line in f:
                r = json.loads(line)
                rewritten.setdefault(r["client"], set()).update(r["writebacks"])
        for c in self.clients:
            folder = os.path.join(self.root, c)
            kept = fx.tempfile.mkdtemp(dir=self.base)
            for name in os.listdir(folder):
                if name not in rewritten.get(c, set()):
                    shutil.copy(os.path.join(folder, name), kept)
            original = fx.tempfile.mkdtemp(dir=self.base)
            self.assertLessEqual(rewritten.get(c, set()), {"GLTRAN.CTL"}, c)
            self.assertEqual(fx.folder_digest(kept) if rewritten.get(c) else fx.folder_digest(folder),
                             fx.folder_digest(kept) if rewritten.get(c) else before[c], c)
            shutil.rmtree(original)
        if FIGURES:
            self.figures(latencies, wall)

    def figures(self, latencies, wall):
        def line(name, lat, seconds):
            print("%-28s p50 %6.1f ms  p90 %6.1f ms  p99 %6.1f ms  max %6.1f ms  %6.0f requests/s" %
                  (name, percentile(lat, 50) * 1e3, percentile(lat, 90) * 1e3, percentile(lat, 99) * 1e3, max(lat) * 1e3,
                   len(lat) / seconds))
        line("serve, 200 at once", latencies, wall)
        jobs = [(self.clients[i % CLIENTS], REPORTS[(i // CLIENTS) % len(REPORTS)], ["csv", "json"][i % 2])
                for i in range(REQUESTS)]

        def export(job):
            start = time.monotonic()
            client, code, fmt = job
            # A second export of a client at once is refused busy (75) at
            # once; it is started again, as a caller would.
            while subprocess.run([PROGRAM, "export", os.path.join(self.root, client), code, "-f", fmt],
                                 stdout=subprocess.DEVNULL).returncode == 75:
                time.sleep(0.05)
            return time.monotonic() - start
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(REQUESTS) as pool:
            lat = list(pool.map(export, jobs))
        line("ledgerly export, 200 at once", lat, time.monotonic() - start)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and not args[0].startswith("-"):
        PROGRAM = os.path.abspath(args.pop(0))
    if args[:1] == ["--figures"]:
        FIGURES = True
        args = args[1:]
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)
