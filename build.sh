#!/usr/bin/env bash
# Configures and builds into DIR (default build/) with the extra CMake options given.
set -eu -o pipefail
cd "$(dirname "$0")"
dir=${1:-build}; shift || true
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "$dir.log" 2>&1 || { cat "$dir.log"; exit 1; }
# The build's own status decides; the filter only drops the progress lines.
cmake --build "$dir" -j "$(nproc)" -- --no-print-directory 2>&1 | { grep -v -E '^\[ *[0-9]+%\]' || true; }
