#!/usr/bin/env bash
# Builds every fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, writes each one's seeds with the project's own
# code, and runs each for SECONDS (default 20). Any finding fails the run.
set -eu -o pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
# clang, its fuzzing runtime and llvm-symbolizer (for the sanitizers' stack
# traces), installed as deps.sh installs the rest.
bash deps.sh clang
major=$(clang++ -dumpversion | cut -d. -f1)
bash deps.sh "libclang-rt-$major-dev" "llvm-$major"
CC=clang CXX=clang++ bash build.sh build-fuzz -DTAVREL_FUZZ=ON -DTAVREL_SANITIZE=ON -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The targets' scratch folders go with the rest.
export TMPDIR="$work"
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$work/$name"
  TAVREL_FUZZ_SEEDS="$work/$name" "$target"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$name-" \
       "$work/$name" > "$work/$name.log" 2>&1; then
    echo "$name : $(tail -n 1 "$work/$name.log")"
  else
    echo "$name : ÉCHEC"
    tail -n 40 "$work/$name.log"
    mkdir -p fuzz/trouvailles
    cp "$work/$name"-* fuzz/trouvailles/ 2>/dev/null || true
    status=1
  fi
done
exit $status
