# -h and --help print the usage alone, with status 0, wherever they stand;
# no file is read or written.
tessil -h; echo "status $?"
tessil > faults.txt
for args in "--help" "-t 1 a b -h" "-i --help -x" "-h -t 1 font.rom font.bmp"; do
    tessil $args > help.txt; s=$?
    cmp -s help.txt <(tail -n +4 faults.txt) && echo "tessil $args: the usage, status $s"
done
rm faults.txt help.txt
ls
