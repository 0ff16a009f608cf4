#!/usr/bin/env python3
"""Draws the README's two pictures from a sample run: the maps that the
menu's steps 13 and 13a saved in the project's Reports folder, scaled to
900 pixels wide into docs/images/. Run it on the project the figures check
reads (build/sample-project), so that the pictures show the run the
documents quote.

    scripts/readme_images.py [PROJECT]
"""
import glob
import os
import shutil
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WIDTH = 900
# README picture, and the map of the run it is drawn from.
PICTURES = [("sample-time-trips.png", "*_TimeTrips.png"),
            ("sample-user-benefits.png", "*ZONEMAP_Production.png")]


def main():
    project = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "sample-project")
    if not shutil.which("gdal_translate"):
        print("readme images: gdal_translate is missing (Debian gdal-bin, which scripts/setup installs)",
              file=sys.stderr)
        return 1
    reports = os.path.join(project, "Reports")
    sources = []
    for picture, pattern in PICTURES:
        found = sorted(glob.glob(os.path.join(glob.escape(reports), pattern)))
        if len(found) != 1:
            print(f"readme images: {len(found)} maps {pattern} in {reports}, wanted one "
                  "(run examples/run-sample with QGIS installed first)", file=sys.stderr)
            return 1
        sources.append((picture, found[0]))
    images = os.path.join(ROOT, "docs", "images")
    for picture, source in sources:
        target = os.path.join(images, picture)
        temp = target + ".tmp.png"
        # The colour bands only: the README shows them on any background.
        run = subprocess.run(["gdal_translate", "--config", "GDAL_PAM_ENABLED", "NO", "-q", "-of", "PNG",
                              "-outsize", str(WIDTH), "0", "-r", "average", "-b", "1", "-b", "2", "-b", "3",
                              source, temp], capture_output=True, text=True)
        if run.returncode != 0:
            if os.path.exists(temp):
                os.remove(temp)
            print(f"readme images: gdal_translate failed on {source}: {run.stderr.strip()}", file=sys.stderr)
            return 1
        os.replace(temp, target)
        print(f"{target} from {source}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
