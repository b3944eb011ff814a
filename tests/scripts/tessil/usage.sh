# The three checks after the arguments are read: each fault found prints its
# line, then the usage follows.
tessil; echo "status $?"
tessil -t 5 font.rom; echo "status $?"
tessil font.rom font.bmp -t nothing; echo "status $?"
