#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the sample translation.
set -eu
cd "$(dirname "$0")"
bash deps.sh
bash build.sh build
bash examples/run.sh build/bin examples/work
echo
echo "Les programmes sont dans $PWD/build/bin. Pour les avoir sous la main :"
echo "  export PATH=\"$PWD/build/bin:\$PATH\""
echo "ou, pour les installer avec leurs pages de manuel : cmake --install build --prefix ~/.local"
