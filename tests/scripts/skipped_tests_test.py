#!/usr/bin/env python3
"""The skipped-test listing: every test the CTest log marks as skipped is
listed with its reason; a skip whose tool is installed fails the run, one
whose tool is missing, or that skips by design, does not; a test that ran is
not listed even when its output holds the word."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "skipped_tests.py")
MARK = "Test Pass Reason:\nSkip regular expression found in output. Regex=[\\[  SKIPPED \\]]\n"


def block(n, name, output, skipped):
    return (f"{n}/4 Testing: {name}\n{n}/4 Test: {name}\nOutput:\n{'-' * 58}\n{output}<end of output>\n"
            f"{'-' * 58}\n" + (MARK if skipped else "Test Passed.\n") + f"{'-' * 58}\n\n")


LOG = ("Start testing: Dec 19 10:21 UTC\n" + "-" * 58 + "\n" +
       block(1, "GisExports.Stations",
             "[ RUN      ] GisExports.Stations\n../tests/zonetools/gis_exports_test.cpp:96: Skipped\n"
             "GDAL (ogr2ogr, ogrinfo) not installed\n[  SKIPPED ] GisExports.Stations (5 ms)\n"
             "[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] GisExports.Stations\n", True) +
       block(2, "SampleBatch.Road",
             "[ RUN      ] SampleBatch.Road\n[  SKIPPED ] QGIS started by the menu: xvfb-run is not installed "
             "(Debian package xvfb)\n[       OK ] SampleBatch.Road (900 ms)\n", True) +
       block(3, "SampleBatch.Asan",
             "[ RUN      ] SampleBatch.Asan\nx.cpp:286: Skipped\nthe whole batch road runs in the release build\n"
             "[  SKIPPED ] SampleBatch.Asan (0 ms)\n", True) +
       block(4, "Station.Ran", "[ RUN      ] Station.Ran\nmessage: Skipped 2 records\n[       OK ] Station.Ran\n", False))


def run(installed, log_text=LOG):
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "LastTest.log")
        if log_text is not None:
            with open(log, "w", encoding="utf-8") as f:
                f.write(log_text)
        r = subprocess.run([sys.executable, SCRIPT, tmp, "--log", log, "--installed", installed],
                           capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr


CASES = [
    # (what is installed, exit code, lines the output must hold, texts it must not)
    ("", 0, ["== skipped tests in", ": 3",
             "skip GisExports.Stations: GDAL (ogr2ogr, ogrinfo) not installed",
             "skip SampleBatch.Road: QGIS started by the menu: xvfb-run is not installed (Debian package xvfb)",
             "skip SampleBatch.Asan: the whole batch road runs in the release build"], ["Station.Ran", "FAIL"]),
    ("GDAL", 1, ["FAIL GisExports.Stations: GDAL (ogr2ogr, ogrinfo) not installed (GDAL is installed here",
                 "skip SampleBatch.Road"], []),
    # QGIS is there but xvfb is not: the menu's part of the road may skip.
    ("QGIS,python3", 0, ["skip SampleBatch.Road"], ["FAIL"]),
    ("xvfb", 1, ["FAIL SampleBatch.Road: QGIS started by the menu"], ["FAIL GisExports"]),
]

failures = 0
for installed, code, wanted, unwanted in CASES:
    got, out = run(installed)
    problems = ([f"exit code {got}, wanted {code}"] if got != code else []) + \
               [f"no '{w}'" for w in wanted if w not in out] + [f"holds '{u}'" for u in unwanted if u in out]
    if problems:
        failures += 1
        print(f"FAIL installed={installed!r}: {'; '.join(problems)}\n{out}")

got, out = run("", None)
if got != 1 or "no CTest log" not in out:
    failures += 1
    print(f"FAIL without a log: exit {got}\n{out}")

print(f"{len(CASES) + 1} cases, {failures} failed")
sys.exit(1 if failures else 0)
