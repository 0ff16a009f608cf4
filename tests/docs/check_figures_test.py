#!/usr/bin/env python3
"""The documents' figures check: a figure quoted as the sample run gives it
passes, and so does an example of the tagging in a fenced code block; a
wrong figure, a key the run does not give, a configuration without a run
and a tag cut in two each fail and are named."""
import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_figures.py")
KEYS = "gain: 7,600\nboardings-off: -0.01 %\nproject-trips: 17,357\n"


def check(doc_text):
    with tempfile.TemporaryDirectory() as tmp:
        doc, figures = os.path.join(tmp, "doc.md"), os.path.join(tmp, "figures.txt")
        with open(doc, "w", encoding="utf-8") as f:
            f.write(doc_text)
        with open(figures, "w", encoding="utf-8") as f:
            f.write("some human line: 12 and 13\n" + KEYS)
        run = subprocess.run([sys.executable, SCRIPT, "--figures", "default=" + figures,
                              "--project", "special-csv=" + os.path.join(tmp, "no-such-run"), doc],
                             capture_output=True, text=True)
        return run.returncode, run.stdout


GOOD = ("The gain is <!--fig default/gain-->7,600<!--/fig--> trips\n"
        "| boardings | <!--fig default/boardings-off-->-0.01 %<!--/fig--> | "
        "<!--fig default/project-trips--> 17,357 <!--/fig--> |\n")
CASES = [
    # (what, document, expected exit code, text the output must hold)
    ("figures as the run gives them", GOOD, 0, "3 quoted figures in 1 documents, 0 differ"),
    ("a wrong figure", GOOD.replace(">7,600<", ">7,610<"), 1,
     "doc.md:1: default/gain quoted as 7,610, the sample run gives 7,600"),
    ("a figure without its sign", GOOD.replace(">-0.01 %<", ">0.01 %<"), 1, "default/boardings-off quoted as 0.01 %"),
    ("a key the run does not give", GOOD + "<!--fig default/gian-->7,600<!--/fig-->\n", 1,
     "doc.md:3: default/gian quoted as 7,600: figures.py gives no such key"),
    ("a configuration whose run is missing", "<!--fig special-csv/gain-->8,156<!--/fig-->\n", 1,
     "no results report"),
    ("a configuration nobody runs", "<!--fig other/gain-->1<!--/fig-->\n", 1, "no sample run is named other"),
    ("a tag without its end", "The gain is <!--fig default/gain-->7,600 trips\n", 1,
     "doc.md:1: a figure tag that is not"),
    ("an example in a fenced block", GOOD + "```\n<!--fig default/gain-->1<!--/fig--> <!--fig x\n```\n", 0,
     "3 quoted figures in 1 documents, 0 differ"),
    ("a tag without its key", "The gain is <!--fig gain-->7,600<!--/fig-->\n", 1, "doc.md:1: a figure tag"),
]

failed = 0
for what, doc, code, expect in CASES:
    got, out = check(doc)
    if got != code or expect not in out:
        failed += 1
        print("FAIL %s: exit %d (want %d), output:\n%s" % (what, got, code, out))
    else:
        print("ok   " + what)
sys.exit(1 if failed else 0)
