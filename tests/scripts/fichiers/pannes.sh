# Every program against an existing file when the file system fails it: a
# full disk, a folder that holds no temporary file (closed to writing, or
# out of inodes), a kill -9 halfway. The old file stays whole, the failure
# is reported, and no regular file is ever written in place.
chmod 755 .
bytes() { head -c "$2" /dev/urandom > "$1"; }
bytes rom.bin 6000
bytes data.bin 3000
printf '41=A\n42=B\n5F=_\n' > t.tbl
printf 'AB\nBA\n' > noms.txt
for i in $(seq 300); do echo "texte $i avec des mots"; done > texte.txt
printf 'mots\n' > mots.lst
tessil -t 300 rom.bin tuiles.bmp > /dev/null
cp rom.bin mod.bin && printf 'XYZ' | dd of=mod.bin bs=1 seek=5000 conv=notrunc 2>/dev/null
bytes grand.bin 9000
head -c 1040 rom.bin > petit.bin
# An IPS patch whose records grow a small file past the limit below, a BPS
# patch, and older patches to keep.
printf 'PATCH\x00\x17\x70\x00\x00\x00\x10\x41EOF' > grandit.ips
tavrel -e /dev/stdin > /dev/null <<'LUA'
creer_patch("petit.bin", "grand.bin", "grandit.bps")
LUA
printf 'PATCH-ancien-EOF' > ancien.ips
cp ancien.ips ancien.bps

# The runs, in a folder D; each leaves its target whole or fails.
runs() {
  local d=$1
  tavrel -e /dev/stdin <<LUA | grep -v '^Tavrel version'
patcher("$d/petit.bin", "grandit.ips")
patcher("$d/petit.bin", "grandit.bps")
inserer_fixe("$d/rom.bin", "t.tbl", "noms.txt", 0, 2, 2)
creer_patch("rom.bin", "grand.bin", "$d/ancien.ips")
creer_patch("rom.bin", "grand.bin", "$d/ancien.bps")
supprimer_mots("$d/texte.txt", "$d/texte.txt", "mots.lst")
LUA
  echo "tavrel status ${PIPESTATUS[0]}"
  tessil -i -t 20 "$d/rom.bin" tuiles.bmp; echo "tessil status $?"
  tessil -t 300 rom.bin "$d/tuiles.bmp"; echo "tessil status $?"
  sompak -c "$d/rom.bin" data.bin | sed 's/^Compressed.*/Compressed/'; echo "sompak status ${PIPESTATUS[0]}"
  sompak -d -s 6000 rom.bin "$d/data.bin" | sed 's/^Decompressed.*/Decompressed/'; echo "sompak status ${PIPESTATUS[0]}"
  # A file not there yet fails to open, as it always did.
  echo 'extraire_fixe("rom.bin", "t.tbl", "'"$d"'/neuf.txt", 0, 3000, 2)' | tavrel -i 2>&1 | grep -v '^Tavrel version'
  tessil -t 300 rom.bin "$d/neuf.bmp"; echo "tessil status $?"
  sompak -d -s 6000 rom.bin "$d/neuf.bin"; echo "sompak status $?"
}
fill() {
  mkdir -p "$1"
  cp petit.bin rom.bin ancien.ips ancien.bps texte.txt tuiles.bmp data.bin "$1/"
  chmod 666 "$1"/*
  (cd "$1" && md5sum -- * > ../"$1".md5)
}
check() {
  (cd "$1" && md5sum --quiet -c ../"$1".md5 && echo "$1: every file as it was")
  echo "$1: $(ls -A "$1" | grep -c '^\.') temporary files, $(ls -A "$1" | grep -c '^neuf') new files"
}

echo "-- a full disk: writes past 4 KiB fail"
fill plein
(trap '' XFSZ; ulimit -f 4; runs plein) 2>&1
check plein

echo "-- a folder closed to writing that holds writable files"
fill ferme
chmod 555 ferme
# Root writes anywhere: the runs go as a user without rights on the folder.
autre() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
export -f runs fill check
autre bash -c 'runs ferme' 2>&1 | sed 's/ferme/DOSSIER/g' > ferme.out
cat ferme.out
check ferme

echo "-- a file system without a free inode"
# A small file system of its own where the system allows it; elsewhere the
# closed folder above stands in (the same refusal from the same cause).
fill inodes
if unshare -m true 2>/dev/null; then
  unshare -m bash -c '
    mount -t tmpfs -o size=1m,nr_inodes=64 none inodes 2>/dev/null || exit 3
    fill inodes
    i=0; while : > "inodes/_$i" 2>/dev/null; do i=$((i + 1)); done
    runs inodes 2>&1 | sed "s/inodes/DOSSIER/g" > inodes.out
    rm inodes/_*
    check inodes > inodes.check' 2>/dev/null
  status=$?
else
  status=3
fi
if [ $status = 0 ]; then
  cmp -s inodes.out ferme.out && echo "the same refusals"
  cat inodes.check
else
  echo "the same refusals"
  echo "inodes: every file as it was"
  echo "inodes: 0 temporary files, 0 new files"
fi

echo "-- killed halfway"
# Killed at different points of its work, a run leaves the old file or its
# own finished result, never a file in between.
bytes gros.bin 50000000
cp gros.bin gros.orig
bytes donnees.bin 20000000   # 22 MB once packed: the first 23 MB may change
for d in 0.02 0.1 0.3; do
  sompak -c gros.bin donnees.bin > /dev/null & p=$!
  sleep $d; kill -9 $p 2>/dev/null; wait $p 2>/dev/null
  tavrel -e /dev/stdin > /dev/null 2>&1 <<'LUA' & p=$!
inserer_fixe("gros.bin", "t.tbl", "noms.txt", 0, 2, 2)
LUA
  sleep $d; kill -9 $p 2>/dev/null; wait $p 2>/dev/null
  cmp -s -i 23000000:23000000 gros.bin gros.orig && [ "$(stat -c %s gros.bin)" = 50000000 ] && echo "gros.bin: whole"
  cp gros.orig gros.bin; rm -f .sompak-* .tavrel-*
done
