#!/usr/bin/env bash
# The small sample run through its whole chain into FOLDER, once for the
# tests that run programs on it again (each in its own copy, see
# sample_project.py). The chain's console output is kept in FOLDER.out.
#
#   small_chain.sh BUILD_DIR FOLDER [CONFIG]      (CONFIG: sample, special-csv)
#   small_chain.sh --remove FOLDER...             removes the folders again
set -euo pipefail
if [ "$1" = --remove ]; then
  shift
  for f in "$@"; do rm -rf "${f%/}" "${f%/}.out"; done
  exit 0
fi
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
folder=${2%/}
config=${3:-sample}
rm -rf "$folder" "$folder.out"
if ! SAMPLE_SIZE=small TARVO_BUILD_DIR="$build" "$ROOT/examples/run-sample" --no-build --direct \
    --config "$config" "$folder/" >"$folder.out" 2>&1; then
  tail -n 40 "$folder.out"
  echo "the small sample ($config) did not run"
  exit 1
fi
