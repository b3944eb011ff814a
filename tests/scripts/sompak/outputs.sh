# Files written whole (the data file of a decompression, the new ROM of
# -c -n) replace the old file only when the run has worked: its mode kept,
# a symbolic link followed, devices written in place, nothing left behind.
run() { echo "== sompak $*"; sompak "$@"; echo "status $?"; }
show() { od -An -tx1 -v "$1"; }
mode() { stat -c '%A %n' "$@"; }
printf '\xC0\x41\x42\xEF\x10' > rom.bin
printf 'ABABA' > ababa.bin
echo "older" > data.bin
chmod 640 data.bin
run -s 5 rom.bin data.bin; show data.bin; mode data.bin
# A new file gets 0666 less the umask.
(umask 077; run -s 5 rom.bin private.bin); mode private.bin
(umask 002; run -s 5 rom.bin shared.bin); mode shared.bin
# Through a symbolic link (also one to a file not there yet): the file it
# points to is written, the link stays.
mkdir real
echo "older" > real/target.bin
chmod 600 real/target.bin
ln -s real/target.bin link.bin
ln -s ../real/new.bin real/dangling.bin
run -s 5 rom.bin link.bin; show real/target.bin; mode real/target.bin
run -s 5 rom.bin real/dangling.bin; show real/new.bin
readlink link.bin real/dangling.bin
# Devices are written in place.
run -s 5 rom.bin /dev/null
run -s 5 rom.bin /dev/full
mode /dev/null | cut -c1
# The data file may not be the ROM, under any name.
ln rom.bin hard.bin
ln -s rom.bin soft.bin
run -s 5 rom.bin rom.bin
run -s 5 rom.bin hard.bin
run -s 5 soft.bin ./rom.bin
show rom.bin
# A failure leaves the older file and no temporary file.
run -s 6 rom.bin data.bin; show data.bin
run -s 5 rom.bin real
# -c -n: the same rules for the new ROM; the data file may be the ROM.
printf 'old rom' > new.rom
chmod 604 new.rom
ln -s new.rom newlink.rom
run -c -n -o 2 newlink.rom ababa.bin; show new.rom; mode new.rom
run -c -n -o -1 new.rom ababa.bin; show new.rom
run -c -n /dev/full ababa.bin
run -c -n /dev/null ababa.bin
cp ababa.bin same.bin
run -c -n same.bin same.bin; show same.bin
# Into an existing ROM: an offset at its end grows it, one past its end is
# refused and the ROM left alone.
printf '0123' > four.rom
run -c -o 5 four.rom ababa.bin; show four.rom
run -c -o 0x10000 four.rom ababa.bin; show four.rom
run -c -o 4 four.rom ababa.bin; show four.rom
readlink newlink.rom
ls -A -I "*.sh" -I tavrel.lua -I .stdout . real
