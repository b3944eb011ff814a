# File names of any length, printed as given.
rom() {
    local i
    for ((i = 0; i < $2 * 18; i++)); do printf "\\x$(printf %02x $(((i * 37 + i / 18) % 256)))"; done > "$1"
}
part=$(printf 'n%.0s' {1..200})
dir=$part/$part
mkdir -p "$dir"
rom font.rom 2
# 606 characters each.
tessil -t 2 font.rom "$dir/$part.bmp"; echo "status $?"
tessil -i -n -t 2 "$dir/$part.rom" "$dir/$part.bmp"; echo "status $?"
cmp "$dir/$part.rom" font.rom && echo "the long names hold the tiles of font.rom"
# Longer than the system allows.
long=$(printf 'x%.0s' {1..5000})
tessil -t 1 "$long" a.bmp | sed "s/$long/<5000 x>/"; echo "status ${PIPESTATUS[0]}"
tessil -t 1 font.rom "$long" | sed "s/$long/<5000 x>/"; echo "status ${PIPESTATUS[0]}"
tessil -i -t 1 "$long" a.bmp | sed "s/$long/<5000 x>/"; echo "status ${PIPESTATUS[0]}"
tessil -i -t 1 font.rom "$long.bmp" | sed "s/$long/<5000 x>/"; echo "status ${PIPESTATUS[0]}"
tessil -t 1 font.rom "$long" -x "$long" | head -n 1 | sed "s/$long/<5000 x>/"; echo "status ${PIPESTATUS[0]}"
