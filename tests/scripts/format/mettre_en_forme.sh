# The formatter run from a script; a run that failed makes the batch fail.
printf 'old contents\n' > intacte.txt
printf 'old contents\n' > videe.txt
tavrel -e formater.lua
echo "status $?"
