#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -eu
cd "$(dirname "$0")"
bash deps.sh
bash build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)"
