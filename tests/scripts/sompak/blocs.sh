# Data of several decoding blocks (a megabyte each), written as it is
# decoded: whole at the end, to a file, a device or a pipe; a write that
# fails halfway is reported as such even when the stream ends later, and
# leaves the older file as it was.
source "$TAVREL_SOURCES/tests/scripts/sompak/bruit.bash"
bruit 3 4000 noise.bin
{ seq 1 200000; head -c 700000 /dev/zero; for i in $(seq 300); do cat noise.bin; done; seq 1 100000; } > big.bin
n=$(wc -c < big.bin)
head -c 64 /dev/zero > rom.bin
sompak -c -o 64 rom.bin big.bin; echo "status $?"
m=$(($(wc -c < rom.bin) - 64))
sompak -d -o 64 -s "$n" rom.bin back.bin; echo "status $?"
cmp big.bin back.bin && echo "same bytes"
sompak -d -o 64 -s "$n" rom.bin /dev/null; echo "status $?"
mkfifo pipe
timeout 20 cat pipe > piped.bin &
timeout 20 sompak -d -o 64 -s "$n" rom.bin pipe; echo "status $?"
wait; cmp big.bin piped.bin && echo "same bytes"
# Writes past 1.5 MiB fail: the second block is not written. The stream
# whole, cut in the third block (the stream of the first 2.5 MB is the
# start of the whole one), cut in the first.
head -c 2500000 big.bin > part.bin
sompak -c -n part.rom part.bin > /dev/null
head -c $((64 + $(wc -c < part.rom) - 100)) rom.bin > late.rom
head -c $((64 + m / 10)) rom.bin > early.rom
for r in rom.bin late.rom early.rom; do
  echo "older" > back.bin
  (trap '' XFSZ; ulimit -f 1536; sompak -d -o 64 -s "$n" "$r" back.bin); echo "status $?"
  cat back.bin
done
ls -A -I "*.sh" -I tavrel.lua -I .stdout
