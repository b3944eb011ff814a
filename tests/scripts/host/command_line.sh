# Which arguments run the startup script, and what each option does.
echo 'print("startup ran")' > tavrel.lua
echo 'print("script ran")' > s.lua
for args in "" "a b c" "-h" "-x" "-i extra" "-e" "-h -h" "-H" "-hx" "-e s.lua" "-e s.lua extra"; do
  echo "== tavrel $args"
  tavrel $args < /dev/null
  echo "status $?"
done
echo "== tavrel -e missing.lua"
tavrel -e missing.lua
echo "status $?"
echo "== tavrel -h without a startup script"
rm tavrel.lua
tavrel -h
echo "status $?"
echo "== a script's arguments, seen by the startup script too"
echo 'print("startup", #arg, arg[0], arg[1])' > tavrel.lua
printf 'print(arg[-2] ~= nil, arg[-1], arg[0], arg[1], arg[2], arg[3])\nprint(select("#", ...), ...)\n' > args.lua
tavrel -e args.lua un "deux mots" ""
echo "status $?"
echo "== batch use: a failing script stops the batch"
echo 'error("arrêt")' > echec.lua
if tavrel -e echec.lua; then echo "went on"; else echo "stopped with status $?"; fi
