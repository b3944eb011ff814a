# Files compressed into a ROM and decompressed from it come back byte for
# byte; so does a file with a path of 400 characters.
rt() {  # rt <data file> <offset>
  local n; n=$(wc -c < "$1")
  head -c 64 /dev/zero | tr '\0' '\377' > rom.bin
  sompak -c -o "$2" rom.bin "$1"; echo "status $?"
  head -c $((2 * n)) /dev/zero >> rom.bin
  sompak -d -o "$2" -s "$n" rom.bin back.bin; echo "status $?"
  cmp "$1" back.bin && echo "same bytes"
}
seq 1 12000 > text.bin
# Pseudo-random bytes from a fixed generator, then runs, then both again.
source "$TAVREL_SOURCES/tests/scripts/sompak/bruit.bash"
bruit 7 6000 noise.bin
{ cat noise.bin; head -c 3000 /dev/zero; cat text.bin noise.bin; head -c 700 /dev/zero | tr '\0' 'A'; } > mixed.bin
printf 'Q' > one.bin
head -c 17 text.bin > seventeen.bin
for f in text noise mixed one seventeen; do echo "== $f"; rt $f.bin 0x40; done
d=$(printf 'd%.0s' {1..200}); f=$(printf 'f%.0s' {1..200})
mkdir "$d"; cp seventeen.bin "$d/$f"
sompak -c -n "$d/$f.rom" "$d/$f" | sed "s/$d/D/g; s/$f/F/g"
head -c 34 /dev/zero >> "$d/$f.rom"
sompak -s 17 "$d/$f.rom" "$d/$f.back" | sed "s/$d/D/g; s/$f/F/g"
cmp "$d/$f" "$d/$f.back" && echo "same bytes"
