#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -eu
packages="cmake make g++ pkg-config liblua5.1-0-dev libgtest-dev libdivsufsort-dev diffutils"
missing=""
for p in $packages; do
  # pkgconf provides the pkg-config command without the transitional package.
  if [ "$p" = pkg-config ] && command -v pkg-config > /dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installation des paquets manquants :$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "Il faut être root, ou avoir sudo, pour installer :$missing" >&2
    exit 1
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq
# Through env, so that sudo (which resets the environment) passes it on.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
