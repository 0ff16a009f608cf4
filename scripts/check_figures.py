#!/usr/bin/env python3
"""Checks every figure the documents quote from a sample run against the run.

    scripts/check_figures.py [--project CONFIG=FOLDER]... [--figures CONFIG=FILE]... [DOC...]

A quoted figure is tagged in the markdown with the configuration of the
sample run it comes from and its key:

    the gain over the no-build is <!--fig default/gain-->7,600<!--/fig--> trips

The key is one that `examples/sample/figures.py --keys REPORT` prints as a
"key: value" line on that configuration's results report, and the text
between the tags must be that value exactly.  The configurations are the
sample projects scripts/check runs: "default" (build/sample-project) and
"special-csv" (build/sample-project-special); --project names another
folder, --figures a file holding figures.py's keyed output instead of a
run.  Without DOC arguments it reads README.md and every docs/*.md; a tag
inside a fenced code block is an example and is not checked.

Exits 1, listing each figure that differs, each key the run does not give
and each tag it cannot read; 0 when every tagged figure agrees.
"""
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECTS = {"default": "build/sample-project", "special-csv": "build/sample-project-special"}
TAG = re.compile(r"<!--\s*fig\s+([\w.-]+)/([\w.-]+)\s*-->(.*?)<!--\s*/fig\s*-->")
OPENING = re.compile(r"<!--\s*/?fig\b")


def parse_keys(text):
    """The "key: value" lines of figures.py --keys."""
    keys = {}
    for line in text.splitlines():
        m = re.match(r"([\w.-]+): (.*)$", line)
        if m:
            keys[m.group(1)] = m.group(2).strip()
    return keys


def run_figures(folder):
    """figures.py --keys on the results report of the project in folder;
    None with the reason when there is no report or the script fails."""
    reports = sorted(glob.glob(os.path.join(folder, "Reports", "*Results.prn")))
    if not reports:
        return None, "no results report in %s/Reports (run examples/run-sample first)" % folder
    run = subprocess.run([sys.executable, os.path.join(ROOT, "examples", "sample", "figures.py"), "--keys",
                          reports[0]], capture_output=True, text=True)
    if run.returncode != 0:
        return None, "figures.py failed on %s: %s" % (reports[0], run.stderr.strip()[-500:])
    return parse_keys(run.stdout), None


def tagged(path):
    """(line number, configuration, key, quoted value) of every tag in the
    document, and the lines holding a tag that cannot be read."""
    figures, broken = [], []
    fenced = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.lstrip().startswith("```"):
                fenced = not fenced
            if fenced:
                continue   # an example of the tagging, not a quoted figure
            found = list(TAG.finditer(line))
            for m in found:
                figures.append((number, m.group(1), m.group(2), m.group(3).strip()))
            if len(OPENING.findall(line)) != 2 * len(found):
                broken.append(number)
    return figures, broken


def pairs(values, option):
    out = {}
    for v in values:
        if "=" not in v:
            sys.exit("%s needs CONFIG=PATH, not %s" % (option, v))
        k, p = v.split("=", 1)
        out[k] = p
    return out


def main(argv):
    projects, files, docs = dict(PROJECTS), [], []
    it = iter(argv)
    for a in it:
        if a in ("--project", "--figures"):
            value = next(it, None)
            if value is None:
                sys.exit("%s needs CONFIG=PATH" % a)
            (projects.update(pairs([value], a)) if a == "--project" else files.append(value))
        elif a.startswith("-"):
            sys.exit(__doc__)
        else:
            docs.append(a)
    given = pairs(files, "--figures")
    if not docs:
        docs = [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))

    problems, count, runs = [], 0, {}
    for doc in docs:
        name = os.path.relpath(doc, ROOT) if os.path.abspath(doc).startswith(ROOT + os.sep) else doc
        figures, broken = tagged(doc)
        for number in broken:
            problems.append("%s:%d: a figure tag that is not <!--fig CONFIG/KEY-->VALUE<!--/fig--> on one line"
                            % (name, number))
        for number, config, key, quoted in figures:
            count += 1
            if config not in runs:
                if config in given:
                    with open(given[config], encoding="utf-8") as f:
                        runs[config] = (parse_keys(f.read()), None)
                elif config in projects:
                    folder = projects[config]
                    runs[config] = run_figures(folder if os.path.isabs(folder) else os.path.join(ROOT, folder))
                else:
                    runs[config] = (None, "no sample run is named %s" % config)
            keys, why = runs[config]
            if keys is None:
                problems.append("%s:%d: %s/%s quoted as %s: %s" % (name, number, config, key, quoted, why))
            elif key not in keys:
                problems.append("%s:%d: %s/%s quoted as %s: figures.py gives no such key"
                                % (name, number, config, key, quoted))
            elif keys[key] != quoted:
                problems.append("%s:%d: %s/%s quoted as %s, the sample run gives %s"
                                % (name, number, config, key, quoted, keys[key]))
    for p in problems:
        print("FAIL " + p)
    print("%d quoted figures in %d documents, %d differ or cannot be checked" % (count, len(docs), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
