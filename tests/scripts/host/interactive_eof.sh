# End of input ends the loop; the last line keeps its last character when it
# has no line feed; lines of any length are read whole.
printf 'print("end")' | tavrel -i; echo; echo "status $?"
long=$(printf 'x%.0s' $(seq 1 600))
printf 'print(#"%s")\n' "$long" | tavrel -i; echo; echo "status $?"
printf 'y = 5\\\n' | tavrel -i; echo; echo "status $?"
printf 'print("a\\\\\nb")\n' | tavrel -i; echo; echo "status $?"
