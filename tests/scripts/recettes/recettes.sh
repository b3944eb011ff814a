# Every recipe of examples/recettes/ runs from a folder of its own and prints
# what it found and wrote.
for r in pointeurs_relatifs pointeurs_scindes adresses_banques somme_controle plusieurs_tables proteger_table \
         trouver_texte; do
  echo "== $r"
  rm -rf "$r"; mkdir "$r"
  cp "$TAVREL_SOURCES"/examples/recettes/*.lua "$r"/
  (cd "$r" && : > tavrel.lua && tavrel -e "$r.lua"; echo "status $?")
done
