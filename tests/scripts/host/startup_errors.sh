# Errors of the startup script are printed and the option is still handled;
# globals it set are seen by the script that follows.
printf 'x = 41\nerror("boom")\n' > tavrel.lua
printf 'print(x + 1)\nerror("second")\n' > s.lua
tavrel -e s.lua; echo "status $?"
printf 'x = = 1\n' > tavrel.lua
tavrel -e s.lua; echo "status $?"
printf 'error(nil)\n' > tavrel.lua
printf 'error(42)\n' > s.lua
tavrel -e s.lua; echo "status $?"
printf 'error({})\n' > tavrel.lua
printf 'error(true)\n' > s.lua
tavrel -e s.lua; echo "status $?"
