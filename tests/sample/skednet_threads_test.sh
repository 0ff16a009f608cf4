#!/usr/bin/env bash
# One path-builder part of the small sample project, run with one search
# thread and with one per processor: every file it writes must be the same
# byte for byte (the report but for its clock lines).
#
#   skednet_threads_test.sh COMPONENTS_DIR GENERATOR [PART]
set -euo pipefail
COMPONENTS=$1
GENERATOR=$2
PART=${3:-01}
dir=$(mktemp -d /tmp/skednet_threads_XXXXXX)
trap 'rm -rf "$dir"' EXIT
P=$dir/
python3 "$GENERATOR" --size small "$P" >/dev/null

while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  [ -n "$line" ] || continue
  export "${line%%=*}=${line#*=}"
done <"${P}Scratch/sample_environment.txt"
export TARVOLogfileDirectory="${P}Logfiles/" TARVO_UI=console

last_line_has() {  # last_line_has LOG TEXT
  local log
  log=$(find "${P}Logfiles" -maxdepth 1 -iname "$1" | head -n 1)
  [ -n "$log" ] && tail -n 1 "$log" | tr -d '\r' | grep -q "$2"
}

for only in N Y; do
  (cd "$COMPONENTS/.." && TARVOStationOnly="$only " "$COMPONENTS/CATCHMAP" " " </dev/null >/dev/null 2>&1) || true
  last_line_has catchmap.log "Catchmap Successful" || { echo "CATCHMAP did not complete"; exit 1; }
done

run_part() {  # run_part THREADS OUT
  rm -rf "${P}Skims" && mkdir -p "${P}Skims"
  (cd "$COMPONENTS/.." && TARVO_THREADS=$1 "$COMPONENTS/SKEDNET" "${P}Scratch/Skednet$PART.ctl" Run "$PART" \
    </dev/null >/dev/null 2>&1) || true
  last_line_has "skednet$PART.log" "Skednet Successful" || { echo "SKEDNET part $PART did not complete ($1 threads)"; exit 1; }
  mkdir -p "$2"
  for f in "${P}Skims"/*; do
    case $f in
      *report.prn) grep -v -e 'Run on:' -e '\*\*\* time at' -e 'time:' "$f" >"$2/${f##*/}" || true ;;
      *) cp "$f" "$2/" ;;
    esac
  done
}

run_part 1 "$dir/one"
run_part "$(nproc)" "$dir/all"
if [ -z "$(ls -A "$dir/one")" ]; then echo "the part wrote nothing"; exit 1; fi
if ! diff -rq "$dir/one" "$dir/all"; then echo "one thread and $(nproc) threads differ"; exit 1; fi
echo "part $PART: $(ls "$dir/one" | wc -l) files the same at 1 and $(nproc) threads"
