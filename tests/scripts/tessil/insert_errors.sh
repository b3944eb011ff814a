# Insertions that fail: a message, status 1, and the ROM keeps its bytes.
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
poke() {  # poke FILE OFFSET BYTES...: overwrites bytes given in hexadecimal
    local f=$1 at=$2 b; shift 2
    for b in "$@"; do printf "\\x$b"; done | dd of="$f" bs=1 seek="$at" conv=notrunc status=none
}
damaged() { cp font.bmp "$1"; poke "$@"; }
run() { echo "> tessil $*"; tessil "$@"; local s=$?; echo; echo "status $s"; }

rom font.rom 20
tessil -t 20 font.rom font.bmp
head -c 500 /dev/zero > target.rom
cp target.rom target.orig

run -i -t 1 missing.rom font.bmp
run -i -t 1 target.rom missing.bmp
head -c 61 font.bmp > short.bmp
run -i -t 1 target.rom short.bmp
damaged sign.bmp 0 42 41
run -i -t 1 target.rom sign.bmp
damaged bits.bmp 28 18
run -i -t 1 target.rom bits.bmp
# Eight bits a pixel are read, but these rows are too few for that depth.
damaged deep.bmp 28 08
run -i -t 1 target.rom deep.bmp
damaged rle.bmp 30 01
run -i -t 1 target.rom rle.bmp
damaged inside.bmp 10 20
run -i -t 1 target.rom inside.bmp
damaged header.bmp 14 14
run -i -t 1 target.rom header.bmp
# The grid holds 32 cells.
run -i -t 33 target.rom font.bmp
run -i -t 0xFFFFFFFFFFFF target.rom font.bmp
damaged narrow.bmp 18 0b 00 00 00
run -i -t 1 target.rom narrow.bmp
damaged negative.bmp 18 40 ff ff ff
run -i -t 1 target.rom negative.bmp
damaged low.bmp 22 0b 00 00 00
run -i -t 1 target.rom low.bmp
damaged upside.bmp 22 f5 ff ff ff
run -i -t 1 target.rom upside.bmp
damaged image.bmp 34 3f 02
run -i -t 1 target.rom image.bmp
# Rows missing at the end of the file, or rows placed after its end.
head -c 637 font.bmp > cut.bmp
run -i -t 1 target.rom cut.bmp
damaged far.bmp 10 00 00 01 00
run -i -t 1 target.rom far.bmp
damaged huge.bmp 18 ff ff ff 7f ff ff ff 7f 01 00 01 00 00 00 00 00 00 00
run -i -t 1 target.rom huge.bmp
cmp target.rom target.orig && echo "target.rom unchanged"

# -n empties the ROM only once the tiles are read, and creates nothing when
# they cannot be.
run -i -n -t 1 target.rom cut.bmp
cmp target.rom target.orig && echo "target.rom unchanged"
run -i -n -t 1 fresh.rom cut.bmp
run -i -n -t 20 -o 0x7ffffffffffffff0 fresh.rom font.bmp
ls fresh.rom 2> /dev/null || echo "no fresh.rom"

# A ROM that cannot take the bytes.
run -i -t 20 /dev/full font.bmp
run -i -t 20 -o 0x7ffffffffffffff0 target.rom font.bmp
run -i -n -t 20 nodir/new.rom font.bmp
