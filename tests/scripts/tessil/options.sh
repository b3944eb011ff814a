# Arguments that cannot be used: one message, the usage, status 1, no file.
tessil > usage.txt
for args in "-x -t 1 a b" "-t 1 a b c" "- -t 1 a b" "-T 1 a b" "-t 1 --n a b" \
            "a b -t" "-t 1 a b -o" "-t 1 a b -c" "-t 1 a b -f" "-t 1 a b -b" \
            "-t -1 a b" "-t 1 -o -16 a b" "-t 1 -c -2 a b"; do
    tessil $args > run.txt
    echo "tessil $args: status $?: $(head -n 1 run.txt)"
    tail -n +2 run.txt | cmp -s - <(tail -n +4 usage.txt) || echo "  usage missing"
done
rm usage.txt run.txt
ls
