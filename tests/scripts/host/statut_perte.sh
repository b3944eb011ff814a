# A batch run that loses text or a pointer ends with status 1, after its
# script ran to its end; one that loses nothing ends with 0, and the
# interactive loop is not affected.
printf '41=A\n42=B\n5F=_\n' > t.tbl
printf 'AB' > rom.bin
printf 'AB\n' > ok.txt
printf 'Az\n' > inconnu.txt
printf 'ABA\n' > long.txt
cat > commun.lua <<'LUA'
t = Table_ext_ins.new() t:ouvrir("t.tbl")
function texte(s) local b = Buffer.new() b:push(s) return b end
LUA
while IFS='|' read -r nom code; do
  printf 'dofile("commun.lua")\n%s\nprint("fin du script")\n' "$code" > cas.lua
  echo "== $nom"
  tavrel -e cas.lua | grep -v '^Tavrel version'
  echo "status ${PIPESTATUS[0]}"
done <<'CASES'
nothing lost|local p = Table_pointeurs.new() Ext_ins.inserer(texte("<PT1>\nAB"), t, Output.new("Buffer"), p) p:calculer("X+1") Ext_ins.extraire(texte("AB"), t, Output.new("Buffer"), p) inserer_fixe("rom.bin", "t.tbl", "ok.txt", 0, 1, 2)
a character skipped|Ext_ins.inserer(texte("AéB"), t, Output.new("Buffer"), Table_pointeurs.new())
a character skipped, fixed|inserer_fixe("rom.bin", "t.tbl", "inconnu.txt", 0, 1, 2)
a word cut|inserer_fixe("rom.bin", "t.tbl", "long.txt", 0, 1, 2)
a formula refused|local p = Table_pointeurs.new() p:ajouter(Pointeur.new(1, 4, 2)) p:calculer("X/0") p:afficher()
a pointer without a marker|local p = Table_pointeurs.new() p:ajouter(Pointeur.new(1, 2, 2)) Ext_ins.extraire(texte("AB"), t, Output.new(), p) print()
CASES
echo "== interactive"
printf 'dofile("commun.lua")\nEXT = Ext_ins.inserer(texte("Az"), t, Output.new("Buffer"), Table_pointeurs.new())\n' | tavrel -i | grep -v '^Tavrel version'
echo "status ${PIPESTATUS[1]}"
od -An -c rom.bin
