# tavrel -i at a terminal (a pseudo-terminal made by script(1)): the arrow
# key recalls the last line, the history is kept in $HOME, Ctrl-C stops a
# running chunk and the loop goes on.
export HOME=$PWD
{
  printf 'print(40+2)\n'
  sleep 1
  printf '\033[A\n'
  printf 'while true do end\n'
  sleep 2
  printf '\003'
  sleep 1
  printf 'print("la suite")\n'
  printf 'exit()\n'
} | timeout 30 script -qec "tavrel -i" /dev/null > ecran.txt
# script's own status depends on how the Ctrl-C reaches it (130 where it has
# no controlling terminal): the screen is what tells.
tr -d '\r' < ecran.txt > ecran_net.txt
echo "42 printed $(grep -cx 42 ecran_net.txt) times"
grep -c "interrompu !$" ecran_net.txt
grep -cx "la suite" ecran_net.txt
grep -c "print(40+2)" .tavrel_history
