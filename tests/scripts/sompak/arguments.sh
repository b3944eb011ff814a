# Argument errors: the message, the usage, status 1. Asked for, the usage
# alone with status 0.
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
run -h
run --help
run -c -o 4 rom.bin data.bin --help
run -x --help
ls -I "*.sh" -I tavrel.lua
