# Sourced by the cases of this folder.
# bruit <seed> <count> <file>: pseudo-random bytes from a fixed generator.
bruit() {
  local x=$1 s= i h
  for ((i = 0; i < $2; i++)); do
    x=$(( (x * 1103515245 + 12345) & 0x7fffffff )); printf -v h '%02x' $(( (x >> 16) & 255 )); s+="\\x$h"
  done
  printf "$s" > "$3"
}
