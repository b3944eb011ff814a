#!/usr/bin/env bash
# Runs one script or command-line case and compares what it leaves with what
# is expected: standard output byte for byte, and every file of <case>.files/.
#   <case>.lua  run as: tavrel -e <case>.lua
#   <case>.in   fed to: tavrel -i
#   <case>.sh   run by bash with the programs of the build on PATH
# <case>.status holds the exit status expected of tavrel when it is not 0.
set -u
case_file=$1
bin=$2
base=${case_file%.*}
kind=${case_file##*.}
name=$(basename "$base")

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT

if [ -d "$base.d" ]; then cp -R "$base.d/." "$run/"; fi
# Every run has a startup script; an empty one unless the case brings its own.
[ -e "$run/tavrel.lua" ] || : > "$run/tavrel.lua"

export PATH="$bin:$PATH"
# The source tree, for cases that run what it ships (the sample's scripts).
TAVREL_SOURCES=$(cd "$(dirname "$0")/.." && pwd)
export TAVREL_SOURCES
cd "$run"
case $kind in
  lua) cp "$case_file" "$run/$name.lua"; "$bin/tavrel" -e "$name.lua" > "$run/.stdout" 2>&1 < /dev/null; status=$? ;;
  in)  "$bin/tavrel" -i < "$case_file" > "$run/.stdout" 2>&1; status=$? ;;
  sh)  cp "$case_file" "$run/$name.sh"; bash "$name.sh" > "$run/.stdout" 2>&1 < /dev/null; status=$? ;;
  *)   echo "unknown case kind: $case_file"; exit 2 ;;
esac

# A case whose tools fail on purpose gives its expected status in <case>.status.
expected=0
if [ -f "$base.status" ]; then expected=$(cat "$base.status"); fi
fail=0
if [ "$kind" != sh ] && [ "$status" -ne "$expected" ]; then
  echo "exit status $status (expected $expected)"; fail=1
fi
if ! cmp -s "$run/.stdout" "$base.out"; then
  echo "standard output differs from $base.out:"
  diff -u --text "$base.out" "$run/.stdout" | head -n 60
  fail=1
fi
if [ -d "$base.files" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$base.files/"}
    if [ ! -f "$run/$rel" ]; then
      echo "missing file: $rel"; fail=1
    elif ! cmp -s "$f" "$run/$rel"; then
      echo "file differs: $rel"; cmp -l "$f" "$run/$rel" | head -n 20; fail=1
    fi
  done < <(find "$base.files" -type f -print0)
fi
exit $fail
