# The formatter run from a script; a run that failed makes the batch fail,
# and leaves the files it was to replace as they were.
printf 'old contents\n' > intacte.txt
printf 'old contents\n' > gardee.txt
printf 'old contents\n' > ancienne.txt
tavrel -e formater.lua
echo "status $?"
# Nothing made by the failed runs: no new file, no temporary one.
ls -A | grep -v -x -e .stdout -e mettre_en_forme.sh
