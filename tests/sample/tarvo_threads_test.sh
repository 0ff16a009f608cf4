#!/usr/bin/env bash
# The model on the small sample project, run with one mode-choice thread and
# with several: every file TARVO writes (reports, tables, factor and
# user-benefit files, its log) must be the same byte for byte, but for the
# clock lines.
#
#   tarvo_threads_test.sh COMPONENTS_DIR [THREADS...]        (default: 1 4)
#
# A thread count `plain` runs the straightforward pass (TARVO_PLAIN_PASS=1),
# so `plain 8` compares it with the pass on eight threads.
# TARVO_THREADS_TEST_PROJECT names a project already run up to the model
# (each run works in a copy of it, see sample_project.py); otherwise the small
# sample is generated and run up to the model first, in the configuration
# TARVO_THREADS_TEST_CONFIG names (default sample; special-csv has the
# special markets). TARVO_THREADS_TEST_TARVO names another TARVO for the
# first of the runs (to compare two builds). The runs are made with the
# project's own group calibration type and again with type 12, whose first
# step collects the group-for-group keys as it loads. With
# TARVO_THREADS_TEST_NEW_STATIONS set, once more with the project's own type
# and every station whose name holds that text marked new in the model's
# station file: the loads then mark project paths that the path builder's
# project flags do not, and the pair's project outputs must see them alike.
set -euo pipefail
COMPONENTS=$(cd "$1" && pwd)
shift
THREADS=("$@")
[ ${#THREADS[@]} -gt 0 ] || THREADS=(1 4)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d /tmp/tarvo_threads_XXXXXX)
trap 'rm -rf "$dir"' EXIT

pristine=${TARVO_THREADS_TEST_PROJECT:-}
if [ -z "$pristine" ]; then
  pristine=$dir/pristine
  SAMPLE_SIZE=small TARVO_BUILD_DIR="$COMPONENTS/.." "$ROOT/examples/run-sample" --no-build --direct \
    --config "${TARVO_THREADS_TEST_CONFIG:-sample}" "$pristine" \
    >"$dir/run-sample.out" 2>&1 || { tail -n 20 "$dir/run-sample.out"; echo "the sample did not run"; exit 1; }
fi
pristine=${pristine%/}
P=$dir/project/
# The project as it is before the runs: a run must leave it so.
files_of() { find "$1" -type f -printf '%s %T@ %p\n' | sort; }
files_of "$pristine" >"$dir/pristine.files"

# Every file the run writes or rewrites, clock lines taken out.
run_model() {  # run_model THREADS OUT GROUPTYPE [TARVO]   (GROUPTYPE - : as written; new: as written, stations marked new)
  local tarvo=${4:-$COMPONENTS/TARVO}
  rm -rf "$dir/project"
  python3 "$ROOT/tests/sample/sample_project.py" "$pristine" "$dir/project"
  if [ "$3" = new ]; then
    local stations
    stations=$(sed -n 's/^InputStationFile=//p' "${P}Scratch/TARVOCtl.ctl" | head -n 1 | tr -d '\r')
    # The programs find a file's name whatever its letters' case.
    stations=$(find "$(dirname "$stations")" -maxdepth 1 -iname "$(basename "$stations")" | head -n 1)
    [ -f "$stations" ] || { echo "no station file named in the control file"; exit 1; }
    # Columns 51-70 hold the name, 74-76 the new-station code (0 existing, 1 new).
    awk -v text="$TARVO_THREADS_TEST_NEW_STATIONS" '
      index(substr($0, 51, 20), text) && substr($0, 74, 3) == "  0" { $0 = substr($0, 1, 73) "  1" substr($0, 77); n++ }
      { print }
      END { if (n == 0) exit 3 }' "$stations" >"$dir/stations" ||
      { echo "no existing station named with $TARVO_THREADS_TEST_NEW_STATIONS"; exit 1; }
    rm -f "$stations" && cat "$dir/stations" >"$stations"
  elif [ "$3" != - ]; then
    grep -q "^GroupCalibrationType=" "${P}Scratch/TARVOCtl.ctl" || { echo "no GroupCalibrationType line"; exit 1; }
    sed -i "s/^GroupCalibrationType=[0-9]*/GroupCalibrationType=$3/" "${P}Scratch/TARVOCtl.ctl"
  fi
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [ -n "$line" ] || continue
    export "${line%%=*}=${line#*=}"
  done <"${P}Scratch/sample_environment.txt"
  export TARVOLogfileDirectory="${P}Logfiles/" TARVO_UI=console
  rm -f "${P}Logfiles/TARVO.log"
  touch "$dir/marker"
  sleep 1
  local threads=$1 plain=0
  [ "$1" = plain ] && threads=1 plain=1
  (cd "$COMPONENTS/.." && TARVO_THREADS=$threads TARVO_PLAIN_PASS=$plain "$tarvo" "${P}Scratch/TARVOCtl.ctl" run \
    </dev/null >/dev/null 2>&1) || true
  tail -n 1 "${P}Logfiles/TARVO.log" | grep -q "TARVO successfully completed" ||
    { tail -n 5 "${P}Logfiles/TARVO.log"; echo "TARVO did not complete ($1 threads)"; exit 1; }
  mkdir -p "$2"
  (cd "$dir/project" && find . -type f -newer "$dir/marker" -print0) | while IFS= read -r -d '' f; do
    mkdir -p "$2/$(dirname "$f")"
    case $f in
      *.log) cut -c 23- "$dir/project/$f" | grep -v -E "[0-9]{1,2}:[0-9]{2}:[0-9]{2}" >"$2/$f" || true ;;
      *.prn | *.txt) grep -v -E '[0-9]{1,2}:[0-9]{2}:[0-9]{2}' "$dir/project/$f" >"$2/$f" || true ;;
      *) cp "$dir/project/$f" "$2/$f" ;;
    esac
  done
}

first=${THREADS[0]}
groups=(- 12)
[ -z "${TARVO_THREADS_TEST_NEW_STATIONS:-}" ] || groups+=(new)
for group in "${groups[@]}"; do
  run_model "$first" "$dir/run$first" "$group" "${TARVO_THREADS_TEST_TARVO:-}"
  n=$(cd "$dir/run$first" && find . -type f | wc -l)
  [ "$n" -gt 0 ] || { echo "TARVO wrote nothing"; exit 1; }
  for t in "${THREADS[@]:1}"; do
    run_model "$t" "$dir/run$t" "$group"
    if ! diff -r "$dir/run$first" "$dir/run$t" >"$dir/diff.txt"; then
      head -n 40 "$dir/diff.txt"
      echo "TARVO at $first and $t threads wrote different files (group calibration type $group)"
      exit 1
    fi
  done
  rm -rf "$dir"/run*
  echo "$n files the same at ${THREADS[*]} threads (group calibration type $group)"
done
files_of "$pristine" | cmp -s - "$dir/pristine.files" || { echo "a run changed the project it was copied from"; exit 1; }
