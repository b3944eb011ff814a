# The sample translation run with no argument, as from where it is installed:
# the programs on the PATH, the work in tavrel-exemple/ under the current
# folder, made anew on a second run; a folder of that name that holds
# something else is refused and left as it was.
cp -R "$TAVREL_SOURCES"/examples exemples
rm -rf exemples/work
mkdir tavrel-exemple
echo "à moi" > tavrel-exemple/notes.txt
bash exemples/run.sh > journal.txt 2>&1
echo "status $?"
sed "s|$PWD/||" journal.txt
cat tavrel-exemple/notes.txt
rm -r tavrel-exemple
for essai in 1 2; do
  bash exemples/run.sh > journal.txt 2>&1
  echo "status $?"
  head -n 1 journal.txt | sed "s|$PWD/||"
  cmp tavrel-exemple/jeu_patche.rom tavrel-exemple/jeu_fr.rom && echo "patch identique"
done
diff -r "$TAVREL_SOURCES"/examples exemples -x work && echo "exemples inchangés"
