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
