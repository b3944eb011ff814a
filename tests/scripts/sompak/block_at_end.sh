# Data of text, noise and zeros compressed as the last block of a ROM and
# decompressed from there: the stream that compression writes is all that
# decompression needs. Every size up to 64, then sizes around the ring's
# length and spread up to 4096 (the codec's own tests take every size).
seq 1 2000 > text.bin
source "$TAVREL_SOURCES/tests/scripts/sompak/bruit.bash"
bruit 11 4096 noise.bin
head -c 4096 /dev/zero > zeros.bin
head -c 32 /dev/zero | tr '\0' '\377' > prefix.bin
sizes=$(seq 1 64; seq 239 257; seq 300 293 4000; echo 4095 4096)
for kind in text noise zeros; do
  failed=0
  for n in $sizes; do
    head -c $n $kind.bin > data.bin
    cp prefix.bin rom.bin
    sompak -c -o 32 rom.bin data.bin > /dev/null &&
      sompak -d -o 32 -s $n rom.bin back.bin > /dev/null &&
      cmp -s data.bin back.bin || { echo "$kind: size $n fails"; failed=1; }
  done
  [ $failed = 0 ] && echo "$kind: every size comes back"
done
# The last one shown in full: the ROM ends with the stream's last byte.
sompak -c -o 32 rom.bin data.bin
sompak -d -o 32 -s 4096 rom.bin back.bin
wc -c < rom.bin
