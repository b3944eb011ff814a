# Decompression: offsets in three notations, -n ignored, the checks in
# order, and no data file left behind by a failed run.
run() { echo "== sompak $*"; sompak "$@"; echo "status $?"; }
show() { od -An -tx1 -v "$1"; }
# 16 filler bytes, the stream of ABABA, then enough bytes for 2·5 to follow.
{ head -c 16 /dev/zero | tr '\0' '\356'; printf '\xC0\x41\x42\xEF\x10\0\0\0\0\0'; } > rom.bin
run -o 16 -s 5 rom.bin data.bin; show data.bin
run -d -n rom.bin -o 0x10 data.bin -s 0x5; show data.bin
run -s 05 -o 020 rom.bin data.bin; show data.bin
# The copy of 17 is cut at the size asked for.
printf '\x80\x41\xEF\xF0\0\0\0\0\0\0' > short.bin
run -s 5 short.bin five.bin; show five.bin
# Two copies sharing one length byte.
printf '\x00\xEF\x31\xEF' > pair.bin; head -c 12 /dev/zero >> pair.bin
run -s 8 pair.bin eight.bin; show eight.bin
# The stream is read as far as it goes: a block that ends the ROM, and a
# single zero byte, stored as a copy whose length byte is the third byte.
{ head -c 16 /dev/zero | tr '\0' '\356'; printf '\xC0\x41\x42\xEF\x10'; } > end.bin
run -o 16 -s 5 end.bin data.bin; show data.bin
printf '\x00\xEE\xF0' > zero.bin
run -s 1 zero.bin data.bin; show data.bin
rm -f data.bin
# Only a stream that runs past the end of the ROM is refused: one more byte
# asked for than the block holds, the block cut short, an offset at or past
# the end.
run -o 16 -s 6 end.bin data.bin
head -c 20 end.bin > cut.bin
run -o 16 -s 5 cut.bin data.bin
run -o 21 -s 5 end.bin data.bin
run -o 100 -s 5 end.bin data.bin
printf '\x00\xEE' > zero.bin
run -s 1 zero.bin data.bin
# Sizes whose double no memory holds, or no integer.
run -s 0x7fffffffffffffff rom.bin data.bin
run -s 0x4000000000000001 rom.bin data.bin
run -s -5 rom.bin data.bin
# A size that memory might hold but the ROM does not asks for no memory.
run -s 0x100000000000 rom.bin data.bin
run -o -30 -s 0x100000000000 rom.bin data.bin
run -o -1 -s 5 rom.bin data.bin
ls -I "*.sh" -I tavrel.lua
# A failed run leaves an older data file as it was, and no other file.
echo "older" > data.bin
run -o 16 -s 6 end.bin data.bin
cat data.bin
run -s 5 missing.bin data.bin
# A directory as the ROM is refused before any memory is asked for.
mkdir folder
run -s 0x100000000000 folder data.bin
rmdir folder
run -s 5 rom.bin no/such/dir/data.bin
ls -I "*.sh" -I tavrel.lua
# A named pipe as the data file is only written to, never opened for reading.
mkfifo pipe
timeout 10 cat pipe > piped.bin &
timeout 10 sompak -o 16 -s 5 rom.bin pipe; echo "status $?"
wait; show piped.bin
