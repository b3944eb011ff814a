# What a run writes and what it leaves. A bitmap (and a ROM made with -n)
# replaces the file of that name only once every byte is written, keeping
# its mode; a failed run leaves the old file byte for byte and no temporary
# file. A file that a run reads is never its output, and insertion never
# leaves a gap in a ROM.
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
run() { echo "> tessil $*"; tessil "$@"; echo "status $?"; }
same() { cmp -s "$1" "$2" && echo "$1: same bytes as $2" || echo "$1: NOT the bytes of $2"; }
mode() { echo "$1: mode $(stat -c %a "$1")"; }

rom font.rom 20
rom big.rom 100
tessil -t 20 font.rom font.bmp
tessil -t 100 -c 1 big.rom big.bmp   # 4862 bytes
printf 'old bytes' > old.orig

echo "-- replaced files keep their mode; new ones get 0666 less the umask"
cp old.orig kept.bmp; chmod 640 kept.bmp
run -t 20 font.rom kept.bmp
mode kept.bmp; same kept.bmp font.bmp
(umask 027; run -t 20 font.rom new.bmp)
mode new.bmp
cp old.orig kept.rom; chmod 604 kept.rom
run -i -n -t 20 kept.rom font.bmp
mode kept.rom; same kept.rom font.rom

echo "-- a symbolic link is followed to its file and stays a link"
mkdir sub
cp old.orig sub/real.bmp
ln -s sub/real.bmp link.bmp
ln -s sub/later.bmp dangling.bmp
run -t 20 font.rom link.bmp
run -t 20 font.rom dangling.bmp
[ -L link.bmp ] && [ -L dangling.bmp ] && echo "link.bmp and dangling.bmp: still links"
same sub/real.bmp font.bmp; same sub/later.bmp font.bmp
# A second name of the file keeps the old bytes: the name given gets a new file.
cp old.orig first.bmp; ln first.bmp second.bmp
run -t 20 font.rom first.bmp
same first.bmp font.bmp; same second.bmp old.orig

echo "-- devices and pipes are written in place"
run -t 20 font.rom /dev/null
run -t 20 font.rom /dev/full
mkfifo pipe.bmp
cat pipe.bmp > piped.bmp &
run -t 20 font.rom pipe.bmp
wait
[ -p pipe.bmp ] && echo "pipe.bmp: still a pipe"
same piped.bmp font.bmp
rm pipe.bmp piped.bmp

echo "-- failed runs leave the old file as it was"
cp old.orig old.bmp
run -t 21 font.rom old.bmp
run -t 1 -c 178956971 font.rom old.bmp
run -t 1 missing.rom old.bmp
# Writes past 1 KiB fail: the bitmap is 4862 bytes, the ROM 1800. (The
# messages go through a pipe, which has no such limit.)
small() { (trap '' XFSZ; ulimit -f 1; run "$@") | cat; }
small -t 100 -c 1 big.rom old.bmp
same old.bmp old.orig
cp old.orig old.rom
run -i -n -t 100 -o 1 old.rom missing.bmp
small -i -n -t 100 old.rom big.bmp
same old.rom old.orig
run -i -n -t 20 /dev/full font.bmp

echo "-- an output that is an input, under any of its names"
cp font.rom font.orig; cp font.bmp bitmap.orig
ln -s font.rom alias.rom
ln font.rom hard.rom
run -t 20 font.rom font.rom
run -t 20 font.rom alias.rom
run -t 20 font.rom hard.rom
run -t 20 alias.rom ./font.rom
run -i -t 20 font.bmp font.bmp
run -i -n -t 20 font.bmp font.bmp
ln -s font.bmp alias.bmp
run -i -n -t 20 alias.bmp font.bmp
same font.rom font.orig; same font.bmp bitmap.orig

echo "-- insertion offsets: up to the end of the ROM, not past it"
cp font.rom target.rom
run -i -t 1 -o 361 target.rom font.bmp
run -i -t 1 -o 0x7fffffffffffffff target.rom font.bmp
same target.rom font.rom
run -i -t 1 -o 360 target.rom font.bmp
echo "target.rom: $(wc -c < target.rom) bytes"
cmp -s -n 360 target.rom font.rom && cmp -s -i 360:0 target.rom <(head -c 18 font.rom) && echo "target.rom: font.rom, then tile 0"
# A new ROM starts with the zeros before the offset.
run -i -n -t 1 -o 400 fresh.rom font.bmp
echo "fresh.rom: $(wc -c < fresh.rom) bytes"

echo "-- no temporary file is left anywhere"
echo "temporary files: $(ls -A . sub | grep -c '^\.tessil')"

