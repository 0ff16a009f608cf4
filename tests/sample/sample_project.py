#!/usr/bin/env python3
"""A sample project already run through its chain, for the tests that run
programs on it again: copies of it, and how the suite's programs are
started on it.

The small sample's chain runs once per test run (the sample_small_chain
fixtures); each test then works in a copy. A copy holds real copies of the
project's small files, its text control and environment files among them
with the project's own paths pointing at the copy, and links to its large
files (skims, zone-to-zone tables, model outputs). A program puts each
output in place by renaming a finished temporary file over it, which
replaces the link and leaves the pristine file as it was; a test that
changes a large file in place makes it the copy's own first (`own`).
`snapshot` tells a test whether the pristine project still is as it was.

  sample_project.py PRISTINE COPY     makes the copy (for shell tests)
"""
import os
import shutil
import sys

# Files at least this large are linked, smaller ones copied.
LINK_FROM = 1 << 20


def report(failures):
    """Prints a test script's failures and their count; its exit status."""
    for f in failures:
        print("FAIL " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


def link_copy(pristine, copy):
    """COPY made from PRISTINE as above; COPY must not exist yet."""
    pristine, copy = os.path.abspath(pristine).rstrip("/"), os.path.abspath(copy).rstrip("/")
    old, new = (pristine + "/").encode(), (copy + "/").encode()
    for folder, dirs, names in os.walk(pristine):
        here = os.path.join(copy, os.path.relpath(folder, pristine))
        os.makedirs(here, exist_ok=True)
        for n in names + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            src, dst = os.path.join(folder, n), os.path.join(here, n)
            if os.path.islink(src):
                os.symlink(os.readlink(src), dst)
            elif os.path.getsize(src) >= LINK_FROM:
                os.symlink(src, dst)
            else:
                with open(src, "rb") as f:
                    data = f.read()
                if n.lower().endswith((".ctl", ".txt")):
                    data = data.replace(old, new)
                with open(dst, "wb") as f:
                    f.write(data)
                shutil.copystat(src, dst)


def own(path):
    """Makes `path` (inside a copy) a real file, if it is a link."""
    if os.path.islink(path):
        target = os.path.realpath(path)
        os.unlink(path)
        shutil.copyfile(target, path)


def snapshot(folder):
    """Every file under `folder` by its size and change time."""
    out = {}
    for d, _, names in os.walk(folder):
        for n in names:
            p = os.path.join(d, n)
            if not os.path.islink(p):
                st = os.stat(p)
                out[p] = (st.st_size, st.st_mtime_ns)
    return out


def find_case(path):
    """The file as the suite finds it: by any letter case of its name."""
    if os.path.exists(path):
        return path
    folder, name = os.path.split(path)
    for n in os.listdir(folder):
        if n.lower() == name.lower():
            return os.path.join(folder, n)
    return path


def environment(project):
    """The environment a program of the suite runs in on the project: the
    project's own settings (Scratch/sample_environment.txt), its log folder
    and the console in place of windows."""
    env = dict(os.environ)
    with open(os.path.join(project, "Scratch", "sample_environment.txt"), encoding="latin-1") as f:
        for line in f.read().splitlines():
            if "=" in line:
                k, v = line.split("=", 1)
                env[k] = v
    env.update(TARVOLogfileDirectory=os.path.join(project, "Logfiles") + "/", TARVO_UI="console")
    return env


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: sample_project.py PRISTINE COPY")
    link_copy(sys.argv[1], sys.argv[2])
