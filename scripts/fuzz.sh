#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/targets.cmake) in build-fuzz with clang
# and the address and undefined-behaviour sanitizers, then runs each target for
# SECONDS seconds (default 60) on a fresh copy of its seed corpus, so the seeds
# in fuzz/corpus stay as they are. A crashing input is left in
# build-fuzz/fuzz-runs/<target>/ and the script fails. Names after SECONDS run
# only those targets, in the order given. QUILLORN_FUZZ_JOBS sets the build's
# parallel jobs (default 2).
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [SECONDS [TARGET...]]   (SECONDS a whole number above 0; default 60)" >&2
  exit 2
fi
shift $(( $# > 0 ? 1 : 0 ))

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
# clang, its sanitizer run-time and GoogleTest come from Debian, as for the
# other scripts.
"$root/scripts/install-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DQUILLORN_CORE_ONLY=ON -DQUILLORN_FUZZ=ON >/dev/null
cmake --build "$build" -j"${QUILLORN_FUZZ_JOBS:-2}" --target quillorn_fuzzers

manifest="$build/fuzz/targets.txt"
if [ "$#" -gt 0 ]; then
  chosen=""
  for wanted in "$@"; do
    line="$(awk -F'\t' -v n="$wanted" '$1 == n' "$manifest")"
    if [ -z "$line" ]; then
      echo "no fuzz target named $wanted; the targets are:" $(cut -f1 "$manifest") >&2
      exit 2
    fi
    chosen+="$line"$'\n'
  done
else
  chosen="$(cat "$manifest")"
fi

status=0
while IFS=$'\t' read -r name corpus; do
  [ -n "$name" ] || continue
  work="$build/fuzz-runs/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp -R "$corpus/." "$work/corpus/"
  echo "== $name: ${seconds}s on a copy of $corpus"
  if ! "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus"; then
    echo "== $name: FAILED; the input that failed is in $work/" >&2
    status=1
  fi
done <<< "$chosen"
exit "$status"
