#!/usr/bin/env bash
# Installs under a scratch prefix and builds the Debian package, then runs
# tavrel -e from each: what a user gets is a program that starts and runs,
# with its documentation, and a package with what Debian asks of one.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo 'print("bonjour", arg[1])' > "$scratch/s.lua"

cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log"
for f in bin/tavrel bin/tessil bin/sompak share/man/man1/tavrel.1 share/man/man3/tavrel-lib.3 \
         share/doc/tavrel/examples/generer_rom.lua share/doc/tavrel/reference/Buffer.new.md \
         share/doc/tavrel/formats/table.md share/doc/tavrel/LICENSE; do
  [ -e "$scratch/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$scratch/prefix/share/doc/tavrel/examples/run.sh" ] || { echo "examples/run.sh installed without its execute bit"; exit 1; }
(cd "$scratch" && ./prefix/bin/tavrel -e s.lua préfixe) | grep -qx $'bonjour\tpréfixe'

(cd "$build" && cpack -G DEB -B "$scratch/deb" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/deb/*.deb)
dpkg-deb -I "$deb" | grep -q 'Depends:.*liblua5.1' || { echo "no Lua dependency"; dpkg-deb -I "$deb"; exit 1; }
dpkg-deb -x "$deb" "$scratch/root"
(cd "$scratch" && ./root/usr/bin/tavrel -e s.lua paquet) | grep -qx $'bonjour\tpaquet'
# The package's version is the banner's, in Debian's form ("1.2 beta", 1.2~beta).
version=$(dpkg-deb -f "$deb" Version)
banner=$("$scratch/root/usr/bin/tavrel" -h < /dev/null | head -n 1)
[ "$banner" = "Tavrel version ${version/\~/ } - par l'équipe Tavrel" ] || { echo "version $version, banner: $banner"; exit 1; }
# What a Debian package holds beyond the installation: stripped programs,
# compressed manual pages, the copyright file and the changelog.
for p in tavrel tessil sompak; do
  file "$scratch/root/usr/bin/$p" | grep -q ', stripped' || { echo "not stripped: $p"; exit 1; }
done
for f in man/man1/tavrel.1.gz man/man1/tessil.1.gz man/man1/sompak.1.gz man/man3/tavrel-lib.3.gz \
         doc/tavrel/copyright doc/tavrel/changelog.gz doc/tavrel/reference/Buffer.new.md; do
  [ -e "$scratch/root/usr/share/$f" ] || { echo "not in the package: /usr/share/$f"; exit 1; }
done
[ -x "$scratch/root/usr/share/doc/tavrel/examples/run.sh" ] || { echo "examples/run.sh packaged without its execute bit"; exit 1; }
zcat "$scratch/root/usr/share/doc/tavrel/changelog.gz" | head -n 1 | grep -q "^tavrel ($version) " \
  || { echo "the changelog's latest entry is not version $version"; exit 1; }
echo "installed and packaged"
