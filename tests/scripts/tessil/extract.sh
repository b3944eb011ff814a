# Extractions, checked byte for byte: font.bmp and five.bmp must equal the
# files kept with this case.
rom() {  # rom FILE COUNT: COUNT tiles of a fixed pattern
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
field() { od -An -t"$1" -j"$2" -N"$3" "$4" | tr -s ' '; }  # field TYPE OFFSET SIZE FILE

rom font.rom 20
# 20 tiles in the default 16 columns: 192 x 24 pixels, stride 24, 638 bytes.
tessil -t 20 font.rom font.bmp; echo "status $?"
echo "size $(wc -c < font.bmp), width/height$(field d4 18 8 font.bmp), image$(field d4 34 4 font.bmp)"

# 7 tiles from tile 2 on (offset 36 in octal), 5 columns (60 pixels: stride 8), own colours.
tessil -t 7 -o 044 -c 5 -f 0x102030 -b 0xA0B0C0 font.rom five.bmp; echo "status $?"
echo "size $(wc -c < five.bmp), width/height$(field d4 18 8 five.bmp), palette$(field x1 54 8 five.bmp)"

# -c 0 is 16 columns; the last of -i and -e wins.
tessil -i -c 0 -t 20 -e font.rom c0.bmp; echo "status $?"
cmp font.bmp c0.bmp && echo "-c 0: same as font.bmp"

# A file name first and the count after it, in hexadecimal: the top grid
# row of font.bmp.
tessil font.rom -t 0x10 sixteen.bmp; echo "status $?"
echo "size $(wc -c < sixteen.bmp), width/height$(field d4 18 8 sixteen.bmp)"
cmp <(tail -c 288 sixteen.bmp) <(tail -c 288 font.bmp) && echo "sixteen.bmp: the top of font.bmp"
rm c0.bmp sixteen.bmp
