# Argument errors: the message, the usage, status 1.
run() { echo "== sompak $*"; sompak "$@"; echo "status $?"; }
run
run rom.bin
run -c rom.bin
run -s 0 rom.bin data.bin
run -s none rom.bin data.bin
run -x rom.bin data.bin
run rom.bin - data.bin
run -s 5 rom.bin data.bin third
run -c -n rom.bin data.bin -d
run -s 5 rom.bin data.bin -o
run rom.bin data.bin -s
ls -I "*.sh" -I tavrel.lua
