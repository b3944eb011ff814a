#!/usr/bin/env bash
# Runs the sample job in examples/work/ with the programs of BIN (default build/bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
work=$here/work
rm -rf "$work"; mkdir -p "$work"
cd "$work"
cp "$here"/tavrel.lua .
"$bin/tavrel" -e "$here/demo.lua"
