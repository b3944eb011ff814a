# Insertions of bitmaps that extraction wrote: the tiles come back byte for
# byte, and the bytes of the ROM around them stay.
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
fill() { head -c "$2" /dev/zero | tr '\0' '\356' > "$1"; }  # fill FILE SIZE: bytes 0xEE

rom font.rom 20
tessil -t 20 font.rom font.bmp

# A new ROM with -n and offset 0 is exactly the tiles.
tessil -i -n -t 20 new.rom font.bmp; echo "status $?"
cmp new.rom font.rom && echo "new.rom: the 360 bytes of font.rom"

# -n empties a ROM that is there; with an offset, zeros come before the tiles.
fill again.rom 1000
tessil -i -n -o 10 -t 2 again.rom font.bmp; echo "status $?"
echo "again.rom: $(wc -c < again.rom) bytes"
cmp <(head -c 10 again.rom) <(head -c 10 /dev/zero) && cmp <(tail -c 36 again.rom) <(head -c 36 font.rom) && echo "again.rom: 10 zeros, tiles 0 and 1"

# Into an existing ROM at an offset; -c is not used by insertion.
fill big.rom 1000
tessil -i -c 3 -t 20 -o 0x64 big.rom font.bmp; echo "status $?"
echo "big.rom: $(wc -c < big.rom) bytes"
cmp -n 360 -i 100:0 big.rom font.rom && echo "bytes 100 to 459: font.rom"
cmp -n 100 big.rom <(fill /dev/stdout 100) && cmp -i 460:0 big.rom <(fill /dev/stdout 540) && echo "the other 640 bytes: unchanged"

# Fewer tiles than the bitmap holds: the first cells, row by row.
fill few.rom 100
tessil -i -t 17 few.rom font.bmp -o 1; echo "status $?"
cmp -n 306 -i 1:0 few.rom font.rom && echo "few.rom: tiles 0 to 16 from byte 1"

# A grid of 5 columns with cells left empty, extracted from tile 3 on and
# put back in the same place.
tessil -t 7 -c 5 -o 54 font.rom five.bmp
cp font.rom copy.rom
fill blank.rom 360
tessil -i -t 7 -o 54 blank.rom five.bmp; echo "status $?"
cmp -n 126 -i 54:54 blank.rom copy.rom && echo "blank.rom: tiles 3 to 9 of font.rom"
