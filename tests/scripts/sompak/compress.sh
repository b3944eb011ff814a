# Compression: known streams, writing into an existing ROM at an offset,
# a new ROM, and the errors.
run() { echo "== sompak $*"; sompak "$@"; echo "status $?"; }
show() { od -An -tx1 -v "$1"; }
printf '\0\1\2\3\4\5\6\7' > eight.bin
run -c -n new.bin eight.bin; show new.bin
printf 'ABABA' > ababa.bin
head -c 20 /dev/zero > zeros.bin
head -c 1 /dev/zero > zero.bin
: > empty.bin
for f in ababa zeros zero empty; do run -c -n $f.rom $f.bin; show $f.rom; done
# Into an existing ROM: only the bytes at the offset change; -s is ignored.
printf 'xxxxxxxxxxxxxxxx' > rom.bin
run -c -s 3 -o 4 rom.bin ababa.bin; show rom.bin
# -n empties an existing ROM; an offset past its end is filled with zeros.
run -o 0x6 -n -c rom.bin ababa.bin; show rom.bin
# Without -n the ROM must exist.
run -c missing.rom ababa.bin
run -c rom.bin missing.bin
mkdir folder
run -c rom.bin folder
run -c -o -1 rom.bin ababa.bin
run -c /dev/full ababa.bin
# A failed run with -n leaves an existing ROM as it was and makes no new one.
printf 'keep' > kept.rom
run -c -n kept.rom missing.bin; cat kept.rom; echo
run -c -n made.rom missing.bin
run -c -n -o -1 kept.rom ababa.bin; cat kept.rom; echo
# The data file may be the ROM itself: it is read before it is replaced.
cp ababa.bin same.bin
run -c -n same.bin same.bin; show same.bin
ls -I "*.sh" -I tavrel.lua
