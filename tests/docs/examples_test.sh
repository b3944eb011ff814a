#!/usr/bin/env bash
# Runs every example of the reference pages and compares what it prints with
# the output block that follows it, so that the examples never go stale.
#
# In a page, an example is a fenced block whose info string is "lua example",
# followed (after any lines of prose) by a fenced block "text output": what
# `tavrel -e` prints after its banner. Each example runs in a folder of its
# own, with an empty startup script; files it needs, it makes.
set -u
docs=$1
bin=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
count=0
failed=0
while IFS= read -r -d '' page; do
  # Splits the page into ex-N.lua / ex-N.out pairs.
  rm -f "$scratch"/ex-*
  awk -v dir="$scratch" '
    /^```lua example[ \t]*$/ { n++; file = dir "/ex-" n ".lua"; printf "" > file; inside = 1; next }
    /^```text output[ \t]*$/ { file = dir "/ex-" n ".out"; printf "" > file; inside = 1; next }
    /^```/ && inside { inside = 0; close(file); next }
    inside { print >> file }
  ' "$page"
  for lua in "$scratch"/ex-*.lua; do
    [ -e "$lua" ] || continue
    count=$((count + 1))
    out=${lua%.lua}.out
    run="$scratch/run"
    rm -rf "$run"; mkdir "$run"; : > "$run/tavrel.lua"
    cp "$lua" "$run/exemple.lua"
    (cd "$run" && "$bin/tavrel" -e exemple.lua < /dev/null 2>&1 | tail -n +2) > "$scratch/got"
    if [ ! -e "$out" ]; then
      echo "$page: example $(basename "$lua" .lua) has no output block"; failed=$((failed + 1))
    elif ! cmp -s "$out" "$scratch/got"; then
      echo "$page: example $(basename "$lua" .lua) prints otherwise:"
      diff -u "$out" "$scratch/got" | head -n 30
      failed=$((failed + 1))
    fi
  done
done < <(find "$docs" -name '*.md' -print0 | sort -z)
echo "$count examples, $failed failed"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
