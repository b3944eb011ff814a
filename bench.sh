#!/usr/bin/env bash
# Runs every benchmark of a build (DIR, default build/), one after another,
# after a word on how to read what they print. It builds nothing: build.sh
# builds the benchmarks with the rest.
set -eu
cd "$(dirname "$0")"
dir=${1:-build}
benchmarks=()
for b in "$dir"/bench/*_bench; do
  [ -f "$b" ] && [ -x "$b" ] && benchmarks+=("$b")
done
if [ ${#benchmarks[@]} -eq 0 ]; then
  echo "No benchmark in $dir/bench: build them first (bash build.sh $dir)." >&2
  exit 1
fi
cat <<'EOT'
Each benchmark gives the size of its input, its times, and ratios of two
times measured in the same run, so that runs on different machines compare:
  - "N x the <reference>", "ratio N" against a literal algorithm, a standard
    container or plain stdio: the project's code against a simple way of
    doing the same work; below 1, ours is faster.
  - "N x reading the file(s)", "a plain copy", "plain read and write": the
    work against only moving the same bytes, the least any tool can take;
    the nearer 1, the less the work costs beyond the I/O.
  - "with the entry / without": the same work with and without one long
    entry, which must not cost much more ("goal" gives the bound).
Where a line names a goal, the ratio should stay within it.

EOT
for b in "${benchmarks[@]}"; do
  echo "== $(basename "$b")"
  "$b"
  echo
done
