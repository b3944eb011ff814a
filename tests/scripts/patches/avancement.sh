# The progress line of a creation that lasts more than 2 s: at a terminal (a
# pseudo-terminal made by script(1)) it is drawn on standard error and cleared
# before the next message; in a pipe nothing at all is written there. The
# creation runs on one core, where it lasts more than 2 s (the suffix sort
# would otherwise share the work out among the cores).
head -c 64M /dev/urandom > a.bin
cp a.bin b.bin
printf 'xyz' | dd of=b.bin bs=1 seek=1000 conv=notrunc status=none
echo 'creer_patch("a.bin", "b.bin", "p.bps")' > creer.lua
timeout 120 script -qec "taskset -c 0 tavrel -e creer.lua" /dev/null < /dev/null > ecran.txt
tr '\r' '|' < ecran.txt > ecran_net.txt
grep -qE '\|creer_patch : [0-9]+ %' ecran_net.txt && echo "drawn at the terminal"
grep -qE 'creer_patch : [0-9]+ %(\|[^|]*)*\| +\|Patch créé !' ecran_net.txt && echo "cleared before the next message"
rm p.bps
tavrel -e creer.lua > sortie.txt 2> erreur.txt
cat sortie.txt
[ -s erreur.txt ] && { echo "on standard error in a pipe:"; cat -A erreur.txt; }
[ -s p.bps ] && echo "patch made"
