# Extractions that fail: a message, status 1, and no bitmap is written; a
# bitmap that was there keeps its bytes.
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
run() { echo "> tessil $*"; tessil "$@"; local s=$?; echo; echo "status $s"; }

rom font.rom 20
printf 'old bytes' > old.bmp
run -t 1 missing.rom a.bmp
# A directory as the ROM is refused before any memory is asked for.
mkdir folder
run -t 238609280 folder a.bmp
rmdir folder
run -t 1 font.rom nodir/a.bmp
run -t 1 font.rom .
run -t 21 font.rom a.bmp
run -t 21 font.rom old.bmp
run -t 20 -o 1 font.rom a.bmp
run -t 1 -o 360 font.rom a.bmp
run -t 1 -o 0x7fffffffffffffff font.rom a.bmp
# Counts and columns whose bitmap cannot be described by its header; the
# largest count that can is refused by the ROM's size, before any memory.
run -t 0xFFFFFFFFFF font.rom a.bmp
run -t 99999999999999999999 font.rom a.bmp
run -t 238609281 font.rom a.bmp
run -t 238609280 font.rom a.bmp
run -t 1 -c 178956971 font.rom a.bmp
run -t 2 -c 0x7fffffffffffffff font.rom a.bmp
# Names are printed as given, never read as formats.
run -t 1 '%s%n%d.rom' a.bmp
ls
cat old.bmp; echo
