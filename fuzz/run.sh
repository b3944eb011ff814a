#!/usr/bin/env bash
# Builds every fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 20), as many
# at once as there are cores (TAVREL_FUZZ_JOBS=N sets another count). Any
# finding fails the run and is copied to fuzz/trouvailles/.
#
# Each target's corpus is kept between runs in the user's cache folder
# (TAVREL_FUZZ_CACHE, by default $XDG_CACHE_HOME/tavrel/fuzz or
# ~/.cache/tavrel/fuzz), so that each run goes on from what the earlier ones
# found; the seeds that each target writes with the project's own code join
# it on every run, so a machine without a cache starts from them.
set -eu -o pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${TAVREL_FUZZ_JOBS:-$(nproc)}
cache=${TAVREL_FUZZ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrel/fuzz}
# clang, its fuzzing runtime and llvm-symbolizer (for the sanitizers' stack
# traces), installed as deps.sh installs the rest.
bash deps.sh clang
major=$(clang++ -dumpversion | cut -d. -f1)
bash deps.sh "libclang-rt-$major-dev" "llvm-$major"
CC=clang CXX=clang++ bash build.sh build-fuzz -DTAVREL_FUZZ=ON -DTAVREL_SANITIZE=ON -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The targets that work on files write them in their scratch folders at every
# run, and the programs sync what they write: in memory when the machine
# offers it, so that the disk does not set the pace.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d -p /dev/shm tavrel-fuzz.XXXXXX)
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
mkdir -p "$cache"

# One target: its seeds, then its run on the cached corpus (where what it
# finds is added) and the seeds; the outcome goes to $work/NAME.status.
fuzz_one() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$work/$name.seeds" "$cache/$name"
  TAVREL_FUZZ_SEEDS="$work/$name.seeds" "$target"
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$name-" \
       "$cache/$name" "$work/$name.seeds" > "$work/$name.log" 2>&1; then
    echo 0 > "$work/$name.status"
  else
    echo 1 > "$work/$name.status"
  fi
}

targets=(build-fuzz/fuzz/*_fuzz)
echo "${#targets[@]} cibles, $jobs à la fois, $seconds s chacune ; corpus dans $cache"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait || true

status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ "$(cat "$work/$name.status" 2>/dev/null)" = 0 ]; then
    echo "$name : $(tail -n 1 "$work/$name.log") ; corpus : $(ls "$cache/$name" | wc -l) entrées"
  else
    echo "$name : ÉCHEC"
    tail -n 40 "$work/$name.log" 2>/dev/null || true
    mkdir -p fuzz/trouvailles
    cp "$work/$name"-* fuzz/trouvailles/ 2>/dev/null || true
    status=1
  fi
done
exit $status
