# Bitmaps as image editors and converters save them, each holding the image
# that "tessil -t 20 font.rom" extracts: all give back the same tiles.
#   im3.bmp      ImageMagick, BMP3 (40-byte header)
#   im4.bmp      ImageMagick, BMP4 (108-byte header, colour masks)
#   v5.bmp       the same with a 124-byte header
#   netpbm.bmp   netpbm (40-byte header, image size 0)
#   os2.bmp      netpbm, OS/2 (12-byte header, 16-bit sizes)
#   wide.bmp     ImageMagick, on a canvas of 200 x 30 (stride 28, 6 more rows)
#   topdown.bmp  rows stored top row first (negative height)
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
field() { od -An -t"$1" -j"$2" -N"$3" "$4" | tr -s ' '; }

rom font.rom 20
for f in im3 im4 v5 netpbm os2 wide topdown; do
    rm -f out.rom
    tessil -i -n -t 20 out.rom $f.bmp; s=$?
    echo "$f.bmp (header$(field u4 14 4 $f.bmp), pixels at$(field u4 10 4 $f.bmp)): status $s"
    cmp out.rom font.rom && echo "  tiles of font.rom"
done
