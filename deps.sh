#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and those named
# as arguments, only those missing. The package manager's own lines go to
# deps.log; one line is printed per package installed.
set -eu
cd "$(dirname "$0")"
packages="cmake make g++ pkg-config liblua5.1-0-dev libgtest-dev libedit-dev libdivsufsort-dev libpng-dev diffutils mandoc dpkg-dev file $*"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=""
for p in $packages; do
  # pkgconf provides the pkg-config command without the transitional package.
  if [ "$p" = pkg-config ] && command -v pkg-config > /dev/null; then continue; fi
  installed "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo > /dev/null; then
    echo "Il faut être root, ou avoir sudo, pour installer :$missing" >&2
    exit 1
  fi
  sudo="sudo"
fi
log=deps.log
[ -e "$log" ] || : > "$log"
if ! { $sudo apt-get update -q && \
       $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing; } >> "$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "L'installation des paquets a échoué (voir $log)" >&2
  exit 1
fi
for p in $missing; do echo "Installé : $p"; done
