#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the sample translation.
set -eu
cd "$(dirname "$0")"
bash deps.sh
bash build.sh build
bash examples/run.sh build/bin
