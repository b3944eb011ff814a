# The consoles' tile formats from the command line: an NES tile written by
# hand comes out as a 4-bit bitmap and goes back in; the options that cannot
# be used are refused, the usage after an unknown format, the ROM unchanged.
run() { echo "> tessil $*"; tessil "$@"; echo "status $?"; }
field() { od -An -v -t"$1" -j"$2" -N"$3" "$4" | tr -s ' ' | tr -d '\n'; }

# Rows 0, 1, 2, 3... of values 0123 0123, then 3210 3210: plane 0, then plane 1.
printf '\x55\xaa\x55\xaa\x55\xaa\x55\xaa\x33\xcc\x33\xcc\x33\xcc\x33\xcc' > tile.nes
run -t 1 -c 1 -m nes tile.nes tile.bmp
echo "size $(wc -c < tile.bmp), pixels at$(field u4 10 4 tile.bmp), bits$(field u2 28 2 tile.bmp), colours used$(field u4 46 4 tile.bmp)"
echo "palette$(field x1 54 16 tile.bmp)"
echo "rows (bottom first)$(field x1 70 32 tile.bmp)"
run -i -n -t 1 -m nes back.nes tile.bmp
cmp back.nes tile.nes && echo "back.nes: the bytes of tile.nes"
# The same bytes read as other formats: the last two stored rows (the top
# of the tile) of each.
run -t 1 -c 1 -m gb tile.nes gb.bmp
echo "  rows 1 and 0:$(field x1 94 8 gb.bmp)"
run -t 1 -c 1 -m 1bpp-row -W 8 -H 8 tile.nes row.bmp
echo "  rows 1 and 0:$(field x1 86 8 row.bmp)"

cp tile.nes target.nes
run -t 1 -m snes tile.nes a.bmp | head -n 4
run -t 1 -m nes -W 12 tile.nes a.bmp
run -t 1 -m 1bpp -W 257 tile.nes a.bmp
run -t 1 -m gba4 -H 0 tile.nes a.bmp
run -t 1 -m nes -W -8 tile.nes a.bmp | head -n 2
run -i -t 1 -m nes -f 0x808080 -b 0x808080 target.nes tile.bmp
run -i -t 1 -m 1bpp-row -W 8 -H 8 target.nes tile.bmp
run -i -t 1 -m nes -P 0,0x555555,0x555555 target.nes tile.bmp
cmp target.nes tile.nes && echo "target.nes unchanged"
ls
