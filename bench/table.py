#!/usr/bin/env python3
"""Turns the JSON of a ledgerly_bench run into the tables of bench/README.md.

    build/ledgerly_bench --benchmark_format=json > run.json
    bench/table.py run.json
"""
import json
import sys

REPORTS = [("TrialBalance", "TB"), ("Ledger", "LEDG/GL"), ("Journal", "JRNL"), ("JournalSortedE", "JRNL sorted E"),
           ("AccountDetail", "DET"), ("YtdReport", "YTD"), ("GrossProfit", "GPA"), ("TaxSummary", "TAXSUM"),
           ("Statements", "CIP"), ("RenderPdf", "render PDF")]


def main(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        parts = b["name"].split("/")
        if len(parts) >= 3:
            runs[(parts[0], parts[1], parts[2])] = b
    print("| report | size | whole process ms | I/O floor ms | ratio | CPU ratio | formatting floor ms | ratio to it | CPU ratio to it | peak MiB | in-process ms | in-process floor ms | in-process ratio |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name, label in REPORTS:
        for size in ("1000", "8000", "32767"):
            p = runs.get((name, "Paired", size))
            i = runs.get((name, "InProcessPaired", size))
            if not p and not i:
                continue
            row = [label + (" (net of 100 ms pause)" if p and p.get("pause_ms") else ""), size]
            row += ["%.2f" % p["report_ms"], "%.2f" % p["floor_ms"], "%.2f" % p["ratio"], "%.2f" % p["cpu_ratio"]] if p else [""] * 4
            row += ["%.2f" % p["format_ms"], "%.2f" % p["format_ratio"], "%.2f" % p["format_cpu_ratio"]] if p and "format_ms" in p else [""] * 3
            row += ["%.1f" % p["peak_MiB"]] if p else [""]
            row += ["%.2f" % i["real_time"], "%.2f" % i["floor_ms"], "%.2f" % i["ratio"]] if i else ["", "", ""]
            print("| " + " | ".join(row) + " |")
    exports = [b for b in json.load(open(path))["benchmarks"] if b["name"].startswith("Export/")]
    if exports:
        print("\n| export | ms | ratio to the report's mode D run | CPU ratio | peak MiB |")
        print("|---|---|---|---|---|")
        for b in exports:
            print("| %s | %.2f | %.2f | %s | %.1f |" % ("/".join(b["name"].split("/")[1:3]), b["real_time"], b["ratio"],
                                                  "%.2f" % b["cpu_ratio"] if "cpu_ratio" in b else "", b["peak_rss_MiB"]))
    for key in (("Startup", "Version"), ("Startup", "YtdDiskTiny")):
        for (a, b, _), r in runs.items():
            if (a, b) == key:
                print("\n%s/%s: ledgerly %.2f ms, static program %.2f ms, over the static start %.2f ms "
                      "(CPU time %.2f ms), peak %.1f MiB"
                      % (a, b, r["ledgerly_ms"], r["static_ms"], r["over_static_ms"], r["over_static_cpu_ms"], r["peak_MiB"]))


if __name__ == "__main__":
    main(sys.argv[1])
