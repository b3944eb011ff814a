#!/usr/bin/env bash
# Installs under a scratch prefix and builds the Debian package, then runs
# tavrel -e from each: what a user gets is a program that starts and runs.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo 'print("bonjour", arg[1])' > "$scratch/s.lua"

cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log"
for f in bin/tavrel bin/tessil bin/sompak share/man/man1/tavrel.1 share/man/man3/tavrel-lib.3 \
         share/doc/tavrel/examples/generer_rom.lua; do
  [ -e "$scratch/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
(cd "$scratch" && ./prefix/bin/tavrel -e s.lua préfixe) | grep -qx $'bonjour\tpréfixe'

(cd "$build" && cpack -G DEB -B "$scratch/deb" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/deb/*.deb)
dpkg-deb -I "$deb" | grep -q 'Depends:.*liblua5.1' || { echo "no Lua dependency"; dpkg-deb -I "$deb"; exit 1; }
dpkg-deb -x "$deb" "$scratch/root"
(cd "$scratch" && ./root/usr/bin/tavrel -e s.lua paquet) | grep -qx $'bonjour\tpaquet'
echo "installed and packaged"
