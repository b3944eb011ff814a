# Bitmaps extracted black on white (bw) or in two colours (col), re-saved by
# image tools, then inserted back with the colours they were extracted with:
# each palette entry is read as the nearer colour, so the tiles come back
# even where a tool put black first and so swapped the pixel indexes.
#   im3_mono.bmp    ImageMagick -monochrome, BMP3 (40-byte header, 2 colours used)
#   im4_png.bmp     ImageMagick, through PNG and back, BMP4 (108-byte header)
#   v5.bmp          the same with a 124-byte header
#   pil.bmp         Pillow, mode '1' (the reserved byte of entry 1 is 0xFF)
#   netpbm.bmp      netpbm, ppmtobmp -bpp 1 (0 colours used)
#   netpbm_os2.bmp  netpbm, ppmtobmp -os2 (12-byte header, 3-byte entries)
#   gm.bmp          GraphicsMagick, the palette in its order
#   im3_col.bmp     ImageMagick -monochrome of col: black and white
#   gm_col.bmp      GraphicsMagick -monochrome of col: two greys, dark first
#   netpbm_col.bmp  netpbm, the colours in their order
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
field() { od -An -t"$1" -j"$2" -N"$3" "$4" | tr -s ' '; }
palette() { local h; h=$(od -An -tu4 -j14 -N4 "$1"); field x1 $((14 + h)) "$2" "$1"; }
poke() {  # poke FILE OFFSET BYTES...: overwrites bytes given in hexadecimal
    local f=$1 at=$2 b; shift 2
    for b in "$@"; do printf "\\x$b"; done | dd of="$f" bs=1 seek="$at" conv=notrunc status=none
}
run() { echo "> tessil $*"; tessil "$@"; echo "status $?"; }
BW="-f 0 -b 0xFFFFFF"
COL="-f 0x102030 -b 0xA0B0C0"

rom font.rom 20
for f in im3_mono im4_png v5 pil netpbm netpbm_os2 gm im3_col gm_col netpbm_col; do
    case $f in *col) colours=$COL ;; *) colours=$BW ;; esac
    entry=4; [ $f = netpbm_os2 ] && entry=3
    echo "$f.bmp (header$(field u4 14 4 $f.bmp), palette$(palette $f.bmp $((2 * entry)))):"
    rm -f out.rom
    tessil -i -n -t 20 $colours out.rom $f.bmp; s=$?
    echo "  status $s"
    cmp out.rom font.rom && echo "  tiles of font.rom"
done

# Without colours the indexes are taken as they are, as always: the tiles
# of a swapped palette come back inverted.
rm -f out.rom
run -i -n -t 20 out.rom im3_mono.bmp
cmp out.rom <(perl -0777 -pe '$_ = ~$_' font.rom) && echo "out.rom: font.rom inverted"
# A colour given alone keeps the default of the other: white on black.
tessil -t 20 -f 0xFF0000 font.rom red.bmp
rm -f out.rom
run -i -n -t 20 -f 0xFF0000 out.rom red.bmp
cmp out.rom font.rom && echo "out.rom: tiles of font.rom"

# Palettes that cannot be read by colour, and colours that cannot tell the
# entries apart: the ROM is left as it was.
cp font.rom target.rom
cp im3_mono.bmp grey.bmp; poke grey.bmp 54 80 80 80 00 80 80 80 00
cp im3_mono.bmp dark.bmp; poke dark.bmp 58 10 10 10 00
cp im3_mono.bmp one.bmp; poke one.bmp 46 01 00 00 00
cp im3_mono.bmp bare.bmp; poke bare.bmp 10 36   # pixel rows right after the header
head -c 140 v5.bmp > cut.bmp
run -i -t 20 $BW target.rom grey.bmp
run -i -t 20 $BW target.rom dark.bmp
run -i -t 20 $BW target.rom one.bmp
run -i -t 20 $BW target.rom bare.bmp
# Black and white are each as near to red as to blue.
run -i -t 20 -f 0xFF0000 -b 0x0000FF target.rom im3_mono.bmp
run -i -t 20 $BW target.rom cut.bmp
run -i -t 20 -f 0 target.rom im3_mono.bmp
run -i -t 20 -b 0xFFFFFF target.rom im3_mono.bmp
run -i -t 20 -f 0x123456 -b 0x123456 target.rom im3_mono.bmp
cmp target.rom font.rom && echo "target.rom unchanged"
# Without colours the palette is never read.
run -i -t 20 target.rom grey.bmp
