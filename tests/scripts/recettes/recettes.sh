# Every recipe of examples/recettes/ runs from a folder of the user's, with
# the recipes left where they are: each prints what it found and wrote, in a
# work folder of its own under the current one, and nothing appears beside
# the recipes.
cp -R "$TAVREL_SOURCES"/examples/recettes recettes
recettes=$PWD/recettes
mkdir essais
cd essais
: > tavrel.lua
for r in pointeurs_relatifs pointeurs_scindes adresses_banques somme_controle plusieurs_tables proteger_table \
         trouver_texte; do
  echo "== $r"
  tavrel -e "$recettes/$r.lua"; echo "status $?"
done
echo "== essais"
ls
diff <(cd "$TAVREL_SOURCES"/examples/recettes && ls -A) <(cd "$recettes" && ls -A) && echo "rien de nouveau à côté des recettes"
